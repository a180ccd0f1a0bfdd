// Compiles a chart file into the automaton tq5 simulates.
//   tq5-compile [-o FILE] [--quiet] BASE | BASE.gt
//   tq5-compile -h
#include "chart_compiler.h"
#include "chart_digest.h"
#include "output_file.h"
#include "parse_gt.h"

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
    "  -o FILE   write the automaton to FILE instead; a FIFO or a device is written\n"
    "            to as it is, a symbolic link stays a link to the new automaton\n"
    "  --quiet   no diagnostic lines\n"
    "  -h        this help\n"
    "Exit status: 0 compiled, 1 the chart cannot be compiled (nothing is left at\n"
    "the output's name, or a line says why an older automaton stays there), 2 usage\n"
    "error or an output that is the chart itself.\n";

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

// The chart as the simulator reads it, with the same messages and the same
// trace, and its text for the digest. The trace is written in one piece once
// the chart is read: nobody watches this log while the chart is read, and a
// system call per line would cost more than the reading.
std::unique_ptr<tpen_fichier> read_chart(const std::string& path, std::string& text)
{
    std::error_code error;
    std::ifstream chart_file;
    if (!std::filesystem::is_directory(path, error))
        chart_file.open(path, std::ios::binary);
    std::ostringstream trace;
    std::unique_ptr<tpen_fichier> chart;
    if (chart_file.is_open()) {
        std::ostringstream bytes;
        bytes << chart_file.rdbuf();
        text = std::move(bytes).str();
        std::istringstream in(text);
        chart = read_gt_chart(in, trace, path);
    } else {
        std::cerr << "FILE NOT FOUND !\n";
    }
    if (const std::string failure = write_output_file(path + ".log", std::move(trace).str()); !failure.empty())
        std::cerr << "cannot write trace file " << path << ".log: " << failure << '\n';
    return chart;
}

// A failed compile must not leave an older automaton beside the new chart;
// one that cannot be removed is named, or it would pass for this chart's.
int failed(const options& o)
{
    std::error_code error;
    if (std::filesystem::symlink_status(o.output, error).type() == std::filesystem::file_type::regular &&
        !std::filesystem::remove(o.output, error))
        std::cerr << "tq5-compile: the older automaton " << o.output << " stays: cannot remove it: " << error.message()
                  << '\n';
    return 1;
}

int compile(const options& o)
{
    if (same_file(o.chart, o.output)) {
        std::cerr << "tq5-compile: " << o.output << " is the chart itself: name another output with -o\n";
        return 2;
    }
    std::string text;
    const std::unique_ptr<tpen_fichier> chart = read_chart(o.chart, text);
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
    if (const std::string failure = write_output_file(o.output, digest_line(text) + c.blif); !failure.empty()) {
        std::cerr << "tq5-compile: cannot write " << o.output << ": " << failure << '\n';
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
