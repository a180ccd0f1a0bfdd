/*
 * Finds the names in an expression that are not yet declared, and turns a file path into a module
 * name. undeclared_in cuts the text into runs of characters that est_lc accepts and keeps each run
 * that blif::is_name accepts, that holds no '@', and that is no operator word, reserved automaton
 * name, or declared input or output.
 */
#include "chart_names.h"

#include "Stringpp.h"
#include "automaton_names.h"
#include "blif_names.h"
#include "parse_exp_bdd.h"

#include <algorithm>

namespace {

bool declared(const std::vector<gt_declaration_variables>& table, std::string_view name)
{
    return std::any_of(table.begin(), table.end(), [&](const gt_declaration_variables& d) { return d.nom() == name; });
}

bool word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::vector<std::string> undeclared_in(const tpen_fichier& chart, std::string_view text)
{
    std::vector<std::string> names;
    // `at` only grows, by one character or by a whole run, so the scan ends.
    for (std::size_t at = 0; at < text.size();) {
        if (!est_lc(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && est_lc(text[end]))
            ++end;
        const std::string_view word = text.substr(at, end - at);
        at = end;
        // The last test keeps each name once, at its first appearance.
        if (!blif::is_name(word) || word.find('@') != std::string_view::npos || is_operator_word(word) ||
            automaton_names::is_reserved(word) || declared(chart.table_inputs, word) ||
            declared(chart.table_outputs, word) || std::find(names.begin(), names.end(), word) != names.end())
            continue;
        names.emplace_back(word);
    }
    return names;
}

std::string module_name_of(std::string_view base)
{
    // "dir/my-chart.gt" becomes "my_chart", "3way.gt" becomes "_3way", and an empty base becomes
    // "_".
    if (const std::size_t slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    if (base.ends_with(".gt"))
        base.remove_suffix(3);
    std::string name;
    for (char c : base)
        name += word_char(c) ? c : '_';
    // A name starting with a digit, or an operator word, would not read back as the module's name.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || is_operator_word(name) || name == "bool" ||
        name == "event")
        name = "_" + name;
    return name;
}
