#include "parse_blif.h"

#include "automaton_names.h"
#include "blif_names.h"
#include "duration.h"
#include "input_file.h"
#include "message_sink.h"
#include "name_slots.h"
#include "parse_blif.tab.h"
#include "trace_line.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace {

// The whole file, read once for the first pass: its words are views into it,
// so that no word is copied or allocated. The second pass reads the stream again.
std::string read_all(std::istream& in)
{
    std::streambuf& buffer = *in.rdbuf();
    std::string text;
    std::size_t size = 0;
    // A file's size, when it has one, makes the text in one allocation:
    // doubling a large one would touch, clear and copy about twice its bytes.
    const auto here = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
    const auto end = here < 0 ? here : buffer.pubseekoff(0, std::ios::end, std::ios::in);
    if (end >= 0 && buffer.pubseekpos(here, std::ios::in) == here)
        text.resize(static_cast<std::size_t>(end - here) + 1);
    else
        text.resize(std::size_t(1) << 16);
    for (;;) {
        const std::streamsize got = buffer.sgetn(text.data() + size, static_cast<std::streamsize>(text.size() - size));
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
        if (size == text.size())
            text.resize(2 * text.size());
    }
    text.resize(size);
    return text;
}

constexpr bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Whitespace-separated words, "#" to the end of the line being no word.
class word_reader {
public:
    explicit word_reader(std::string_view text) : text_(text) {}

    bool next(std::string_view& word)
    {
        const std::size_t n = text_.size();
        for (;;) {
            if (at_ == n)
                return false;
            const char c = text_[at_];
            if (c == '#') {
                while (at_ < n && text_[at_] != '\n')
                    ++at_;
            } else if (is_space(c)) {
                line_ += c == '\n';
                ++at_;
            } else {
                break;
            }
        }
        const std::size_t start = at_;
        while (at_ < n && !is_space(text_[at_]) && text_[at_] != '#')
            ++at_;
        word = text_.substr(start, at_ - start);
        word_line_ = line_;
        return true;
    }

    // The line of the last word read, counting from 1.
    long line() const { return word_line_; }

    // The next word that is not a lone backslash.
    bool next_word(std::string_view& word)
    {
        while (next(word))
            if (word != "\\")
                return true;
        return false;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    long line_ = 1;
    long word_line_ = 1;
};

// What the first pass knows of a name: where it is first met, and the
// declarations it is in (one bit each).
enum group : unsigned char { in_inputs = 1, in_outputs = 2, in_currents = 4, in_nexts = 8 };
struct name_facts {
    long line;
    unsigned char groups = 0;
};

// The facts of every name met, by name, in the order met.
class name_table {
    struct record {
        std::string_view name;
        name_facts facts;
    };

    auto name_at() const
    {
        return [this](std::size_t k) { return records_[k].name; };
    }

public:
    // The facts of `name`, made with `line` when the name is met for the first time (true).
    std::pair<name_facts*, bool> try_emplace(std::string_view name, long line)
    {
        if (const long known = slots_.find(name, name_at()); known >= 0)
            return {&records_[static_cast<std::size_t>(known)].facts, false};
        records_.push_back({name, name_facts{line}});
        slots_.add(records_.size() - 1, name_at());
        return {&records_.back().facts, true};
    }

    const name_facts* find(std::string_view name) const
    {
        const long known = slots_.find(name, name_at());
        return known < 0 ? nullptr : &records_[static_cast<std::size_t>(known)].facts;
    }

    void reserve(std::size_t names)
    {
        records_.reserve(names);
        slots_.reserve(names, records_.size(), name_at());
    }

private:
    std::vector<record> records_;
    tq5::name_slots slots_;
};

// Names gather in file order and are sorted once at the end of the pass: a
// large file's tens of thousands of names cost a sort, not a tree insertion
// each. Every name is a view into the file's text.
struct first_pass_names {
    std::vector<std::string_view> inputs, outputs, locals;  // sorted byte-wise, each once, after the pass
    std::vector<std::string_view> currents, nexts;           // in file order
    std::vector<std::string_view> not_identifiers;  // in file order, each once
    name_table facts;

