/*
 * Keeps a copy of the chart together with the colours and time-left texts the view shows, and
 * answers lookups into them that tolerate any index. reset_shown sizes every per-step, per-action
 * and per-transition vector from the chart's tables. The constructor and change_chart both call it
 * once the chart is in place, so any index valid for the chart is valid for these vectors. Lookups
 * out of range give the same start values reset_shown writes. extent measures the drawn area from
 * the chart's coordinates alone, and parse_visugrafcet builds a view from a parsed file.
 */
#include "visugrafcet.h"

#include "chart_geometry.h"
#include "parse_gt.h"

#include <algorithm>

visugrafcet::visugrafcet(const tpen_fichier& chart) : tpen_fichier(chart)
{
    reset_shown();
}

void visugrafcet::change_chart(const tpen_fichier& chart)
{
    // Only the base part is replaced; the widget, scale and offsets stay, and reset_shown must
    // follow because the tables may have changed size.
    static_cast<tpen_fichier&>(*this) = chart;
    reset_shown();
}

void visugrafcet::reset_shown()
{
    // Transitions start at 56, the value the drawing code names black; action vectors are rebuilt
    // per step, so a step with no actions gets an empty row.
    step_colours_.assign(table_etapes.size(), 255);
    transition_colours_.assign(table_transitions.size(), 56);
    transition_left_.assign(table_transitions.size(), {});
    action_colours_.clear();
    action_left_.clear();
    for (const tpen_etape& e : table_etapes) {
        action_colours_.emplace_back(e.actions.size(), 255);
        action_left_.emplace_back(e.actions.size());
    }
}

// The widget belongs to its window and may outlive the view: it must stop
// drawing through it.
visugrafcet::~visugrafcet()
{
    if (widget_ != nullptr && release_widget_ != nullptr)
        release_widget_(widget_);
}

unsigned visugrafcet::step_colour(int step) const
{
    // Out of range gives the same value reset_shown starts with, so a bad index draws like an
    // untouched step.
    if (step < 0 || step >= static_cast<int>(step_colours_.size()))
        return 255;
    return step_colours_[static_cast<std::size_t>(step)];
}

unsigned visugrafcet::action_colour(int step, int action) const
{
    if (step < 0 || step >= static_cast<int>(action_colours_.size()))
        return 255;
    const std::vector<unsigned>& colours = action_colours_[static_cast<std::size_t>(step)];
    return action < 0 || action >= static_cast<int>(colours.size()) ? 255 : colours[static_cast<std::size_t>(action)];
}

unsigned visugrafcet::transition_colour(int transition) const
{
    if (transition < 0 || transition >= static_cast<int>(transition_colours_.size()))
        return 56;
    return transition_colours_[static_cast<std::size_t>(transition)];
}

namespace {

// A named static empty string, so that the returned reference stays valid after the call; a
// reference to a temporary would dangle.
const std::string no_time_left;

}

const std::string& visugrafcet::receptivity_time_left(int transition) const
{
    if (transition < 0 || transition >= static_cast<int>(transition_left_.size()))
        return no_time_left;
    return transition_left_[static_cast<std::size_t>(transition)];
}

const std::string& visugrafcet::action_time_left(int step, int action) const
{
    if (step < 0 || step >= static_cast<int>(action_left_.size()))
        return no_time_left;
    const std::vector<std::string>& texts = action_left_[static_cast<std::size_t>(step)];
    if (action < 0 || action >= static_cast<int>(texts.size()))
        return no_time_left;
    return texts[static_cast<std::size_t>(action)];
}

std::string time_left_text(long long ms)
{
    // Negative times clamp to zero, and adding 99 rounds up: 1201 ms gives 1300 / 100 = 13 tenths,
    // written "1.3 s", while 0 or -5 ms give "0.0 s".
    const long long tenths = (std::max(ms, 0LL) + 99) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// Follows the drawing's arithmetic: right and bottom edges of what each
// element paints (a receptivity counts with its text box, 4 cells wide).
visugrafcet::size visugrafcet::extent(int scale) const
{
    using pix = long long;
    const pix s = scale;
    pix right = 0, bottom = 0;
    // Only the maximum right and bottom edges are kept; the top-left is taken as the origin.
    const auto reach = [&](pix x, pix y) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    };
    for (const tpen_etape& e : table_etapes) {
        // Step at cell (2, 3), scale 30: its right and bottom reach 75 and 105.
        reach(e.x * s + s / 2, e.y * s + s / 2);
        action_rows rows;
        for (const tpen_action& a : e.actions) {
            const rect o = action_at(s, rows.next(a), nom_output(a.ident_output).size()).output;
            reach(e.x * s + o.x + o.w, e.y * s + o.y + o.h);
        }
    }
    for (const tpen_transition& t : table_transitions)
        reach(t.x * s + 3 * s / 4 + 4 * s, t.y * s + s / 2);
    for (const lien_graphique& l : table_liens) {
        // Links with more than two sub-links are drawn as a double bar, which reaches half a cell
        // further right.
        const pix half = l.nombre_sousliens() > 2 ? s / 2 : 0;
        reach((l.mon_x() * s - (l.ma_largeur() * s) / 2) / 20 + (l.ma_largeur() * s) / 20 + half, (l.mon_y() * s) / 20 + s / 8);
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
            const std::vector<long>& c = e.my_line().my_coords();
            for (std::size_t i = 0; i + 1 < c.size(); i += 2)
                reach((c[i] * s) / 20 + 1, (c[i + 1] * s) / 20 + 1);
        }
    }
    return {right, bottom};
}

std::unique_ptr<visugrafcet> parse_visugrafcet(const std::string& path)
{
    // A failed parse gives null with no view built; otherwise the view copies the parsed chart,
    // which is freed on return.
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(path);
    if (!chart)
        return nullptr;
    return std::make_unique<visugrafcet>(*chart);
}
