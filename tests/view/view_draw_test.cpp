// Runs under a private Xvfb display: charts are drawn into real windows and
// their pixels read back from the server.
// gtest first: the toolkit's headers bring X11 macros (None) and forms
// macros that clash with gtest's names.
#include <gtest/gtest.h>

#include "OFL_feuille.h"
#include "chart_geometry.h"
#include "parse_gt.h"
#include "visugrafcet.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/forms.H>

#include <array>
#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using rgb = std::array<int, 3>;

// Reads the RGB the toolkit maps a colour index to, so expected pixels follow the display's
// palette.
rgb colour(int index)
{
    unsigned char r, g, b;
    Fl::get_color(static_cast<Fl_Color>(index), r, g, b);
    return {r, g, b};
}

// The window is larger than the sheet (0, 60, 650, 600) and green, so that a
// pixel drawn outside the sheet shows.
constexpr int win_w = 700, win_h = 700, sheet_x = 0, sheet_y = 60, sheet_w = 650, sheet_h = 600;
// Colour indices: the window's background, the marking fill, and the square fill and outline the
// view draws steps with.
constexpr int outside = 63, red = 88, white = 255, black = 56;

// A snapshot of the whole window, three bytes per pixel, row by row as fl_read_image returns it.
// same_as compares every byte.
struct picture {
    std::unique_ptr<unsigned char[]> data;
    rgb at(int x, int y) const
    {
        const unsigned char* p = data.get() + 3 * (y * win_w + x);
        return {p[0], p[1], p[2]};
    }
    bool same_as(const picture& o) const { return std::equal(data.get(), data.get() + 3 * win_w * win_h, o.data.get()); }
};

class drawn_chart {
public:
    // The static lambda initialises forms once per process, before any view is attached. The sheet
    // is then placed at its fixed rectangle, deactivated and scaled, and the window is shown and
    // flushed so that snap reads a finished drawing.
    drawn_chart(const tpen_fichier& chart, int scale) : window_(win_w, win_h, "view test"), view_(chart)
    {
        static const bool forms_ready = [] {
            static char name[] = "view_draw_tests";
            static char* argv[] = {name, nullptr};
            int argc = 1;
            fl_initialize(&argc, argv, nullptr, nullptr, 0);
            return true;
        }();
        (void)forms_ready;
        window_.color(static_cast<Fl_Color>(outside));
        view_.fl_add_visugrafcet(&window_, sheet_x, sheet_y, sheet_w, sheet_h, 0);
        view_.desactivate();
        view_.change_scale(scale);
        window_.show();
        window_.wait_for_expose();
        Fl::flush();
    }

    visugrafcet& view() { return view_; }
    Fl_Window& window() { return window_; }

    void redraw()
    {
        // Redraws the whole view at its current scale, as happens after a zoom.
        view_.xforms_redraw(view_.scale());
    }

    void paint_step(int step, int fill)
    {
        // Drawing goes to the current window, so it is made current before painting one step and
        // before reading pixels.
        window_.make_current();
        view_.step_xforms_draw(step, static_cast<unsigned>(fill));
    }

    picture snap()
    {
        window_.make_current();
        // With a null buffer fl_read_image allocates one with new[], which unique_ptr<unsigned
        // char[]> frees with delete[].
        return {std::unique_ptr<unsigned char[]>(fl_read_image(nullptr, 0, 0, win_w, win_h))};
    }

    // Left edge and vertical centre of a step's square, in window pixels.
    std::pair<int, int> step_anchor(int step) const
    {
        const tpen_etape& e = view_.table_etapes[static_cast<std::size_t>(step)];
        const int s = view_.scale();
        // Step coordinates are in cells. At scale 30, a step at (3, 4) with no offsets gives left
        // 0 + 90 - 15 = 75 and centre 60 + 120 = 180.
        return {sheet_x + e.x * s - view_.hoffset() - s / 2, sheet_y + e.y * s - view_.voffset()};
    }

private:
    Fl_Window window_;
    visugrafcet view_;
};

