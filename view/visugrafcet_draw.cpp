// Drawing the chart. All pixel arithmetic is integer, products first and
// truncating division after, in 64 bits so that no coordinate the reader
// accepts can overflow; results are the same as in int for normal values.
#include "OFL_feuille.h"
#include "chart_geometry.h"
#include "fltk_canvas.h"
#include "visugrafcet.h"

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/forms.H>

#include <algorithm>
#include <utility>

using pix = long long;

namespace {

// Palette indices passed to the canvas: black for outlines, lines and text, blue for times left
// and the condition mark.
constexpr unsigned black = 56, blue = 216;
constexpr chart_canvas::align centred = chart_canvas::align::centre, left_aligned = chart_canvas::align::left,
                              right_aligned = chart_canvas::align::right;

}

// Widget origin (wx, wy), scroll offsets (hx, vy) and scale s. cx with wx 10, x 3, s 30 and hx 5
// gives 10 + 90 - 5 = 95; lx and ly convert link coordinates through link_pixels instead.
struct visugrafcet::frame {
    pix wx, wy, hx, vy, s;
    pix cx(int x) const { return wx + x * s - hx; }
    pix cy(int y) const { return wy + y * s - vy; }
    pix lx(pix X) const { return wx + link_pixels(X, s) - hx; }
    pix ly(pix Y) const { return wy + link_pixels(Y, s) - vy; }
};

// Where a time left is written: a text box one row high from its left edge;
// size 0 when nothing is written there (no text at this scale, or culled).
struct visugrafcet::left_place {
    pix x, y, h;
    int size;
};

// Where the drawing goes: the canvas, where the sheet's origin lies on it,
// and the canvas rows that show (elements wholly outside may be skipped).
struct visugrafcet::target {
    // Holds the canvas by reference, so a target must not outlive the canvas it was built on.
    chart_canvas& canvas;
    frame f;
    pix top, bottom;
};

// Drawing needs the widget and a window on the screen; before that, and
// after the window is hidden, drawing operations only record step colours.
bool visugrafcet::drawable() const
{
    // Checking shown() keeps drawing off a hidden window even while the widget still exists.
    return widget_ != nullptr && window_ != nullptr && window_->shown();
}

visugrafcet::frame visugrafcet::current_frame() const
{
    // Reads the widget, so it is reached only after drawable() has succeeded.
    return {widget_->x(), widget_->y(), hoffset_, voffset_, scale_};
}

visugrafcet::target visugrafcet::on_screen(chart_canvas& screen) const
{
    // The culling rows come from sheet_'s y0 and y1, which follow the widget after each full
    // redraw resizes sheet_.
    return {screen, current_frame(), sheet_.y0, sheet_.y1};
}

bool visugrafcet::rows_visible(const target& at, pix top, pix bottom) const
{
    // The margin of one cell plus 2 pixels keeps strokes and text reaching past an element's
    // nominal rows. With rows 0 to 400 and s = 30, an element at 420 is drawn (420 - 32 < 400),
    // while one at 440 is skipped.
    const pix margin = std::abs(at.f.s) + 2;
    return !culling_ || (bottom + margin >= at.top && top - margin < at.bottom);
}

void visugrafcet::text(const target& at, chart_canvas::align where, const rect& r, int size, const std::string& s) const
{
    // A size of 0 means no text at this scale, so nothing is written.
    if (size != 0)
        at.canvas.text(where, r.x, r.y, r.w, r.h, black, size, s);
}

// A box filled in its colour and outlined in black.
void visugrafcet::bound_box(const target& at, const rect& r, unsigned fill) const
{
    // The fill goes first so that the outline stays on top of it.
    at.canvas.rectf(r.x, r.y, r.w, r.h, fill);
    at.canvas.rect(r.x, r.y, r.w, r.h, black);
}

