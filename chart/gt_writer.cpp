/*
 * Turns a chart model back into the .gt text the reader parses. write_gt appends the header, the
 * declarations, the steps, the transitions, the links and the assertions in that fixed order, each
 * through a put_ helper that checks its values before or while writing them. Any failed check
 * throws std::invalid_argument through refuse, naming the element by kind and index, so a partial
 * text is never returned. The only state carried between steps is a pointer that walks the table
 * of qualifier letters as written, advanced once per action across all steps.
 */
#include "gt_writer.h"

#include "Stringpp.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

[[noreturn]] void refuse(const std::string& what)
{
    // The message is prefixed with "cannot write", for example "cannot write step 3: type code
    // 12".
    throw std::invalid_argument("cannot write " + what);
}

// The reader's strings hold printable ASCII except the quote, '-', '@', '^' and '|'.
bool string_byte(char c)
{
    // Space to tilde is printable ASCII; the five excluded bytes are the ones the reader refuses
    // inside a string.
    return c >= ' ' && c <= '~' && c != '"' && c != '-' && c != '@' && c != '^' && c != '|';
}

void put_string(std::string& out, std::string_view text, const std::string& what)
{
    // No escaping is tried: a text holding any refused byte is refused whole.
    for (char c : text)
        if (!string_byte(c))
            refuse(what + ": text \"" + std::string(text) + "\" holds a byte the reader does not read in a string");
    out.append("\"").append(text).append("\"");
}

void put_number(std::string& out, long value, const std::string& what)
{
    // Zero is allowed; only digits are written, so any negative value is refused.
    if (value < 0)
        refuse(what + ": negative number " + std::to_string(value));
    out.append(std::to_string(value));
}

// A word the scanner reads as WORD, not as a number or another token.
void check_module_name(std::string_view name)
{
    static const std::string_view tokens[] = {"or", "OR", "and", "AND", "not", "NOT", "pre", "PRE", "bool", "event"};
    // An empty name and a name checkuint accepts are refused first. Then every byte must be a
    // letter, digit or underscore, and the name must not equal a listed keyword, compared exactly,
    // so "And" passes.
    bool word = !name.empty() && !checkuint(std::string(name));
    for (char c : name)
        word = word && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    for (std::string_view t : tokens)
        word = word && name != t;
    if (!word)
        refuse("module name \"" + std::string(name) + "\": not a plain word");
}

void put_declarations(std::string& out, const std::vector<gt_declaration_variables>& table, const char* kind)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const gt_declaration_variables& d = table[i];
        const std::string what = std::string(kind) + " " + std::to_string(i);
        // Only bool and event are written; the name is quoted and the type bare, as in ` "start" :
        // bool`.
        if (d.typev() != "bool" && d.typev() != "event")
            refuse(what + ": type \"" + d.typev() + "\"");
        out.append(" ");
        put_string(out, d.nom(), what);
        out.append(" : ").append(d.typev());
    }
}

// The qualifier as written (a letter other than N or P reads back as N, with
// the reader's warning again), when the chart still has it.
std::string qualifier_letters(const tpen_action& a, const std::string* written, const std::string& what)
{
    // The written letter is reused only while it still matches the model: "P" must still be
    // qualifier_P and any other letter qualifier_N. So "X", read as N, is written again as "X",
    // while a qualifier changed since reading falls back to its converted form.
    if (written != nullptr && a.qualificatif == (*written == "P" ? tpen_action::qualifier_P : tpen_action::qualifier_N))
        return *written;
    // Only N and P read back as themselves; any other code would come back as N, so it is refused.
    if (a.qualificatif != tpen_action::qualifier_N && a.qualificatif != tpen_action::qualifier_P)
        refuse(what + ": qualifier " + a.convert_qualificatif() + " reads back as N");
    return a.convert_qualificatif();
}

void put_step(std::string& out, const tpen_etape& e, std::size_t index, const std::string*& written)
{
    static const char* const keywords[] = {"IS:", "NS:", "MS:", "BMS:", "EMS:", "ES:", "EIS:", "SES:", "SEIS:"};
    const std::string what = "step " + std::to_string(index);
    // keywords is indexed by type - 1, one entry for each of the nine kinds from IS to SEIS.
    if (e.type < tpen_etape::IS || e.type > tpen_etape::SEIS)
        refuse(what + ": type code " + std::to_string(e.type));
    // The name is written bare and must read back as the same string, so leading zeros are
    // refused: "0" passes, "07" does not.
    if (!checkuint(e.nom) || (e.nom.size() > 1 && e.nom[0] == '0'))
        refuse(what + ": name \"" + e.nom + "\" is not a number");
    out.append(keywords[e.type - 1]).append(" ").append(e.nom).append(" ");
    put_number(out, e.x, what);
    out.append(" ");
    put_number(out, e.y, what);
    if (!e.actions.empty()) {
        out.append(" Action:");
        for (const tpen_action& a : e.actions) {
            const std::string letters = qualifier_letters(a, written, what);
            // The pointer moves on for every action, even when its letter was not used, so it
            // stays in line with the reader's order of actions across all steps.
            if (written != nullptr)
                ++written;
            out.append(" ");
            put_number(out, a.ident_output, what + " action output");
            out.append(" ");
            put_string(out, letters, what);
            out.append(" : ");
            put_string(out, a.condition, what + " action condition");
        }
        out.append(" EndAction:");
    }
    out.append("\n");
}