std::unique_ptr<tpen_fichier> example(const std::string& name)
{
    // Each example is copied under a name holding the process id, so concurrent runs use separate
    // files, and it is parsed from the copy.
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_view_" + name + ".gt";
    std::filesystem::copy_file(std::string(TQ5_EXAMPLES_DIR) + "/" + name + ".gt", path,
                               std::filesystem::copy_options::overwrite_existing);
    return parse_gt_chart(path);
}

void expect_outside_untouched(const picture& p)
{
    const rgb green = colour(outside);
    int wrong = 0;
    // Only the band above the sheet and the strip to its right are checked. Rows 660 to 699 below
    // the sheet are left out.
    for (int y = 0; y < win_h; ++y)
        for (int x = 0; x < win_w; ++x)
            if ((y < sheet_y || x >= sheet_x + sheet_w) && p.at(x, y) != green)
                ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels changed outside the sheet";
}

}

TEST(view_drawing, examples_at_three_scales)
{
    for (const char* name : {"toggle", "parallel", "choice"}) {
        const std::unique_ptr<tpen_fichier> chart = example(name);
        ASSERT_NE(chart, nullptr);
        for (int scale : {2, 30, 50}) {
            SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(scale));
            drawn_chart d(*chart, scale);
            picture p = d.snap();
            expect_outside_untouched(p);
            // At scale 2 the pixel two right of the left edge lies outside the square, so only the
            // 2 by 2 outline is checked.
            if (scale == 2) {
                // A square of two pixels is all outline.
                for (int i = 0; i < chart->nbr_etapes(); ++i) {
                    const auto [left, cy] = d.step_anchor(i);
                    for (int dy = -1; dy <= 0; ++dy)
                        for (int dx = 0; dx <= 1; ++dx)
                            EXPECT_EQ(p.at(left + dx, cy + dy), colour(black)) << "step " << i;
                }
                continue;
            }
            // Painting step 1 red must change only that step: two pixels inside every other square
            // stays white.
            d.paint_step(1, red);
            p = d.snap();
            expect_outside_untouched(p);
            for (int i = 0; i < chart->nbr_etapes(); ++i) {
                const auto [left, cy] = d.step_anchor(i);
                EXPECT_EQ(p.at(left + 2, cy), colour(i == 1 ? red : white)) << "step " << i;
            }
        }
    }
}

TEST(view_drawing, full_redraws_keep_the_colour_last_given_to_each_step)
{
    const std::unique_ptr<tpen_fichier> chart = example("parallel");
    drawn_chart d(*chart, 30);
    // Step 0 is painted twice, and white, the last colour given, is the one a redraw must keep.
    d.paint_step(2, red);
    d.paint_step(0, 223);
    d.paint_step(0, white);
    const auto [left2, cy2] = d.step_anchor(2);
    const auto [left0, cy0] = d.step_anchor(0);

    // A toolkit redraw repaints from the view's stored colours, and so does d.redraw. step_colour
    // then still reports 88, the red index.
    d.window().redraw();  // as after an exposure
    Fl::flush();
    picture p = d.snap();
    EXPECT_EQ(p.at(left2 + 2, cy2), colour(red));
    EXPECT_EQ(p.at(left0 + 2, cy0), colour(white));

    d.redraw();  // as after a zoom
    p = d.snap();
    EXPECT_EQ(p.at(left2 + 2, cy2), colour(red));
    EXPECT_EQ(d.view().step_colour(2), 88u);
}

