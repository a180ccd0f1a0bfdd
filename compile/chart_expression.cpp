#include "chart_expression.h"

#include "parse_exp_bdd.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

chart_expression refusal(std::string why)
{
    chart_expression e;
    e.error = std::move(why);
    return e;
}

// The parser reports on standard error; a chart expression's caller decides
// where the reason goes, so the report is taken from the stream.
class captured_cerr {
public:
    captured_cerr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~captured_cerr() { std::cerr.rdbuf(old_); }
    captured_cerr(const captured_cerr&) = delete;
    captured_cerr& operator=(const captured_cerr&) = delete;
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

chart_expression parsed(bddpp_manager& manager, std::string_view text, bool empty_is_true, bool functions)
{
    std::string_view rest = trimmed(text);
    long priority = 0;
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
    if (rest.empty()) {
        if (!empty_is_true)
            return refusal("the expression is empty (write 1 for always true)");
        e.ok = true;
        e.function = manager.Bdd_one();
        e.tree.nodes.push_back({expression_tree::kind::one});
        return e;
    }
    if (rest.find('/') != std::string_view::npos)
        return refusal("\"/\" is not an operator");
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
        if (code == 0 && parser.prio() != 0)
            return refusal("a second priority prefix");
    }
    if (code != 0)
        return refusal(report.empty() ? "not an expression" : report);
    e.ok = true;
    return e;
}

}  // namespace

chart_expression parse_chart_expression(bddpp_manager& manager, std::string_view text, bool empty_is_true)
{
    return parsed(manager, text, empty_is_true, true);
}

chart_expression parse_chart_tree(bddpp_manager& manager, std::string_view text, bool empty_is_true)
{
    return parsed(manager, text, empty_is_true, false);
}
