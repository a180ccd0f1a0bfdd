/*
 * Tests the tpen_fichier chart model built directly in memory. small_chart provides one fixed
 * chart, and each test takes its own copy of it. The tests cover lookups by index and by name, the
 * placeholders and stderr reports for bad indexes, and the step and transition cross-links filled
 * in by parse_body. They also cover deep copies, the joined global assertion, and the position,
 * width and direction values that lien_graphique derives from its sub-links.
 */
#include "tpen_fichier.h"

#include <gtest/gtest.h>

namespace {

// Wraps the coordinates in an unplaced sub-link. The direction it ends up with is set by
// lien_graphique, as placing_and_junction shows.
lien_graphique_elem sub(int type, int ident, std::vector<long> coords)
{
    return lien_graphique_elem(type, lien_graphique_elem::unplaced, ident, tpe_graphique(std::move(coords)));
}

// Two inputs (a bool, b event), two outputs, steps 0 and 007 and 3, two transitions.
tpen_fichier small_chart()
{
    tpen_fichier c("demo", {{"bool", "a"}, {"event", "b"}}, {{"bool", "lamp"}, {"bool", "bell"}});
    c.parse_etapes({tpen_etape(tpen_etape::IS, 0, 1, 1, {tpen_action(0, 1, "1")}), tpen_etape(tpen_etape::NS, 7, 1, 3, {}),
                    tpen_etape(tpen_etape::NS, 3, 3, 3, {})});
    // FR and TO list step indexes into the table just parsed. Out-of-range indexes such as 9 and
    // -1 are dropped when the links are normalised, as checked further down.
    c.parse_body({tpe_transition(10, 1, 2, {0, 0, 9}, {1, 2}, "b"), tpe_transition(11, 1, 4, {1}, {0, 1, -1}, "a and b"),
                  tpe_transition(10, 5, 5, {}, {}, "1")},
                 {lien_graphique(1, {sub(0, 0, {20, 30, 20, 20}), sub(1, 0, {20, 30, 20, 40})})}, {"a or b", "not a"});
    return c;
}

}

TEST(tpen_fichier, queries)
{
    const tpen_fichier c = small_chart();
    EXPECT_EQ(c.nbr_inputs(), 2);
    EXPECT_EQ(c.nom_input(1), "b");
    EXPECT_EQ(c.type_input(0), "bool");
    EXPECT_EQ(c.nombre_input_bool() + c.nombre_input_ev(), c.nbr_inputs());
    EXPECT_EQ(c.nom_output(1), "bell");
    EXPECT_EQ(c.nbr_etapes(), 3);
    // Step names are matched as text, so "7" finds index 1 while "007" finds nothing and gives -1.
    EXPECT_EQ(c.ident_etape("7"), 1);
    EXPECT_EQ(c.ident_etape("007"), -1);
    EXPECT_EQ(c.num_grafcet_transition(1), 11);
    EXPECT_EQ(c.receptivite_transition(1), "a and b");
    // The maxima are taken over step names and transition numbers, not over indexes: 7 and 11
    // here.
    EXPECT_EQ(c.identification_numero_etape_max(), 7);
    EXPECT_EQ(c.identification_numero_transition_max(), 11);
    EXPECT_EQ(c.table_etapes[0].actions[0].convert_qualificatif(), "N");
    // Qualifier code 1 reads as "N" and code 4 as "P". Code 0 and a default-constructed action
    // both read as "VIDE".
    EXPECT_EQ(tpen_action().convert_qualificatif(), "VIDE");
    EXPECT_EQ(tpen_action(0, 4, "1").convert_qualificatif(), "P");
    EXPECT_EQ(tpen_action(0, 0, "1").convert_qualificatif(), "VIDE");

    // A chart with no steps answers -1 to a lookup and 0 for both maxima.
    const tpen_fichier empty("e", {}, {});
    EXPECT_EQ(empty.nbr_etapes(), 0);
    EXPECT_EQ(empty.ident_etape("0"), -1);
    EXPECT_EQ(empty.identification_numero_etape_max(), 0);
    EXPECT_EQ(empty.identification_numero_transition_max(), 0);
}