TEST(view_drawing, scrolling_moves_the_drawing_by_the_offsets)
{
    for (const char* name : {"parallel", "choice"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<tpen_fichier> chart = example(name);
        drawn_chart d(*chart, 30);
        const picture before = d.snap();
        // After sliding 40 right and 25 down, each pixel (x, y) must show what was at (x + 40, y +
        // 25). The loops stop where that source would leave the sheet.
        const int hx = 40, vy = 25;
        d.view().xforms_hslide(hx);
        d.view().xforms_vslide(vy);
        d.redraw();
        const picture after = d.snap();
        int moved = 0, wrong = 0;
        for (int y = sheet_y; y + vy < sheet_y + sheet_h; ++y)
            for (int x = sheet_x; x + hx < sheet_x + sheet_w; ++x) {
                wrong += after.at(x, y) != before.at(x + hx, y + vy);
                // Colour 49 is the sheet's background, so moved counts drawn pixels and shows that
                // the compared area holds part of the chart.
                moved += before.at(x + hx, y + vy) != colour(49);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(moved, 1000) << "the compared area holds the drawing";
        expect_outside_untouched(after);
    }
}

namespace {

// Steps of every type with actions (conditional or not, long names), long
// receptivities, links with double bars: enough to overrun boxes at any scale.
tpen_fichier busy_chart(int steps)
{
    // The second output's 60-character name and the 80-character action text are long enough to
    // overrun their boxes.
    tpen_fichier c("busy", {{"bool", "a"}}, {{"bool", "out"}, {"bool", std::string(60, 'W')}});
    std::vector<tpen_etape> table;
    for (int k = 0; k < steps; ++k) {
        std::vector<tpen_action> actions;
        if (k % 3 == 0)
            actions = {tpen_action(k % 2, 1, "1"), tpen_action(1, 4, "a and not a and " + std::string(80, 'x'))};
        // Steps take a type cycling from 1 to 9, sit in columns 3, 9, 15 and 21, and lie three
        // rows apart.
        table.emplace_back(1 + k % 9, k, 3 + (k % 4) * 6, 2 + 3 * k, actions);
    }
    c.parse_etapes(table);
    std::vector<tpe_transition> transitions;
    std::vector<lien_graphique> links;
    for (int k = 0; k + 1 < steps; ++k) {
        const int x = 3 + (k % 4) * 6;
        transitions.emplace_back(k, x, 4 + 3 * k, std::vector<int>{k}, std::vector<int>{k + 1}, std::string(150, 'r'));
        // Link points use twenty units per cell, so the middle sub-link climbs 200 units, ten
        // cells, above its bar.
        const long X = 20L * x, Y = 20L * (4 + 3 * k);
        links.emplace_back(k % 5 == 0 ? 0 : 1,
                           std::vector<lien_graphique_elem>{
                               {0, 0, k, tpe_graphique({X, Y - 10, X, Y - 40})},
                               {1, 0, k, tpe_graphique({X, Y - 10, X, Y, X + 20, Y + 30, X + 20, Y - 200})},
                               {0, 0, k + 1, tpe_graphique({X + 60, Y - 10, X + 60, Y + 20})}});
    }
    c.parse_body(transitions, links, {});
    return c;
}

}

TEST(view_drawing, skipping_rows_outside_the_sheet_changes_no_pixel)
{
    const tpen_fichier chart = busy_chart(120);
    for (int scale : {9, 15, 30, 50}) {
        drawn_chart d(chart, scale);
        for (const auto& [hx, vy] : std::vector<std::pair<int, int>>{{0, 0}, {35, 700}, {-20, 1531}, {300, 2999}}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " offsets " + std::to_string(hx) + "," + std::to_string(vy));
            d.view().xforms_hslide(hx);
            d.view().xforms_vslide(vy);
            // Each offset is drawn with culling off and then on. The two snapshots must match byte
            // for byte, so skipping rows off the sheet may change no pixel.
            d.view().set_culling(false);
            d.redraw();
            const picture everything = d.snap();
            d.view().set_culling(true);
            d.redraw();
            EXPECT_TRUE(d.snap().same_as(everything));
        }
    }
}

TEST(view_drawing, hostile_charts_stay_inside_the_sheet_and_finish)
{
    // The chart has one output, so outputs 99 and -1 name nothing declared. It also has
    // coordinates at INT_MAX and INT_MIN, 1000-character names and texts, a transition with no
    // steps, links naming steps 77, -4 and 9, and an empty polyline.
    tpen_fichier c("hostile", {}, {{"bool", "out"}});
    std::vector<tpen_etape> table{
        tpen_etape(tpen_etape::SEIS, 0, 0, 0, {tpen_action(99, 1, "1"), tpen_action(-1, 4, "c")}),
        tpen_etape(tpen_etape::EIS, 1, INT_MAX, INT_MAX, {tpen_action(0, 1, "1")}),
        tpen_etape(tpen_etape::IS, 2, INT_MIN, -7, {}),
        tpen_etape(tpen_etape::SES, 3, 5, 5, {tpen_action(0, 1, std::string(1000, 'c'))}),
    };
    table[3].nom = std::string(1000, '9');
    c.parse_etapes(table);
    const long big = INT_MAX;
    c.parse_body({tpe_transition(0, INT_MAX, -INT_MAX, {0}, {1}, std::string(1000, 'r')),
                  tpe_transition(1, 3, 3, {}, {}, "a")},
                 {lien_graphique(1, {{0, 0, 0, tpe_graphique({big, big, -big, -big, 5, 5, 5, 5, 5, 5})},
                                     {1, 0, 77, tpe_graphique({0, big, 0, -big, 3, 3})},
                                     {0, 0, -4, tpe_graphique({40, 40, 40, 40})}}),
                  lien_graphique(0, {{1, 0, 0, tpe_graphique({-big, 100, big, 100})}}),
                  lien_graphique(0, {{0, 0, 9, tpe_graphique()}})},
                 {});
    // Scale 0 is tried too. Each drawing must finish within a second and leave the area outside
    // the sheet green.
    for (int scale : {0, 2, 30, 50}) {
        for (int offset : {-500, 0, 400}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " offset " + std::to_string(offset));
            // Stderr is captured around each drawing so that the view's complaints can be searched
            // and stay out of the test output.
            testing::internal::CaptureStderr();
            drawn_chart d(c, scale);
            d.view().xforms_hslide(offset);
            d.view().xforms_vslide(offset);
            const auto start = std::chrono::steady_clock::now();
            d.redraw();
            const picture p = d.snap();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_LT(elapsed, std::chrono::seconds(1));
            expect_outside_untouched(p);
            // The action on output 99 is named through the checked query when its row is in view.
            if (offset <= 0) {
                EXPECT_NE(errors.find("PROBLEME DANS L'UTILISATION DE 'nom_output()'"), std::string::npos);
            }
        }
    }
}