Fl_Widget* visugrafcet::fl_add_visugrafcet(Fl_Window* window, int x, int y, int w, int h, int scale)
{
    window_ = window;
    // A second call replaces the first widget; the view keeps only one.
    if (widget_ != nullptr) {
        window->remove(widget_);
        delete widget_;
    }
    widget_ = new OFL_feuille(x, y, w, h);  // owned by the window once added
    sheet_.resize(x, y, w, h);
    window->add(widget_);
    widget_->owner = this;
    // The destructor calls this, so the widget loses its pointer back to a view that no longer
    // exists.
    release_widget_ = [](OFL_feuille* widget) { widget->owner = nullptr; };
    // fl_end_form ends the current group, so it is called only when a group is open.
    if (Fl_Group::current() != nullptr)
        fl_end_form();
    window->resizable(widget_);
    scale_ = scale;
    return widget_;
}

void visugrafcet::desactivate()
{
    if (widget_ != nullptr)
        widget_->active_flag = 0;
}

void visugrafcet::xforms_draw()
{
    if (!drawable())
        return;
    window_->make_current();
    sheet_.resize(widget_->x(), widget_->y(), widget_->w(), widget_->h());
    fltk_canvas screen(sheet_);
    screen.rectf(widget_->x(), widget_->y(), widget_->w(), widget_->h(), static_cast<unsigned>(background_));
    // Background first, then every element over it; colours and texts come from the stored
    // vectors.
    draw_all(on_screen(screen));
}

void visugrafcet::draw_all(const target& at)
{
    // Links first so that steps and transitions paint over their ends; each step's actions follow
    // the step itself.
    for (int k = 0; k < nbr_liens(); ++k)
        draw_link(at, k, true, black);
    for (int i = 0; i < nbr_etapes(); ++i) {
        draw_step(at, i);
        draw_actions(at, i, -1);
    }
    for (int t = 0; t < static_cast<int>(table_transitions.size()); ++t)
        draw_transition(at, t);
}

// Receptivities and action conditions are written from the left edge of
// their boxes and may run past them.
visugrafcet::size visugrafcet::sheet_size(int scale, chart_canvas& measure) const
{
    // Width grows to the widest measured text, but height stays as extent gives it. Extent 600 by
    // 400 at scale 30 with a receptivity starting at 172 and 500 pixels wide gives 672, then 702
    // by 430 with the margin.
    const pix s = scale;
    const int text_size = chart_text_size(scale);
    size whole = extent(scale);
    const auto reach = [&](pix left, const std::string& text) {
        if (text_size != 0 && !text.empty())
            whole.width = std::max(whole.width, left + measure.measure(text_size, text).w);
    };
    for (const tpen_transition& t : table_transitions)
        reach(t.x * s + receptivity_box(s).x, t.receptivite);
    for (const tpen_etape& e : table_etapes) {
        action_rows rows;
        for (const tpen_action& a : e.actions) {
            // next runs for every action, conditioned or not, so the rows match those the drawing
            // uses.
            const int row = rows.next(a);
            if (has_condition(a))
                reach(e.x * s + action_at(s, row, nom_output(a.ident_output).size()).condition.x, a.condition);
        }
    }
    const pix margin = std::abs(s);
    return {whole.width + margin, whole.height + margin};
}

void visugrafcet::draw_sheet(chart_canvas& canvas, pix top, pix bottom)
{
    const size whole = sheet_size(scale_, canvas);
    // No widget origin and no horizontal scroll; scrolling down by top puts sheet row top on
    // canvas row 0. With top 1000 and bottom 1500, only canvas rows 0 to 500 count for culling.
    const target at{canvas, {0, 0, 0, top, scale_}, 0, bottom - top};
    // The background starts at -top so that it covers the whole sheet, including rows above the
    // canvas.
    canvas.rectf(0, -top, whole.width, whole.height, static_cast<unsigned>(background_));
    draw_all(at);
}

void visugrafcet::xforms_redraw(int scale)
{
    // Stored before the check so that a later full redraw uses the new scale even if the window is
    // not shown yet.
    scale_ = scale;
    if (!drawable())
        return;
    window_->make_current();
    xforms_draw();
}

void visugrafcet::step_xforms_draw(int step, unsigned fill)
{
    if (step < 0 || step >= nbr_etapes())
        return;
    // The colour is kept even when nothing can be drawn, so the next full redraw shows it; only
    // this step is repainted.
    step_colours_[static_cast<std::size_t>(step)] = fill;
    if (!drawable())
        return;
    fltk_canvas screen(sheet_);
    draw_step(on_screen(screen), step);
}

