#include "chart_layout.h"

#include "chart_geometry.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

constexpr long cell = link_units_per_cell;
constexpr long line_room = 2;  // what a line takes on each side, in link units
constexpr long gap = cell;     // free room between neighbouring columns

long round_up(long v, long m)
{
    return v >= 0 ? (v + m - 1) / m * m : -((-v) / m * m);
}

long round_down(long v, long m)
{
    return -round_up(-v, m);
}

// Link units that a length in pixels can take at any scale the layout serves.
template <class Pixels> long units(Pixels pixels)
{
    long u = 0;
    for (int s = layout_scale_min; s <= layout_scale_max; ++s)
        u = std::max(u, static_cast<long>((cell * pixels(s) + s - 1) / s));
    return u;
}

long text_units(std::string_view text)
{
    return units([text](int s) { return chart_text_width(s, text); });
}

std::string output_name(const tpen_fichier& chart, int output)
{
    return output >= 0 && output < chart.nbr_outputs() ? chart.table_outputs[static_cast<std::size_t>(output)].nom() : "?";
}

// One step or transition: steps first, then transitions, in table order.
struct node {
    int top = 0, below = 0;    // rows taken above and below the centre
    long left = 0, right = 0;  // link units taken left and right of the centre
    int row = 0;
    long x = 0;  // link units
    int head = 0, tail = 0;  // rows of the lines entering from above and leaving below
    std::vector<int> next;  // steps and transitions downstream, in reading order
    std::vector<int> before;  // upstream along the chart's reading order (no loops)
    std::vector<int> children;  // the part of the chart first reached through this node
    long offset = 0;  // x from the node that first reached it
    int parent = -1;
    bool fixed = false;  // keeps the position the chart gives it
};

// Room is counted in link units, which are the drawing's pixels at scale
// `cell`, with a unit or two to spare beyond the last pixel drawn; a node
// takes as much room on each side of its centre unless a part reaches
// further out on one side.
void measure_step(const tpen_fichier& chart, const tpen_etape& e, node& d)
{
    const long name_half = text_units(e.nom) / 2 + 1;
    d.left = d.right = std::max<long>(-step_square(cell).x + 1, name_half);
    if (e.type == tpen_etape::SES || e.type == tpen_etape::SEIS)
        d.left = std::max<long>(d.left, -step_asterisk(cell).stroke_left + 2);
    action_rows rows;
    int row = 0;
    for (const tpen_action& a : e.actions) {
        row = rows.next(a);
        const std::string name = output_name(chart, a.ident_output);
        const std::size_t bytes = name.size();
        const action_boxes b = action_at(cell, row, bytes);
        if (has_condition(a)) {
            d.top = std::max(d.top, 1 - row);
            d.right = std::max<long>(d.right, b.condition.x + text_units(a.condition) + 1);
        }
        const long box = units([bytes](int s) { return output_box_width(s, bytes); });
        d.right = std::max<long>(d.right, b.output.x + std::max(box, (box + text_units(name)) / 2) + 1);
    }
    d.below = row;
}

void measure_transition(const tpen_transition& t, node& d)
{
    const long bar = -transition_bar(cell).x + 1;
    const rect number = number_box(cell);
    d.left = std::max<long>(bar, -(number.x + number.w) + text_units("(" + std::to_string(t.numero) + ")") + 1);
    d.right = std::max<long>(bar, receptivity_box(cell).x + text_units(t.receptivite) + 1);
}

// Whether a pair of nodes is a self-loop: a transition from the step alone
// back into it alone, as (transition, step).
bool self_loop(const tpen_fichier& chart, std::pair<int, int> loop)
{
    const auto [transition, step] = loop;
    if (transition < chart.nbr_etapes() || step >= chart.nbr_etapes())
        return false;
    const tpen_transition& t = chart.table_transitions[static_cast<std::size_t>(transition - chart.nbr_etapes())];
    return t.pre.size() == 1 && t.post.size() == 1 && *t.pre.begin() == step && *t.post.begin() == step;
}

// A loop, by its transition's node and the step it closes on, and whether
// it goes up on the right of its block rather than the left.
using loop_sides = std::map<std::pair<int, int>, bool>;

// What the layout is told beyond its own choices: the side of each loop,
// the transitions whose line into a step in another column turns half a
// row below the bar, off the row where the junctions of that row lie, and
// those whose step goes rows lower, so that the line turns on a row of its
// own.
struct layout_choices {
    loop_sides sides;
    std::set<int> raised;
    std::map<int, int> lowered;  // transition -> rows added above the step it leads to
};

class layout {
public:
    layout(tpen_fichier& chart, const layout_choices& chosen);
    layout_result run();
    // Every loop the layout routed within a block, with the side it took.
    loop_sides sides() const;

private:
    int steps() const { return chart_.nbr_etapes(); }
    bool is_step(int v) const { return v < steps(); }
    const tpen_etape& step(int v) const { return chart_.table_etapes[static_cast<std::size_t>(v)]; }
    tpen_transition& transition(int v) { return chart_.table_transitions[static_cast<std::size_t>(v - steps())]; }
    const tpen_transition& transition(int v) const { return chart_.table_transitions[static_cast<std::size_t>(v - steps())]; }
    std::vector<int> roots() const;
    void find_graphs();
    void explore();
    void order_branches();
    bool choose_sides();
    void assign_rows();
    int below_self_loops(int s) const;
    void assign_lines();
    void assign_columns();
    template <class Contour> long loops_in_block(int w, const std::vector<std::pair<long, int>>& from, bool right, Contour& c);
    void place_beside_existing();
    void route_loops();
    void arrange_graphs();
    void check_drawing() const;
    [[noreturn]] void refuse(int v, const std::string& what) const;
    void check_written(int v, const std::string& what, long value, long bound) const;
    layout_result write_back();
    long X(int v) const { return nodes_[v].x; }
    long Y(int v) const { return cell * nodes_[v].row; }
    long step_top(int s) const { return Y(s) - cell * (nodes_[s].top + 1); }
    long step_bottom(int s) const { return Y(s) + cell * (nodes_[s].below + 1); }
    long entry_top(int s) const;
    long conv_junction(int t, const std::vector<int>& from) const;
    long and_junction_below(int s, int besides) const;
    long div_junction(int t, const std::vector<int>& to) const;
    lien_graphique convergence(int t, const std::vector<int>& from) const;
    lien_graphique divergence(int t, const std::vector<int>& to) const;

    tpen_fichier& chart_;
    std::vector<node> nodes_;
    std::vector<int> preorder_, postorder_;
    std::vector<std::pair<int, int>> loops_;  // arcs back to a node still open, as found by explore
    std::vector<int> root_list_;
    std::vector<int> graph_;  // by node: its connected graph, numbered in the order of their first step
    int graphs_ = 0;
    std::set<std::pair<int, int>> covered_;  // (step, transition) drawn by some link
    std::vector<std::pair<int, std::vector<int>>> conv_, div_;  // links to add, by transition
    std::map<std::pair<int, int>, long> loop_x_;  // (kind 0 into a step from above, 1 out below; step) -> column
    std::map<int, long> loop_row_;  // transition -> the row its loops leave it along, in link units
    std::map<int, std::vector<int>> closing_;  // step -> the transitions whose loops close on it within its block
    std::map<std::pair<int, int>, std::pair<int, long>> lane_from_;  // (transition, step) -> branch, lane x from the branch's
    std::map<std::pair<int, int>, long> lane_x_;  // (transition, step) -> the lane of a loop routed within its block
    std::set<std::pair<int, int>> right_;  // (transition, step): loops that go up on the right of their block
    const loop_sides& chosen_;  // sides decided before the layout, overriding its own choice
    const std::set<int>& raised_;
    const std::map<int, int>& lowered_;
    bool full_ = true;
};