TEST(view_drawing, the_sheet_takes_no_pointer_event_once_deactivated)
{
    const std::unique_ptr<tpen_fichier> chart = example("toggle");
    drawn_chart d(*chart, 30);
    // The sheet is the window's last child. It must refuse pointer, key and focus events and be
    // the window's resizable widget.
    Fl_Widget* sheet = d.window().child(d.window().children() - 1);
    for (int event : {FL_PUSH, FL_DRAG, FL_RELEASE, FL_MOVE, FL_KEYDOWN, FL_FOCUS})
        EXPECT_EQ(sheet->handle(event), 0);
    EXPECT_EQ(d.window().resizable(), sheet);
}

TEST(vision_sheet, clips_to_its_rectangle_only_when_it_is_not_empty)
{
    const std::unique_ptr<tpen_fichier> chart = example("toggle");
    drawn_chart d(*chart, 30);
    d.window().make_current();
    OFL_vision_sheet sheet;
    // Before resize the sheet has no size and clips nothing, so this fill shows at (670, 20).
    // After resize, drawing at x 660 falls outside it and is cut off.
    sheet.ofl_rectf(660, 10, 20, 20, red);  // empty sheet: no clip
    sheet.resize(sheet_x, sheet_y, sheet_w, sheet_h);
    sheet.ofl_rectbound(660, 40, 20, 20, red);
    sheet.ofl_line(660, 35, 690, 35, red);
    // Pixels from x 640 to 649 are drawn, and those from 650 to 659 are clipped.
    sheet.ofl_rectf(640, 100, 20, 20, red);  // half inside
    const picture p = d.snap();
    EXPECT_EQ(p.at(670, 20), colour(red));
    EXPECT_EQ(p.at(670, 50), colour(outside));
    EXPECT_EQ(p.at(670, 35), colour(outside));
    EXPECT_EQ(p.at(645, 110), colour(red));
    EXPECT_EQ(p.at(655, 110), colour(outside));
}