void visugrafcet::draw_step(const target& at, int step) const
{
    const unsigned fill = step_colour(step);
    const tpen_etape& e = table_etapes[static_cast<std::size_t>(step)];
    const frame& f = at.f;
    const pix s = f.s, cx = f.cx(e.x), cy = f.cy(e.y);
    const rect square = step_square(s);
    const pix l = cx + square.x, t = cy + square.y;
    // Culled on the square's rows alone, one cell high from t.
    if (!rows_visible(at, t, t + s))
        return;
    chart_canvas& c = at.canvas;
    const canvas_part part(c, "step", step);
    bound_box(at, {l, t, square.w, square.h}, fill);
    const auto inner_square = [&] { c.rect(l + s / 8, t + s / 8, s - s / 4, s - s / 4, black); };
    const auto ms_line = [&](pix y) { c.line(l, y, l + s - 1, y, black); };
    const auto es_strokes = [&] {
        c.line(l, t + s / 4, l + s / 4, t, black);
        c.line(l, t + 3 * s / 4, l + s / 4, cy + s / 2 - 1, black);
        // With the two strokes before it, these cut across the four corners of the square.
        c.line(cx + s / 2 - 1, t + s / 4, cx + s / 2 - s / 4 - 1, t, black);
        c.line(cx + s / 2 - 1, cy + 3 * s / 4 - s / 2, cx + s / 2 - s / 4 - 1, cy + s / 2 - 1, black);
    };
    const auto asterisk = [&] {
        const asterisk_strokes a = step_asterisk(s);
        const pix x0 = cx + a.cross.x, x1 = x0 + a.cross.w, y0 = cy + a.cross.y, y1 = y0 + a.cross.h;
        c.line(x0, y0, x1, y1, black);
        c.line(x1, y0, x0, y1, black);
        c.line(cx + a.stroke_left, cy, cx + a.stroke_right, cy, black);
    };
    // Each type adds its own marks over the box; other types keep the plain box.
    switch (e.type) {
    case tpen_etape::IS: inner_square(); break;
    case tpen_etape::MS: ms_line(t + s / 4); ms_line(t + 3 * s / 4); break;
    case tpen_etape::BMS: ms_line(t + s / 4); break;
    case tpen_etape::EMS: ms_line(t + 3 * s / 4); break;
    case tpen_etape::ES: es_strokes(); break;
    case tpen_etape::EIS: es_strokes(); inner_square(); break;
    case tpen_etape::SES: asterisk(); break;
    case tpen_etape::SEIS: asterisk(); inner_square(); break;
    default: break;
    }
    // The name is drawn last, over any marks.
    text(at, centred, {l, t, square.w, square.h}, chart_text_size(static_cast<int>(s)), e.nom);
}

void visugrafcet::action_xforms_draw(int step, int action, unsigned fill)
{
    // Bounds come from action_colours_, which reset_shown sized to each step's actions.
    if (step < 0 || step >= nbr_etapes() || action < 0 ||
        action >= static_cast<int>(action_colours_[static_cast<std::size_t>(step)].size()))
        return;
    action_colours_[static_cast<std::size_t>(step)][static_cast<std::size_t>(action)] = fill;
    if (!drawable())
        return;
    fltk_canvas screen(sheet_);
    draw_actions(on_screen(screen), step, action);
}

