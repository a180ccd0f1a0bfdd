// Drawing the chart. All pixel arithmetic is integer, products first and
// truncating division after, in 64 bits so that no coordinate the reader
// accepts can overflow; results are the same as in int for normal values.
#include "OFL_feuille.h"
#include "chart_geometry.h"
#include "visugrafcet.h"

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/forms.H>

#include <algorithm>
#include <cmath>
#include <utility>

using pix = long long;

namespace {

// The X protocol carries 16-bit coordinates: anything drawn further out
// would wrap around into view. Shapes are cut to this range (which lies far
// outside any sheet, so nothing visible changes); texts beyond it are dropped.
constexpr pix reach = 30000;

constexpr int black = 56, white = 255, blue = 216;
constexpr unsigned centred = 0, left_aligned = 4, right_aligned = 8;
constexpr int times = 8;

bool within(pix v)
{
    return v >= -reach && v <= reach;
}

// Cuts the segment to the drawable square; false when nothing is left.
bool cut_to_reach(pix& xa, pix& ya, pix& xb, pix& yb)
{
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(xb - xa), dy = static_cast<double>(yb - ya);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(xa + reach), static_cast<double>(reach - xa),
                         static_cast<double>(ya + reach), static_cast<double>(reach - ya)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const pix ax = xa, ay = ya;
    xa = ax + std::llround(t0 * dx);
    ya = ay + std::llround(t0 * dy);
    xb = ax + std::llround(t1 * dx);
    yb = ay + std::llround(t1 * dy);
    return true;
}

}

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

// Drawing needs the widget and a window on the screen; before that, and
// after the window is hidden, drawing operations only record step colours.
bool visugrafcet::drawable() const
{
    return widget_ != nullptr && window_ != nullptr && window_->shown();
}

visugrafcet::frame visugrafcet::current_frame() const
{
    return {widget_->x(), widget_->y(), hoffset_, voffset_, scale_};
}

bool visugrafcet::rows_visible(pix top, pix bottom) const
{
    const pix margin = std::abs(static_cast<pix>(scale_)) + 2;
    return !culling_ || (bottom + margin >= sheet_.y0 && top - margin < sheet_.y1);
}

void visugrafcet::line(pix xa, pix ya, pix xb, pix yb, int colour) const
{
    if (!(within(xa) && within(ya) && within(xb) && within(yb)) && !cut_to_reach(xa, ya, xb, yb))
        return;
    sheet_.ofl_line(static_cast<int>(xa), static_cast<int>(ya), static_cast<int>(xb), static_cast<int>(yb), colour);
}

// kind: 0 outline, 1 filled, 2 filled and outlined in black. An edge cut
// to the drawable range lies outside any sheet, so it is never seen.
void visugrafcet::box(int kind, pix x, pix y, pix w, pix h, unsigned colour) const
{
    if (w <= 0 || h <= 0)
        return;
    const pix left = std::clamp(x, -reach, reach), right = std::clamp(x + w, -reach, reach);
    const pix top = std::clamp(y, -reach, reach), bottom = std::clamp(y + h, -reach, reach);
    if (right <= left || bottom <= top)
        return;
    const int a = static_cast<int>(left), b = static_cast<int>(top);
    const int c = static_cast<int>(right - left), d = static_cast<int>(bottom - top);
    if (kind == 0)
        sheet_.ofl_rect(a, b, c, d, colour);
    else if (kind == 1)
        sheet_.ofl_rectf(a, b, c, d, colour);
    else
        sheet_.ofl_rectbound(a, b, c, d, colour);
}

void visugrafcet::text(unsigned align, pix x, pix y, pix w, pix h, int size, const std::string& s) const
{
    if (size == 0 || !(within(x) && within(y) && within(x + w) && within(y + h)))
        return;
    sheet_.ofl_drw_String(align, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
                          black, times, size, s);
}