TEST(tpen_fichier, out_of_range_queries_report_and_answer_placeholders)
{
    const tpen_fichier c = small_chart();
    testing::internal::CaptureStderr();
    // Each bad index prints a two-line report and returns a placeholder: "?" for names and types,
    // -1 for a transition number and empty text for a receptivity. The second line of the
    // nom_input report differs from the others.
    EXPECT_EQ(c.nom_input(2), "?");
    EXPECT_EQ(c.type_input(-1), "?");
    EXPECT_EQ(c.nom_output(c.nbr_outputs()), "?");
    EXPECT_EQ(c.num_grafcet_transition(-1), -1);
    EXPECT_EQ(c.receptivite_transition(3), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PROBLEME DANS L'UTILISATION DE 'nom_input()':\nAUCUNE VARIABLE DE CE TYPE\n"
              "PROBLEME DANS L'UTILISATION DE 'type_input()':\nIDENT HORS LIMITE\n"
              "PROBLEME DANS L'UTILISATION DE 'nom_output()':\nIDENT HORS LIMITE\n"
              "PROBLEME DANS L'UTILISATION DE 'num_grafcet_transition()':\nIDENT -1 DEMANDE\n"
              "PROBLEME DANS L'UTILISATION DE 'receptivite_transition()':\nIDENT 3 DEMANDE\n");
}

TEST(tpen_fichier, normalisation_links_steps_and_transitions_both_ways)
{
    const tpen_fichier c = small_chart();
    ASSERT_EQ(c.table_transitions.size(), 3u);
    // Transition 0: FR 0 0 9 (9 ignored, 0 once), TO 1 2.
    EXPECT_EQ(c.table_transitions[0].pre, (std::set<int>{0}));
    EXPECT_EQ(c.table_transitions[0].post, (std::set<int>{1, 2}));
    // Transition 1: FR 1, TO 0 1 -1: step 1 both before and after.
    EXPECT_EQ(c.table_transitions[1].pre, (std::set<int>{1}));
    EXPECT_EQ(c.table_transitions[1].post, (std::set<int>{0, 1}));
    EXPECT_TRUE(c.table_transitions[2].pre.empty());
    EXPECT_TRUE(c.table_transitions[2].post.empty());
    EXPECT_EQ(c.table_transitions[2].numero, 10);  // same number as transition 0, still its own entry
    // Step lists mirror the transition lists. Step 0 feeds transition 0 and is reached by
    // transition 1, while step 1 sits on both sides of transition 1.
    EXPECT_EQ(c.table_etapes[0].post, (std::set<int>{0}));
    EXPECT_EQ(c.table_etapes[0].pre, (std::set<int>{1}));
    EXPECT_EQ(c.table_etapes[1].pre, (std::set<int>{0, 1}));
    EXPECT_EQ(c.table_etapes[1].post, (std::set<int>{1}));
    EXPECT_EQ(c.table_etapes[2].pre, (std::set<int>{0}));
    EXPECT_TRUE(c.table_etapes[2].post.empty());

    // With no steps every index is out of range, so both lists of the transition stay empty.
    tpen_fichier no_steps("n", {}, {});
    no_steps.parse_etapes({});
    no_steps.parse_body({tpe_transition(1, 0, 0, {0}, {1}, "1")}, {}, {});
    EXPECT_TRUE(no_steps.table_transitions[0].pre.empty());
    EXPECT_TRUE(no_steps.table_transitions[0].post.empty());
}