// All the actions of the step with their lines (only < 0), or just the
// qualifier cell and output box of action `only`, each in its own colour.
void visugrafcet::draw_actions(const target& at, int step, int only)
{
    const tpen_etape& e = table_etapes[static_cast<std::size_t>(step)];
    if (e.actions.empty())
        return;
    const frame& f = at.f;
    const pix s = f.s, cx = f.cx(e.x), cy = f.cy(e.y);
    const pix rows = 2 * static_cast<pix>(e.actions.size());
    // Culled from two cells above the step to one past the action rows: 3 actions at cy 300, s 30
    // gives rows 240 to 510.
    if (!rows_visible(at, cy - 2 * s, cy + (rows + 1) * s))
        return;
    chart_canvas& c = at.canvas;
    const auto on_sheet = [&](const rect& r) { return rect{cx + r.x, cy + r.y, r.w, r.h}; };
    const int size = chart_text_size(static_cast<int>(s));
    const bool all = only < 0;
    action_rows rows_of;
    for (std::size_t k = 0; k < e.actions.size(); ++k) {
        const tpen_action& a = e.actions[k];
        // Rows are taken for every action before skipping, so a single redrawn action lands where
        // a full draw puts it.
        const int row = rows_of.next(a);
        if (!all && static_cast<int>(k) != only)
            continue;
        const canvas_part part(c, "action", static_cast<pix>(k));
        // The stub from the step to the actions is drawn once, and only in a full draw.
        if (all && k == 0)
            c.line(cx + s / 2, cy, cx + 3 * s / 4, cy, black);
        // Named only when drawn: naming a bad output reports it.
        const std::string name = nom_output(a.ident_output);
        const action_boxes b = action_at(s, row, name.size());
        const rect q = on_sheet(b.qualifier), o = on_sheet(b.output);
        const pix mid = cy + row * s;
        // A condition and its blue mark are drawn only in full draws; redrawing one action leaves
        // them as they are.
        if (all && has_condition(a)) {
            text(at, left_aligned, on_sheet(b.condition), size, a.condition);
            const pix cond_x = on_sheet(b.condition).x, above = mid - s;
            c.line(cond_x + s / 4, above + s / 2, cond_x + s / 4, above + s / 4, blue);
        }
        const unsigned fill = action_colour(step, static_cast<int>(k));
        bound_box(at, q, fill);
        if (all) {
            // In a full draw, each qualifier is joined by a short line to a vertical that runs
            // back up to the step's row.
            c.line(q.x, mid, q.x - s / 4, mid, black);
            c.line(q.x - s / 4, mid, q.x - s / 4, cy, black);
        }
        text(at, centred, q, size, a.convert_qualificatif());
        bound_box(at, o, fill);
        text(at, centred, o, size, name);
        const std::string& left = action_left_[static_cast<std::size_t>(step)][k];
        if (!left.empty())
            draw_time_left(at, {o.x + o.w + s / 4, o.y, o.h, size}, {}, left);
    }
}

void visugrafcet::receptivity_time_left(int transition, std::string_view text)
{
    if (transition < 0 || transition >= static_cast<int>(transition_left_.size()))
        return;
    // The place is computed only when something is drawn, through the lambda, and never for an
    // index out of range.
    change_time_left(transition_left_[static_cast<std::size_t>(transition)], text,
                     [this, transition](const target& at) { return receptivity_left_place(at, transition); });
}

void visugrafcet::action_time_left(int step, int action, std::string_view text)
{
    if (step < 0 || step >= nbr_etapes() || action < 0 ||
        action >= static_cast<int>(action_left_[static_cast<std::size_t>(step)].size()))
        return;
    change_time_left(action_left_[static_cast<std::size_t>(step)][static_cast<std::size_t>(action)], text,
                     [this, step, action](const target& at) { return action_left_place(at, step, action); });
}

// The view keeps the text shown for full redraws; on screen only a change
// is drawn, over the old text erased.
void visugrafcet::change_time_left(std::string& shown, std::string_view text,
                                   const std::function<left_place(const target&)>& place)
{
    // An unchanged text draws nothing.
    if (shown == text)
        return;
    // The new text is kept and the old one returned for erasing; the kept text is updated even
    // when nothing is drawn.
    const std::string erase = std::exchange(shown, std::string(text));
    if (!drawable())
        return;
    fltk_canvas screen(sheet_);
    const target at = on_screen(screen);
    draw_time_left(at, place(at), erase, shown);
}

// Just right of the receptivity's text, which may run past its box.
visugrafcet::left_place visugrafcet::receptivity_left_place(const target& at, int transition) const
{
    const tpen_transition& tr = table_transitions[static_cast<std::size_t>(transition)];
    const frame& f = at.f;
    const pix s = f.s, cx = f.cx(tr.x), cy = f.cy(tr.y);
    // A culled transition gets size 0, so draw_time_left writes nothing.
    const int size = rows_visible(at, cy - s / 2, cy + s / 2) ? chart_text_size(static_cast<int>(s)) : 0;
    const rect r = receptivity_box(s);
    // The text is measured only when it is to be drawn, since measuring needs a size.
    const pix written = size == 0 ? 0 : at.canvas.measure(size, tr.receptivite).w;
    return {cx + r.x + written + s / 4, cy + r.y, r.h, size};
}

