/*
 * Reads a chart's expression text into a chart_expression. An optional <n> priority prefix is
 * taken off first. Timer atoms such as 5s/X2 are then rewritten into timer input names, and new
 * names are declared on the manager so that the expression parser can find them. Only then does
 * the parser run, building both the function and the tree. Whatever the parser writes to standard
 * error is captured and becomes the refusal's reason, with a suggested name when an unknown name
 * is close to a declared one. The two public entry points differ only in the functions flag they
 * pass to the parser.
 */
#include "chart_expression.h"

#include "automaton_names.h"
#include "duration.h"
#include "Stringpp.h"
#include "parse_exp_bdd.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <iostream>
#include <sstream>

namespace {

// Strips spaces, tabs, CR and LF from both ends; text that is all blanks comes back empty.
std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A result that carries only the reason; every refusal in this file returns through here or
// through an empty result.
chart_expression refusal(std::string why)
{
    chart_expression e;
    e.error = std::move(why);
    return e;
}

// A half-open [begin, end) range of the text. A word is a run of est_lc characters that is not an
// operator word; any other character is a token of its own.
struct token {
    std::size_t begin, end;
    bool word;
};

// The expression parser's words (est_lc): names, numbers and durations;
// its operator words are no operands of a timer.
std::vector<token> tokens_of(std::string_view text)
{
    // For "5s/X2" this gives three tokens: 5s and X2 as words, and "/" as one non-word character.
    std::vector<token> out;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        if (est_lc(text[at]))
            while (end < text.size() && est_lc(text[end]))
                ++end;
        out.push_back({at, end, est_lc(text[at]) && !is_operator_word(text.substr(at, end - at))});
        at = end;
    }
    return out;
}

// One atom: its parts are the words joined by "/".
class timer_reader {
public:
    // The reader keeps only a view of the text, so the text must outlive it; the manager is used
    // only to look up names.
    timer_reader(bddpp_manager& manager, std::string_view text) : manager_(manager), text_(text) {}

    // The text with every atom replaced by its input's name; empty with
    // `error` set when an atom is refused.
    std::string rewritten(std::vector<std::string>& timers)
    {
        const std::vector<token> t = tokens_of(text_);
        std::string out;
        std::size_t copied = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // A token starts an atom when it is a word directly followed by "/". A bare "/" is
            // checked too, so that it can be refused.
            const bool slash = !t[i].word && text_[t[i].begin] == '/';
            const bool starts = t[i].word && i + 1 < t.size() && !t[i + 1].word && text_[t[i + 1].begin] == '/';
            if (!slash && !starts)
                continue;
            std::vector<std::string_view> parts;
            std::size_t j = i;
            // A "/" seen at the top of the loop never has a word just before it, because a word
            // followed by "/" starts an atom and the loop then jumps past the whole atom.
            if (slash)
                return refuse("\"/\" must stand between a duration and a step variable, as in 5s/X2");
            parts.push_back(word(t[j]));
            // Collects word/word/... pairs, so "5s/X2/3s" gives the parts 5s, X2 and 3s. A "/"
            // that is not followed by a word is refused.
            while (j + 1 < t.size() && !t[j + 1].word && text_[t[j + 1].begin] == '/') {
                if (j + 2 >= t.size() || !t[j + 2].word)
                    return refuse("\"/\" must stand between a duration and a step variable, as in 5s/X2");
                parts.push_back(word(t[j + 2]));
                j += 2;
            }
            const std::optional<std::string> name = atom(parts);
            if (!name)
                return {};
            // Only distinct timer-form names are listed; an atom with zero delays becomes the bare
            // step and is not listed.
            if (automaton_names::is_timer_form(*name) && std::find(timers.begin(), timers.end(), *name) == timers.end())
                timers.push_back(*name);
            // The name is padded with spaces so that it cannot merge with the characters around
            // it. The text between atoms is copied unchanged, and `copied` moves to the end of the
            // atom's last word.
            out.append(text_.substr(copied, t[i].begin - copied)).append(" ").append(*name).append(" ");
            copied = t[j].end;
            i = j;
        }
        return out.append(text_.substr(copied));
    }

    const std::string& error() const { return error_; }

