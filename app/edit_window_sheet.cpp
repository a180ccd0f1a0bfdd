// The sheet of the editor's window: frames over the chart, clicks, drags,
// the tooltip and the menu of an element, scrolling and zoom.
#include "edit_boxes.h"
#include "edit_window.h"

#include "chart_problems.h"

#include "OFL_feuille.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pixel scales indexed by zoom level; zoom() keeps zoom_ within 0..9, the indexes of this table.
constexpr int scales[10] = {2, 5, 8, 10, 15, 20, 25, 30, 40, 50};
constexpr unsigned selected_colour = 216, problem_colour = FL_RED;

}

namespace {

// An outline `gap` pixels outside the box, two pixels wide; nothing when it
// lies wholly outside the sheet (or so far out that X would wrap it).
void frame(const OFL_feuille& sheet, rect r, int gap, unsigned colour, bool dashed)
{
    // The box is widened by `gap` on every side. For example, a 40×20 box at (100,50) with gap 5
    // gives an outline at (95,45) sized 50×30. The sheet's edges count as inside.
    const long long x = r.x - gap, y = r.y - gap, w = r.w + 2 * gap, h = r.h + 2 * gap;
    if (x + w < sheet.x() || y + h < sheet.y() || x > sheet.x() + sheet.w() || y > sheet.y() + sheet.h())
        return;
    fl_color(static_cast<Fl_Color>(colour));
    fl_line_style(dashed ? FL_DASH : FL_SOLID, 2);
    fl_rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    // The line style is reset so later drawing is neither dashed nor two pixels wide.
    fl_line_style(0);
}

}

// Frames are drawn in this order: problems in red at gap 2, the link source dashed, the selection
// solid at gap 5, and then the drag preview. A later frame lies over an earlier one where they
// meet.
void edit_window::draw_frames()
{
    const tpen_fichier& chart = editor_.chart();
    const long long s = view_.scale();
    const auto on_screen = [&](const element_ref& e) -> std::optional<rect> {
        std::optional<rect> r = element_box(chart, e, s);
        if (!r && e.what == element_ref::action)  // an action being typed, not drawn yet: its step stands for it
            r = element_box(chart, {element_ref::step, e.index}, s);
        if (!r)
            return r;
        // element_box gives chart pixels at scale s. Adding the sheet's origin and subtracting the
        // scroll offsets gives window pixels, so a box at x=300 with hoffset 250 on a sheet at
        // x=10 lands at 60.
        return rect{sheet_->x() + r->x - view_.hoffset(), sheet_->y() + r->y - view_.voffset(), r->w, r->h};
    };
    for (const chart_problem& p : shown_problems())
        for (const element_ref& e : p.elements.empty() ? std::vector<element_ref>{p.where} : p.elements)
            if (const std::optional<rect> r = on_screen(e))
                frame(*sheet_, *r, 2, problem_colour, false);
    if (link_from_)
        if (const std::optional<rect> r = on_screen(*link_from_))
            frame(*sheet_, *r, 5, selected_colour, true);
    if (const std::optional<rect> r = on_screen(editor_.selection()))
        frame(*sheet_, *r, 5, selected_colour, false);
    if (drag_.moving)
        if (std::optional<rect> r = on_screen(drag_.what)) {
            // The preview follows the pointer by raw pixels. It is not rounded to cells as
            // release() rounds the actual move.
            r->x += drag_.to_x - drag_.from_x;
            r->y += drag_.to_y - drag_.from_y;
            frame(*sheet_, *r, 1, selected_colour, true);
        }
}

int edit_window::pointer(int event)
{
    switch (event) {
    // Accepting FL_ENTER is what makes FLTK send the FL_MOVE events that drive the tooltips.
    case FL_ENTER: return 1;
    case FL_MOVE: hover(); return 1;
    case FL_LEAVE: Fl_Tooltip::enter_area(sheet_, 0, 0, 0, 0, nullptr); return 1;
    case FL_PUSH: press(Fl::event_button()); return 1;
    case FL_DRAG:
        drag_.to_x = Fl::event_x();
        drag_.to_y = Fl::event_y();
        // A drag counts as a move only with an element under the press, no link pending, and more
        // than 3 pixels on either axis. For example, 2 right and 3 down is still a click.
        drag_.moving = drag_.what.what != element_ref::none && !link_from_ &&
                       (std::abs(drag_.to_x - drag_.from_x) > 3 || std::abs(drag_.to_y - drag_.from_y) > 3);
        sheet_->redraw();
        return 1;
    case FL_RELEASE: release(); return 1;
    case FL_MOUSEWHEEL: wheel(); return 1;
    default: return 0;
    }
}