template <class Steps> void put_step_list(std::string& out, const char* keyword, const Steps& steps, const std::string& what)
{
    out.append(" ").append(keyword);
    // An empty list writes only the keyword, as " TO:", with no brackets.
    if (steps.empty())
        return;
    out.append(" (");
    const char* separator = "";
    for (int s : steps) {
        out.append(separator);
        put_number(out, s, what);
        separator = ", ";
    }
    out.append(")");
}

// The step lists as written, duplicates and indices out of range included,
// when the chart still has them; otherwise the sets they gave.
void put_transition(std::string& out, const tpen_fichier& chart, std::size_t index)
{
    const tpen_transition& t = chart.table_transitions[index];
    // The two tables match by size; then index i names the same transition in both.
    const bool as_read = chart.table_transitions_lues.size() == chart.table_transitions.size();
    const std::string what = "transition " + std::to_string(index);
    put_number(out, t.numero, what);
    out.append(" ");
    put_number(out, t.x, what);
    out.append(" ");
    put_number(out, t.y, what);
    if (as_read) {
        put_step_list(out, "FR:", chart.table_transitions_lues[index].liste_etapes_p, what);
        put_step_list(out, "TO:", chart.table_transitions_lues[index].liste_etapes_s, what);
    } else {
        put_step_list(out, "FR:", t.pre, what);
        put_step_list(out, "TO:", t.post, what);
    }
    out.append(" : ");
    put_string(out, t.receptivite, what + " receptivity");
}

void put_link(std::string& out, const lien_graphique& l, std::size_t index)
{
    const std::string what = "link " + std::to_string(index);
    if (l.nombre_sousliens() == 0)
        refuse(what + ": no sub-link");
    out.append(l.convergence() == 1 ? "BeginLink: Conv:" : "BeginLink: Div:");
    for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
        out.append(e.type_of_link() == lien_graphique_elem::to_step ? " IdentS: " : " IdentT: ");
        put_number(out, e.ident(), what);
        const std::vector<long>& c = e.my_line().my_coords();
        // Fewer than four numbers is less than two points, and an odd count leaves an x with no y.
        if (c.size() < 4 || c.size() % 2 != 0)
            refuse(what + ": a polyline of " + std::to_string(c.size()) + " numbers");
        out.append(" Line:");
        for (long v : c) {
            out.append(" ");
            put_number(out, v, what);
        }
        out.append(" EndLine:");
    }
    out.append(" EndLink:\n");
}

}

bool writable_string(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), string_byte);
}

std::string write_gt(const tpen_fichier& chart)
{
    check_module_name(chart.nom_module);
    std::string out = "Name: " + chart.nom_module + "\nInput:";
    put_declarations(out, chart.table_inputs, "input");
    out.append(" EndInput:\nOutput:");
    put_declarations(out, chart.table_outputs, "output");
    out.append(" EndOutput:\nStep:\n");
    std::size_t actions = 0;
    for (const tpen_etape& e : chart.table_etapes)
        actions += e.actions.size();
    const std::string* written =
        actions > 0 && chart.table_qualificatifs_ecrits.size() == actions ? chart.table_qualificatifs_ecrits.data() : nullptr;
    for (std::size_t i = 0; i < chart.table_etapes.size(); ++i)
        put_step(out, chart.table_etapes[i], i, written);
    out.append("EndStep:\nTransition:\n");
    for (std::size_t i = 0; i < chart.table_transitions.size(); ++i) {
        put_transition(out, chart, i);
        // Transitions are separated by a comma at the line end; the last has none.
        out.append(i + 1 < chart.table_transitions.size() ? ",\n" : "\n");
    }
    out.append("EndTransition:\nLink:\n");
    for (std::size_t i = 0; i < chart.table_liens.size(); ++i)
        put_link(out, chart.table_liens[i], i);
    out.append("EndLinkTable:\nAssertion:");
    for (std::size_t i = 0; i < chart.table_assertions_textuelle.size(); ++i) {
        // The first assertion follows a space, each later one a comma.
        out.append(i == 0 ? " " : ", ");
        put_string(out, chart.table_assertions_textuelle[i], "assertion " + std::to_string(i));
    }
    out.append(" EndAssertion:\n");
    return out;
}