    // 0 for a name never met as it is (one whose trailing backslashes were cut).
    long line_of(std::string_view name) const
    {
        const name_facts* f = facts.find(name);
        return f == nullptr ? 0 : f->line;
    }
    bool in(std::string_view name, unsigned groups) const
    {
        const name_facts* f = facts.find(name);
        return f != nullptr && (f->groups & groups) != 0;
    }
};

// The scanner reads a name such as a.b as the two names a and b, so the two
// passes would disagree about it. A word starting with a dot is an unknown
// keyword, refused by the second pass; a backslash ending a word continues its line.
void check_name(std::string_view w, first_pass_names& n)
{
    while (!w.empty() && w.back() == '\\')
        w.remove_suffix(1);
    if (w.empty() || w[0] == '.' || blif::is_name(w))
        return;
    if (std::find(n.not_identifiers.begin(), n.not_identifiers.end(), w) == n.not_identifiers.end())
        n.not_identifiers.push_back(w);
}

// Byte-wise, as std::string compares, but inline and eight bytes at a time:
// the names of a large file are many, short, and share long prefixes
// (EXPORTED_ZX1, EXPORTED_ZX2...), and a library call per comparison would
// cost more than the comparison.
struct byte_less {
    bool operator()(std::string_view a, std::string_view b) const
    {
        const std::size_t n = std::min(a.size(), b.size());
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a.data() + k, 8);
            std::memcpy(&y, b.data() + k, 8);
            if (x != y)
                return to_big_endian(x) < to_big_endian(y);
        }
        for (; k < n; ++k)
            if (a[k] != b[k])
                return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
        return a.size() < b.size();
    }

    static std::uint64_t to_big_endian(std::uint64_t x)
    {
        return std::endian::native == std::endian::big ? x : __builtin_bswap64(x);
    }
};

