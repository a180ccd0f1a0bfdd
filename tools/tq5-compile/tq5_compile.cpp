// Compiles a chart file into the automaton tq5 simulates.
//   tq5-compile [-o FILE] [--quiet] BASE | BASE.gt
//   tq5-compile -h
#include "chart_compiler.h"
#include "parse_gt.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage = "usage: tq5-compile [-o FILE] [--quiet] BASE | BASE.gt\n"
                              "       tq5-compile -h\n";

constexpr const char* help =
    "Reads the chart BASE.gt (the reader's trace goes to BASE.gt.log) and writes\n"
    "the automaton tq5 simulates to BASE.blif.\n"
    "  -o FILE   write the automaton to FILE instead\n"
    "  --quiet   no diagnostic lines\n"
    "  -h        this help\n"
    "Exit status: 0 compiled, 1 the chart cannot be compiled (nothing is left at\n"
    "the output's name), 2 usage error.\n";

struct options {
    std::string chart;   // BASE.gt
    std::string output;  // BASE.blif unless -o
    bool quiet = false;
    bool help = false;
};

std::optional<options> read_options(int argc, char** argv)
{
    options o;
    std::string base;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        if (a == "-h" || a == "--help")
            o.help = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "-o" && k + 1 < argc)
            o.output = argv[++k];
        else if (a.starts_with("-") || !base.empty() || a.empty())
            return std::nullopt;
        else
            base = a;
    }
    if (o.help)
        return o;
    if (base.empty())
        return std::nullopt;
    if (base.ends_with(".gt"))
        base.resize(base.size() - 3);
    o.chart = base + ".gt";
    if (o.output.empty())
        o.output = base + ".blif";
    return o;
}

// The whole text or nothing: written beside the output under a name of its
// own, then renamed over it. A device or a pipe (/dev/null, a FIFO) is
// written to as it is: renaming over it would replace it with a file.
bool write_whole(const std::string& path, const std::string& text)
{
    std::error_code unknown;
    const std::filesystem::file_type type = std::filesystem::status(path, unknown).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        std::ofstream file(path, std::ios::binary);
        file << text;
        file.close();
        return static_cast<bool>(file);
    }
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (file) {
            std::error_code renamed;
            std::filesystem::rename(temporary, path, renamed);
            if (!renamed)
                return true;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

// The chart as the simulator reads it, with the same messages and the same
// trace. The trace is written in one piece once the chart is read: nobody
// watches this log while the chart is read, and a system call per line would
// cost more than the reading.
std::unique_ptr<tpen_fichier> read_chart(const std::string& path)
{
    std::error_code error;
    std::ifstream chart_file;
    if (!std::filesystem::is_directory(path, error))
        chart_file.open(path, std::ios::binary);
    std::ostringstream trace;
    std::unique_ptr<tpen_fichier> chart;
    if (chart_file.is_open())
        chart = read_gt_chart(chart_file, trace, path);
    else
        std::cerr << "FILE NOT FOUND !\n";
    std::ofstream log(path + ".log", std::ios::binary | std::ios::trunc);
    log << std::move(trace).str();
    log.close();
    if (!log)
        std::cerr << "cannot write trace file " << path << ".log\n";
    return chart;
}

// A failed compile must not leave an older automaton beside the new chart.
int failed(const options& o)
{
    std::error_code ignored;
    if (std::filesystem::symlink_status(o.output, ignored).type() == std::filesystem::file_type::regular)
        std::filesystem::remove(o.output, ignored);
    return 1;
}

int compile(const options& o)
{
    const std::unique_ptr<tpen_fichier> chart = read_chart(o.chart);
    if (!chart) {
        std::cerr << "tq5-compile: " << o.chart << ": the chart does not read\n";
        return failed(o);
    }
    const compiled_chart c = compile_chart(*chart, o.chart);
    for (const std::string& line : c.warnings)
        std::cerr << line << '\n';
    for (const std::string& line : c.errors)
        std::cerr << line << '\n';
    if (!c.ok)
        return failed(o);
    if (!write_whole(o.output, c.blif)) {
        std::cerr << "tq5-compile: cannot write " << o.output << '\n';
        return failed(o);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<options> o = read_options(argc, argv);
    if (!o) {
        std::cerr << usage;
        return 2;
    }
    if (o->help) {
        std::cout << usage << help;
        return 0;
    }
    std::ofstream nowhere;
    std::streambuf* const kept = std::cerr.rdbuf();
    if (o->quiet)
        std::cerr.rdbuf(nowhere.rdbuf());
    const int status = compile(*o);
    std::cerr.rdbuf(kept);
    return status;
}
