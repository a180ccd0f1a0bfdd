// Gives a chart written without its drawing a place for every step and
// transition and a link for every FR/TO pair, and writes it back.
//   tq5-layout [-o FILE] [--all] [--check] [--quiet] <base>[.gt]
#include "chart_layout.h"
#include "gt_writer.h"
#include "parse_gt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view usage =
    "usage: tq5-layout [-o FILE] [--all] [--check] [--quiet] <base>[.gt]\n"
    "  Places every step and transition at (0, 0) and draws every FR/TO pair\n"
    "  that no link draws, then writes <base>.gt back, keeping the old one as\n"
    "  <base>.gt~.\n"
    "  -o FILE   write FILE instead and leave <base>.gt alone\n"
    "  --all     forget every position and link first: lay the chart out anew\n"
    "  --check   also report anything that overlaps at scales 20 to 50\n"
    "  --quiet   no summary line\n";

struct options {
    std::string source, target;
    bool all = false, check = false, quiet = false, in_place = true;
};

// 0 to go on, otherwise the exit status.
int read_options(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << usage;
            return -1;
        }
        if (arg == "-o" && i + 1 < argc) {
            o.target = argv[++i];
            o.in_place = false;
        } else if (arg == "--all") {
            o.all = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (o.source.empty() && !arg.empty() && arg[0] != '-') {
            o.source = arg;
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    if (o.source.empty()) {
        std::cerr << usage;
        return 2;
    }
    if (!o.source.ends_with(".gt"))
        o.source += ".gt";
    if (o.in_place)
        o.target = o.source;
    return 0;
}

// Through a temporary name, so that a failed write leaves the target as it was.
bool write_file(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "tq5-layout: cannot write " << temporary << '\n';
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::cerr << "tq5-layout: cannot rename " << temporary << " to " << path << ": " << error.message() << '\n';
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The line where each step, transition and link of a chart file begins, in
// table order, read with the reader's tokens: blanks apart, strings in quotes,
// words of letters, digits and '_' with the ':' of a keyword, and single signs.
struct element_lines {
    std::vector<int> steps, transitions, links;
};

element_lines find_element_lines(std::string_view text)
{
    static const std::string_view step_keywords[] = {"IS:", "NS:", "MS:", "BMS:", "EMS:", "ES:", "EIS:", "SES:", "SEIS:"};
    const auto word_byte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    element_lines found;
    enum { elsewhere, steps, transitions } section = elsewhere;
    bool transition_next = false;
    int line = 1, depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n' || text[i] == ' ' || text[i] == '\t') {
            line += text[i++] == '\n';
            continue;
        }
        const std::size_t start = i;
        if (text[i] == '"') {
            i = text.find('"', i + 1);
            i = i == std::string_view::npos ? text.size() : i + 1;
        } else if (word_byte(text[i])) {
            while (i < text.size() && word_byte(text[i]))
                ++i;
            i += i < text.size() && text[i] == ':';
        } else {
            ++i;
        }
        const std::string_view token = text.substr(start, i - start);
        if (token == "Step:" || token == "EndStep:" || token == "Transition:" || token == "EndTransition:") {
            section = token == "Step:" ? steps : token == "Transition:" ? transitions : elsewhere;
            transition_next = section == transitions;
            continue;
        }
        if (token == "BeginLink:")
            found.links.push_back(line);
        else if (section == steps && std::ranges::find(step_keywords, token) != std::end(step_keywords))
            found.steps.push_back(line);
        else if (section == transitions && transition_next)
            found.transitions.push_back(line);
        depth += (token == "(" || token == "[") - (token == ")" || token == "]");
        transition_next = section == transitions && token == "," && depth == 0;
    }
    return found;
}

// "<file>:<line>: <message>", the way the reader names a place in a file.
std::string refusal_text(const std::string& path, const layout_refusal& r)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const element_lines lines = find_element_lines(text.str());
    const std::vector<int>& table = r.element == layout_refusal::step         ? lines.steps
                                    : r.element == layout_refusal::transition ? lines.transitions
                                                                              : lines.links;
    const std::string where = r.index >= 0 && static_cast<std::size_t>(r.index) < table.size()
                                  ? ":" + std::to_string(table[static_cast<std::size_t>(r.index)])
                                  : std::string();
    return path + where + ": " + r.what();
}

int report_overlaps(const tpen_fichier& chart, const std::string& path)
{
    int count = 0;
    for (int scale = layout_scale_min; scale <= layout_scale_max; ++scale)
        for (const std::string& o : chart_overlaps(chart, scale))
            if (++count <= 20)
                std::cerr << "tq5-layout: " << path << ": " << o << '\n';
    if (count > 20)
        std::cerr << "tq5-layout: " << path << ": " << count - 20 << " more overlaps\n";
    return count;
}

}

int main(int argc, char** argv)
{
    options o;
    if (const int status = read_options(argc, argv, o); status != 0)
        return status < 0 ? 0 : status;
    std::unique_ptr<tpen_fichier> chart = parse_gt_chart(o.source);
    if (!chart)
        return 1;
    if (o.all)
        forget_geometry(*chart);
    layout_result r;
    try {
        r = lay_out_chart(*chart);
    } catch (const layout_refusal& e) {
        std::cerr << "tq5-layout: " << refusal_text(o.source, e) << '\n';
        return 1;
    }
    std::string text;
    try {
        text = write_gt(*chart);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tq5-layout: " << o.source << ": " << e.what() << '\n';
        return 1;
    }
    if (o.in_place) {
        std::error_code error;
        std::filesystem::copy_file(o.source, o.source + "~", std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            std::cerr << "tq5-layout: cannot keep " << o.source << " as " << o.source << "~: " << error.message() << '\n';
            return 1;
        }
    }
    if (!write_file(o.target, text))
        return 1;
    if (!o.quiet)
        std::cerr << "tq5-layout: " << o.target << ": placed " << r.placed_steps << " steps and " << r.placed_transitions
                  << " transitions, added " << r.added_links << " links\n";
    return o.check && report_overlaps(*chart, o.target) > 0 ? 1 : 0;
}