TEST(vision_sheet, the_two_text_calls_take_font_and_size_in_opposite_orders)
{
    const std::unique_ptr<tpen_fichier> chart = example("toggle");
    drawn_chart d(*chart, 30);
    d.window().make_current();
    OFL_vision_sheet sheet;
    sheet.resize(sheet_x, sheet_y, sheet_w, sheet_h);
    // ofl_drw_text takes size before font and ofl_drw_String takes font before size, so the same
    // arguments 12 and 8 leave opposite font and size set.
    sheet.ofl_drw_text(0, 10, 70, 50, 20, black, 12, 8, "x");
    EXPECT_EQ(fl_font(), 8);
    EXPECT_EQ(fl_size(), 12);
    sheet.ofl_drw_String(0, 10, 70, 50, 20, black, 12, 8, "x");
    EXPECT_EQ(fl_font(), 12);
    EXPECT_EQ(fl_size(), 8);
}

TEST(view_drawing, no_text_at_scale_ten_or_below_and_output_boxes_three_cells_wide)
{
    const std::unique_ptr<tpen_fichier> chart = example("toggle");  // step 1 (NS) drives "lamp"
    for (int scale : {10, 11, 30}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        drawn_chart d(*chart, scale);
        const picture p = d.snap();
        const auto [left, cy] = d.step_anchor(1);
        int dark = 0;
        // Pixels strictly inside the step's square, one in from the outline. Any that are not
        // white come from the step's name.
        for (int y = cy - scale / 2 + 1; y < cy - scale / 2 + scale - 1; ++y)
            for (int x = left + 1; x < left + scale - 1; ++x)
                dark += p.at(x, y) != colour(white);
        if (scale <= 10)
            EXPECT_EQ(dark, 0) << "the step's name is drawn";
        else
            EXPECT_GT(dark, 0) << "the step's name is missing";
        // The output box starts half a cell right of the action column and is 3 cells wide.
        const int box_right = sheet_x + 4 * scale + scale / 2 + 3 * scale - 1, box_top = cy - scale / 2;
        EXPECT_EQ(p.at(box_right, box_top + scale / 2), colour(black));
        EXPECT_EQ(p.at(box_right + 1, box_top + scale / 2), colour(49));
    }
}

TEST(view_drawing, a_resized_window_resizes_the_sheet)
{
    const std::unique_ptr<tpen_fichier> chart = example("choice");  // "right" runs past x = 650 at scale 50
    drawn_chart d(*chart, 50);
    EXPECT_EQ(d.snap().at(660, 360), colour(outside));
    // Widening the window by 50 must widen the sheet too. At x 660 the output box of "right" then
    // shows its white fill instead of the green outside.
    d.window().size(win_w + 50, win_h);  // the sheet widget takes up the whole change
    Fl::flush();
    d.redraw();
    d.window().make_current();
    unsigned char pixel[3];
    fl_read_image(pixel, 660, 360, 1, 1);
    EXPECT_EQ((rgb{pixel[0], pixel[1], pixel[2]}), colour(white)) << "inside the output box \"right\"";
}

namespace {

// A box drawn outlined in black: black at its two far corners, `fill` just
// inside its top-left corner and the sheet's colour at `out`, a pixel that
// nothing else covers.
void expect_box(const picture& p, const rect& r, const rgb& fill, std::pair<long long, long long> out)
{
    // Box coordinates are long long, and the lambda narrows them to picture indices.
    const auto at = [&p](long long x, long long y) { return p.at(static_cast<int>(x), static_cast<int>(y)); };
    EXPECT_EQ(at(r.x, r.y), colour(black));
    EXPECT_EQ(at(r.x + r.w - 1, r.y + r.h - 1), colour(black));
    EXPECT_EQ(at(r.x + 1, r.y + 1), fill);
    EXPECT_EQ(at(out.first, out.second), colour(49));
}

}

