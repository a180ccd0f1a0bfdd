#include "parse_gt.h"

#include "input_file.h"
#include "line_log.h"
#include "parse_gt.tab.h"
#include "trace_line.h"

#include <climits>
#include <iostream>

void gt_debuger_law(int a, int b, std::string_view text, std::ostream& log)
{
    tq5::write_trace_line(log, a, b, text);
}

int class_gt_parser::parse(std::ostream& log, int trace)
{
    log_ = &log;
    trace_ = trace;
    chart_.reset();
    clear();
    const int code = gtparse(*this);
    clear();
    if (code != 0)
        chart_.reset();
    return code;
}

// A NUMBER's value, or -1 when it does not fit in an int.
static long number_value(std::string_view digits)
{
    long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return -1;
    }
    return value;
}

int class_gt_parser::next_token(long& value)
{
    const int token = lexer_->yylex();
    // Tokens hold no line end, so the scanner's line is the token's; the
    // end of the file is put on the line of the last token.
    if (token != 0)
        token_line_ = lexer_->lineno();
    if ((token == NUMBER || token == WORD || token == STRING)
        && static_cast<std::size_t>(lexer_->YYLeng()) > tq5::max_token_length) {
        error(tq5::too_long_token());
        return GTerror;  // refuses the file without a syntax error
    }
    token_text_.assign(lexer_->YYText(), static_cast<std::size_t>(lexer_->YYLeng()));
    value = token == NUMBER ? number_value(token_text_) : 0;
    return token;
}

void class_gt_parser::trace(int a, int b, std::string_view text)
{
    if (trace_ == 1)
        gt_debuger_law(a, b, text, *log_);
}

std::string class_gt_parser::unquoted_text() const
{
    std::string text;
    for (char c : token_text_)
        if (c != '"')
            text += c;
    return text;
}

long class_gt_parser::qualifier_code()
{
    const std::string letter = unquoted_text();
    chart_->table_qualificatifs_ecrits.push_back(letter);
    if (letter == "N")
        return tpen_action::qualifier_N;
    if (letter == "P")
        return tpen_action::qualifier_P;
    std::cerr << "type : " << letter << " non encore implemente !\n remplace par : N\n";
    // The chart is still read, so without its line the author cannot tell
    // which of many actions now behaves as N.
    std::cerr << location() << "qualifier " << letter << " read as N\n";
    return tpen_action::qualifier_N;
}

void class_gt_parser::number_out_of_range()
{
    error("number too large : " + token_text_);
}

std::string class_gt_parser::location() const
{
    return source_ + ':' + std::to_string(token_line_) + ": ";
}

void class_gt_parser::error(const std::string& message)
{
    where_ = location() + message;
    std::cerr << message << '\n' << where_ << '\n';
}

void class_gt_parser::create_chart(std::string name, std::vector<gt_declaration_variables> inputs,
                                   std::vector<gt_declaration_variables> outputs)
{
    chart_ = std::make_unique<tpen_fichier>(std::move(name), std::move(inputs), std::move(outputs));
}

long class_gt_parser::polyline(long x1, long y1, long x2, long y2, long rest)
{
    std::vector<long> coords{x1, y1, x2, y2};
    const std::vector<long> more = take<std::vector<long>>(rest);
    coords.insert(coords.end(), more.begin(), more.end());
    return keep(tpe_graphique(std::move(coords)));
}

std::unique_ptr<tpen_fichier> parse_gt_chart(const std::string& path, std::string* where)
{
    tq5::input_file chart_file(path);
    if (chart_file.what() == tq5::input_file::kind::refused) {
        std::cerr << path << ' ' << chart_file.refusal() << '\n';
        return nullptr;
    }
    const std::string log_file = tq5::log_path(chart_file, path, path + ".log", ".log");
    tq5::line_log log(log_file);
    if (!log.is_open())
        std::cerr << "cannot write trace file " << log_file << '\n';
    if (chart_file.what() == tq5::input_file::kind::missing) {
        std::cerr << "FILE NOT FOUND !\n";
        return nullptr;
    }
    return read_gt_chart(chart_file.stream(), log, path, where);
}

std::unique_ptr<tpen_fichier> read_gt_chart(std::istream& in, std::ostream& log, std::string_view path,
                                            std::string* where)
{
    gtFlexLexer scanner(&in, &log);
    class_gt_parser reader;
    reader.set_lexer(&scanner);
    reader.set_source(std::string(path));
    if (reader.parse(log, 1) != 0) {
        std::cerr << "ERROR about loading file : " << path << '\n';
        if (where != nullptr)
            *where = reader.where();
        return nullptr;
    }
    return reader.take_chart();
}
