/*
 * Drives the generated .gt grammar and builds a chart from it. parse_gt_chart opens the file and
 * its trace log, read_gt_chart joins a scanner to a class_gt_parser, and parse resets the state,
 * runs gtparse and keeps the chart only on success. next_token feeds tokens to the grammar, while
 * follow tracks the open section and, in open_, the lines where the unfinished element began. On a
 * syntax error, syntax_error uses that state with expected_text and unexpected_text to point at
 * the line where the element started, naming tokens as the author writes them.
 */
#include "parse_gt.h"

#include "input_file.h"
#include "line_log.h"
#include "parse_gt.tab.h"
#include "trace_line.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <sstream>
#include <iostream>

void gt_debuger_law(int a, int b, std::string_view text, std::ostream& log)
{
    tq5::write_trace_line(log, a, b, text);
}

int class_gt_parser::parse(std::ostream& log, int trace)
{
    log_ = &log;
    trace_ = trace;
    // Every call starts from a fresh state. token_ -1 means no token is held, so the first
    // next_token follows nothing.
    chart_.reset();
    clear();
    token_ = -1;
    token_line_ = 1;
    last_line_ = 0;
    section_ = 0;
    open_.clear();
    const int code = gtparse(*this);
    clear();
    // On failure the half-built chart is dropped, so none outlives the failed parse.
    if (code != 0)
        chart_.reset();
    return code;
}

// A NUMBER's value, or -1 when it does not fit in an int.
static long number_value(std::string_view digits)
{
    long value = 0;
    for (char c : digits) {
        // When the value first passes INT_MAX the function returns -1 at once, and the grammar
        // gets that -1 in place of the value.
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return -1;
    }
    return value;
}

int class_gt_parser::next_token(long& value)
{
    // A token asked for is the lookahead: the one before it was taken.
    if (token_ >= 0)
        follow(token_, token_line_);
    // last_line_ is the previous token's line, 0 before the first; syntax_error falls back on it
    // when no element is open.
    last_line_ = token_ >= 0 ? token_line_ : 0;
    const int token = lexer_->yylex();
    token_ = token;
    // Tokens hold no line end, so the scanner's line is the token's; the
    // end of the file is put on the line of the last token.
    if (token != 0)
        token_line_ = lexer_->lineno();
    // Only NUMBER, WORD and STRING tokens have a length the author chooses, and the check runs
    // before their text is copied.
    if ((token == NUMBER || token == WORD || token == STRING)
        && static_cast<std::size_t>(lexer_->YYLeng()) > tq5::max_token_length) {
        error(tq5::too_long_token());
        return GTerror;  // refuses the file without a syntax error
    }
    token_text_.assign(lexer_->YYText(), static_cast<std::size_t>(lexer_->YYLeng()));
    // Tokens other than NUMBER carry the value 0.
    value = token == NUMBER ? number_value(token_text_) : 0;
    return token;
}

void class_gt_parser::trace(int a, int b, std::string_view text)
{
    // Tracing runs only when parse was given trace 1, which read_gt_chart always passes.
    if (trace_ == 1)
        gt_debuger_law(a, b, text, *log_);
}

std::string class_gt_parser::unquoted_text() const
{
    std::string text;
    // Every quote byte is dropped, not only the enclosing pair.
    for (char c : token_text_)
        if (c != '"')
            text += c;
    return text;
}

long class_gt_parser::qualifier_code()
{
    const std::string letter = unquoted_text();
    // Each letter is recorded as written, one per action in reading order; the writer uses this
    // table to give the same letters back.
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
    // The form is "path:line: ", as "a.gt:12: ".
    return source_ + ':' + std::to_string(token_line_) + ": ";
}

void class_gt_parser::error(const std::string& message)
{
    // where_ keeps the latest message with its location; syntax_error may append a hint to it.
    where_ = location() + message;
    std::cerr << message << '\n' << where_ << '\n';
}

