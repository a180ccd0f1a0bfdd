#include "parse_gt.h"

#include "trace_line.h"

#include "mapped_log.h"
#include "parse_gt.tab.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iostream>

class_gt_parser* pgt_parser = nullptr;

int gtparse();

void gt_debuger_law(int a, int b, std::string_view text, std::ostream& log)
{
    tq5::write_trace_line(log, a, b, text);
    log.flush();
}

class_gt_parser::class_gt_parser()
{
    pgt_parser = this;
}

class_gt_parser::~class_gt_parser()
{
    if (pgt_parser == this)
        pgt_parser = nullptr;
}

int class_gt_parser::parse(std::ostream& log, int trace)
{
    log_ = &log;
    trace_ = trace;
    chart_.reset();
    values_.clear();
    free_.clear();
    pgt_parser = this;
    const int code = gtparse();
    values_.clear();
    free_.clear();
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
        return 1;
    if (letter == "P")
        return 4;
    std::cerr << "type : " << letter << " non encore implemente !\n remplace par : N\n";
    return 1;
}

void class_gt_parser::number_out_of_range() const
{
    std::cerr << "number too large : " << token_text_ << '\n';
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

std::unique_ptr<tpen_fichier> parse_gt_chart(const std::string& path)
{
    std::error_code error;
    std::ifstream chart_file;
    if (!std::filesystem::is_directory(path, error))
        chart_file.open(path, std::ios::binary);
    tq5::mapped_log log(path + ".log");
    if (!log.is_open())
        std::cerr << "cannot write trace file " << path << ".log\n";
    if (!chart_file.is_open()) {
        std::cerr << "FILE NOT FOUND !\n";
        return nullptr;
    }
    return read_gt_chart(chart_file, log, path);
}

std::unique_ptr<tpen_fichier> read_gt_chart(std::istream& in, std::ostream& log, std::string_view path)
{
    gtFlexLexer scanner(&in, &log);
    class_gt_parser reader;
    reader.set_lexer(&scanner);
    if (reader.parse(log, 1) != 0) {
        std::cerr << "ERROR about loading file : " << path << '\n';
        return nullptr;
    }
    return reader.take_chart();
}