Fl_Widget* visugrafcet::fl_add_visugrafcet(Fl_Window* window, int x, int y, int w, int h, int scale)
{
    window_ = window;
    if (widget_ != nullptr) {
        window->remove(widget_);
        delete widget_;
    }
    widget_ = new OFL_feuille(x, y, w, h);  // owned by the window once added
    sheet_.resize(x, y, w, h);
    window->add(widget_);
    widget_->owner = this;
    release_widget_ = [](OFL_feuille* widget) { widget->owner = nullptr; };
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
    fl_color(static_cast<Fl_Color>(background_));
    fl_rectf(widget_->x(), widget_->y(), widget_->w(), widget_->h());
    sheet_.resize(widget_->x(), widget_->y(), widget_->w(), widget_->h());
    for (int k = 0; k < nbr_liens(); ++k)
        lien_xforms_draw(k, 1, black);
    for (int i = 0; i < nbr_etapes(); ++i) {
        step_xforms_draw(i, step_colour(i));
        draw_actions(i, -1);
    }
    for (int t = 0; t < static_cast<int>(table_transitions.size()); ++t)
        trans_xforms_draw(t, transition_colour(t));
}

void visugrafcet::xforms_redraw(int scale)
{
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
    step_colours_[static_cast<std::size_t>(step)] = fill;
    if (!drawable())
        return;
    const tpen_etape& e = table_etapes[static_cast<std::size_t>(step)];
    const frame f = current_frame();
    const pix s = f.s, cx = f.cx(e.x), cy = f.cy(e.y);
    const rect square = step_square(s);
    const pix l = cx + square.x, t = cy + square.y;
    if (!rows_visible(t, t + s))
        return;
    box(2, l, t, square.w, square.h, fill);
    const auto inner_square = [&] { box(0, l + s / 8, t + s / 8, s - s / 4, s - s / 4, black); };
    const auto ms_line = [&](pix y) { line(l, y, l + s - 1, y, black); };
    const auto es_strokes = [&] {
        line(l, t + s / 4, l + s / 4, t, black);
        line(l, t + 3 * s / 4, l + s / 4, cy + s / 2 - 1, black);
        line(cx + s / 2 - 1, t + s / 4, cx + s / 2 - s / 4 - 1, t, black);
        line(cx + s / 2 - 1, cy + 3 * s / 4 - s / 2, cx + s / 2 - s / 4 - 1, cy + s / 2 - 1, black);
    };
    const auto asterisk = [&] {
        const asterisk_strokes a = step_asterisk(s);
        const pix x0 = cx + a.cross.x, x1 = x0 + a.cross.w, y0 = cy + a.cross.y, y1 = y0 + a.cross.h;
        line(x0, y0, x1, y1, black);
        line(x1, y0, x0, y1, black);
        line(cx + a.stroke_left, cy, cx + a.stroke_right, cy, black);
    };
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
    text(centred, l, t, square.w, square.h, chart_text_size(static_cast<int>(s)), e.nom);
}

void visugrafcet::action_xforms_draw(int step, int action, unsigned fill)
{
    if (step < 0 || step >= nbr_etapes() || action < 0 ||
        action >= static_cast<int>(action_colours_[static_cast<std::size_t>(step)].size()))
        return;
    action_colours_[static_cast<std::size_t>(step)][static_cast<std::size_t>(action)] = fill;
    draw_actions(step, action);
}

// All the actions of the step with their lines (only < 0), or just the
// qualifier cell and output box of action `only`, each in its own colour.
void visugrafcet::draw_actions(int step, int only)
{
    if (!drawable())
        return;
    const tpen_etape& e = table_etapes[static_cast<std::size_t>(step)];
    if (e.actions.empty())
        return;
    const frame f = current_frame();
    const pix s = f.s, cx = f.cx(e.x), cy = f.cy(e.y);
    const pix rows = 2 * static_cast<pix>(e.actions.size());
    if (!rows_visible(cy - 2 * s, cy + (rows + 1) * s))
        return;
    const auto on_sheet = [&](const rect& r) { return rect{cx + r.x, cy + r.y, r.w, r.h}; };
    const int size = chart_text_size(static_cast<int>(s));
    const bool all = only < 0;
    if (all)
        line(cx + s / 2, cy, cx + 3 * s / 4, cy, black);
    action_rows rows_of;
    for (std::size_t k = 0; k < e.actions.size(); ++k) {
        const tpen_action& a = e.actions[k];
        const int row = rows_of.next(a);
        if (!all && static_cast<int>(k) != only)
            continue;
        // Named only when drawn: naming a bad output reports it.
        const std::string name = nom_output(a.ident_output);
        const action_boxes b = action_at(s, row, name.size());
        const rect q = on_sheet(b.qualifier), o = on_sheet(b.output);
        const pix mid = cy + row * s;
        if (all && has_condition(a)) {
            const rect c = on_sheet(b.condition);
            text(left_aligned, c.x, c.y, c.w, c.h, size, a.condition);
            const pix above = mid - s;
            line(c.x + s / 4, above + s / 2, c.x + s / 4, above + s / 4, blue);
        }
        const unsigned fill = action_colour(step, static_cast<int>(k));
        box(2, q.x, q.y, q.w, q.h, fill);
        if (all) {
            line(q.x, mid, q.x - s / 4, mid, black);
            line(q.x - s / 4, mid, q.x - s / 4, cy, black);
        }
        text(centred, q.x, q.y, q.w, q.h, size, a.convert_qualificatif());
        box(2, o.x, o.y, o.w, o.h, fill);
        text(centred, o.x, o.y, o.w, o.h, size, name);
        const std::string& left = action_left_[static_cast<std::size_t>(step)][k];
        if (!left.empty())
            draw_time_left({o.x + o.w + s / 4, o.y, o.h, size}, {}, left);
    }
}