// The layout keeps room for what the chart geometry gives; the view must
// draw exactly there, at odd scales too.
TEST(view_drawing, boxes_lie_where_the_chart_geometry_puts_them)
{
    tpen_fichier c("boxes", {{"bool", "a"}}, {{"bool", "out"}, {"bool", std::string(12, 'W')}});
    c.parse_etapes({tpen_etape(tpen_etape::NS, 0, 3, 4,
                               {tpen_action(0, tpen_action::qualifier_N, "1"), tpen_action(1, tpen_action::qualifier_P, "a"),
                                tpen_action(0, tpen_action::qualifier_N, "1")})});
    c.parse_body({tpe_transition(0, 3, 11, {0}, {}, "a")}, {}, {});
    for (int scale : {21, 31, 45}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        drawn_chart d(c, scale);
        const picture p = d.snap();
        // The step at column 3, row 4 is centred at (3s, 4s) on the sheet. At scale 21 that is
        // (63, 144) in the window.
        const long long s = scale, cx = sheet_x + 3 * s, cy = sheet_y + 4 * s;
        const auto on_sheet = [&](const rect& r, long long y) { return rect{cx + r.x, y + r.y, r.w, r.h}; };
        const rect square = on_sheet(step_square(s), cy);
        expect_box(p, square, colour(white), {square.x - 1, square.y - 1});
        action_rows rows;
        for (const tpen_action& a : c.table_etapes[0].actions) {
            // Each action's boxes come from the chart geometry, given its row from rows.next and
            // the byte length of its output's name.
            const action_boxes b = action_at(s, rows.next(a), c.nom_output(a.ident_output).size());
            const rect q = on_sheet(b.qualifier, cy), o = on_sheet(b.output, cy);
            expect_box(p, q, colour(white), {q.x - 1, q.y - 1});
            expect_box(p, o, colour(white), {o.x + o.w, o.y + 1});
        }
        // The transition bar on row 11 is filled black, so its inside pixel is checked against
        // black.
        const rect bar = on_sheet(transition_bar(s), sheet_y + 11 * s);
        expect_box(p, bar, colour(black), {bar.x + bar.w, bar.y});
    }
}

// A time left is blue, beside the receptivity's text or right of the
// action's output box; it survives a full redraw, and taking it away gives
// back exactly the pixels that were there before.
TEST(view_drawing, a_time_left_stands_beside_its_timer_until_taken_away)
{
    // Transition 0 at (3, 4); step 1 at (3, 6) drives "lamp".
    const std::unique_ptr<tpen_fichier> chart = example("toggle");
    drawn_chart d(*chart, 30);
    const picture before = d.snap();
    // Text is smoothed into the sheet's grey: count the pixels where blue dominates.
    const auto blue_pixels = [](const picture& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rgb c = p.at(x, y);
                // A pixel counts when its blue exceeds both red and green by more than 60.
                n += c[2] - std::max(c[0], c[1]) > 60;
            }
        return n;
    };
    // At scale 30 transition 0 lies at x 90 and y 120. Step 1's output box ends at 120 + 15 + 90 -
    // 1 = 224, so 225 is just past it.
    const int beside_a = sheet_x + 90 + 22, row_a = sheet_y + 120;      // right of the receptivity box's left edge
    const int beside_lamp = sheet_x + 90 + 45 + 90, row_lamp = sheet_y + 180;  // right of the output box
    d.window().make_current();
    d.view().receptivity_time_left(0, "3.2 s");
    d.view().action_time_left(1, 0, "12.5 s");
    const picture shown = d.snap();
    EXPECT_GT(blue_pixels(shown, beside_a + 8, row_a - 10, beside_a + 120, row_a + 10), 10);
    EXPECT_GT(blue_pixels(shown, beside_lamp + 1, row_lamp - 10, beside_lamp + 120, row_lamp + 10), 10);
    // Any blue beyond the two regions would mean a time was drawn in the wrong place.
    EXPECT_EQ(blue_pixels(shown, 0, 0, win_w, win_h),
              blue_pixels(shown, beside_a + 8, row_a - 10, beside_a + 120, row_a + 10) +
                  blue_pixels(shown, beside_lamp + 1, row_lamp - 10, beside_lamp + 120, row_lamp + 10))
        << "blue elsewhere";
    EXPECT_EQ(d.view().receptivity_time_left(0), "3.2 s");

    d.redraw();
    // The view keeps the times it is given, so a full redraw paints them again.
    EXPECT_TRUE(d.snap().same_as(shown)) << "a full redraw keeps the times left";

    d.window().make_current();
    d.view().receptivity_time_left(0, "10.0 s");
    d.view().receptivity_time_left(0, "");
    d.view().action_time_left(1, 0, "");
    // Setting a time to empty, even after an intermediate value, must restore exactly the pixels
    // it covered.
    EXPECT_TRUE(d.snap().same_as(before)) << "taking the times left away leaves the chart as it was";
}