private:
    std::string_view word(const token& t) const { return text_.substr(t.begin, t.end - t.begin); }

    std::string refuse(std::string why)
    {
        error_ = std::move(why);
        return {};
    }

    // Two parts need exactly one duration, at either end: D/X sets before, X/D sets after. Three
    // parts need durations at both ends and a non-duration in the middle. For "X2/3s", leading is
    // false and trailing is true, so the step is parts[0].
    std::optional<std::string> atom(const std::vector<std::string_view>& parts)
    {
        const std::string written = join(parts);
        if (parts.size() > 3) {
            error_ = "timer \"" + written + "\" has more than two \"/\"";
            return std::nullopt;
        }
        const bool leading = tq5::looks_like_duration(parts.front());
        const bool trailing = parts.size() == 3 || !leading;
        if (parts.size() == 3 ? !leading || !tq5::looks_like_duration(parts.back()) || tq5::looks_like_duration(parts[1])
                              : leading == tq5::looks_like_duration(parts.back())) {
            error_ = "timer \"" + written + "\" is not T1/Xn, Xn/T2 or T1/Xn/T2 (a duration such as 5s, a step variable such as X2)";
            return std::nullopt;
        }
        long long before = 0, after = 0;
        if (leading && !duration(parts.front(), before))
            return std::nullopt;
        if (trailing && !duration(parts.back(), after))
            return std::nullopt;
        const std::string_view step = parts[leading ? 1 : 0];
        if (!step_variable(step))
            return std::nullopt;
        // The bare step name is not a timer form, so the caller neither lists it in `timers` nor
        // declares it.
        if (before == 0 && after == 0)  // 0s/X2 is X2, wherever it is written
            return std::string(step);
        return automaton_names::timer_input(before, step, after);
    }

    bool duration(std::string_view text, long long& ms)
    {
        // The reading's error is always copied into error_, which rewritten's caller checks once
        // the rewrite is done.
        const tq5::duration_reading d = tq5::read_duration(text);
        error_ = d.error;
        ms = d.ms;
        return d.ok;
    }

    bool step_variable(std::string_view name)
    {
        // A step variable must both have the X<n> form and be declared on the manager. Each of the
        // three ways to fail gets its own message.
        const bool step_form = automaton_names::numbered(name, automaton_names::step_prefix);
        const bool declared = manager_.Index_var_by_name(name) >= 0;
        if (step_form && declared)
            return true;
        if (step_form)
            error_ = "step " + std::string(name.substr(1)) + " is not in the chart";
        else if (declared)
            error_ = "delays apply to step variables (X<n>), and \"" + std::string(name) + "\" is an input";
        else
            error_ = "\"" + std::string(name) + "\" is not a step variable (X<n>)";
        return false;
    }

    // Rebuilds the atom as it was written, for messages: the parts {5s, X2, 3s} give "5s/X2/3s".
    static std::string join(const std::vector<std::string_view>& parts)
    {
        std::string s;
        for (std::string_view p : parts)
            s.append(s.empty() ? "" : "/").append(p);
        return s;
    }

    bddpp_manager& manager_;
    std::string_view text_;
    std::string error_;
};