layout::layout(tpen_fichier& chart, const layout_choices& chosen)
    : chart_(chart), nodes_(chart.table_etapes.size() + chart.table_transitions.size()), chosen_(chosen.sides),
      raised_(chosen.raised), lowered_(chosen.lowered)
{
    for (int s = 0; s < steps(); ++s) {
        measure_step(chart_, step(s), nodes_[s]);
        nodes_[s].fixed = step(s).x != 0 || step(s).y != 0;
        for (int t : step(s).post)
            nodes_[s].next.push_back(steps() + t);
    }
    for (std::size_t t = 0; t < chart_.table_transitions.size(); ++t) {
        node& d = nodes_[static_cast<std::size_t>(steps()) + t];
        const tpen_transition& tr = chart_.table_transitions[t];
        measure_transition(tr, d);
        d.fixed = tr.x != 0 || tr.y != 0;
        d.next.assign(tr.post.begin(), tr.post.end());
    }
    for (const lien_graphique& l : chart_.table_liens)
        for (const lien_graphique_elem& a : l.ma_liste_liens_elem())
            for (const lien_graphique_elem& b : l.ma_liste_liens_elem())
                if (a.type_of_link() == lien_graphique_elem::to_step && b.type_of_link() == lien_graphique_elem::to_transition)
                    covered_.insert({a.ident(), b.ident()});
    for (const node& d : nodes_)
        full_ = full_ && !d.fixed;
}

// Reading order: the initial steps, source transitions, then whatever no
// initial step reaches, in table order.
std::vector<int> layout::roots() const
{
    std::vector<int> r;
    for (int s = 0; s < steps(); ++s)
        if (step(s).type == tpen_etape::IS || step(s).type == tpen_etape::EIS || step(s).type == tpen_etape::SEIS)
            r.push_back(s);
    for (std::size_t t = 0; t < chart_.table_transitions.size(); ++t)
        if (chart_.table_transitions[t].pre.empty())
            r.push_back(steps() + static_cast<int>(t));
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v)
        r.push_back(v);
    return r;
}

// Steps and transitions joined by FR/TO make one graph; graphs are numbered
// by their first element in table order, so by their first step.
void layout::find_graphs()
{
    std::vector<int> up(nodes_.size());
    for (std::size_t v = 0; v < up.size(); ++v)
        up[v] = static_cast<int>(v);
    const auto top = [&up](int v) {
        while (up[static_cast<std::size_t>(v)] != v)
            v = up[static_cast<std::size_t>(v)] = up[static_cast<std::size_t>(up[static_cast<std::size_t>(v)])];
        return v;
    };
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v)
        for (int w : nodes_[v].next)
            up[static_cast<std::size_t>(std::max(top(v), top(w)))] = std::min(top(v), top(w));
    graph_.assign(nodes_.size(), -1);
    std::vector<int> number(nodes_.size(), -1);
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
        int& n = number[static_cast<std::size_t>(top(v))];
        if (n < 0)
            n = graphs_++;
        graph_[static_cast<std::size_t>(v)] = n;
    }
}

// Depth first, without recursion (a chart may be one long sequence): the
// first way to reach a node makes it part of its parent's column; an arc
// back to a node still open is a loop.
void layout::explore()
{
    std::vector<char> state(nodes_.size(), 0);  // 0 unseen, 1 open, 2 done
    std::vector<std::pair<int, std::size_t>> stack;
    for (int root : roots()) {
        if (state[static_cast<std::size_t>(root)] != 0)
            continue;
        root_list_.push_back(root);
        state[static_cast<std::size_t>(root)] = 1;
        preorder_.push_back(root);
        stack.push_back({root, 0});
        while (!stack.empty()) {
            const int v = stack.back().first;
            const std::size_t i = stack.back().second++;
            if (i == nodes_[v].next.size()) {
                state[static_cast<std::size_t>(v)] = 2;
                postorder_.push_back(v);
                stack.pop_back();
                continue;
            }
            const int w = nodes_[v].next[i];
            if (state[static_cast<std::size_t>(w)] == 1) {
                loops_.push_back({v, w});
                continue;
            }
            nodes_[w].before.push_back(v);
            if (state[static_cast<std::size_t>(w)] == 0) {
                state[static_cast<std::size_t>(w)] = 1;
                nodes_[w].parent = v;
                nodes_[v].children.push_back(w);
                preorder_.push_back(w);
                stack.push_back({w, 0});
            }
        }
    }
}

// A loop goes up on the left of the branch it leaves: the branches of a
// node go left to right from the one whose loops close nearest to the node
// (a self-loop first; the furthest loop of a branch counts) to those that
// close further up, and those without a loop last, so that no loop has to cross a branch it does not close; of
// branches that close at the same place, the smaller goes first, so that
// the larger one's loop passes below it. The chart is then explored again
// in that order.
void layout::order_branches()
{
    std::vector<int> pre(nodes_.size());
    for (std::size_t k = 0; k < preorder_.size(); ++k)
        pre[static_cast<std::size_t>(preorder_[k])] = static_cast<int>(k);
    std::vector<int> closes(nodes_.size(), -1);  // the furthest place above the branch that a loop from it goes to
    std::vector<char> right(nodes_.size(), 0);  // the branch holds a loop that goes up on the right
    for (const auto& [from, to] : loops_)
        for (int v = from; v >= 0 && pre[static_cast<std::size_t>(v)] > pre[static_cast<std::size_t>(to)]; v = nodes_[v].parent) {
            int& c = closes[static_cast<std::size_t>(v)];
            c = c < 0 ? pre[static_cast<std::size_t>(to)] : std::min(c, pre[static_cast<std::size_t>(to)]);
            right[static_cast<std::size_t>(v)] |= static_cast<char>(right_.count({from, to}));
        }
    std::vector<int> size(nodes_.size(), 1);
    for (int v : postorder_)
        if (nodes_[v].parent >= 0)
            size[static_cast<std::size_t>(nodes_[v].parent)] += size[static_cast<std::size_t>(v)];
    bool changed = false;
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
        node& d = nodes_[v];
        if (d.children.size() < 2)
            continue;
        // Branches whose loops go up on the right come last, mirrored: the
        // one that closes furthest up first, so that its loop passes below.
        const auto key = [&](int w) {
            const bool child = nodes_[w].parent == v;
            const auto k = static_cast<std::size_t>(w);
            if (child && right[k])
                return std::tuple(0, -closes[k], size[k]);
            return std::tuple(1, child ? closes[k] : -1, child ? -size[k] : 0);
        };
        std::vector<int> sorted = d.next;
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return key(a) > key(b); });
        changed = changed || sorted != d.next;
        d.next = std::move(sorted);
    }
    if (!changed)
        return;
    for (node& d : nodes_) {
        d.before.clear();
        d.children.clear();
        d.parent = -1;
    }
    preorder_.clear();
    postorder_.clear();
    root_list_.clear();
    loops_.clear();
    explore();
}