void sort_once(std::vector<std::string_view>& names)
{
    std::sort(names.begin(), names.end(), byte_less{});
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::vector<std::string> strings_of(const std::vector<std::string_view>& names)
{
    return {names.begin(), names.end()};
}

// A timer input is driven by the clock from its latch: a name of the timer
// form that does not say exactly which latch and delays is no input at all.
const char* timer_problem(std::string_view input, const first_pass_names& n)
{
    if (!automaton_names::is_timer_form(input))
        return nullptr;
    const auto timer = automaton_names::read_timer_name(input, tq5::longest_duration_ms);
    if (!timer)
        return "a timer input is not @t<ms>@<latch>@<ms>, delays in whole milliseconds up to 1,000 hours !";
    if (!n.in(timer->latch, in_currents))
        return "a timer input names no latch of the file !";
    return nullptr;
}

enum keyword { k_model, k_inputs, k_outputs, k_names, k_latch, k_end, k_none };

keyword keyword_of(std::string_view w)
{
    if (w[0] != '.')
        return k_none;
    static const char* const words[] = {".model", ".inputs", ".outputs", ".names", ".latch", ".end"};
    for (int k = 0; k < k_none; ++k)
        if (w == words[k])
            return static_cast<keyword>(k);
    return k_none;
}

void collect_names(std::string_view text, first_pass_names& n)
{
    word_reader words(text);
    // A generated automaton has a name in some 35 bytes: room for one in
    // 32 rarely grows; a file of shorter lines costs a doubling or two.
    n.facts.reserve(text.size() / 32);
    int state = 0;
    std::string_view w;
    for (;;) {
        const bool got = words.next_word(w);
        if (state == 6)
            std::cerr << "preparsing file ...\n";
        if (!got)
            return;
        if (state == 6)
            continue;
        // The state a keyword leads to; -1: the keyword is read as an ordinary word.
        static const int moves[6][k_none] = {
            {1, -1, -1, -1, -1, -1}, {-1, 2, 3, 4, 5, 6}, {-1, -1, 3, 4, 5, 6},
            {-1, -1, -1, 4, 5, 6},   {-1, -1, -1, 4, 5, 6}, {-1, -1, -1, 4, -1, 6},
        };
        const keyword k = keyword_of(w);
        const int move = k == k_none ? -1 : moves[state][k];
        if (move >= 0) {
            state = move;
            continue;
        }
        const bool row = state == 4 && ((w[0] >= '0' && w[0] <= '9') || w[0] == '-');
        // A name met before was checked then, and inside covers it teaches
        // nothing more: it is in its set already (latch names declared later
        // are taken out of the intermediates at the end).
        bool fresh = false;
        name_facts* facts = nullptr;
        if (state >= 2 && state <= 5 && !row) {
            std::tie(facts, fresh) = n.facts.try_emplace(w, words.line());
            if (fresh)
                check_name(w, n);
        }
        switch (state) {
        case 2:
            n.inputs.push_back(w);
            facts->groups |= in_inputs;
            break;
        case 3:
            n.outputs.push_back(w);
            facts->groups |= in_outputs;
            break;
        case 4:
            // Cover rows begin with a digit or "-". A name met for the first
            // time is in no set yet: every name of the other sections is
            // noted where it is met.
            if (fresh)
                n.locals.push_back(w);
            break;
        case 5:
            n.nexts.push_back(w);
            facts->groups |= in_nexts;
            if (words.next_word(w)) {
                check_name(w, n);
                n.facts.try_emplace(w, words.line()).first->groups |= in_currents;
                n.currents.push_back(w);
                words.next_word(w);
            }
            state = 4;
            break;
        default:
            break;
        }
    }
}

// Rows whose output value is 1, "-" or missing form the ON-set: the function
// is the OR of their cubes. Rows whose output value is 0 form the OFF-set:
// the function is the complement of the OR of their cubes. A cover may not
// mix the two, nor hold a row longer than its names. Empty when the function
// is in `f`; otherwise why the cover is malformed. `literals` is room for the
// variables of the names.
std::string_view cover_function(bddpp_manager& m, const std::vector<std::string>& names,
                                const std::vector<std::vector<int>>& rows, std::vector<bdd>& literals, bdd& f)
{
    const std::size_t k = names.size();
    // Each input name's variable, found once for all the rows.
    literals.clear();
    for (std::size_t j = 0; j + 1 < k; ++j)
        literals.push_back(m.Bdd_var_by_name(names[j]));
    bool on_set = false, off_set = false;
    f = m.Bdd_zero();
    for (const std::vector<int>& row : rows) {
        if (row.size() > k)
            return "a row holds more values than the cover has names";
        bdd product = m.Bdd_one();
        for (std::size_t j = 0; j + 1 < k && j < row.size(); ++j) {
            if (row[j] == 0)
                product = m.Bdd_and(product, m.Bdd_not(literals[j]));
            else if (row[j] == 1)
                product = m.Bdd_and(product, literals[j]);
        }
        (row.size() == k && row[k - 1] == 0 ? off_set : on_set) = true;
        f = m.Bdd_or(f, product);
    }
    if (on_set && off_set)
        return "rows with output 1 and rows with output 0";
    if (off_set)
        f = m.Bdd_not(f);
    return {};
}

}

void class_blif_parser::report(const std::string& message, long line, const std::string& what) const
{
    tq5::report_error_alert(message + '\n' + source_ + ':' + std::to_string(line) + ": " + what);
}

void class_blif_parser::found(std::string_view problem, std::string_view name, long line) const
{
    std::string_view short_problem = problem.substr(0, problem.rfind(" !"));
    const std::string quoted = "\"" + std::string(name) + "\"";
    report("PARSING ERROR: " + std::string(problem) + "\n --> Found Signal: " + quoted, line,
           "signal " + quoted + ": " + std::string(short_problem));
}

// A file that would load but compute something else than it says.
bool class_blif_parser::refuse(std::string_view problem, const std::string& name, long line)
{
    found(problem, name, line);
    refused_ = true;
    return false;
}