// Edits that turn one name into the other; letters that differ only in
// case cost nothing, so a name typed with the wrong case is always close.
std::size_t edit_distance(std::string_view a, std::string_view b)
{
    const auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // Single-row Levenshtein distance. `diagonal` holds the previous row's value at j-1, so "x2"
    // against "X2" costs 0 and "tmp" against "temp" costs 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The declared input or step variable closest to an unknown name: inputs
// first, then steps, each in the order declared, and the first of equals
// wins. The automaton's own names (next states, timers) are never offered:
// a chart cannot write them.
std::optional<std::string> closest_name(const bddpp_manager& manager, std::string_view unknown)
{
    // The allowed distance is a third of the name's length, at most 2. Names of 0 to 2 characters
    // get a suggestion only when they differ in case alone; names of 3 to 5 characters may be one
    // edit away, longer names two.
    const std::size_t limit = std::min<std::size_t>(2, unknown.size() / 3);
    std::optional<std::string> best;
    std::size_t best_distance = limit + 1;
    // The first pass takes the inputs and the second the steps. Because the test is a strict <, an
    // earlier name keeps its place against later names at the same distance.
    for (const bool steps : {false, true})
        for (long v = 0; v < manager.variable_count(); ++v) {
            const std::string name = manager.Name_var_by_index(v);
            if (automaton_names::is_timer_form(name) || automaton_names::numbered(name, automaton_names::next_step_prefix) ||
                automaton_names::numbered(name, automaton_names::step_prefix) != steps)
                continue;
            if (const std::size_t d = edit_distance(unknown, name); d < best_distance) {
                best_distance = d;
                best = name;
            }
        }
    return best;
}

// The parser's refusal of an unknown name, followed by the name the author
// most likely meant, when one is close.
std::string with_suggestion(const bddpp_manager& manager, std::string report)
{
    // Relies on the parser's exact wording for an unknown name; any other report comes back
    // unchanged.
    const std::string_view opening = "name \"", closing = "\" not identificated";
    const std::size_t begin = report.find(opening);
    const std::size_t end = begin == std::string::npos ? begin : report.find(closing, begin + opening.size());
    if (end == std::string::npos)
        return report;
    const std::string unknown = report.substr(begin + opening.size(), end - begin - opening.size());
    if (const std::optional<std::string> name = closest_name(manager, unknown))
        report += " did you mean \"" + *name + "\"?";
    return report;
}

// The parser reports on standard error; a chart expression's caller decides
// where the reason goes, so the report is taken from the stream.
class captured_cerr {
public:
    // std::cerr writes into text_ for the lifetime of this object. The destructor puts the old
    // buffer back, even on the early return at the second priority prefix.
    captured_cerr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~captured_cerr() { std::cerr.rdbuf(old_); }
    captured_cerr(const captured_cerr&) = delete;
    captured_cerr& operator=(const captured_cerr&) = delete;
    // Trailing line breaks are removed and the inner ones become spaces, so that the report fits
    // on one diagnostic line.
    std::string lines() const
    {
        std::string s = text_.str();
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        std::replace(s.begin(), s.end(), '\n', ' ');
        return s;
    }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

chart_expression parsed(bddpp_manager& manager, std::string_view text, bool empty_is_true, bool functions,
                        timer_atoms atoms)
{
    std::string_view rest = trimmed(text);
    long priority = 0;
    // "<3> a" gives priority 3 and the text "a". "<0>", "<x>" and a "<" with no ">" are all
    // refused. The limit of 9 digits keeps std::stol within range.
    if (rest.starts_with('<')) {
        const auto close = rest.find('>');
        const std::string_view prefix = rest.substr(0, close == rest.npos ? rest.size() : close + 1);
        const std::string_view digits = prefix.substr(1, close == rest.npos ? rest.npos : close - 1);
        const bool number = close != rest.npos && !digits.empty() && digits.size() <= 9 &&
                            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!number)
            return refusal("the priority prefix \"" + expression_excerpt(prefix) + "\" is not <n> with n a number");
        priority = std::stol(std::string(digits));
        if (priority == 0)
            return refusal("the priority <" + std::string(digits) + "> is not positive");
        rest = trimmed(rest.substr(close + 1));
    }
    chart_expression e;
    e.priority = priority;
    // When empty_is_true holds, an empty text becomes the constant-one function with a tree of a
    // single node.
    if (rest.empty()) {
        if (!empty_is_true)
            return refusal("the expression is empty (write 1 for always true)");
        e.ok = true;
        e.function = manager.Bdd_one();
        e.tree.nodes.push_back({expression_tree::kind::one});
        return e;
    }
    std::string rewritten;
    // Timer handling runs only when the text holds a "/". In refused mode no atom is allowed at
    // all.
    if (rest.find('/') != std::string_view::npos) {
        if (atoms == timer_atoms::refused)
            return refusal("a timer (\"/\") cannot be written here: it reads the inputs alone");
        timer_reader timers(manager, rest);
        rewritten = timers.rewritten(e.timers);
        if (!timers.error().empty())
            return refusal(timers.error());
        // New timer inputs are declared before parsing, because the parser looks names up on the
        // manager.
        for (const std::string& name : e.timers)
            if (manager.Index_var_by_name(name) < 0)
                manager.New_var_last(name);
        rest = trimmed(rewritten);
    }
    // Only the counts are compared; parentheses in the wrong order are left for the parser to
    // report.
    if (std::count(rest.begin(), rest.end(), '(') != std::count(rest.begin(), rest.end(), ')'))
        return refusal("unequal numbers of \"(\" and \")\"");
    int code = 0;
    std::string report;
    {
        captured_cerr capture;
        class_exp_bdd_parser parser(&manager, functions);
        code = parser.parse(rest);
        if (code == 0) {
            e.function = parser.bddexpression();
            e.tree = parser.tree();
        }
        report = capture.lines();
        // The parser still reporting a priority means that the text held a second prefix after the
        // one taken off above.
        if (code == 0 && parser.prio() != 0)
            return refusal("a second priority prefix");
    }
    if (code != 0)
        return refusal(report.empty() ? "not an expression" : with_suggestion(manager, std::move(report)));
    e.ok = true;
    return e;
}

}  // namespace

chart_expression parse_chart_expression(bddpp_manager& manager, std::string_view text, bool empty_is_true,
                                        timer_atoms timers)
{
    // Same as parse_chart_tree, except that the parser gets functions set to true.
    return parsed(manager, text, empty_is_true, true, timers);
}

chart_expression parse_chart_tree(bddpp_manager& manager, std::string_view text, bool empty_is_true, timer_atoms timers)
{
    return parsed(manager, text, empty_is_true, false, timers);
}