// Two loops into different steps on the same side cross when one closes on
// a step above the other's and leaves from inside the other's lane, from a
// row above where that lane ends: such a loop goes up on the right instead,
// if it crosses nothing there. Inner loops are settled first. Returns
// whether any goes up on the right.
bool layout::choose_sides()
{
    std::vector<int> pre(nodes_.size()), post(nodes_.size());
    for (std::size_t k = 0; k < preorder_.size(); ++k)
        pre[static_cast<std::size_t>(preorder_[k])] = static_cast<int>(k);
    for (std::size_t k = 0; k < postorder_.size(); ++k)
        post[static_cast<std::size_t>(postorder_[k])] = static_cast<int>(k);
    const auto under = [&](int u, int v) {  // v lies in u's part of the chart
        return pre[static_cast<std::size_t>(u)] <= pre[static_cast<std::size_t>(v)] && post[static_cast<std::size_t>(u)] >= post[static_cast<std::size_t>(v)];
    };
    const auto branch = [&](int u, int v) {  // the child of u whose part holds v
        const std::vector<int>& c = nodes_[u].children;
        const auto it = std::upper_bound(c.begin(), c.end(), pre[static_cast<std::size_t>(v)],
                                         [&](int p, int w) { return p < pre[static_cast<std::size_t>(w)]; });
        return it == c.begin() ? -1 : *std::prev(it);
    };
    std::vector<std::pair<int, int>> arcs;
    for (const auto& [from, to] : loops_)
        if (!is_step(from) && is_step(to) && !covered_.count({to, from - steps()}))
            arcs.push_back({from, to});
    std::stable_sort(arcs.begin(), arcs.end(), [&](const auto& a, const auto& b) {
        return pre[static_cast<std::size_t>(a.second)] > pre[static_cast<std::size_t>(b.second)];
    });
    // Loop a leaves from inside the lane of loop b, which closes on a step
    // below a's: on the right, where lanes go up outside all of the step's
    // branches, they would meet; on the left, only if a leaves from the
    // branch b's lane goes up beside. Loops that would meet go on opposite
    // sides; where that is impossible the chart cannot be drawn so.
    const auto inside = [&](std::pair<int, int> a, std::pair<int, int> b, bool right) {
        const auto [t, s] = a;
        const auto [t2, s2] = b;
        return s2 != s && under(s, s2) && under(s2, t) && under(s2, t2) && !under(t2, t) && nodes_[t2].row > nodes_[t].row &&
               (right || branch(s2, t) == branch(s2, t2));
    };
    std::vector<std::vector<std::size_t>> meets(arcs.size());
    for (std::size_t a = 0; a < arcs.size(); ++a)
        for (std::size_t b = 0; b < arcs.size(); ++b)
            if (inside(arcs[a], arcs[b], false))
                for (std::size_t m : {a, b})
                    meets[m].push_back(m == a ? b : a);
    std::vector<int> side(arcs.size(), -1);  // 0 left, 1 right
    for (std::size_t first = 0; first < arcs.size(); ++first) {
        if (side[first] >= 0)
            continue;
        side[first] = 0;
        std::vector<std::size_t> todo{first};
        while (!todo.empty()) {
            const std::size_t a = todo.back();
            todo.pop_back();
            for (std::size_t b : meets[a])
                if (side[b] < 0) {
                    side[b] = 1 - side[a];
                    todo.push_back(b);
                }
        }
    }
    // Two loops on the right that would meet there: one goes back to the
    // left if it meets nothing there.
    const auto meet = [&](std::size_t a, std::size_t b, bool right) {
        return inside(arcs[a], arcs[b], right) || inside(arcs[b], arcs[a], right);
    };
    const auto fits_left = [&](std::size_t a) {
        for (std::size_t b = 0; b < arcs.size(); ++b)
            if (b != a && side[b] == 0 && meet(a, b, false))
                return false;
        return true;
    };
    for (std::size_t a = 0; a < arcs.size(); ++a)
        for (std::size_t b = a + 1; b < arcs.size() && side[a] == 1; ++b)
            if (side[b] == 1 && meet(a, b, true)) {
                if (fits_left(a))
                    side[a] = 0;
                else if (fits_left(b))
                    side[b] = 0;
            }
    for (std::size_t a = 0; a < arcs.size(); ++a)
        if (const auto c = chosen_.find(arcs[a]); c != chosen_.end() ? c->second : side[a] == 1)
            right_.insert(arcs[a]);
    return !right_.empty();
}

loop_sides layout::sides() const
{
    loop_sides s;
    // Beside an existing drawing every loop goes up on the left.
    if (!full_)
        return s;
    for (const auto& [to, from] : closing_)
        for (int t : from)
            s[{t, to}] = right_.count({t, to}) > 0;
    return s;
}

// Each node goes two rows below the lowest end of what precedes it, so a
// convergence closes below its longest branch; more when it was chosen to.
void layout::assign_rows()
{
    for (auto it = postorder_.rbegin(); it != postorder_.rend(); ++it) {
        node& d = nodes_[*it];
        d.row = 2 + d.top;
        for (int p : d.before) {
            const auto extra = lowered_.find(p);
            // A step that feeds the double bar of a convergence and leaves
            // by another way too turns to that way on a row of its own
            // above the bar, and the transitions it leads to go below it.
            const bool turns = !is_step(*it) && step(p).post.size() > 1 &&
                               std::any_of(step(p).post.begin(), step(p).post.end(), [&](int k) {
                                   return chart_.table_transitions[static_cast<std::size_t>(k)].pre.size() > 1;
                               });
            d.row = std::max(d.row, nodes_[p].row + nodes_[p].below + 2 + d.top + (extra == lowered_.end() ? 0 : extra->second) +
                                        (turns ? 1 : 0));
            if (!is_step(*it) && transition(*it).pre.size() > 1)
                d.row = std::max(d.row, below_self_loops(p) + d.top);
        }
    }
}

// The double bar of a convergence goes below the self-loops of the steps it
// closes, so that a self-loop's lines stay above the bar, not across it:
// the row a convergence from step s needs, less its own rows above, is three
// below s's lowest self-loop transition (placed as assign_rows places it),
// the loop running along the row under that transition and the bar along
// the row above the convergence's.
int layout::below_self_loops(int s) const
{
    int row = 0;
    for (int k : step(s).post) {
        if (!self_loop(chart_, {steps() + k, s}))
            continue;
        const node& loop = nodes_[steps() + k];
        row = std::max(row, nodes_[s].row + nodes_[s].below + 3 + loop.top + loop.below + 3);
    }
    return row;
}

// The vertical lines that join a node to its junctions belong to its column.
void layout::assign_lines()
{
    for (node& d : nodes_) {
        d.head = d.row - d.top;
        d.tail = d.row + d.below;
    }
    for (int t = steps(); t < static_cast<int>(nodes_.size()); ++t) {
        node& d = nodes_[t];
        if (!transition(t).pre.empty())
            d.head = d.row - 1;
        for (int s : transition(t).pre)
            if (nodes_[s].row < d.row)
                nodes_[s].tail = std::max(nodes_[s].tail, d.row - 1);
        if (!transition(t).post.empty())
            d.tail = d.row + 1;
        for (int s : transition(t).post) {
            node& e = nodes_[s];
            const bool alone = transition(t).post.size() == 1;
            if (e.row > d.row && alone)
                d.tail = std::max(d.tail, e.row - e.top - 1);
            e.head = std::min(e.head, e.row > d.row && !alone ? d.row + 1 : e.row - e.top - 1);
        }
    }
}

// Values by row, kept as runs of rows that share a value, so that a vertical
// line costs one entry whatever its length; values are stored less a shift
// common to all, so that a whole block moves at once.
class row_runs {
public:
    std::size_t size() const { return runs_.size(); }
    bool empty() const { return runs_.empty(); }
    void move_by(long d) { shift_ += d; }

