/*
 * Builds and applies the patch that turns one whole chart into another, table by table. between
 * keeps the target's module name and, for each table, the target's entries where the two differ;
 * apply writes them back.
 */
#include "chart_patch.h"

chart_patch chart_patch::between(const tpen_fichier& after, const tpen_fichier& before)
{
    chart_patch p;
    // The module name is kept whole rather than compared, so applying always sets it.
    p.module = before.nom_module;
    p.inputs = table_patch<gt_declaration_variables>::between(after.table_inputs, before.table_inputs);
    p.outputs = table_patch<gt_declaration_variables>::between(after.table_outputs, before.table_outputs);
    p.steps = table_patch<tpen_etape>::between(after.table_etapes, before.table_etapes);
    p.transitions = table_patch<tpen_transition>::between(after.table_transitions, before.table_transitions);
    p.transitions_read =
        table_patch<tpe_transition>::between(after.table_transitions_lues, before.table_transitions_lues);
    p.links = table_patch<lien_graphique>::between(after.table_liens, before.table_liens);
    p.assertions =
        table_patch<std::string>::between(after.table_assertions_textuelle, before.table_assertions_textuelle);
    p.qualifiers =
        table_patch<std::string>::between(after.table_qualificatifs_ecrits, before.table_qualificatifs_ecrits);
    return p;
}

void chart_patch::apply(tpen_fichier& chart) const
{
    // Only the module name and these tables change; each table is patched on its own.
    chart.nom_module = module;
    inputs.apply(chart.table_inputs);
    outputs.apply(chart.table_outputs);
    steps.apply(chart.table_etapes);
    transitions.apply(chart.table_transitions);
    transitions_read.apply(chart.table_transitions_lues);
    links.apply(chart.table_liens);
    assertions.apply(chart.table_assertions_textuelle);
    qualifiers.apply(chart.table_qualificatifs_ecrits);
}