void visugrafcet::receptivity_time_left(int transition, std::string_view text)
{
    if (transition < 0 || transition >= static_cast<int>(transition_left_.size()))
        return;
    std::string& shown = transition_left_[static_cast<std::size_t>(transition)];
    if (shown == text)
        return;
    const std::string erase = std::exchange(shown, std::string(text));
    if (drawable())
        draw_time_left(receptivity_left_place(transition), erase, shown);
}

void visugrafcet::action_time_left(int step, int action, std::string_view text)
{
    if (step < 0 || step >= nbr_etapes() || action < 0 ||
        action >= static_cast<int>(action_left_[static_cast<std::size_t>(step)].size()))
        return;
    std::string& shown = action_left_[static_cast<std::size_t>(step)][static_cast<std::size_t>(action)];
    if (shown == text)
        return;
    const std::string erase = std::exchange(shown, std::string(text));
    if (drawable())
        draw_time_left(action_left_place(step, action), erase, shown);
}

// Just right of the receptivity's text, which may run past its box.
visugrafcet::left_place visugrafcet::receptivity_left_place(int transition) const
{
    const tpen_transition& tr = table_transitions[static_cast<std::size_t>(transition)];
    const frame f = current_frame();
    const pix s = f.s, cx = f.cx(tr.x), cy = f.cy(tr.y);
    const int size = rows_visible(cy - s / 2, cy + s / 2) ? chart_text_size(static_cast<int>(s)) : 0;
    const rect r = receptivity_box(s);
    const pix written = size == 0 ? 0 : sheet_.ofl_measure(times, size, tr.receptivite).w;
    return {cx + r.x + written + s / 4, cy + r.y, r.h, size};
}

// A quarter of a cell right of the action's output box, on its row.
visugrafcet::left_place visugrafcet::action_left_place(int step, int action) const
{
    const tpen_etape& e = table_etapes[static_cast<std::size_t>(step)];
    const frame f = current_frame();
    const pix s = f.s, cx = f.cx(e.x), cy = f.cy(e.y);
    action_rows rows_of;
    int row = 0;
    for (int k = 0; k <= action; ++k)
        row = rows_of.next(e.actions[static_cast<std::size_t>(k)]);
    const tpen_action& a = e.actions[static_cast<std::size_t>(action)];
    const rect o = action_at(s, row, nom_output(a.ident_output).size()).output;
    const pix top = cy + o.y;
    const int size = rows_visible(top, top + o.h) ? chart_text_size(static_cast<int>(s)) : 0;
    return {cx + o.x + o.w + s / 4, top, o.h, size};
}

// The text it replaces is covered with the sheet's colour first, over just
// the pixels that text took, so that nothing around it is touched.
void visugrafcet::draw_time_left(const left_place& at, const std::string& erase, const std::string& text) const
{
    if (at.size == 0 || !(within(at.x) && within(at.y) && within(at.x + 4 * at.h) && within(at.y + at.h)))
        return;
    if (!erase.empty()) {
        const OFL_vision_sheet::extent e = sheet_.ofl_measure(times, at.size, erase);
        box(1, at.x - 1, at.y + (at.h - e.h) / 2 - 1, e.w + 2, e.h + 2, static_cast<unsigned>(background_));
    }
    if (!text.empty()) {
        const OFL_vision_sheet::extent e = sheet_.ofl_measure(times, at.size, text);
        sheet_.ofl_drw_String(left_aligned, static_cast<int>(at.x), static_cast<int>(at.y), e.w + 1,
                              static_cast<int>(at.h), blue, times, at.size, text);
    }
}