    // f(first, last, value) for each run meeting [r0, r1], clipped to it.
    template <class F> void each(int r0, int r1, F f) const
    {
        auto it = runs_.upper_bound(r0);
        if (it != runs_.begin() && std::prev(it)->second.last >= r0)
            --it;
        for (; it != runs_.end() && it->first <= r1; ++it)
            f(std::max(it->first, r0), std::min(it->second.last, r1), it->second.value + shift_);
    }
    template <class F> void each(F f) const { each(INT_MIN, INT_MAX, f); }

    void assign(int r0, int r1, long v)
    {
        split(r0);
        split(r1 + 1);
        runs_.erase(runs_.lower_bound(r0), runs_.lower_bound(r1 + 1));
        join(runs_.emplace(r0, run{r1, v - shift_}).first);
    }

    // Rows without a value take v; the others keep whichever of theirs and v
    // `better` prefers.
    template <class Better> void combine(int r0, int r1, long v, Better better)
    {
        std::vector<std::pair<std::pair<int, int>, long>> pieces;
        int next = r0;
        each(r0, r1, [&](int a, int b, long w) {
            if (a > next)
                pieces.push_back({{next, a - 1}, v});
            pieces.push_back({{a, b}, better(v, w) ? v : w});
            next = b + 1;
        });
        if (next <= r1)
            pieces.push_back({{next, r1}, v});
        for (const auto& [rows, value] : pieces)
            assign(rows.first, rows.second, value);
    }

private:
    struct run {
        int last;
        long value;
    };

    // Makes a run begin at r when one goes through it.
    void split(int r)
    {
        auto it = runs_.upper_bound(r);
        if (it == runs_.begin())
            return;
        --it;
        if (it->first < r && it->second.last >= r) {
            runs_.emplace(r, run{it->second.last, it->second.value});
            it->second.last = r - 1;
        }
    }

    static bool continues(const std::pair<const int, run>& a, const std::pair<const int, run>& b)
    {
        return a.second.last + 1 == b.first && a.second.value == b.second.value;
    }

    // Merges the run with neighbours that touch it and hold its value.
    void join(std::map<int, run>::iterator it)
    {
        if (const auto n = std::next(it); n != runs_.end() && continues(*it, *n)) {
            it->second.last = n->second.last;
            runs_.erase(n);
        }
        if (const auto p = it == runs_.begin() ? runs_.end() : std::prev(it); p != runs_.end() && continues(*p, *it)) {
            p->second.last = it->second.last;
            runs_.erase(it);
        }
    }

    std::map<int, run> runs_;  // first row -> run
    long shift_ = 0;
};

// f(first, last) for each stretch of [r0, r1] that `rows` leaves out.
template <class F> void gaps(const row_runs& rows, int r0, int r1, F f)
{
    long next = r0;
    rows.each(r0, r1, [&](int a, int b, long) {
        if (a > next)
            f(static_cast<int>(next), a - 1);
        next = static_cast<long>(b) + 1;
    });
    if (next <= r1)
        f(static_cast<int>(next), r1);
}

// What a block takes on each row: its leftmost and rightmost link unit.
struct contour {
    row_runs rows, lo, hi;  // rows: every row the block draws on, each worth 0
    std::size_t size() const { return lo.size() + hi.size(); }
};

void widen(contour& c, int r0, int r1, long lo, long hi)
{
    if (r0 > r1)
        return;
    c.lo.combine(r0, r1, lo, std::less<long>());
    c.hi.combine(r0, r1, hi, std::greater<long>());
    c.rows.assign(r0, r1, 0);
}

// The smallest offset, at least `least` and a whole number of cells, that puts
// `right` clear of `left` on every row they share. The smaller side is walked.
long clear_offset(const contour& left, const contour& right, long least)
{
    long d = least;
    const auto clear = [&d](long hi, long lo) { d = std::max(d, hi + gap - lo); };
    if (right.size() <= left.size())
        right.lo.each([&](int a, int b, long lo) { left.hi.each(a, b, [&](int, int, long hi) { clear(hi, lo); }); });
    else
        left.hi.each([&](int a, int b, long hi) { right.lo.each(a, b, [&](int, int, long lo) { clear(hi, lo); }); });
    return round_up(d, cell);
}

// The smallest offset, a whole number of cells, that puts all of `right`
// clear of whatever `left` holds from right's first row down: a loop on the
// right leaves its branch below the branch's first row, so no earlier
// branch may reach under it.
long clear_below(const contour& left, const contour& right)
{
    int first = INT_MAX;
    right.rows.each([&first](int a, int, long) { first = std::min(first, a); });
    long hi = LONG_MIN, lo = LONG_MAX;
    left.hi.each(first, INT_MAX, [&hi](int, int, long v) { hi = std::max(hi, v); });
    right.lo.each([&lo](int, int, long v) { lo = std::min(lo, v); });
    return hi == LONG_MIN || lo == LONG_MAX ? 0 : round_up(hi + gap - lo, cell);
}

// `part` lies clear on the right of `into` at the offset, so on the rows
// they share the leftmost is into's and the rightmost part's: the merge
// only writes, and it walks the smaller block.
void merge_at(contour& into, contour& part, long offset)
{
    part.lo.move_by(offset);
    part.hi.move_by(offset);
    if (part.size() <= into.size()) {
        part.hi.each([&](int a, int b, long v) { into.hi.assign(a, b, v); });
        part.lo.each([&](int a, int b, long v) { gaps(into.rows, a, b, [&](int g, int h) { into.lo.assign(g, h, v); }); });
        part.rows.each([&](int a, int b, long) { into.rows.assign(a, b, 0); });
        return;
    }
    into.lo.each([&](int a, int b, long v) { part.lo.assign(a, b, v); });
    into.hi.each([&](int a, int b, long v) { gaps(part.rows, a, b, [&](int g, int h) { part.hi.assign(g, h, v); }); });
    into.rows.each([&](int a, int b, long) { part.rows.assign(a, b, 0); });
    into = std::move(part);
}

// Puts `part` clear on the left of `into`, at least a cell left of into's
// centre, and returns its offset; `into` keeps its origin.
long merge_on_left(contour& into, contour& part)
{
    const long d = clear_offset(part, into, cell);
    merge_at(part, into, d);
    part.lo.move_by(-d);
    part.hi.move_by(-d);
    into = std::move(part);
    return -d;
}

// Calls f(first, last, line) for the stretches of rows a node's column takes:
// its lines above and below, and its own rows between.
template <class F> void column_rows(const node& d, F f)
{
    const int top = d.row - d.top, bottom = d.row + d.below;
    f(d.head, std::min(d.tail, top - 1), true);
    f(std::max(d.head, top), std::min(d.tail, bottom), false);
    f(std::max(d.head, bottom + 1), d.tail, true);
}