void class_gt_parser::follow(int token, long line)
{
    switch (token) {
    case NAME:
    case INPUT:
    case OUTPUT:
    case STEP:
    case TRANSITION:
    case LINK:
    case ASSERTION:
        section_ = token;
        // A section keyword closes any open element. Only Name: opens one at once, and the module
        // name's WORD closes it.
        open_.assign(token == NAME ? 1 : 0, line);
        break;
    case I_S: case N_S: case M_S: case B_M_S: case E_M_S: case E_S: case E_I_S: case S_E_S: case S_E_I_S:
    case BEGINLINK:
        open_.assign(1, line);
        break;
    case STRING:
        // In Input and Output a quoted name opens a declaration that its type closes. In
        // Transition the receptivity closes the transition, so the next NUMBER opens a new one.
        if (section_ == INPUT || section_ == OUTPUT)
            open_.assign(1, line);
        else if (section_ == TRANSITION)
            open_.clear();  // a receptivity ends its transition
        break;
    case NUMBER:
        if (section_ == TRANSITION && open_.empty())
            open_.push_back(line);
        break;
    case IDENTS:
    case IDENTT:
        // IdentS and IdentT keep the link's opening line and push the sub-link's own; EndLine pops
        // only a sub-link's line, never the link's.
        open_.resize(std::min<std::size_t>(open_.size(), 1));
        open_.push_back(line);
        break;
    case ENDLIGNE:
        if (open_.size() > 1)
            open_.pop_back();
        break;
    case WORD:
        if (section_ == NAME)
            open_.clear();
        break;
    case BOOL: case EVENT: case ENDACTION: case ENDLINK:
    case ENDINPUT: case ENDOUTPUT: case ENDSTEP: case ENDTRANSITION: case ENDLINKTABLE: case ENDASSERTION:
        // Each of these tokens ends the element it belongs to.
        open_.clear();
        break;
    default:
        break;
    }
}

namespace {

// Tokens as a chart's author writes them; the others are named by what
// they hold.
const std::map<std::string_view, std::string_view> written_tokens = {
    {"I_S", "IS:"}, {"N_S", "NS:"}, {"M_S", "MS:"}, {"B_M_S", "BMS:"}, {"E_M_S", "EMS:"}, {"E_S", "ES:"},
    {"E_I_S", "EIS:"}, {"S_E_S", "SES:"}, {"S_E_I_S", "SEIS:"}, {"DEUX_POINTS", ":"}, {"VIRGULE", ","},
    {"O_R", "or"}, {"A_N_D", "and"}, {"N_O_T", "not"}, {"P_R_E", "pre"}, {"PARENTHESE_OUVRANTE", "("},
    {"PARENTHESE_FERMANTE", ")"}, {"NAME", "Name:"}, {"INPUT", "Input:"}, {"ENDINPUT", "EndInput:"},
    {"OUTPUT", "Output:"}, {"ENDOUTPUT", "EndOutput:"}, {"STEP", "Step:"}, {"ENDSTEP", "EndStep:"},
    {"ACTION", "Action:"}, {"ENDACTION", "EndAction:"}, {"TRANSITION", "Transition:"},
    {"ENDTRANSITION", "EndTransition:"}, {"TO", "TO:"}, {"FROM", "FR:"}, {"LIGNE", "Line:"},
    {"ENDLIGNE", "EndLine:"}, {"LINK", "Link:"}, {"ENDLINKTABLE", "EndLinkTable:"}, {"BEGINLINK", "BeginLink:"},
    {"CONVERGENCE", "Conv:"}, {"DIVERGENCE", "Div:"}, {"ENDLINK", "EndLink:"}, {"ASSERTION", "Assertion:"},
    {"ENDASSERTION", "EndAssertion:"}, {"IDENTS", "IdentS:"}, {"IDENTT", "IdentT:"}, {"BOOL", "bool"},
    {"EVENT", "event"},
};

const std::string_view step_kinds[] = {"I_S", "N_S", "M_S", "B_M_S", "E_M_S", "E_S", "E_I_S", "S_E_S", "S_E_I_S"};

bool among(const std::vector<std::string_view>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string or_list(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k)
        text.append(k == 0 ? "" : k + 1 == items.size() ? " or " : ", ").append(items[k]);
    return text;
}

}  // namespace

