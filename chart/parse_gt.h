// The reader of chart files: a scanner, an LALR grammar, and the reader
// object through which the grammar's actions build the chart.
#pragma once

#include "tpen_fichier.h"
#include "value_pool.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The generated scanner declares gtFlexLexer itself before it includes this.
#ifndef GT_FLEX_LEXER_DECLARED
#define GT_FLEX_LEXER_DECLARED
#undef yyFlexLexer
#define yyFlexLexer gtFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

// Writes one trace line: "a --> text", or "a,b --> text" when b is not 1.
void gt_debuger_law(int a, int b, std::string_view text, std::ostream& log);

// Every value the grammar builds, other than numbers.
using gt_pool = tq5::value_pool<std::string, std::vector<std::string>, gt_declaration_variables,
                                std::vector<gt_declaration_variables>, tpen_action, std::vector<tpen_action>,
                                tpen_etape, std::vector<tpen_etape>, tpe_transition, std::vector<tpe_transition>,
                                std::vector<int>, std::vector<long>, tpe_graphique, lien_graphique_elem,
                                std::vector<lien_graphique_elem>, lien_graphique, std::vector<lien_graphique>>;

class class_gt_parser : private gt_pool {
public:
    class_gt_parser() = default;
    class_gt_parser(const class_gt_parser&) = delete;
    class_gt_parser& operator=(const class_gt_parser&) = delete;

    void set_lexer(gtFlexLexer* lexer) { lexer_ = lexer; }
    // The file's name in the "<file>:<line>: <what>" line that follows every error.
    void set_source(std::string name) { source_ = std::move(name); }
    // That line for the last error; empty when there was none.
    const std::string& where() const { return where_; }
    // 0 when the file was accepted, 1 after a syntax error, 2 when the parser stack is exhausted.
    int parse(std::ostream& log, int trace);
    // The chart built by the last accepted parse; null otherwise.
    std::unique_ptr<tpen_fichier> take_chart() { return std::move(chart_); }

    // Used by the grammar's actions and the scanner bridge.
    int next_token(long& value);
    void trace(int a, int b, std::string_view text);
    const std::string& token_text() const { return token_text_; }
    std::string unquoted_text() const;
    long qualifier_code();
    void number_out_of_range();
    // Writes `message` on standard error, then "<file>:<line>: <message>" for the token just read.
    void error(const std::string& message);
    // The same for a syntax error, then a line naming the tokens as they are
    // written, on the line where the element left unfinished starts. Tokens
    // come by their grammar names; `unexpected` is empty when none was read.
    void syntax_error(const std::string& message, std::string_view unexpected,
                      const std::vector<std::string_view>& expected);
    void create_chart(std::string name, std::vector<gt_declaration_variables> inputs,
                      std::vector<gt_declaration_variables> outputs);
    tpen_fichier& chart() { return *chart_; }
    long polyline(long x1, long y1, long x2, long y2, long rest);

    // The grammar's values: the parser stack holds slots of the pool.
    using gt_pool::append;
    using gt_pool::at;
    using gt_pool::keep;
    using gt_pool::take;

private:
    int trace_ = 0;
    std::ostream* log_ = nullptr;
    gtFlexLexer* lexer_ = nullptr;
    std::unique_ptr<tpen_fichier> chart_;
    std::string token_text_;
    std::string source_, where_;
    long token_line_ = 1;
    long last_line_ = 0;  // of the token before the one just read; 0 for none
    int token_ = -1;  // the token just read; -1 before the first
    // The section being read, and the start lines of the elements opened
    // and not yet closed in it, outermost first.
    int section_ = 0;
    std::vector<long> open_;

    // Follows the elements as the parser takes each token.
    void follow(int token, long line);
    std::string expected_text(const std::vector<std::string_view>& expected) const;
    std::string unexpected_text(std::string_view unexpected) const;

    // "<file>:<line>: " for the token just read.
    std::string location() const;
};

// Reads the chart file at `path`, writing the reader's trace to path + ".log".
// Null, with the reason on standard error, when the file cannot be opened or
// is not a valid chart; `where`, when given, then receives the line
// "<file>:<line>: <what>" of an error inside the file. `text`, when given,
// receives the bytes read: a caller that digests the chart digests what was
// read, and a pipe is read once.
std::unique_ptr<tpen_fichier> parse_gt_chart(const std::string& path, std::string* where = nullptr,
                                             std::string* text = nullptr);

// The same from a stream: `path` only names the chart in the failure messages.
std::unique_ptr<tpen_fichier> read_gt_chart(std::istream& in, std::ostream& log, std::string_view path,
                                            std::string* where = nullptr);