// Each part of the chart is laid out as a rigid block, its first branch
// under its node and the next ones side by side on its right, as close as
// their rows allow. Each graph is laid out on its own: arrange_graphs puts
// them side by side once their loops are routed.
void layout::assign_columns()
{
    std::vector<contour> contours(nodes_.size());
    // Nodes on the way from a loop on the right up to the step it closes on.
    std::vector<char> carries_right(nodes_.size(), 0);
    for (const auto& [t, s] : right_)
        for (int v = t; v >= 0 && v != s && !carries_right[static_cast<std::size_t>(v)]; v = nodes_[v].parent)
            carries_right[static_cast<std::size_t>(v)] = 1;
    const auto side_by_side = [&](const std::vector<int>& parts, contour& into) {
        long last = -cell;
        for (int k : parts) {
            node& d = nodes_[k];
            if (into.rows.empty()) {
                d.offset = 0;
                into = std::move(contours[k]);
            } else {
                d.offset = clear_offset(into, contours[k], last + cell);
                merge_at(into, contours[k], d.offset);
            }
            contours[k] = contour();
            last = d.offset;
        }
    };
    for (auto it = preorder_.rbegin(); it != preorder_.rend(); ++it) {
        const int w = *it;
        node& d = nodes_[w];
        // The loops that close on w, by the branch they leave from, with their x from the branch's.
        std::map<int, std::vector<std::pair<long, int>>> closing;  // going up on the left
        std::vector<std::pair<int, int>> closing_right;  // branch, transition
        if (full_ && closing_.count(w))
            for (int t : closing_.at(w)) {
                long x = 0;
                int v = t;
                for (; nodes_[v].parent != w; v = nodes_[v].parent)
                    x += nodes_[v].offset;
                if (right_.count({t, w}))
                    closing_right.push_back({v, t});
                else
                    closing[v].push_back({x, t});
            }
        contour c;
        long last = 0;
        for (std::size_t k = 0; k < d.children.size(); ++k) {
            const int branch = d.children[k];
            node& b = nodes_[branch];
            contour& part = contours[branch];
            // A step whose line goes on down past its first branch, to the
            // junction of a convergence below, has that branch beside it,
            // on its right.
            const bool beside = k == 0 && is_step(w) && !is_step(branch) && and_junction_below(w, branch) >= Y(branch) - cell;
            // A self-loop goes up on the left of its step: one that is not
            // w's first branch under it goes on the left of all w holds
            // in its rows.
            const bool left = (beside || k > 0) && self_loop(chart_, {branch, w});
            if (k == 0) {
                b.offset = 0;
                c = beside ? contour() : std::move(part);
                column_rows(d, [&](int r0, int r1, bool line) {
                    widen(c, r0, r1, line ? -line_room : -d.left, line ? line_room : d.right);
                });
            }
            const long lane = closing.count(branch) ? loops_in_block(w, closing.at(branch), false, k == 0 && !beside ? c : part) : 0;
            if (left)
                b.offset = merge_on_left(c, part);
            else if (k > 0 || beside) {
                b.offset = clear_offset(c, part, beside ? cell : last + cell);
                if (carries_right[static_cast<std::size_t>(branch)])
                    b.offset = std::max(b.offset, clear_below(c, part));
                merge_at(c, part, b.offset);
            }
            if (closing.count(branch)) {
                const int entry = static_cast<int>(round_down(entry_top(w), cell) / cell);
                widen(c, entry, entry, std::min(0L, b.offset + lane) - line_room, std::max(0L, b.offset + lane) + line_room);
                for (const auto& [x, t] : closing.at(branch))
                    lane_from_[{t, w}] = {branch, lane};
            }
            part = contour();
            if (!left)
                last = b.offset;
        }
        if (d.children.empty())
            column_rows(d, [&](int r0, int r1, bool line) {
                widen(c, r0, r1, line ? -line_room : -d.left, line ? line_room : d.right);
            });
        // Loops on the right go up outside all of w's branches: the lines
        // that join its branches again lie between them.
        if (!closing_right.empty()) {
            std::vector<std::pair<long, int>> from;
            for (const auto& [branch, t] : closing_right) {
                long x = nodes_[branch].offset;
                for (int v = t; v != branch; v = nodes_[v].parent)
                    x += nodes_[v].offset;
                from.push_back({x, t});
            }
            const long lane = loops_in_block(w, from, true, c);
            const int entry = static_cast<int>(round_down(entry_top(w), cell) / cell);
            widen(c, entry, entry, -line_room, lane + line_room);
            for (const auto& [x, t] : from)
                lane_from_[{t, w}] = {w, lane};
        }
        contours[w] = std::move(c);
    }
    // Beside an existing drawing, what is placed stays one block on its right.
    std::vector<std::vector<int>> roots_by_graph(static_cast<std::size_t>(full_ ? graphs_ : 1));
    for (int r : root_list_)
        roots_by_graph[full_ ? static_cast<std::size_t>(graph_[static_cast<std::size_t>(r)]) : 0].push_back(r);
    for (const std::vector<int>& r : roots_by_graph) {
        contour graph;
        side_by_side(r, graph);
    }
    for (int v : preorder_)
        nodes_[v].x = nodes_[v].offset + (nodes_[v].parent < 0 ? 0 : nodes_[nodes_[v].parent].x);
    for (const auto& [loop, lane] : lane_from_)
        lane_x_[loop] = X(lane.first) + lane.second;
}

// The loops that close on step w from one of its branches go up a lane of
// their own on the left of the branch's block (of w's too, for its first
// branch), and so inside whatever block holds it: outside the branches they
// close, inside those they do not; those that would cross another loop's
// lane go up on the right instead, mirrored. Each leaves its transition
// along the first row below its junction where the block holds nothing on
// its side, so that it meets nothing on its way. Returns the lane's x in
// the block.
template <class Contour> long layout::loops_in_block(int w, const std::vector<std::pair<long, int>>& closing, bool right, Contour& c)
{
    // Seen from the loops' side: mirrored on the right, so that the left's
    // arithmetic serves both.
    const long sign = right ? -1 : 1;
    std::vector<std::pair<long, int>> from = closing;
    for (auto& [x, t] : from)
        x *= sign;
    std::sort(from.begin(), from.end());
    const auto left_edge = [&c, right, sign](long row) {
        long edge = LONG_MAX;
        (right ? c.hi : c.lo).each(static_cast<int>(row), static_cast<int>(row), [&edge, sign](int, int, long v) { edge = sign * v; });
        return edge;
    };
    const long entry = round_down(entry_top(w), cell) / cell;
    long last = entry;
    std::vector<long> rows;
    for (const auto& [x, t] : from) {
        const std::vector<int> to(transition(t).post.begin(), transition(t).post.end());
        const long junction = div_junction(t, to);
        long row = round_up(junction, cell) / cell;
        while (left_edge(row) < x - line_room)
            ++row;
        widen(c, static_cast<int>(round_down(junction, cell) / cell), static_cast<int>(row), sign * x - line_room, sign * x + line_room);
        loop_row_[t] = std::max(junction, cell * row);
        rows.push_back(row);
        last = std::max(last, row);
    }
    long lane = LONG_MAX;
    for (long r = entry; r <= last; ++r)
        lane = std::min(lane, left_edge(r) - gap);
    lane = sign * round_down(std::min(lane, from.front().first - gap), cell / 2);
    widen(c, static_cast<int>(entry), static_cast<int>(last), lane - line_room, lane + line_room);
    for (std::size_t k = 0; k < from.size(); ++k) {
        const long x = sign * from[k].first;
        widen(c, static_cast<int>(rows[k]), static_cast<int>(rows[k]), std::min(lane, x) - line_room, std::max(lane, x) + line_room);
    }
    return lane;
}

