// An input file for the readers, whatever the path names. A regular file is
// read where it lies; a pipe (a named pipe, a shell's <(...)) is read once
// into memory, so that a reader going over it twice sees it whole each time;
// a directory is not found; anything else (a device, a socket) is refused,
// because a device such as /dev/zero never ends. Logs are named after regular files only.
#pragma once

#include <cstddef>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>

namespace tq5 {

// The longest name, word or number the readers take: a longer one refuses the file.
inline constexpr std::size_t max_token_length = std::size_t(16) << 20;
// What a reader says of a longer one.
std::string too_long_token();
// The most a pipe may hold: more refuses the file.
inline constexpr std::size_t max_piped_input = std::size_t(64) << 20;

class input_file {
public:
    enum class kind { regular, pipe, missing, refused };

    explicit input_file(const std::string& path);
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    kind what() const { return kind_; }
    // Why a refused file is refused, to follow its name ("is neither ...").
    const std::string& refusal() const { return refusal_; }
    // The content; only for a regular file or a pipe.
    std::istream& stream() { return kind_ == kind::pipe ? static_cast<std::istream&>(piped_) : file_; }
    // Back to the start, for a second pass.
    void rewind();

private:
    kind kind_ = kind::missing;
    std::string refusal_;
    std::ifstream file_;
    std::istringstream piped_;
};

// Where the log of a reader of `path` goes: `beside` when the input is a
// regular file or missing; otherwise a file of the current directory named
// after the last component of `path` followed by `suffix`, and a line on
// standard error says so.
std::string log_path(const input_file& in, const std::string& path, const std::string& beside, std::string_view suffix);

}
