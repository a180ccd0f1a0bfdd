/*
 * Sorts a path by its filesystem status into regular, pipe, missing or refused. A regular file is
 * opened in place; a pipe is read into memory up to a limit. stream() and rewind() serve either,
 * and log_path places a reader's log according to the kind.
 */
#include "input_file.h"

#include <filesystem>
#include <iostream>

namespace tq5 {

std::string too_long_token()
{
    return "token too long (more than " + std::to_string(max_token_length) + " bytes)";
}

input_file::input_file(const std::string& path)
{
    std::error_code error;
    // The error_code form does not throw; a failure other than a missing path gives a type that
    // falls through to refused.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A directory is no file to read: it is not found, as when it is missing.
    if (status.type() == std::filesystem::file_type::not_found
        || status.type() == std::filesystem::file_type::directory) {
        kind_ = kind::missing;
        return;
    }
    if (status.type() == std::filesystem::file_type::regular) {
        file_.open(path, std::ios::binary);
        // A file that cannot be opened counts as missing.
        kind_ = file_.is_open() ? kind::regular : kind::missing;
        return;
    }
    if (status.type() != std::filesystem::file_type::fifo) {
        kind_ = kind::refused;
        refusal_ = "is neither a regular file nor a pipe";
        return;
    }
    std::ifstream pipe(path, std::ios::binary);
    if (!pipe.is_open()) {
        kind_ = kind::missing;
        return;
    }
    std::string content;
    char chunk[1 << 16];
    // Reading stops once the limit is passed, at most one 64 KiB chunk beyond it, which the test
    // below refuses.
    while (content.size() <= max_piped_input && pipe.read(chunk, sizeof chunk).gcount() > 0)
        content.append(chunk, static_cast<std::size_t>(pipe.gcount()));
    if (content.size() > max_piped_input) {
        kind_ = kind::refused;
        refusal_ = "holds more than " + std::to_string(max_piped_input) + " bytes, more than a pipe may hold";
        return;
    }
    kind_ = kind::pipe;
    piped_.str(std::move(content));
}

void input_file::rewind()
{
    // Clearing eof and fail first lets the seek succeed after a full pass.
    stream().clear();
    stream().seekg(0);
}

std::string log_path(const input_file& in, const std::string& path, const std::string& beside, std::string_view suffix)
{
    // Only pipes and refused paths get a log in the current directory.
    if (in.what() == input_file::kind::regular || in.what() == input_file::kind::missing)
        return beside;
    const std::string log = std::filesystem::path(path).filename().string() + std::string(suffix);
    std::cerr << "the log of " << path << " is " << log << " in the current directory\n";
    return log;
}

}