// A chart that already has part of its drawing keeps it; what the layout
// places goes to the right of it, in the same rows.
void layout::place_beside_existing()
{
    long existing = 0, fresh = LONG_MAX;
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
        node& d = nodes_[v];
        if (!d.fixed) {
            fresh = std::min(fresh, d.x - d.left);
            continue;
        }
        const int x = is_step(v) ? step(v).x : transition(v).x, y = is_step(v) ? step(v).y : transition(v).y;
        d.x = cell * x;
        d.row = y;
        d.head = y - d.top;
        d.tail = y + d.below;
        existing = std::max(existing, d.x + d.right);
    }
    for (const lien_graphique& l : chart_.table_liens)
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem())
            for (std::size_t i = 0; i < e.my_line().my_coords().size(); i += 2)
                existing = std::max(existing, e.my_line().my_coords()[i]);
    if (fresh == LONG_MAX)
        return;
    const long shift = round_up(existing + gap - fresh, cell);
    for (node& d : nodes_)
        if (!d.fixed)
            d.x += shift;
}

// Where a loop enters a step from above: on row 0 nothing lies above it;
// under the double bar of a divergence into several steps, the loop joins
// the step's line between the bar and the square, clear of the bar.
long layout::entry_top(int s) const
{
    long top = std::max(step_top(s), 0L);
    for (int k : step(s).pre) {
        const int t = steps() + k;
        if (transition(t).post.size() < 2 || Y(t) >= Y(s))
            continue;
        const long bar = div_junction(t, std::vector<int>(transition(t).post.begin(), transition(t).post.end()));
        if (bar >= top)
            top = bar + cell / 4;
    }
    return top;
}

long layout::conv_junction(int t, const std::vector<int>& from) const
{
    long j = Y(t) - cell;
    for (int s : from)
        if (Y(s) < Y(t) && step_bottom(s) - cell >= j)
            j = (std::max(Y(s), step_bottom(s) - cell) + Y(t)) / 2;
    // Above the double bar of a convergence the step also feeds, not on it,
    // when that bar lies above the transition.
    if (from.size() == 1 && Y(from[0]) < Y(t))
        if (const long bar = and_junction_below(from[0], t); bar >= j && bar < Y(t))
            j = (Y(from[0]) + cell / 2 + bar) / 2;
    return std::max(j, 0L);  // a transition drawn on row 0 has its junction on it
}

// The lowest double bar below step s of a convergence of several steps
// that s feeds, other than transition `besides`; LONG_MIN when there is none.
long layout::and_junction_below(int s, int besides) const
{
    long bar = LONG_MIN;
    for (int k : step(s).post) {
        const int t = steps() + k;
        if (t == besides || transition(t).pre.size() < 2 || Y(t) <= Y(s))
            continue;
        bar = std::max(bar, conv_junction(t, std::vector<int>(transition(t).pre.begin(), transition(t).pre.end())));
    }
    return bar;
}

long layout::div_junction(int t, const std::vector<int>& to) const
{
    long j = Y(t) + cell;
    if (to.size() == 1 && Y(to[0]) > Y(t))
        j = std::max(j, step_top(to[0]));
    for (int s : to)
        if (Y(s) > Y(t) && step_top(s) + cell <= j)
            j = (Y(t) + std::min(Y(s), step_top(s) + cell)) / 2;
    return j;
}

// Loops go up (or down) a column of their own on the left of everything
// in the rows they span; loops into the same step share one, and a wider
// loop goes further out.
void layout::route_loops()
{
    for (int t = steps(); t < static_cast<int>(nodes_.size()); ++t) {
        std::vector<int> from, to;
        for (int s : transition(t).pre)
            if (!covered_.count({s, t - steps()}))
                from.push_back(s);
        for (int s : transition(t).post)
            if (!covered_.count({s, t - steps()}))
                to.push_back(s);
        if (!from.empty())
            conv_.push_back({t, from});
        if (!to.empty())
            div_.push_back({t, to});
    }
    // Beside an existing drawing, loops go left of everything in their rows.
    const auto block = [this](int v) { return full_ ? static_cast<std::size_t>(graph_[static_cast<std::size_t>(v)]) : 0; };
    std::vector<row_runs> leftmost_by_graph(full_ ? static_cast<std::size_t>(graphs_) : 1);
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
        const node& d = nodes_[v];
        row_runs& leftmost = leftmost_by_graph[block(v)];
        column_rows(d, [&](int r0, int r1, bool line) {
            if (r0 <= r1)
                leftmost.combine(r0, r1, d.x - (line ? line_room : d.left), std::less<long>());
        });
    }
    for (const auto& [loop, x] : lane_x_)
        if (!right_.count(loop))
            leftmost_by_graph[block(loop.second)].combine(static_cast<int>(round_down(entry_top(loop.second), cell) / cell),
                                                      static_cast<int>(round_up(loop_row_.at(loop.first), cell) / cell),
                                                      x - line_room, std::less<long>());
    const auto bar = [&](int t, const std::set<int>& steps, int row) {
        long edge = X(t);
        for (int s : steps)
            edge = std::min(edge, X(s));
        leftmost_by_graph[block(t)].combine(row, row, edge - cell / 2 - line_room, std::less<long>());
    };
    for (int t = steps(); t < static_cast<int>(nodes_.size()); ++t) {
        if (transition(t).pre.size() > 1)
            bar(t, transition(t).pre, nodes_[t].row - 1);
        if (transition(t).post.size() > 1)
            bar(t, transition(t).post, nodes_[t].row + 1);
    }
    // A loop leaves its transition along the first row below its junction
    // where nothing is drawn left of it and no other loop leaves, so that it
    // meets nothing on its way to its lane; the line down to that row is
    // part of the transition's column.
    std::set<std::pair<std::size_t, long>> taken;  // (graph, row) a loop leaves along
    for (const auto& [t, to] : div_) {
        if (loop_row_.count(t) || std::none_of(to.begin(), to.end(), [&](int s) { return Y(s) <= Y(t); }))
            continue;
        row_runs& leftmost = leftmost_by_graph[block(t)];
        const long first = round_up(div_junction(t, to), cell) / cell;
        long row = first;
        for (;; ++row) {
            long edge = LONG_MAX;
            leftmost.each(static_cast<int>(row), static_cast<int>(row), [&edge](int, int, long v) { edge = v; });
            if (edge >= X(t) - line_room && !taken.count({block(t), row}))
                break;
        }
        taken.insert({block(t), row});
        leftmost.combine(static_cast<int>(first), static_cast<int>(row), X(t) - line_room, std::less<long>());
        loop_row_[t] = std::max(div_junction(t, to), cell * row);
    }
    std::map<std::pair<int, int>, std::pair<long, long>> spans;  // loop -> first and last row
    const auto span = [&](int kind, int s, long a, long b) {
        const int r0 = static_cast<int>(round_down(std::min(a, b), cell) / cell);
        const int r1 = static_cast<int>(round_up(std::max(a, b), cell) / cell);
        const auto [it, fresh] = spans.try_emplace({kind, s}, r0, r1);
        if (!fresh)
            it->second = {std::min<long>(it->second.first, r0), std::max<long>(it->second.second, r1)};
    };
    for (const auto& [t, from] : conv_)
        for (int s : from)
            if (Y(s) >= Y(t))
                span(1, s, conv_junction(t, from), step_bottom(s));
    for (const auto& [t, to] : div_)
        for (int s : to)
            if (Y(s) <= Y(t) && !lane_x_.count({t, s}))
                span(0, s, entry_top(s), loop_row_.at(t));
    if (spans.empty())
        return;
    std::vector<std::pair<long, std::pair<int, int>>> by_height;
    for (const auto& [key, rows] : spans)
        by_height.push_back({rows.second - rows.first, key});
    std::sort(by_height.begin(), by_height.end());
    for (const auto& [height, key] : by_height) {
        const int r0 = static_cast<int>(spans[key].first), r1 = static_cast<int>(spans[key].second);
        row_runs& leftmost = leftmost_by_graph[block(key.second)];
        long x = LONG_MAX;
        leftmost.each(r0, r1, [&](int, int, long edge) { x = std::min(x, edge); });
        x = round_down((x == LONG_MAX ? nodes_[key.second].x : x) - gap, cell / 2);
        if (!full_)
            x = std::max(x, 0L);
        loop_x_[key] = x;
        leftmost.combine(r0, r1, x - line_room, std::less<long>());
    }
}