namespace {

element_ref under_pointer(const tpen_fichier& chart, const OFL_feuille& sheet, const visugrafcet& view)
{
    // The pointer is turned into chart pixels by the inverse of draw_frames' mapping, then looked
    // up at the current scale.
    return element_at(chart, Fl::event_x() - sheet.x() + view.hoffset(), Fl::event_y() - sheet.y() + view.voffset(),
                      view.scale());
}

}

void edit_window::press(int button)
{
    const element_ref e = under_pointer(editor_.chart(), *sheet_, view_);
    // The old drag is cleared first. A right click leaves it empty, so its release only redraws.
    drag_ = {};
    if (e.what != element_ref::none) {
        // A press on empty space keeps the previous selection.
        editor_.select(e);
        refresh(false);
    }
    if (button == FL_RIGHT_MOUSE) {
        // No menu is shown during a link, so no command can interrupt it.
        if (!link_from_)
            popup_menu();
        return;
    }
    drag_ = {e, Fl::event_x(), Fl::event_y(), Fl::event_x(), Fl::event_y(), false};
}

// A drag moves the element by whole grid cells, its links following.
void edit_window::release()
{
    // The drag state is taken and reset in one step, so a second release cannot repeat the move.
    const drag_state d = std::exchange(drag_, {});
    if (!d.moving) {
        sheet_->redraw();
        return;
    }
    const tpen_fichier& chart = editor_.chart();
    // The scale is at least 1 so the division into cells cannot be by zero.
    const long long s = std::max(view_.scale(), 1);
    // Rounds half away from zero to whole cells. At scale 20, 29 pixels gives 1 cell, 30 gives 2,
    // and −30 gives −2.
    const auto cells = [s](int pixels) { return static_cast<int>((pixels + (pixels >= 0 ? s / 2 : -s / 2)) / s); };
    const int dx = cells(d.to_x - d.from_x), dy = cells(d.to_y - d.from_y);
    // Dragging an action moves its step, whose index the action shares.
    element_ref moved = d.what.what == element_ref::action ? element_ref{element_ref::step, d.what.index} : d.what;
    const auto index = static_cast<std::size_t>(moved.index);
    const int x = moved.what == element_ref::step ? chart.table_etapes[index].x : chart.table_transitions[index].x;
    const int y = moved.what == element_ref::step ? chart.table_etapes[index].y : chart.table_transitions[index].y;
    // A drag under half a cell leaves the chart unchanged and only clears the preview.
    if (dx == 0 && dy == 0) {
        sheet_->redraw();
        return;
    }
    after(editor_.move_element(moved, x + dx, y + dy));
}

void edit_window::hover()
{
    const element_ref e = under_pointer(editor_.chart(), *sheet_, view_);
    // Only an element with shown problems gets a tooltip, and its messages are joined one per
    // line. The text is kept in the member tooltip_ so its buffer outlives this call.
    const std::vector<const chart_problem*> problems = e.what == element_ref::none ? std::vector<const chart_problem*>{}
                                                                                    : problems_on(shown_problems(), e);
    if (problems.empty()) {
        Fl_Tooltip::enter_area(sheet_, 0, 0, 0, 0, nullptr);
        return;
    }
    tooltip_.clear();
    for (const chart_problem* p : problems)
        tooltip_.append(tooltip_.empty() ? "" : "\n").append(p->text);
    const rect r = *element_box(editor_.chart(), e, view_.scale());
    Fl_Tooltip::enter_area(sheet_, static_cast<int>(sheet_->x() + r.x - view_.hoffset()),
                           static_cast<int>(sheet_->y() + r.y - view_.voffset()), static_cast<int>(r.w),
                           static_cast<int>(r.h), tooltip_.c_str());
}