// A quarter of a cell right of the action's output box, on its row.
visugrafcet::left_place visugrafcet::action_left_place(const target& at, int step, int action) const
{
    const tpen_etape& e = table_etapes[static_cast<std::size_t>(step)];
    const frame& f = at.f;
    const pix s = f.s, cx = f.cx(e.x), cy = f.cy(e.y);
    action_rows rows_of;
    int row = 0;
    // Rows depend on the actions before this one, so they are walked from the first; callers have
    // already checked action.
    for (int k = 0; k <= action; ++k)
        row = rows_of.next(e.actions[static_cast<std::size_t>(k)]);
    const tpen_action& a = e.actions[static_cast<std::size_t>(action)];
    const rect o = action_at(s, row, nom_output(a.ident_output).size()).output;
    const pix top = cy + o.y;
    const int size = rows_visible(at, top, top + o.h) ? chart_text_size(static_cast<int>(s)) : 0;
    return {cx + o.x + o.w + s / 4, top, o.h, size};
}

// The text it replaces is covered with the sheet's colour first, over just
// the pixels that text took, so that nothing around it is touched.
void visugrafcet::draw_time_left(const target& at, const left_place& where, const std::string& erase,
                                 const std::string& text) const
{
    if (where.size == 0)
        return;
    chart_canvas& c = at.canvas;
    if (!erase.empty()) {
        const chart_canvas::extent e = c.measure(where.size, erase);
        // One pixel wider on each side and centred on the row: h 30 and text height 14 give a box
        // from y + 7, 16 high.
        c.rectf(where.x - 1, where.y + (where.h - e.h) / 2 - 1, e.w + 2, e.h + 2, static_cast<unsigned>(background_));
    }
    if (!text.empty()) {
        const chart_canvas::extent e = c.measure(where.size, text);
        // One pixel is added to the width so that the measured text fits its box.
        c.text(left_aligned, where.x, where.y, e.w + 1, where.h, blue, where.size, text);
    }
}

void visugrafcet::trans_xforms_draw(int transition, unsigned colour)
{
    if (transition < 0 || transition >= static_cast<int>(table_transitions.size()))
        return;
    // As for steps, the colour is kept for full redraws before anything is drawn.
    transition_colours_[static_cast<std::size_t>(transition)] = colour;
    if (!drawable())
        return;
    fltk_canvas screen(sheet_);
    draw_transition(on_screen(screen), transition);
}

void visugrafcet::draw_transition(const target& at, int transition) const
{
    const tpen_transition& tr = table_transitions[static_cast<std::size_t>(transition)];
    const frame& f = at.f;
    const pix s = f.s, cx = f.cx(tr.x), cy = f.cy(tr.y);
    if (!rows_visible(at, cy - s / 2, cy + s / 2))
        return;
    const canvas_part part(at.canvas, "transition", transition);
    const rect bar = transition_bar(s);
    at.canvas.rectf(cx + bar.x, cy + bar.y, bar.w, bar.h, transition_colour(transition));
    const int size = chart_text_size(static_cast<int>(s));
    const rect r = receptivity_box(s), n = number_box(s);
    text(at, left_aligned, {cx + r.x, cy + r.y, r.w, r.h}, size, tr.receptivite);
    // The number is written in parentheses on the right: 7 becomes "(7)".
    text(at, right_aligned, {cx + n.x, cy + n.y, n.w, n.h}, size,
         std::string("(").append(std::to_string(tr.numero)).append(")"));
    const std::string& left = transition_left_[static_cast<std::size_t>(transition)];
    if (!left.empty())
        draw_time_left(at, receptivity_left_place(at, transition), {}, left);
}

void visugrafcet::lien_xforms_draw(int link, int with_lines, unsigned colour)
{
    // Link colours are not stored; a full redraw draws every link black again.
    if (!drawable() || link < 0 || link >= nbr_liens())
        return;
    fltk_canvas screen(sheet_);
    draw_link(on_screen(screen), link, with_lines == 1, colour);
}

