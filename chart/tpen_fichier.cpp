/*
 * Implements the chart's queries. Each indexed query checks its index through one helper, which
 * writes a two-line report on standard error and makes the query answer a placeholder ("?", "" or
 * -1) instead of reading the table. The counting, searching and maximum queries walk the tables
 * directly. The maximum queries start from 0, so an empty table, or one holding only negative
 * numbers, gives 0.
 */
#include "tpen_fichier.h"

#include "Stringpp.h"

#include <algorithm>
#include <iostream>

std::string tpen_action::convert_qualificatif() const
{
    // Codes 1 to 9 index this table one lower: code 4 gives "P". Any other code, such as the
    // default 10, gives "VIDE".
    static const char* const letters[] = {"N", "R", "S", "P", "L", "D", "SD", "DS", "SL"};
    return qualificatif >= 1 && qualificatif <= 9 ? letters[qualificatif - 1] : "VIDE";
}

// The step keeps its number as decimal text, so 7 becomes "7"; ident_etape and the compiler's
// duplicate check compare steps by this text.
tpen_etape::tpen_etape(int type_, long number, int x_, int y_, std::vector<tpen_action> actions_)
    : type(type_), nom(std::to_string(number)), x(x_), y(y_), actions(std::move(actions_))
{
}

tpen_fichier::tpen_fichier(std::string name, std::vector<gt_declaration_variables> inputs,
                           std::vector<gt_declaration_variables> outputs)
    : nom_module(std::move(name)), table_inputs(std::move(inputs)), table_outputs(std::move(outputs))
{
}

// Writes the two lines of an out-of-range query; true when i is out of [0, count).
static bool out_of_range(int i, std::size_t count, const char* query, const std::string& detail)
{
    // The sign is tested first, so the unsigned comparison only ever sees a non-negative index.
    if (i >= 0 && static_cast<std::size_t>(i) < count)
        return false;
    // The first line names the query and the second gives its detail; the caller then returns its
    // own placeholder.
    std::cerr << "PROBLEME DANS L'UTILISATION DE '" << query << "()':\n" << detail << "\n";
    return true;
}

std::string tpen_fichier::nom_input(int i) const
{
    if (out_of_range(i, table_inputs.size(), "nom_input", "AUCUNE VARIABLE DE CE TYPE"))
        return "?";
    return table_inputs[static_cast<std::size_t>(i)].nom();
}

std::string tpen_fichier::type_input(int i) const
{
    if (out_of_range(i, table_inputs.size(), "type_input", "IDENT HORS LIMITE"))
        return "?";
    return table_inputs[static_cast<std::size_t>(i)].typev();
}

std::string tpen_fichier::nom_output(int i) const
{
    if (out_of_range(i, table_outputs.size(), "nom_output", "IDENT HORS LIMITE"))
        return "?";
    return table_outputs[static_cast<std::size_t>(i)].nom();
}

int tpen_fichier::num_grafcet_transition(int i) const
{
    if (out_of_range(i, table_transitions.size(), "num_grafcet_transition",
                     "IDENT " + std::to_string(i) + " DEMANDE"))
        return -1;
    return table_transitions[static_cast<std::size_t>(i)].numero;
}

std::string tpen_fichier::receptivite_transition(int i) const
{
    if (out_of_range(i, table_transitions.size(), "receptivite_transition",
                     "IDENT " + std::to_string(i) + " DEMANDE"))
        return "";
    return table_transitions[static_cast<std::size_t>(i)].receptivite;
}

std::string tpen_fichier::assertion_textuelle(int i) const
{
    if (out_of_range(i, table_assertions_textuelle.size(), "assertion_textuelle", "IDENT HORS LIMITE"))
        return "";
    return table_assertions_textuelle[static_cast<std::size_t>(i)];
}

// Only an exact match of the type text counts, so a declaration typed any other way is counted by
// neither nombre_input_bool nor nombre_input_ev.
static int count_type(const std::vector<gt_declaration_variables>& inputs, const char* type)
{
    return static_cast<int>(
        std::count_if(inputs.begin(), inputs.end(), [&](const gt_declaration_variables& d) { return d.typev() == type; }));
}

int tpen_fichier::nombre_input_bool() const
{
    return count_type(table_inputs, "bool");
}

int tpen_fichier::nombre_input_ev() const
{
    return count_type(table_inputs, "event");
}

int tpen_fichier::ident_etape(const std::string& name) const
{
    // Linear search by name text; when two steps share a name, the first position is returned. -1
    // means no step has that name.
    for (std::size_t s = 0; s < table_etapes.size(); ++s)
        if (table_etapes[s].nom == name)
            return static_cast<int>(s);
    return -1;
}

int tpen_fichier::identification_numero_etape_max() const
{
    int highest = 0;
    // Each step's name is read back as a number and the highest is kept, never below the starting
    // 0.
    for (const tpen_etape& e : table_etapes)
        highest = std::max(highest, Stoi(e.nom));
    return highest;
}

int tpen_fichier::identification_numero_transition_max() const
{
    int highest = 0;
    // Same rule for transitions, on the number already stored as an int.
    for (const tpen_transition& t : table_transitions)
        highest = std::max(highest, t.numero);
    return highest;
}
