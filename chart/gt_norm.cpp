// Normalisation of what the reader collected, and the global assertion.
#include "tpen_fichier.h"

void tpen_fichier::parse_etapes(const std::vector<tpen_etape>& steps)
{
    // The step table is copied as read; normalise_liens_etape_transition later fills the steps'
    // pre and post, so parse_etapes has to run before parse_body or a second copy would wipe those
    // links.
    table_etapes = steps;
}

void tpen_fichier::parse_body(const std::vector<tpe_transition>& transitions, const std::vector<lien_graphique>& links,
                              const std::vector<std::string>& assertions)
{
    table_assertions_textuelle = assertions;
    // The transitions as read are kept beside the normalised table, and the writer puts their step
    // lists back when both tables still have the same size.
    table_transitions_lues = transitions;
    normalise_table_transitions(transitions);
    normalise_liens_etape_transition(transitions);
    table_liens = links;
}

void tpen_fichier::normalise_table_transitions(const std::vector<tpe_transition>& transitions)
{
    table_transitions.clear();
    for (const tpe_transition& raw : transitions) {
        // Only position, ident and receptivity carry over here; the step lists are turned into pre
        // and post in the next pass.
        tpen_transition t(raw.x, raw.y, raw.ident);
        t.receptivite = raw.receptivite;
        table_transitions.push_back(std::move(t));
    }
}

// Steps listed after "FR:" precede the transition, steps after "TO:" follow
// it; indices outside the step table are skipped. The links play no part.
void tpen_fichier::normalise_liens_etape_transition(const std::vector<tpe_transition>& transitions)
{
    const int n = nbr_etapes();
    // The index i of a transition is what each step records in its own pre or post, the reverse of
    // the transition's link.
    for (std::size_t i = 0; i < transitions.size() && i < table_transitions.size(); ++i) {
        tpen_transition& t = table_transitions[i];
        const int ti = static_cast<int>(i);
        for (int s : transitions[i].liste_etapes_p)
            if (s >= 0 && s < n) {
                t.pre.insert(s);
                table_etapes[static_cast<std::size_t>(s)].post.insert(ti);
            }
        for (int s : transitions[i].liste_etapes_s)
            if (s >= 0 && s < n) {
                t.post.insert(s);
                table_etapes[static_cast<std::size_t>(s)].pre.insert(ti);
            }
    }
}

std::string tpen_fichier::assertion_globale() const
{
    // With no assertion the global one is the constant "1"; "A" and "B" give "(A) and (B)".
    if (nbr_assertions() == 0)
        return "1";
    std::string text = "(" + table_assertions_textuelle[0] + ")";
    for (std::size_t i = 1; i < table_assertions_textuelle.size(); ++i)
        text += " and (" + table_assertions_textuelle[i] + ")";
    return text;
}