void visugrafcet::draw_link(const target& at, int link, bool with_lines, unsigned colour) const
{
    const lien_graphique& l = table_liens[static_cast<std::size_t>(link)];
    if (with_lines) {
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
            const canvas_part part(at.canvas, "link", link);
            draw_line(at, e.my_line(), e.type_of_link(), e.sens_of_link());
        }
    }
    const frame& f = at.f;
    const pix s = f.s;
    const junction_bar bar = link_bar(l.mon_x(), l.mon_y(), l.ma_largeur(), s);
    pix left = bar.left - f.hx, length = bar.length;
    // A bar starting left of the drawing area is shortened: left 40, hx 100 and length 200 give
    // left 0 and length 140.
    if (left < 0) {
        length += left;
        left = 0;
    }
    const pix by = bar.y - f.vy, gap = bar.half_gap, over = bar.overhang;
    if (!rows_visible(at, f.wy + by - gap, f.wy + by + gap))
        return;
    const pix bx = f.wx + left, bar_y = f.wy + by;
    chart_canvas& c = at.canvas;
    // More than two sub-links draw a double bar, with the background filled between its lines
    // first; otherwise a single line, and only when length is positive.
    if (l.nombre_sousliens() > 2) {
        const canvas_part part(c, "junction", link);
        c.rectf(bx - over, bar_y - gap, s + length, s / 4, static_cast<unsigned>(background_));
        c.line(bx - over, bar_y - gap, bx + length + over, bar_y - gap, colour);
        c.line(bx - over, bar_y + gap, bx + length + over, bar_y + gap, colour);
    } else if (length > 0) {
        const canvas_part part(c, "junction", link);
        c.line(bx, bar_y, bx + length, bar_y, colour);
    }
}

void visugrafcet::line_xforms_draw(const tpe_graphique& polyline, int type_of_link, int sens_of_link)
{
    if (!drawable())
        return;
    fltk_canvas screen(sheet_);
    draw_line(on_screen(screen), polyline, type_of_link, sens_of_link);
}

void visugrafcet::draw_line(const target& at, const tpe_graphique& polyline, int type_of_link, int sens_of_link) const
{
    const std::vector<long>& c = polyline.my_coords();
    // Coordinates are x, y pairs; fewer than two points draw nothing.
    const std::size_t points = c.size() / 2;
    if (points < 2)
        return;
    const frame& f = at.f;
    const pix s = f.s;
    // Culling uses the rows of all points, padded by one cell for arrows and ends.
    pix top = f.ly(c[1]), bottom = top;
    for (std::size_t i = 1; i < points; ++i) {
        top = std::min(top, f.ly(c[2 * i + 1]));
        bottom = std::max(bottom, f.ly(c[2 * i + 1]));
    }
    if (!rows_visible(at, top - s, bottom + s))
        return;
    chart_canvas& canvas = at.canvas;
    for (std::size_t i = 1; i < points; ++i) {
        const pix xa = c[2 * i - 2], ya = c[2 * i - 1], xb = c[2 * i], yb = c[2 * i + 1];
        pix end_y = f.ly(yb);
        if (i == points - 1 && type_of_link == lien_graphique_elem::to_step)
            end_y += f.ly(ya) < end_y ? -(s / 2) : s / 2;
        canvas.line(f.lx(xa), f.ly(ya), f.lx(xb), end_y, black);
        if (segment_has_arrow(xa, ya, xb, yb, sens_of_link)) {
            const arrow_head a = link_arrow(xa, ya, yb, s);
            // Arrow points are in sheet pixels, so they are moved by the widget origin and the
            // scroll like the frame's other coordinates.
            const pix wings_y = f.wy + a.wings_y - f.vy, tip_x = f.wx + a.tip_x - f.hx, tip_y = f.wy + a.tip_y - f.vy;
            canvas.line(f.wx + a.left - f.hx, wings_y, tip_x, tip_y, black);
            canvas.line(f.wx + a.right - f.hx, wings_y, tip_x, tip_y, black);
        }
    }
}
