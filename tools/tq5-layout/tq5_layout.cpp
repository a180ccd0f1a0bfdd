// Gives a chart written without its drawing a place for every step and
// transition and a link for every FR/TO pair, and writes it back.
//   tq5-layout [-o FILE] [--all] [--check] [--quiet] <base>[.gt]
#include "chart_layout.h"
#include "gt_writer.h"
#include "output_file.h"
#include "parse_gt.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view usage =
    "usage: tq5-layout [-o FILE] [--all] [--check] [--quiet] <base>[.gt]\n"
    "  Places every step and transition at (0, 0) and draws every FR/TO pair\n"
    "  that no link draws, then writes <base>.gt back, keeping the old one as\n"
    "  <base>.gt~ with its permission bits; the reader's trace goes to\n"
    "  <base>.gt.log, with -o too. While it works in place it holds a lock on\n"
    "  <base>.gt: a second run on the same chart meanwhile is refused (status 1).\n"
    "  -o FILE   write FILE instead and leave <base>.gt alone (FILE may not be\n"
    "            <base>.gt itself: status 2); a FIFO or a device is written to as\n"
    "            it is, a symbolic link stays a link to the new chart\n"
    "  --all     forget every position and link first: lay the chart out anew\n"
    "  --check   also report, with the elements named, every two links that meet\n"
    "            though they join no common step or transition, every line\n"
    "            through a step or transition it does not join, and anything that\n"
    "            overlaps at scales 20 to 50; status 1 if there is one. A level\n"
    "            line crossing an upright one where neither bends, half a cell\n"
    "            or more from both links' junctions, is a crossing: a fault too,\n"
    "            unless no drawing of the chart can do without one (lines\n"
    "            entering steps and transitions from above and leaving below),\n"
    "            which --check then says\n"
    "  --quiet   no summary line; without it a line counts what was placed and\n"
    "            added, the line meetings, crossings and lines through elements\n";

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

// Held for the whole run in place: a second run at the same moment would
// keep the first one's result as the backup, and the original would be lost.
// The second run is refused rather than made to wait, so that the backup is
// always the chart as its user last wrote it.
class chart_lock {
public:
    chart_lock() = default;
    ~chart_lock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    chart_lock(const chart_lock&) = delete;
    chart_lock& operator=(const chart_lock&) = delete;

    // Empty when held, otherwise why not. A chart that does not open is left
    // to the reader, which says why.
    std::string take(const std::string& path)
    {
        for (;;) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                return {};
            if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
                return errno == EWOULDBLOCK ? "is being laid out by another run: try again once it is done"
                                            : std::string("cannot be locked: ") + std::strerror(errno);
            // The run that held the lock may have renamed its result over
            // the name since it was opened: the lock must be on what the name holds now.
            struct stat held {}, named {};
            if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return {};
            ::close(fd_);
        }
    }

private:
    int fd_ = -1;
};

// The chart as it was, with its permission bits, kept as <chart>~.
bool keep_backup(const std::string& chart)
{
    std::ifstream in(chart, std::ios::binary);
    struct stat status {};
    std::string failure;
    if (!in.is_open() || ::stat(chart.c_str(), &status) != 0) {
        failure = std::strerror(errno);
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        failure = write_output_file(chart + "~", text.view(), status.st_mode & 07777);
    }
    if (!failure.empty())
        std::cerr << "tq5-layout: cannot keep " << chart << " as " << chart << "~: " << failure << '\n';
    return failure.empty();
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

struct line_counts {
    int meetings = 0, crossings = 0, through = 0;
};

line_counts count_line_faults(const std::vector<line_fault>& faults)
{
    line_counts n;
    for (const line_fault& f : faults)
        ++(f.what == line_fault::meeting ? n.meetings : f.what == line_fault::crossing ? n.crossings : n.through);
    return n;
}

int lay_out(const options& o)
{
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
    if (o.in_place && !keep_backup(o.source))
        return 1;
    if (const std::string failure = write_output_file(o.target, text); !failure.empty()) {
        std::cerr << "tq5-layout: cannot write " << o.target << ": " << failure << '\n';
        return 1;
    }
    const std::vector<line_fault> faults = o.quiet && !o.check ? std::vector<line_fault>() : chart_line_faults(*chart);
    const line_counts n = count_line_faults(faults);
    if (!o.quiet)
        std::cerr << "tq5-layout: " << o.target << ": placed " << r.placed_steps << " steps and " << r.placed_transitions
                  << " transitions, added " << r.added_links << " links; " << n.meetings << " line meetings, "
                  << n.crossings << " crossings, " << n.through << " lines through elements\n";
    if (!o.check)
        return 0;
    for (const line_fault& f : faults)
        std::cerr << "tq5-layout: " << o.target << ": " << f.text << '\n';
    // A chart no drawing shows without a crossing may keep its clean ones.
    const bool crossings_forced = n.crossings > 0 && !chart_is_planar(*chart);
    if (crossings_forced)
        std::cerr << "tq5-layout: " << o.target << ": the chart cannot be drawn without a crossing: its "
                  << n.crossings << " crossings are no fault\n";
    const int forbidden = n.meetings + n.through + (crossings_forced ? 0 : n.crossings);
    return report_overlaps(*chart, o.target) > 0 || forbidden > 0 ? 1 : 0;
}

}

int main(int argc, char** argv)
{
    options o;
    if (const int status = read_options(argc, argv, o); status != 0)
        return status < 0 ? 0 : status;
    if (!o.in_place && same_file(o.source, o.target)) {
        std::cerr << "tq5-layout: " << o.target << " is the chart itself: leave out -o to lay it out in place\n";
        return 2;
    }
    chart_lock lock;
    if (const std::string refused = o.in_place ? lock.take(o.source) : ""; !refused.empty()) {
        std::cerr << "tq5-layout: " << o.source << ' ' << refused << '\n';
        return 1;
    }
    return lay_out(o);
}
