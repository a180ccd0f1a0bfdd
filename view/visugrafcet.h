// A chart together with the state of its on-screen view, and its drawing.
//
// Drawing needs the toolkit (library tq5_view); the view fields and the
// loader do not (library tq5_view_core), so that they are tested without a
// display, in the sanitizer build too.
#pragma once

#include "OFL_vision_sheet.h"
#include "chart_canvas.h"
#include "tpen_fichier.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Fl_Widget;
class Fl_Window;
class OFL_feuille;
struct rect;

class visugrafcet : public tpen_fichier {
public:
    explicit visugrafcet(const tpen_fichier& chart);
    ~visugrafcet();
    visugrafcet(const visugrafcet&) = delete;
    visugrafcet& operator=(const visugrafcet&) = delete;

    // An editor's chart after a change: the same widget draws it, with
    // every colour and time left back to its start.
    void change_chart(const tpen_fichier& chart);

    int background() const { return background_; }
    int scale() const { return scale_; }
    int hoffset() const { return hoffset_; }
    int voffset() const { return voffset_; }
    void change_scale(int scale) { scale_ = scale; }
    void xforms_hslide(int offset) { hoffset_ = offset; }
    void xforms_vslide(int offset) { voffset_ = offset; }
    // The fill a full redraw gives the step: the last one drawn, white before.
    unsigned step_colour(int step) const;
    // The same for one action of a step (white before) and for a
    // transition's bar (black before): colours survive redraws.
    unsigned action_colour(int step, int action) const;
    unsigned transition_colour(int transition) const;

    // The time a counting timer has left, written beside a receptivity or
    // right of an action's output box ("" when none counts). Like colours,
    // texts survive full redraws; a change redraws only that text.
    void receptivity_time_left(int transition, std::string_view text);
    void action_time_left(int step, int action, std::string_view text);
    const std::string& receptivity_time_left(int transition) const;
    const std::string& action_time_left(int step, int action) const;

    // Width and height in pixels of everything drawn (steps, actions,
    // transitions with their texts, links) at `scale`, from the sheet's
    // top-left corner with no scrolling.
    struct size {
        long long width, height;
    };
    size extent(int scale) const;
    // The size of the sheet as a picture: everything drawn, with texts as
    // wide as `measure` finds them, and a cell of margin right and below.
    size sheet_size(int scale, chart_canvas& measure) const;

    // Draws the whole sheet at the view's scale, unscrolled, with sheet row
    // `top` on the canvas's row 0: background, links, steps, actions and
    // transitions in their colours. Rows from `bottom` on may be left out.
    void draw_sheet(chart_canvas& canvas, long long top, long long bottom);

    Fl_Widget* fl_add_visugrafcet(Fl_Window* window, int x, int y, int w, int h, int scale);
    void desactivate();

    void xforms_draw();
    void xforms_redraw(int scale);
    void step_xforms_draw(int step, unsigned fill);
    // Action `action` of the step: its qualifier cell and output box.
    void action_xforms_draw(int step, int action, unsigned fill);
    void trans_xforms_draw(int transition, unsigned colour);
    void lien_xforms_draw(int link, int with_lines, unsigned colour);
    void line_xforms_draw(const tpe_graphique& line, int type_of_link, int sens_of_link);

    // Elements wholly above or below the sheet are skipped, which leaves the
    // picture unchanged; off draws everything, for comparison.
    void set_culling(bool on) { culling_ = on; }

private:
    void reset_shown();
    struct frame;
    struct target;
    bool drawable() const;
    frame current_frame() const;
    target on_screen(chart_canvas& screen) const;
    bool rows_visible(const target& at, long long top, long long bottom) const;
    void text(const target& at, chart_canvas::align where, const rect& r, int size, const std::string& s) const;
    void bound_box(const target& at, const rect& r, unsigned fill) const;
    void draw_all(const target& at);
    void draw_step(const target& at, int step) const;
    void draw_actions(const target& at, int step, int only);
    void draw_transition(const target& at, int transition) const;
    void draw_link(const target& at, int link, bool with_lines, unsigned colour) const;
    void draw_line(const target& at, const tpe_graphique& polyline, int type_of_link, int sens_of_link) const;
    struct left_place;
    left_place receptivity_left_place(const target& at, int transition) const;
    left_place action_left_place(const target& at, int step, int action) const;
    void draw_time_left(const target& at, const left_place& where, const std::string& erase,
                        const std::string& text) const;
    void change_time_left(std::string& shown, std::string_view text,
                          const std::function<left_place(const target&)>& place);

    int background_ = 49;
    int scale_ = 30;
    int hoffset_ = 0, voffset_ = 0;
    OFL_feuille* widget_ = nullptr;
    Fl_Window* window_ = nullptr;
    OFL_vision_sheet sheet_;
    std::vector<unsigned> step_colours_;
    std::vector<std::vector<unsigned>> action_colours_;  // by step, then action
    std::vector<unsigned> transition_colours_;
    std::vector<std::string> transition_left_;
    std::vector<std::vector<std::string>> action_left_;  // by step, then action
    bool culling_ = true;
    void (*release_widget_)(OFL_feuille*) = nullptr;  // set with the widget, by the toolkit side
};

// A time left as the chart shows it, in tenths of a second rounded up, so
// that a timer still counting never reads 0: 3150 ms is "3.2 s".
std::string time_left_text(long long ms);

// Reads `<base>.gt` (writing `<base>.gt.log`) and returns its view, or null
// with the reason on standard error.
std::unique_ptr<visugrafcet> parse_visugrafcet(const std::string& path);
