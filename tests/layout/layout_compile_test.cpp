/*
 * Checks that laying a chart out again leaves its compiled automaton unchanged. The charts come
 * from the example charts, the layout test data, the drill chart in the docs, two generated charts
 * and twenty seeded random ones. Each chart is read and compiled to BLIF, then its geometry is
 * dropped and it is laid out again. It is then written back to text and read a second time; that
 * read must give no errors, and the second compile must give the same BLIF text.
 */
#include "chart_compiler.h"
#include "chart_generator.h"
#include "chart_layout.h"
#include "gt_read.h"
#include "gt_writer.h"
#include "random_charts.h"

#include <gtest/gtest.h>

// Layout changes only the drawing: a chart compiles to the same automaton,
// byte for byte, before and after it is laid out anew.
TEST(layout_compile, a_laid_out_chart_compiles_to_the_same_blif)
{
    std::vector<std::pair<std::string, std::string>> charts;
    for (const char* name : {"toggle", "choice", "parallel", "door", "sorting", "pulse", "bypass"})
        charts.push_back({name, slurp(std::string(TQ5_EXAMPLES_DIR) + "/" + name + ".gt")});
    for (const char* name : {"nested", "loops", "actions", "two_graphs", "or_choice"})
        charts.push_back({name, slurp(std::string(TQ5_LAYOUT_DATA_DIR) + "/" + name + ".gt")});
    charts.push_back({"drill", slurp(TQ5_DOCS_DIR "/drill.gt")});
    for (int steps : {100, 1000})
        charts.push_back({"generated_" + std::to_string(steps), generate_chart(steps, 5).gt});
    for (unsigned seed = 1; seed <= 20; ++seed)
        charts.push_back({"random_" + std::to_string(seed), random_chart(seed)});
    for (const auto& [name, text] : charts) {
        const read_result before = read_text("compile_" + name, text);
        ASSERT_NE(before.chart, nullptr) << name << ": " << before.errors;
        const compiled_chart first = compile_chart(*before.chart, name + ".gt");
        ASSERT_TRUE(first.ok) << name;
        // A value copy, so before.chart keeps its drawing as read and only this copy is laid out
        // again.
        tpen_fichier chart = *before.chart;
        forget_geometry(chart);
        lay_out_chart(chart);
        // The round trip through write_gt and read_text checks that the new drawing survives the
        // text form, not just the chart in memory.
        const read_result after = read_text("compile_laid_" + name, write_gt(chart));
        ASSERT_NE(after.chart, nullptr) << name << ": " << after.errors;
        EXPECT_EQ(after.errors, "") << name;
        const compiled_chart second = compile_chart(*after.chart, name + ".gt");
        ASSERT_TRUE(second.ok) << name;
        EXPECT_EQ(second.blif, first.blif) << name;
    }
}