// A chart laid out from scratch has its graphs side by side, in the order
// of their first step, each with its loops inside its own bounding box, the
// first one cell from the left edge.
void layout::arrange_graphs()
{
    std::vector<long> lo(static_cast<std::size_t>(graphs_), LONG_MAX), hi(static_cast<std::size_t>(graphs_), LONG_MIN);
    const auto widen_box = [&](int v, long left, long right) {
        const auto g = static_cast<std::size_t>(graph_[static_cast<std::size_t>(v)]);
        lo[g] = std::min(lo[g], left);
        hi[g] = std::max(hi[g], right);
    };
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v)
        widen_box(v, X(v) - nodes_[v].left, X(v) + nodes_[v].right);
    for (const auto& [key, x] : loop_x_)
        widen_box(key.second, x - line_room, x + line_room);
    for (const auto& [loop, x] : lane_x_)
        widen_box(loop.second, x - line_room, x + line_room);
    std::vector<long> shift(static_cast<std::size_t>(graphs_));
    long next = cell;
    for (std::size_t g = 0; g < shift.size(); ++g) {
        shift[g] = round_up(next - lo[g], cell);
        next = hi[g] + shift[g] + gap;
    }
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v)
        nodes_[v].x += shift[static_cast<std::size_t>(graph_[static_cast<std::size_t>(v)])];
    for (auto& [key, x] : loop_x_)
        x += shift[static_cast<std::size_t>(graph_[static_cast<std::size_t>(key.second)])];
    for (auto& [loop, x] : lane_x_)
        x += shift[static_cast<std::size_t>(graph_[static_cast<std::size_t>(loop.second)])];
}

lien_graphique_elem sub_link(int type, int ident, std::vector<long> line)
{
    return lien_graphique_elem(type, lien_graphique_elem::unplaced, ident, tpe_graphique(std::move(line)));
}

lien_graphique layout::convergence(int t, const std::vector<int>& from) const
{
    const long j = conv_junction(t, from);
    std::vector<lien_graphique_elem> elems;
    for (int s : from) {
        if (Y(s) < Y(t)) {
            elems.push_back(sub_link(lien_graphique_elem::to_step, s, {X(s), j, X(s), Y(s)}));
            continue;
        }
        const long x = loop_x_.at({1, s}), b = step_bottom(s);
        elems.push_back(sub_link(lien_graphique_elem::to_step, s, {X(t), j, x, j, x, b, X(s), b, X(s), Y(s)}));
    }
    // A step in another column joins its transition by a bend, not a bar:
    // another link may then cross the level line away from the junction.
    if (from.size() == 1 && Y(from[0]) < Y(t) && X(from[0]) != X(t))
        elems.push_back(sub_link(lien_graphique_elem::to_transition, t - steps(), {X(from[0]), j, X(t), j, X(t), Y(t)}));
    else
        elems.push_back(sub_link(lien_graphique_elem::to_transition, t - steps(), {X(t), j, X(t), Y(t)}));
    return lien_graphique(1, std::move(elems));
}

lien_graphique layout::divergence(int t, const std::vector<int>& to) const
{
    const bool raised = raised_.count(t) && to.size() == 1 && Y(to[0]) > Y(t) && X(to[0]) != X(t);
    const long j = raised ? Y(t) + cell / 2 : div_junction(t, to);
    std::vector<lien_graphique_elem> elems{sub_link(lien_graphique_elem::to_transition, t - steps(), {X(t), j, X(t), Y(t)})};
    for (int s : to) {
        if (Y(s) > Y(t)) {
            if (to.size() == 1 && X(s) != X(t))
                elems.push_back(sub_link(lien_graphique_elem::to_step, s, {X(t), j, X(s), j, X(s), Y(s)}));
            else
                elems.push_back(sub_link(lien_graphique_elem::to_step, s, {X(s), j, X(s), Y(s)}));
            continue;
        }
        const auto block_lane = lane_x_.find({t, s});
        const long x = block_lane != lane_x_.end() ? block_lane->second : loop_x_.at({0, s});
        const long a = entry_top(s), down = loop_row_.at(t);
        std::vector<long> line{X(t), j};
        if (down != j)
            line.insert(line.end(), {X(t), down});
        line.insert(line.end(), {x, down, x, a, X(s), a, X(s), Y(s)});
        elems.push_back(sub_link(lien_graphique_elem::to_step, s, std::move(line)));
    }
    return lien_graphique(0, std::move(elems));
}

[[noreturn]] void layout::refuse(int v, const std::string& what) const
{
    const int links_from = static_cast<int>(nodes_.size());
    if (v >= links_from)
        throw layout_refusal(layout_refusal::link, v - links_from, "link " + std::to_string(v - links_from) + ": " + what);
    if (is_step(v))
        throw layout_refusal(layout_refusal::step, v, "step " + step(v).nom + ": " + what);
    const std::string number = std::to_string(transition(v).numero);
    throw layout_refusal(layout_refusal::transition, v - steps(), "transition " + number + ": " + what);
}

void layout::check_written(int v, const std::string& what, long value, long bound) const
{
    if (value < 0 || value > bound)
        refuse(v, what + " " + std::to_string(value) + " is outside 0 to " + std::to_string(bound));
}

// Everything the chart already draws stays where it is: far out, a sum
// made from it could wrap, so such a chart is refused before any work.
void layout::check_drawing() const
{
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
        const int x = is_step(v) ? step(v).x : transition(v).x, y = is_step(v) ? step(v).y : transition(v).y;
        check_written(v, "x", x, coordinate_bound);
        check_written(v, "y", y, coordinate_bound);
    }
    for (std::size_t k = 0; k < chart_.table_liens.size(); ++k)
        for (const lien_graphique_elem& e : chart_.table_liens[k].ma_liste_liens_elem())
            for (long c : e.my_line().my_coords())
                check_written(static_cast<int>(nodes_.size() + k), "coordinate", c, cell * coordinate_bound);
}

layout_result layout::write_back()
{
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v)
        if (!nodes_[v].fixed) {
            check_written(v, "x it would be placed at", nodes_[v].x / cell, coordinate_bound);
            check_written(v, "y it would be placed at", nodes_[v].row, coordinate_bound);
        }
    std::vector<lien_graphique> links;
    const auto add = [&](int t, lien_graphique l) {
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem())
            for (long v : e.my_line().my_coords())
                check_written(t, "a link it would be drawn with reaches", v, cell * coordinate_bound);
        links.push_back(std::move(l));
    };
    std::size_t c = 0, d = 0;
    for (int t = steps(); t < static_cast<int>(nodes_.size()); ++t) {
        if (c < conv_.size() && conv_[c].first == t)
            add(t, convergence(t, conv_[c++].second));
        if (d < div_.size() && div_[d].first == t)
            add(t, divergence(t, div_[d++].second));
    }
    layout_result r;
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
        if (nodes_[v].fixed)
            continue;
        const int x = static_cast<int>(nodes_[v].x / cell), y = nodes_[v].row;
        if (is_step(v)) {
            chart_.table_etapes[static_cast<std::size_t>(v)].x = x;
            chart_.table_etapes[static_cast<std::size_t>(v)].y = y;
            ++r.placed_steps;
        } else {
            transition(v).x = x;
            transition(v).y = y;
            if (chart_.table_transitions_lues.size() == chart_.table_transitions.size()) {
                chart_.table_transitions_lues[static_cast<std::size_t>(v - steps())].x = x;
                chart_.table_transitions_lues[static_cast<std::size_t>(v - steps())].y = y;
            }
            ++r.placed_transitions;
        }
    }
    r.added_links = static_cast<int>(links.size());
    for (lien_graphique& l : links)
        chart_.table_liens.push_back(std::move(l));
    return r;
}