std::string class_gt_parser::expected_text(const std::vector<std::string_view>& expected) const
{
    // steps is true only when all nine step kinds are expected. Then they are named once, as "a
    // step", instead of nine times.
    const bool steps = std::all_of(std::begin(step_kinds), std::end(step_kinds),
                                   [&](std::string_view kind) { return among(expected, kind); });
    std::vector<std::string> items;
    for (std::string_view name : expected) {
        if (const auto w = written_tokens.find(name); w != written_tokens.end()) {
            if (!steps || std::find(std::begin(step_kinds), std::end(step_kinds), name) == std::end(step_kinds))
                items.push_back('"' + std::string(w->second) + '"');
            else if (name == step_kinds[0])
                items.emplace_back("a step (\"IS:\", \"NS:\"...)");
        } else if (name == "NUMBER") {
            // A NUMBER is named by context. With EndAction expected it starts an action; with
            // EndTransition expected, or with no transition open in that section, it starts a
            // transition.
            items.emplace_back(among(expected, "ENDACTION")                                   ? "an action"
                               : among(expected, "ENDTRANSITION") || (section_ == TRANSITION && open_.empty()) ? "a transition"
                                                                                            : "a number");
        } else if (name == "STRING") {
            items.emplace_back(section_ == INPUT || section_ == OUTPUT ? "a quoted name"
                               : section_ == ASSERTION                ? "a quoted assertion"
                                                                      : "a quoted text");
        } else if (name == "WORD") {
            items.emplace_back("a name");
        } else {
            // Any other token name is reported as the end of the file.
            items.emplace_back("the end of the file");
        }
    }
    return or_list(items);
}

std::string class_gt_parser::unexpected_text(std::string_view unexpected) const
{
    if (unexpected == "$end")
        return "the end of the file";
    // A quoted text is shown with its quotes as read; any other token is put in quotes, as
    // "EndStep:".
    return unexpected == "STRING" ? "the quoted text " + token_text_ : '"' + token_text_ + '"';
}

void class_gt_parser::syntax_error(const std::string& message, std::string_view unexpected,
                                   const std::vector<std::string_view>& expected)
{
    error(message);
    if (unexpected.empty() || expected.empty())
        return;
    // The hint points to where the unfinished element began: the last line in open_, else the
    // previous token's line, else the current one.
    const long line = !open_.empty() ? open_.back() : last_line_ != 0 ? last_line_ : token_line_;
    std::string hint = source_ + ':' + std::to_string(line) + ": expected " + expected_text(expected) + " before " +
                       unexpected_text(unexpected);
    if (unexpected != "$end" && token_line_ != line)
        hint += " on line " + std::to_string(token_line_);
    std::cerr << hint << '\n';
    where_ += '\n' + hint;
}

void class_gt_parser::create_chart(std::string name, std::vector<gt_declaration_variables> inputs,
                                   std::vector<gt_declaration_variables> outputs)
{
    chart_ = std::make_unique<tpen_fichier>(std::move(name), std::move(inputs), std::move(outputs));
}

long class_gt_parser::polyline(long x1, long y1, long x2, long y2, long rest)
{
    std::vector<long> coords{x1, y1, x2, y2};
    // The first two points come straight from the grammar; the coordinates held under rest are
    // appended after them, and the polyline's handle from keep is returned.
    const std::vector<long> more = take<std::vector<long>>(rest);
    coords.insert(coords.end(), more.begin(), more.end());
    return keep(tpe_graphique(std::move(coords)));
}

std::unique_ptr<tpen_fichier> parse_gt_chart(const std::string& path, std::string* where, std::string* text)
{
    tq5::input_file chart_file(path);
    // A refused file is reported before any log is set up; a missing one only after the log is
    // created.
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
    // When text is given, the whole file is read into it first and parsed from that copy, so the
    // caller gets the exact bytes that were parsed.
    if (text == nullptr)
        return read_gt_chart(chart_file.stream(), log, path, where);
    text->assign(std::istreambuf_iterator<char>(chart_file.stream()), std::istreambuf_iterator<char>());
    std::istringstream bytes(*text);
    return read_gt_chart(bytes, log, path, where);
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
        // where receives the located message, with the hint when syntax_error gave one.
        if (where != nullptr)
            *where = reader.where();
        return nullptr;
    }
    return reader.take_chart();
}
