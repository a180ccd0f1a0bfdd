/*
 * Writes the Value Change Dump. The constructor writes the header and gives each wire a short
 * printable id and a ready-made change line. Each `reaction` call builds its text in `buffer_`,
 * with only the wires whose value changed, and hands it to the file in a single write. `finish`
 * writes the closing time.
 */
#include "vcd_writer.h"

#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

std::string vcd_name(std::string name)
{
    // Dump names are tokens separated by blanks, so blanks and unprintable characters become '_'.
    for (char& c : name)
        if (c == ' ' || c < 33 || c > 126)
            c = '_';
    return name.empty() ? "_" : name;
}

}

vcd_writer::vcd_writer(const std::string& path, const std::string& module, const std::vector<std::string>& names,
                       vcd_clock clock)
    : path_(path), out_(path)
{
    out_ << "$version tq5-run " << tq5_version << " $end\n$timescale " << (clock == vcd_clock::reactions ? "1 s" : "1 ms")
         << " $end\n$scope module " << vcd_name(module) << " $end\n";
    for (const std::string& name : names)
        declare(name);
    out_ << "$upscope $end\n$enddefinitions $end\n";
    // Starting from -1 makes every wire differ at the first reaction, so time 0 lists all values
    // inside $dumpvars.
    last_.assign(lines_.size(), -1);
    // The 64 bytes hold '#', the time and the $dumpvars/$end lines; every wire gets 8 bytes
    // because its full 8-byte line is copied even when unchanged.
    buffer_.resize(64 + 8 * lines_.size());
}

void vcd_writer::reaction(long long time, const std::vector<int>& values)
{
    constexpr std::string_view opening = "$dumpvars\n", closing = "$end\n";
    char* const start = buffer_.data();
    char* out = start;
    *out++ = '#';
    out = std::to_chars(out, out + 24, time).ptr;
    *out++ = '\n';
    if (time == 0)
        out = std::copy(opening.begin(), opening.end(), out);
    // Most signals keep their value: a branch-free test per block skips
    // them, and within a block every entry is written but only a changed
    // one moves the end forward, so that no branch guesses wrong.
    constexpr std::size_t block = 16;
    for (std::size_t b = 0; b < values.size(); b += block) {
        const std::size_t end = std::min(values.size(), b + block);
        int changed = 0;
        for (std::size_t k = b; k < end; ++k)
            changed |= values[k] ^ last_[k];
        if (changed == 0)
            continue;
        for (std::size_t k = b; k < end; ++k) {
            std::array<char, 8> line = lines_[k];
            line[0] = static_cast<char>('0' + values[k]);
            std::memcpy(out, line.data(), line.size());
            // An unchanged entry leaves `out` where it was, so the next copy overwrites it.
            out += values[k] != last_[k] ? lengths_[k] : 0;
            last_[k] = values[k];
        }
    }
    if (time == 0)
        out = std::copy(closing.begin(), closing.end(), out);
    out_.write(start, out - start);
}

void vcd_writer::finish(long long time)
{
    out_ << "#" << time << "\n" << std::flush;
}

void vcd_writer::declare(const std::string& name)
{
    std::string id;
    // The id is base 94 over '!'..'~', lowest digit first: wire 0 gets "!", wire 94 gets "!\"".
    for (std::size_t n = lines_.size();; n /= 94) {
        id += static_cast<char>(33 + n % 94);
        if (n < 94)
            break;
    }
    // The change line: a value, the id (6 characters cover 94^6 signals) and a newline.
    std::array<char, 8> line{};
    std::copy(id.begin(), id.end(), line.begin() + 1);
    line[id.size() + 1] = '\n';
    lines_.push_back(line);
    lengths_.push_back(static_cast<std::ptrdiff_t>(id.size() + 2));
    out_ << "$var wire 1 " << id << ' ' << vcd_name(name) << " $end\n";
}