void edit_window::popup_menu()
{
    std::vector<std::string> labels;
    std::vector<edit_command> commands;
    for (const command_entry& c : command_table()) {
        // Commands from undo onward in the enumeration are left out, as is any command that does
        // not apply to the selection.
        if (c.command >= edit_command::undo || !applies(c.command, editor_.selection().what))
            continue;
        labels.push_back(std::string(c.label) + "\t" + c.key);
        commands.push_back(c.command);
    }
    std::vector<Fl_Menu_Item> items;
    for (std::size_t k = 0; k < labels.size(); ++k)
        items.push_back({labels[k].c_str(), 0, nullptr, reinterpret_cast<void*>(k), 0, 0, 0, 0, 0});
    items.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    if (const Fl_Menu_Item* chosen = items.front().popup(Fl::event_x(), Fl::event_y()); chosen != nullptr)
        perform(commands[reinterpret_cast<std::size_t>(chosen->user_data())]);
}

void edit_window::wheel()
{
    // One wheel notch scrolls two scale units, at least 20 pixels: scale 8 gives 20 and scale 30
    // gives 60. Shift turns vertical wheel motion into horizontal scrolling.
    const int notch = 2 * std::max(view_.scale(), 10);
    const bool sideways = (Fl::event_state() & FL_SHIFT) != 0;
    if (Fl::event_dy() != 0)
        scroll_to(sideways ? hslider_ : vslider_, (sideways ? hslider_ : vslider_)->value() + Fl::event_dy() * notch);
    if (Fl::event_dx() != 0)
        scroll_to(hslider_, hslider_->value() + Fl::event_dx() * notch);
}

void edit_window::scroll_to(Fl_Slider* slider, double to)
{
    // The value is clamped to the slider's range, then its callback is run as a user drag would
    // run it.
    slider->value(std::clamp(to, slider->minimum(), slider->maximum()));
    slider->do_callback();
}

void edit_window::zoom(int by)
{
    // Zooming past either end keeps the last scale, yet the sliders are still fitted and the
    // selection is brought into view again.
    zoom_ = std::clamp(zoom_ + by, 0, 9);
    view_.change_scale(scales[zoom_]);
    fit_sliders();
    show_selection();
    sheet_->redraw();
}

// The sliders reach the chart's far edges at this scale; an offset past the
// new end is brought back to it.
void edit_window::fit_sliders()
{
    const visugrafcet::size chart = view_.extent(view_.scale());
    const auto fit = [](Fl_Slider* slider, long long span, int window) {
        // The range is what the chart has beyond the sheet. For example, a 2000-pixel chart in an
        // 800-pixel sheet gives 0..1200 with a knob 0.4 of the track. A chart smaller than the
        // sheet gives range 0 and a full knob.
        const double end = static_cast<double>(std::max(0LL, span - window));
        slider->bounds(0, end);
        slider->value(std::clamp(slider->value(), 0.0, end));
        slider->slider_size(std::clamp(static_cast<double>(window) / static_cast<double>(std::max(span, 1LL)), 0.05, 1.0));
        slider->redraw();
    };
    fit(hslider_, chart.width, sheet_->w());
    fit(vslider_, chart.height, sheet_->h());
    // bounds() and value() run no callback, so the view's offsets are set here from the clamped
    // values.
    view_.xforms_hslide(static_cast<int>(hslider_->value()));
    view_.xforms_vslide(static_cast<int>(vslider_->value()));
}

// The selection scrolled into the sheet when it lies outside.
void edit_window::show_selection()
{
    const std::optional<rect> r = element_box(editor_.chart(), editor_.selection(), view_.scale());
    if (!r)
        return;
    const auto bring = [](Fl_Slider* slider, long long from, long long length, int window) {
        const double offset = slider->value();
        // Nothing moves while the box and a 10-pixel margin lie inside the sheet. Otherwise the
        // box is centred within the slider's bounds: at x=1000, 40 wide, in a 600-pixel sheet, the
        // offset becomes 720.
        if (from - 10 >= offset && from + length + 10 <= offset + window)
            return;
        slider->value(std::clamp(static_cast<double>(from + length / 2 - window / 2), slider->minimum(), slider->maximum()));
        slider->do_callback();
    };
    bring(hslider_, r->x, r->w, sheet_->w());
    bring(vslider_, r->y, r->h, sheet_->h());
}
