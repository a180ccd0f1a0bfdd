#include "parse_exp_bdd.h"

#include "Stringpp.h"

#include <iostream>

#include "parse_exp_bdd.tab.h"

int class_exp_bdd_parser::parse(std::string_view text)
{
    rest_ = text;
    return exp_bddparse(*this);
}

long class_exp_bdd_parser::keep(const bdd& f)
{
    values_.push_back(f);
    return static_cast<long>(values_.size() - 1);
}

void class_exp_bdd_parser::finish(long priority, long sum)
{
    priority_ = priority;
    result_ = value(sum);
}

int class_exp_bdd_parser::next_token(long& value)
{
    static const struct {
        std::string_view text;
        int token;
    } table[] = {
        {"(", OPEN},  {"[", OPEN},    {")", CLOSE}, {"]", CLOSE}, {"<", PRIO_OPEN}, {">", PRIO_CLOSE},
        {"and", AND}, {"AND", AND},   {".", AND},   {"&", AND},   {"or", OR},       {"OR", OR},
        {"+", OR},    {"|", OR},      {"not", NOT}, {"NOT", NOT}, {"!", NOT},       {"~", NOT},
        {"xor", XOR}, {"XOR", XOR},   {"xnor", XNOR}, {"XNOR", XNOR}, {"0", ZERO},  {"1", ONE},
    };
    const std::string_view token = next_Stringtoken_view(rest_, ' ', rest_);
    token_.assign(token);
    if (token.empty())
        return EXP_BDDEOF;
    for (const auto& t : table)
        if (t.text == token)
            return t.token;
    texts_.push_back(token_);
    value = static_cast<long>(texts_.size() - 1);
    return NAME;
}

bdd bddpp_manager::Parse_expression(std::string_view text, int& error)
{
    if (text.empty())
        return Bdd_zero();
    const auto report = [&](std::string_view rest) {
        std::cerr << "PARSING ERROR about expression: \"" << text << '"' << rest << '\n';
    };
    if (text.find('/') != std::string_view::npos) {
        report(": / char detection!");
        return Bdd_zero();
    }
    const std::string copy(text);
    if (char_occurences(copy, '(') != char_occurences(copy, ')')) {
        report(": bad parenthesing!");
        return Bdd_zero();
    }
    class_exp_bdd_parser parser(this);
    error = parser.parse(text);
    if (error != 0) {
        report("");
        return Bdd_zero();
    }
    if (parser.prio() != 0) {
        report(": unknown symbols '<' and '>' ");
        return Bdd_zero();
    }
    return parser.bddexpression();
}