layout_result layout::run()
{
    check_drawing();
    find_graphs();
    explore();
    order_branches();
    assign_rows();
    if (full_ && choose_sides())
        order_branches();
    for (const auto& [from, to] : loops_)
        if (!is_step(from) && is_step(to) && !covered_.count({to, from - steps()}))
            closing_[to].push_back(from);
    assign_rows();
    assign_lines();
    assign_columns();
    if (!full_)
        place_beside_existing();
    route_loops();
    if (full_)
        arrange_graphs();
    return write_back();
}

// What a drawing is judged by: first its meetings and lines through
// elements (and its crossings, in a chart that can be drawn without one),
// then texts and boxes that overlap at some scale, then its crossings.
std::tuple<int, std::size_t, int> drawing_score(const tpen_fichier& chart, const std::vector<line_fault>& faults, bool planar)
{
    std::tuple<int, std::size_t, int> score;
    for (int s = layout_scale_min; s <= layout_scale_max; ++s)
        std::get<1>(score) += chart_overlaps(chart, s).size();
    for (const line_fault& f : faults)
        ++(f.what == line_fault::crossing && !planar ? std::get<2>(score) : std::get<0>(score));
    return score;
}

// The transitions, as nodes, whose line goes down into a single step drawn
// in another column.
std::set<int> cross_lines(const tpen_fichier& chart)
{
    std::set<int> cross;
    for (std::size_t k = 0; k < chart.table_transitions.size(); ++k) {
        const tpen_transition& t = chart.table_transitions[k];
        if (t.post.size() != 1)
            continue;
        const tpen_etape& s = chart.table_etapes[static_cast<std::size_t>(*t.post.begin())];
        if (s.y > t.y && s.x != t.x)
            cross.insert(chart.nbr_etapes() + static_cast<int>(k));
    }
    return cross;
}

// What may be changed about the faulty links: a loop leaving a transition
// one of them joins goes up the other side, as (transition, step), unless
// it is a self-loop, which stays on the left of its step; a line
// into a step in another column turns half a row higher, as (transition, -1),
// or its step goes one row lower than the `lowered` rows it has, as
// (transition, -2 - rows).
std::vector<std::pair<int, int>> changes_for(const tpen_fichier& chart, const std::vector<line_fault>& faults,
                                             const layout_choices& choices)
{
    const loop_sides& sides = choices.sides;
    std::set<int> transitions;
    for (const line_fault& f : faults)
        for (const int k : {f.link, f.other_link})
            if (k >= 0)
                for (const lien_graphique_elem& e : chart.table_liens[static_cast<std::size_t>(k)].ma_liste_liens_elem())
                    if (e.type_of_link() == lien_graphique_elem::to_transition)
                        transitions.insert(chart.nbr_etapes() + e.ident());
    std::vector<std::pair<int, int>> changes;
    for (const int t : cross_lines(chart))
        if (transitions.count(t)) {
            const auto rows = choices.lowered.find(t);
            changes.push_back({t, -2 - (rows == choices.lowered.end() ? 0 : rows->second)});
            changes.push_back({t, -1});
        }
    for (const auto& [loop, right] : sides)
        if (transitions.count(loop.first) && !self_loop(chart, loop))
            changes.push_back(loop);
    return changes;
}

// The step a line into another column leads to goes one row lower, and so
// do the steps already lowered that lie as low or lower, so that the lines
// into them keep their order and each its own row.
void lower(const tpen_fichier& chart, std::map<int, int>& lowered, int t)
{
    const auto step_row = [&chart](int transition) {
        const tpen_transition& tr = chart.table_transitions[static_cast<std::size_t>(transition - chart.nbr_etapes())];
        return chart.table_etapes[static_cast<std::size_t>(*tr.post.begin())].y;
    };
    const int row = step_row(t);
    for (auto& [other, rows] : lowered)
        if (other != t && step_row(other) >= row)
            ++rows;
    ++lowered[t];
}

// Where the layout's own choices leave lines that meet, as when a loop from
// one branch of a choice would have to pass below the other branches and
// the lines that leave their convergence, or a line into a step in another
// column runs along the row of the junctions it passes, each loop named in
// a fault is sent up the other side in turn, or such a line given a row of
// its own by its step going lower, or turned half a row higher, and the
// drawing kept while it is better, up to a bound on the attempts.
layout_result lay_out_choosing_sides(tpen_fichier& chart)
{
    constexpr int attempts = 128;
    tpen_fichier best = chart;
    layout_choices choices;
    layout first(best, choices);
    layout_result result = first.run();
    choices.sides = first.sides();
    std::vector<line_fault> faults =
        choices.sides.empty() && cross_lines(best).empty() ? std::vector<line_fault>() : chart_line_faults(best);
    const bool planar = !faults.empty() && chart_is_planar(chart);
    auto score = faults.empty() ? decltype(drawing_score(best, faults, planar))() : drawing_score(best, faults, planar);
    std::set<std::pair<int, int>> tried;
    for (int left = attempts; left > 0 && !faults.empty();) {
        bool better = false;
        for (const std::pair<int, int>& change : changes_for(best, faults, choices)) {
            if (left == 0 || !tried.insert(change).second || (change.second == -1 && choices.raised.count(change.first)))
                continue;
            --left;
            layout_choices chosen = choices;
            if (change.second == -1)
                chosen.raised.insert(change.first);
            else if (change.second < -1)
                lower(best, chosen.lowered, change.first);
            else
                chosen.sides[change] = !chosen.sides[change];
            tpen_fichier trial = chart;
            layout l(trial, chosen);
            layout_result r;
            try {
                r = l.run();
            } catch (const layout_refusal&) {
                continue;
            }
            std::vector<line_fault> f = chart_line_faults(trial);
            const auto trial_score = drawing_score(trial, f, planar);
            // A line turned half a row below its bar passes close under
            // the texts of that row: never at the cost of an overlap.
            if (trial_score < score && (change.second != -1 || std::get<1>(trial_score) <= std::get<1>(score))) {
                best = std::move(trial);
                result = r;
                chosen.sides = l.sides();
                choices = std::move(chosen);
                faults = std::move(f);
                score = trial_score;
                better = true;
                // A change that did not help before may help the new drawing.
                tried.clear();
                break;
            }
        }
        if (!better)
            break;
    }
    chart = std::move(best);
    return result;
}

}

void forget_geometry(tpen_fichier& chart)
{
    for (tpen_etape& e : chart.table_etapes)
        e.x = e.y = 0;
    for (tpen_transition& t : chart.table_transitions)
        t.x = t.y = 0;
    for (tpe_transition& t : chart.table_transitions_lues)
        t.x = t.y = 0;
    chart.table_liens.clear();
}

layout_result lay_out_chart(tpen_fichier& chart)
{
    return lay_out_choosing_sides(chart);
}