bool class_blif_parser::preparse(std::istream& in)
{
    const std::string text = read_all(in);
    first_pass_names n;
    collect_names(text, n);
    if (!n.not_identifiers.empty()) {
        for (std::string_view s : n.not_identifiers)
            found("a name holds a character other than a letter, a digit, \"_\" or \"@\" !", s, n.line_of(s));
        return false;
    }
    sort_once(n.inputs);
    sort_once(n.outputs);
    // A latch name met first in a cover is no local.
    std::erase_if(n.locals, [&](std::string_view s) { return n.in(s, in_currents | in_nexts); });
    std::sort(n.locals.begin(), n.locals.end(), byte_less{});

    std::vector<std::string_view> both;
    std::set_intersection(n.inputs.begin(), n.inputs.end(), n.outputs.begin(), n.outputs.end(),
                          std::back_inserter(both), byte_less{});
    if (!both.empty()) {
        for (std::string_view s : both)
            found("sets of inputs and outputs are not exclusive !", s, n.line_of(s));
        return false;
    }
    bool accepted = true;
    for (std::string_view s : n.nexts)
        if (n.in(s, in_inputs | in_outputs)) {
            found("sets of inputs-outputs and latch next variables are not exclusive !", s, n.line_of(s));
            accepted = false;
        }
    // Every name must have one vector position: an overlap would shift the
    // layout and leave latches without a place for their initial value.
    std::unordered_set<std::string_view> seen;
    seen.reserve(n.currents.size());
    for (std::string_view s : n.currents)
        if (!seen.insert(s).second || n.in(s, in_inputs | in_outputs | in_nexts)) {
            found("latch current variables must be distinct from each other, from inputs-outputs and from "
                  "latch next variables !",
                  s, n.line_of(s));
            accepted = false;
        }
    for (std::string_view s : n.inputs)
        if (const char* problem = timer_problem(s, n)) {
            found(problem, s, n.line_of(s));
            accepted = false;
        }
    seen.clear();
    for (std::string_view s : n.nexts)
        if (!seen.insert(s).second) {
            found("latch next variables must be distinct from each other !", s, n.line_of(s));
            accepted = false;
        }
    if (!accepted)
        return false;
    latch_nexts_ = strings_of(n.nexts);
    initial_values_.assign(n.currents.size(), 0);
    declaration_ = b_autom_dec::make(strings_of(n.currents), latch_nexts_, strings_of(n.inputs),
                                     strings_of(n.outputs), strings_of(n.locals));
    if (!declaration_)
        return false;
    const std::size_t variables = static_cast<std::size_t>(declaration_->manager_associe()->variable_count());
    is_input_.assign(variables, 0);
    defined_.assign(variables, 0);
    for (std::string_view s : n.inputs)
        is_input_[static_cast<std::size_t>(declaration_->ident_associe(s))] = 1;
    return true;
}

// The trace is flushed when the reading ends, not at every line: a system
// call a line would be most of the reading time of a large file. The scanner
// flushes it too before a failure of its own ends the program.
int class_blif_parser::parse(std::ostream& trace, int debug_level)
{
    trace_ = &trace;
    debug_level_ = debug_level;
    refused_ = false;
    clear();
    const int code = blifparse(*this);
    clear();
    trace_->flush();
    trace_ = nullptr;
    return code;
}

int class_blif_parser::next_token(long& value)
{
    const int token = lexer_->yylex();
    note_line(token);
    if (token != TOKEN_ident)
        return token;
    if (static_cast<std::size_t>(lexer_->YYLeng()) > tq5::max_token_length) {
        report(tq5::too_long_token(), token_line_, tq5::too_long_token());
        return BLIFerror;  // refuses the file without a syntax error
    }
    value = keep(std::string(lexer_->YYText(), static_cast<std::size_t>(lexer_->YYLeng())));
    return token;
}

// A newline run is on the line it ends; every other token is on one line;
// the end of the file is put on the line of the last token.
void class_blif_parser::note_line(int token)
{
    if (token != 0)
        token_line_ = lexer_->lineno();
    if (token == TOKEN_NL)
        token_line_ -= static_cast<long>(std::count(lexer_->YYText(), lexer_->YYText() + lexer_->YYLeng(), '\n'));
    last_token_ = token;
    if (token == TOKEN_names || token == TOKEN_latch || token == TOKEN_end) {
        keyword_lines_[0] = keyword_lines_[1];
        keyword_lines_[1] = token_line_;
    }
}

