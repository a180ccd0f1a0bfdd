// The editor's model: commands on the selection, undo, checks and saving.
#include "chart_editor.h"

#include <gtest/gtest.h>

namespace {

TEST(chart_editor, new_chart_has_one_initial_step)
{
    const tpen_fichier c = chart_editor::new_chart("dir/lamp.gt");
    EXPECT_EQ(c.nom_module, "lamp");
    ASSERT_EQ(c.nbr_etapes(), 1);
    EXPECT_EQ(c.table_etapes[0].type, tpen_etape::IS);
    EXPECT_EQ(c.table_etapes[0].nom, "0");
    EXPECT_TRUE(c.table_transitions.empty());
}

TEST(chart_editor, sequence_then_undo)
{
    chart_editor e(chart_editor::new_chart("s"), "s.gt");
    const tpen_fichier empty = e.chart();
    EXPECT_EQ(e.selection(), (element_ref{element_ref::step, 0}));
    ASSERT_TRUE(e.add_sequence().done);
    EXPECT_EQ(e.selection(), (element_ref{element_ref::transition, 0}));
    EXPECT_EQ(e.chart().nbr_etapes(), 2);
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(e.move_down().done);
    EXPECT_EQ(e.selection(), (element_ref{element_ref::step, 1}));
    ASSERT_TRUE(e.undo().done);
    EXPECT_EQ(e.chart(), empty);
    EXPECT_EQ(e.selection(), (element_ref{element_ref::step, 0}));
    EXPECT_FALSE(e.modified());
    ASSERT_TRUE(e.redo().done);
    EXPECT_EQ(e.chart().nbr_etapes(), 2);
    EXPECT_EQ(e.selection(), (element_ref{element_ref::transition, 0}));
}

}  // namespace