TEST(tpen_fichier, copies_are_deep)
{
    const tpen_fichier c = small_chart();
    // Renaming a step and replacing a link in the copy must leave the original's name, sub-link
    // count and coordinates unchanged.
    tpen_fichier copy = c;
    copy.table_etapes[0].nom = "changed";
    copy.table_liens[0] = lien_graphique(0, {sub(0, 1, {1, 2})});
    EXPECT_EQ(c.table_etapes[0].nom, "0");
    EXPECT_EQ(c.table_liens[0].nombre_sousliens(), 2);
    EXPECT_EQ(c.table_liens[0].ma_liste_liens_elem()[0].my_line().my_coords(), (std::vector<long>{20, 30, 20, 20}));
}

TEST(tpen_fichier, global_assertion_joins_the_texts)
{
    // Each assertion text is wrapped in parentheses and the pieces are joined with " and ". With
    // no assertions the result is "1".
    EXPECT_EQ(small_chart().assertion_globale(), "(a or b) and (not a)");
    tpen_fichier one("o", {}, {});
    one.parse_body({}, {}, {"a + b"});
    EXPECT_EQ(one.assertion_globale(), "(a + b)");
    EXPECT_EQ(tpen_fichier("n", {}, {}).assertion_globale(), "1");
}

TEST(lien_graphique, placing_and_junction)
{
    // The same two sub-links get directions 3 and 2 in a convergence (first argument 1) but 2 and
    // 3 in a divergence (0).
    const lien_graphique conv(1, {sub(0, 3, {40, 0}), sub(1, 5, {80, 60})});
    EXPECT_EQ(conv.ma_liste_liens_elem()[0].sens_of_link(), 3);
    EXPECT_EQ(conv.ma_liste_liens_elem()[1].sens_of_link(), 2);
    const lien_graphique div(0, {sub(0, 3, {40, 0}), sub(1, 5, {80, 60})});
    EXPECT_EQ(div.ma_liste_liens_elem()[0].sens_of_link(), 2);
    EXPECT_EQ(div.ma_liste_liens_elem()[1].sens_of_link(), 3);

    // mon_x is the midpoint of the smallest and largest first coordinates and ma_largeur is their
    // span: 40, 120 and 80 give 80 and 80. mon_y is the transition sub-link's second value, 9.
    const lien_graphique three(0, {sub(0, 0, {40, 5}), sub(0, 1, {120, 5}), sub(1, 0, {80, 9})});
    EXPECT_EQ(three.mon_x(), 80);
    EXPECT_EQ(three.ma_largeur(), 80);
    EXPECT_EQ(three.mon_y(), 9);
    const lien_graphique single(1, {sub(1, 0, {70, 60, 70, 100})});
    EXPECT_EQ(single.mon_x(), 70);
    EXPECT_EQ(single.ma_largeur(), 0);
    const lien_graphique same(1, {sub(0, 0, {50, 1}), sub(0, 1, {50, 2})});
    EXPECT_EQ(same.ma_largeur(), 0);
    EXPECT_EQ(same.mon_y(), 0);  // no transition sub-link
    const lien_graphique two_transitions(1, {sub(1, 0, {0, 60}), sub(1, 1, {0, 100}), sub(1, 2, {0})});
    EXPECT_EQ(two_transitions.mon_y(), 0);  // the last one has fewer than two values
    const lien_graphique last_y(1, {sub(1, 0, {0, 60}), sub(1, 1, {0, 100})});
    EXPECT_EQ(last_y.mon_y(), 100);
    // A link with no sub-links keeps mon_x at 1 << 29 and width 0, and counts as a convergence.
    const lien_graphique none;
    EXPECT_EQ(none.mon_x(), 1L << 29);
    EXPECT_EQ(none.ma_largeur(), 0);
    EXPECT_EQ(none.convergence(), 1);
    const lien_graphique empty_line(1, {sub(0, 0, {})});
    EXPECT_EQ(empty_line.mon_x(), 0);
    EXPECT_EQ(empty_line.ma_largeur(), 0);
}
