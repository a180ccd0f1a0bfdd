/*
 * Tests write_gt by writing charts out, reading them back through read_text, and requiring an
 * equal model, a silent reader and identical text on a second write. The charts come from three
 * places: a hand-built one that uses every construct, the bundled examples, and generate_chart at
 * several sizes. A last test spoils one field at a time. It expects write_gt to throw
 * std::invalid_argument naming that field rather than write something the reader would not give
 * back.
 */
#include "chart_generator.h"
#include "gt_read.h"
#include "gt_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The directory comes from the TQ5_EXAMPLES_DIR macro set at build time.
const std::string examples_dir = TQ5_EXAMPLES_DIR;

// Writes the chart, reads it back, and expects the same model without a word from the reader.
void expect_round_trip(const tpen_fichier& chart, const std::string& name)
{
    // A second write of the read-back chart must match the first text exactly, so the output is
    // stable and not merely equivalent.
    const std::string text = write_gt(chart);
    const read_result r = read_text("writer_" + name, text);
    ASSERT_NE(r.chart, nullptr) << name << ": " << r.errors << text;
    EXPECT_EQ(r.errors, "") << name;
    EXPECT_TRUE(*r.chart == chart) << name << ":\n" << text;
    EXPECT_EQ(write_gt(*r.chart), text) << name;
}

lien_graphique_elem sub(int type, int ident, std::vector<long> coords)
{
    return lien_graphique_elem(type, lien_graphique_elem::unplaced, ident, tpe_graphique(std::move(coords)));
}

// Every construct the reader knows: each step kind, P and conditional actions,
// source and sink transitions, several steps in a list, both link kinds with
// long polylines, several assertions.
tpen_fichier every_construct()
{
    // The third input has an empty name, which must survive the round trip like the named ones.
    tpen_fichier c("every_1", {{"bool", "a"}, {"event", "b"}, {"bool", ""}}, {{"bool", "lamp"}, {"bool", "x_y"}});
    std::vector<tpen_etape> steps;
    // Makes one step for each kind code from IS to SEIS, with the name and the two numbers after
    // it all derived from that code.
    for (int type = tpen_etape::IS; type <= tpen_etape::SEIS; ++type)
        steps.emplace_back(type, 100 + type, type, 2 * type, std::vector<tpen_action>{});
    // The actions include a P qualifier, a condition with nested parentheses and a blank
    // condition.
    steps[0].actions = {tpen_action(0, 1, "1"), tpen_action(1, 4, "a and (not b)"), tpen_action(0, 1, " ")};
    steps[5].actions = {tpen_action(1, 4, "[a or b]")};
    c.parse_etapes(steps);
    // The transitions cover a source (empty FR), sink-like lists, several steps on one side, an
    // empty receptivity, and symbols such as # ~ { } inside the text.
    c.parse_body({tpe_transition(0, 3, 4, {0}, {1, 2}, "a"), tpe_transition(7, 0, 0, {}, {3}, "b # ~ {x}"),
                  tpe_transition(2, 9, 9, {3, 4, 8}, {}, "1"), tpe_transition(3, 1, 1, {}, {}, "")},
                 {lien_graphique(1, {sub(0, 0, {60, 60, 60, 40}), sub(1, 0, {60, 60, 60, 80})}),
                  lien_graphique(0, {sub(1, 0, {60, 100, 60, 80}), sub(0, 1, {40, 100, 40, 120}),
                                     sub(0, 2, {80, 100, 80, 110, 10, 110, 10, 0, 80, 0, 80, 160})})},
                 {"not (a and b)", "a or b"});
    // There is one entry for each of the four actions above: three on step 0 and one on step 5.
    c.table_qualificatifs_ecrits = {"N", "P", "N", "P"};
    return c;
}

}

TEST(gt_writer, every_construct_reads_back_as_the_same_chart)
{
    expect_round_trip(every_construct(), "every");
    expect_round_trip(tpen_fichier("empty", {}, {}), "empty");
}

TEST(gt_writer, step_lists_and_qualifiers_are_written_as_read)
{
    // Qualifier S is read as N, yet the written text keeps "S" and keeps the repeated and
    // out-of-range FR list (0, 0, 9) exactly as given.
    const read_result r = read_text("as_read", R"(Name: w Input: EndInput: Output: "x" : bool EndOutput: Step:
        IS: 0 1 1 Action: 0 "S" : "1" 0 "P" : "1" EndAction: NS: 1 1 3 EndStep:
        Transition: 0 1 2 FR: (0, 0, 9) TO: (1) : "1" EndTransition: Link: EndLinkTable: Assertion: EndAssertion:)");
    ASSERT_NE(r.chart, nullptr) << r.errors;
    const std::string text = write_gt(*r.chart);
    EXPECT_NE(text.find("FR: (0, 0, 9) TO: (1)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(0 "S" : "1" 0 "P" : "1")"), std::string::npos) << text;
    const read_result back = read_text("as_read_back", text);
    ASSERT_NE(back.chart, nullptr) << back.errors;
    EXPECT_TRUE(*back.chart == *r.chart);
    // The same warning for the same qualifier, each naming its own file's line.
    const std::string warning = "type : S non encore implemente !\n remplace par : N\n";
    EXPECT_EQ(r.errors, warning + r.path + ":2: qualifier S read as N\n");
    EXPECT_TRUE(back.errors.starts_with(warning + back.path + ":") && back.errors.ends_with(": qualifier S read as N\n"))
        << back.errors;
}