// A latch is recognised on its last token; a cover only once the token after
// it, which starts the next statement or ends the file, has been read.
long class_blif_parser::statement_line() const
{
    const bool next_read = last_token_ == TOKEN_names || last_token_ == TOKEN_latch || last_token_ == TOKEN_end;
    return next_read ? keyword_lines_[0] : keyword_lines_[1];
}

void class_blif_parser::syntax_error(const char* message) const
{
    report(message, token_line_, message);
}

void class_blif_parser::trace(int a, int b, std::string_view text)
{
    if (debug_level_ == 1)
        tq5::write_trace_line(*trace_, a, b, text);
}

bool class_blif_parser::latch(const std::string& name, bool initial_one)
{
    const long index = declaration_->ident_associe(name);
    if (index < 0 || static_cast<std::size_t>(index) >= initial_values_.size()) {
        report("error in blif definition about latch \"" + name + "\": not a latch current variable", statement_line(),
               "latch \"" + name + "\": not a latch current variable");
        refused_ = true;
        return false;
    }
    latch_lines_.push_back(statement_line());
    initial_values_[static_cast<std::size_t>(index)] = initial_one ? 1 : 0;
    return true;
}

// Every name of the file is a variable, found once here by its name; a
// name the first pass did not see as it is (a word cut by a backslash) has none.
bool class_blif_parser::cover(std::vector<std::string> names, std::vector<std::vector<int>> rows)
{
    const std::string& output = names.back();
    const long index = declaration_->ident_associe(output);
    if (index >= 0 && is_input_[static_cast<std::size_t>(index)])
        return refuse("a cover defines an input !", output, statement_line());
    const bool defined_before = index >= 0 ? std::exchange(defined_[static_cast<std::size_t>(index)], 1) != 0
                                           : !defined_elsewhere_.insert(output).second;
    if (defined_before)
        return refuse("two covers define the same signal !", output, statement_line());
    bddpp_manager& m = *declaration_->manager_associe();
    bdd f;
    const std::string_view malformed = cover_function(m, names, rows, literals_, f);
    if (malformed.empty()) {
        declaration_->add_equation(output, index >= 0 ? m.Bdd_var_by_index(index) : m.Bdd_zero(), f);
        return true;
    }
    report("error in blif definition about \"" + output + "\" variable", statement_line(),
           "cover of \"" + output + "\": " + std::string(malformed));
    refused_ = true;
    return false;
}

bool class_blif_parser::finish()
{
    std::size_t k = 0;
    for (const std::string& next : latch_nexts_) {
        if (!defined_[static_cast<std::size_t>(declaration_->ident_associe(next))])
            return refuse("no cover defines the next state of a latch !", next,
                          k < latch_lines_.size() ? latch_lines_[k] : token_line_);
        ++k;
    }
    bddpp_manager* m = declaration_->manager_associe();
    automaton_ = std::make_unique<b_automaton>(declaration_.get(), initial_values_.data(), m->Bdd_one());
    automaton_->adopt(std::move(declaration_));
    std::cerr << "parsing terminated ...\n";
    return true;
}

blif_reading read_blif(std::string_view path, std::ostream& log)
{
    const std::string file(path);
    tq5::input_file in(file);
    return read_blif(file, in.stream(), log);
}

// Both passes read the one stream, so that a pipe, read once, serves both.
blif_reading read_blif(std::string_view name, std::istream& in, std::ostream& log)
{
    lex_blif_newline_mode = 0;
    blifFlexLexer lexer(&in, &log);
    class_blif_parser reader;
    reader.set_lexer(&lexer);
    reader.set_source(std::string(name));
    if (!reader.preparse(in))
        return {nullptr, blif_error::refused};
    in.clear();
    in.seekg(0);
    lexer.yyrestart(&in);
    if (reader.parse(log, 1) != 0)
        return {nullptr, reader.refused() ? blif_error::refused : blif_error::syntax};
    return {reader.take_automaton(), blif_error::none};
}