void visugrafcet::trans_xforms_draw(int transition, unsigned colour)
{
    if (transition < 0 || transition >= static_cast<int>(table_transitions.size()))
        return;
    transition_colours_[static_cast<std::size_t>(transition)] = colour;
    if (!drawable())
        return;
    const tpen_transition& tr = table_transitions[static_cast<std::size_t>(transition)];
    const frame f = current_frame();
    const pix s = f.s, cx = f.cx(tr.x), cy = f.cy(tr.y);
    if (!rows_visible(cy - s / 2, cy + s / 2))
        return;
    const rect bar = transition_bar(s);
    box(1, cx + bar.x, cy + bar.y, bar.w, bar.h, colour);
    const int size = chart_text_size(static_cast<int>(s));
    const rect r = receptivity_box(s), n = number_box(s);
    text(left_aligned, cx + r.x, cy + r.y, r.w, r.h, size, tr.receptivite);
    text(right_aligned, cx + n.x, cy + n.y, n.w, n.h, size, std::string("(").append(std::to_string(tr.numero)).append(")"));
    const std::string& left = transition_left_[static_cast<std::size_t>(transition)];
    if (!left.empty())
        draw_time_left(receptivity_left_place(transition), {}, left);
}

void visugrafcet::lien_xforms_draw(int link, int with_lines, unsigned colour)
{
    if (!drawable() || link < 0 || link >= nbr_liens())
        return;
    const lien_graphique& l = table_liens[static_cast<std::size_t>(link)];
    if (with_lines == 1)
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem())
            line_xforms_draw(e.my_line(), e.type_of_link(), e.sens_of_link());
    const frame f = current_frame();
    const pix s = f.s;
    const junction_bar bar = link_bar(l.mon_x(), l.mon_y(), l.ma_largeur(), s);
    pix left = bar.left - f.hx, length = bar.length;
    if (left < 0) {
        length += left;
        left = 0;
    }
    const pix by = bar.y - f.vy, gap = bar.half_gap, over = bar.overhang;
    if (!rows_visible(f.wy + by - gap, f.wy + by + gap))
        return;
    const pix bx = f.wx + left, bar_y = f.wy + by;
    if (l.nombre_sousliens() > 2) {
        box(1, bx - over, bar_y - gap, s + length, s / 4, static_cast<unsigned>(background_));
        line(bx - over, bar_y - gap, bx + length + over, bar_y - gap, static_cast<int>(colour));
        line(bx - over, bar_y + gap, bx + length + over, bar_y + gap, static_cast<int>(colour));
    } else if (length > 0) {
        line(bx, bar_y, bx + length, bar_y, static_cast<int>(colour));
    }
}

void visugrafcet::line_xforms_draw(const tpe_graphique& polyline, int type_of_link, int sens_of_link)
{
    if (!drawable())
        return;
    const std::vector<long>& c = polyline.my_coords();
    const std::size_t points = c.size() / 2;
    if (points < 2)
        return;
    const frame f = current_frame();
    const pix s = f.s;
    pix top = f.ly(c[1]), bottom = top;
    for (std::size_t i = 1; i < points; ++i) {
        top = std::min(top, f.ly(c[2 * i + 1]));
        bottom = std::max(bottom, f.ly(c[2 * i + 1]));
    }
    if (!rows_visible(top - s, bottom + s))
        return;
    for (std::size_t i = 1; i < points; ++i) {
        const pix xa = c[2 * i - 2], ya = c[2 * i - 1], xb = c[2 * i], yb = c[2 * i + 1];
        pix end_y = f.ly(yb);
        if (i == points - 1 && type_of_link == lien_graphique_elem::to_step)
            end_y += f.ly(ya) < end_y ? -(s / 2) : s / 2;
        line(f.lx(xa), f.ly(ya), f.lx(xb), end_y, black);
        if (segment_has_arrow(xa, ya, xb, yb, sens_of_link)) {
            const arrow_head a = link_arrow(xa, ya, yb, s);
            const pix wings_y = f.wy + a.wings_y - f.vy, tip_x = f.wx + a.tip_x - f.hx, tip_y = f.wy + a.tip_y - f.vy;
            line(f.wx + a.left - f.hx, wings_y, tip_x, tip_y, black);
            line(f.wx + a.right - f.hx, wings_y, tip_x, tip_y, black);
        }
    }
}