TEST(gt_writer, bundled_examples_read_back_as_the_same_chart)
{
    for (const char* name : {"toggle", "choice", "parallel", "door", "sorting", "pulse", "bypass"}) {
        const read_result r = read_file(examples_dir + "/" + name + ".gt");
        ASSERT_NE(r.chart, nullptr) << name;
        expect_round_trip(*r.chart, name);
    }
}

TEST(gt_writer, generated_charts_read_back_as_the_same_chart)
{
    for (int steps : {1, 10, 100, 1000}) {
        // Every size writes to the same scratch name, overwriting the previous file before reading
        // it.
        const read_result r = read_text("generated", generate_chart(steps, 7).gt);
        ASSERT_NE(r.chart, nullptr) << steps;
        expect_round_trip(*r.chart, "generated_" + std::to_string(steps));
    }
}

TEST(gt_writer, values_the_reader_would_not_give_back_are_refused)
{
    struct refused {
        const char* what;
        std::function<void(tpen_fichier&)> spoil;
        const char* message;
    };
    // Each message fragment names the spoiled field and its value. For example, a module name that
    // is a number, a keyword or contains a blank, a step kind code 0, a polyline of 3 values, or a
    // byte above 127.
    const refused cases[] = {
        {"module number", [](tpen_fichier& c) { c.nom_module = "12"; }, "module name \"12\""},
        {"module keyword", [](tpen_fichier& c) { c.nom_module = "bool"; }, "module name \"bool\""},
        {"module blank", [](tpen_fichier& c) { c.nom_module = "a b"; }, "module name \"a b\""},
        {"quote in input", [](tpen_fichier& c) { c.table_inputs[0] = {"bool", "a\"b"}; }, "input 0: text"},
        {"minus in output", [](tpen_fichier& c) { c.table_outputs[1] = {"bool", "x-y"}; }, "output 1: text"},
        {"input type", [](tpen_fichier& c) { c.table_inputs[1] = {"int", "b"}; }, "input 1: type \"int\""},
        {"step name", [](tpen_fichier& c) { c.table_etapes[2].nom = "-1"; }, "step 2: name \"-1\""},
        {"step kind", [](tpen_fichier& c) { c.table_etapes[2].type = 0; }, "step 2: type code 0"},
        {"negative x", [](tpen_fichier& c) { c.table_etapes[1].x = -1; }, "step 1: negative number -1"},
        {"qualifier", [](tpen_fichier& c) { c.table_etapes[0].actions[0].qualificatif = 3; }, "qualifier S"},
        {"output index", [](tpen_fichier& c) { c.table_etapes[0].actions[0].ident_output = -1; }, "action output"},
        {"tab in condition", [](tpen_fichier& c) { c.table_etapes[0].actions[1].condition = "a\tb"; }, "action condition"},
        {"at in receptivity", [](tpen_fichier& c) { c.table_transitions[0].receptivite = "a@"; }, "transition 0 receptivity"},
        {"negative numero", [](tpen_fichier& c) { c.table_transitions[1].numero = -1; }, "transition 1: negative"},
        {"odd polyline", [](tpen_fichier& c) { c.table_liens[0] = lien_graphique(1, {sub(0, 0, {1, 2, 3})}); }, "link 0: a polyline of 3"},
        {"no sub-link", [](tpen_fichier& c) { c.table_liens[1] = lien_graphique(0, {}); }, "link 1: no sub-link"},
        {"negative coordinate", [](tpen_fichier& c) { c.table_liens[1] = lien_graphique(0, {sub(0, 0, {1, -2, 3, 4})}); }, "link 1: negative"},
        {"byte above 127", [](tpen_fichier& c) { c.table_assertions_textuelle[1] = "\xc3\xa9"; }, "assertion 1: text"},
    };
    for (const refused& r : cases) {
        tpen_fichier c = every_construct();
        r.spoil(c);
        // A case passes only when write_gt throws std::invalid_argument whose text contains the
        // expected fragment. Returning normally is a failure, and any other exception type escapes
        // the test.
        try {
            write_gt(c);
            ADD_FAILURE() << r.what << ": written";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.what << ": " << e.what();
        }
    }
}
