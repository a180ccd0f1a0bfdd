// The two-pass reader of the automaton file (a subset of BLIF): the parts
// the scanner and the grammar share. Callers read a file with read_blif.
#pragma once

#include "read_blif.h"
#include "value_pool.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The generated scanner declares blifFlexLexer itself before it includes this.
#ifndef BLIF_FLEX_LEXER_DECLARED
#define BLIF_FLEX_LEXER_DECLARED
#undef yyFlexLexer
#define yyFlexLexer blifFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

// The lexer's newline mode: one global, changed only by the lexer's rules
// and set back by read_blif so that each file starts as in a fresh program.
extern int lex_blif_newline_mode;

// Every value the grammar builds, other than numbers: names, name lists,
// cover rows and row lists.
using blif_pool = tq5::value_pool<std::string, std::vector<std::string>, std::vector<int>, std::vector<std::vector<int>>>;

class class_blif_parser : private blif_pool {
public:
    class_blif_parser() = default;
    class_blif_parser(const class_blif_parser&) = delete;
    class_blif_parser& operator=(const class_blif_parser&) = delete;

    void set_lexer(blifFlexLexer* lexer) { lexer_ = lexer; }
    // The file's name in the "<file>:<line>: <what>" line that follows every error.
    void set_source(std::string name) { source_ = std::move(name); }
    // The first pass over `in`, which the caller then rewinds for the second;
    // false when it refuses the file.
    bool preparse(std::istream& in);
    // 0 when the file was accepted, 1 after a syntax error or a refusal, 2 when the parser stack is exhausted.
    int parse(std::ostream& trace, int debug_level);
    // Whether the last pass stopped on a file it refuses rather than on a syntax error.
    bool refused() const { return refused_; }
    std::unique_ptr<b_automaton> take_automaton() { return std::move(automaton_); }

    // Used by the grammar's actions and the lexer bridge. A false return
    // refuses the file, the reason said: the grammar stops there.
    int next_token(long& value);
    void trace(int a, int b, std::string_view text);
    bool latch(const std::string& current_name, bool initial_one);
    bool cover(std::vector<std::string> names, std::vector<std::vector<int>> rows);
    bool finish();
    void syntax_error(const char* message) const;
    // The line of the statement being recognised.
    long statement_line() const;
    // Shows an error of the file on standard error and in an alert: `message`,
    // then "<file>:<line>: <what>".
    void report(const std::string& message, long line, const std::string& what) const;

    // The grammar's values: the parser stack holds slots of the pool.
    using blif_pool::append;
    using blif_pool::at;
    using blif_pool::drop;
    using blif_pool::keep;
    using blif_pool::take;

private:
    void note_line(int token);
    void found(std::string_view problem, std::string_view name, long line) const;
    bool refuse(std::string_view problem, const std::string& name, long line);

    bool refused_ = false;
    int debug_level_ = 0;
    std::ostream* trace_ = nullptr;
    blifFlexLexer* lexer_ = nullptr;
    std::unique_ptr<b_autom_dec> declaration_;
    std::unique_ptr<b_automaton> automaton_;
    std::vector<int> initial_values_;
    std::vector<char> is_input_;               // by variable index, from the first pass
    std::vector<std::string> latch_nexts_;     // from the first pass
    std::vector<char> defined_;                // by variable index: the outputs of the covers read so far
    std::unordered_set<std::string> defined_elsewhere_;  // those that are no variable
    std::vector<bdd> literals_;
    std::vector<long> latch_lines_;       // by latch, in file order
    std::string source_;
    long token_line_ = 1;                 // of the last token read
    int last_token_ = -1;
    long keyword_lines_[2] = {1, 1};      // of the last two statement keywords
};
