// Sums of products: a greedy irredundant cover built from the path cubes.
//
// That cover first lists every path cube of the BDD, and an OR of n products
// of literals of their own has about 2^n of them. Past `path_cube_limit`
// path cubes the cover is instead an irredundant sum built by recursive
// cofactoring (Minato-Morreale), whose cost grows with the BDD and the
// products it prints, not with the paths; its text carries a mark.
#include "bddpp.h"

#include "bdd_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <ostream>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

constexpr long path_cube_limit = 1000;
// Some functions (parities) have no short sum at all; the bounded form then stops at this many products.
constexpr std::size_t bounded_product_limit = 10000;
constexpr const char* bounded_mark = "  {sum by cofactoring: more than 1000 path cubes}";
constexpr const char* bounded_mark_cut =
    "  {sum by cofactoring: more than 1000 path cubes; only the first 10000 products shown}";

// Paths from f's root to the constant 1, counted up to `limit` + 1: one visit per node and polarity.
long path_cubes(const bdd& f, long limit)
{
    const bddpp_manager& m = *f.manager_ref();
    std::unordered_map<const bdd_node*, long> counted[2];
    auto count = [&](auto& self, const bdd_node* n, int link) -> long {
        if (n->is_terminal())
            return link == 1 ? 1 : 0;
        auto& done = counted[link == 1 ? 0 : 1];
        if (const auto it = done.find(n); it != done.end())
            return it->second;
        const long paths = std::min(limit + 1, self(self, m.then_of(n), link) +
                                                   self(self, m.else_of(n), link * n->else_link_type()));
        done.emplace(n, paths);
        return paths;
    };
    return count(count, f.node(), f.link_type());
}

// An irredundant sum of products of some g with lower <= g <= upper.
class cofactor_cover {
public:
    explicit cofactor_cover(bddpp_manager& m) : m_(m) {}

    // The products of f, at most `bounded_product_limit`; `complete` says whether they all fit.
    std::vector<bdd> of(const bdd& f)
    {
        cover_of(f, f);
        return std::move(memo_.at(key(f, f)).cubes);
    }
    bool complete() const { return complete_; }

private:
    struct result {
        std::vector<bdd> cubes;
        bdd function;
    };
    using handle = std::pair<const bdd_node*, int>;

    static std::pair<handle, handle> key(const bdd& l, const bdd& u)
    {
        return {{l.node(), l.link_type()}, {u.node(), u.link_type()}};
    }

    long top_index(const bdd& f) const { return f.node()->is_terminal() ? -1 : m_.Bdd_if_index(f); }

    std::pair<bdd, bdd> cofactors(const bdd& f, long index)
    {
        if (top_index(f) != index)
            return {f, f};
        return {m_.Bdd_else(f), m_.Bdd_then(f)};
    }

    const result& cover_of(const bdd& lower, const bdd& upper)
    {
        const auto k = key(lower, upper);
        if (const auto it = memo_.find(k); it != memo_.end())
            return it->second;
        result r;
        if (m_.Bdd_is_zero_tautologic(lower)) {
            r.function = m_.Bdd_zero();
        } else if (m_.Bdd_is_one_tautologic(upper)) {
            r.cubes.push_back(m_.Bdd_one());
            r.function = m_.Bdd_one();
        } else {
            r = split(lower, upper);
        }
        return memo_.emplace(k, std::move(r)).first->second;
    }

    result split(const bdd& lower, const bdd& upper)
    {
        const long tl = top_index(lower), tu = top_index(upper);
        const long index = tl < 0 ? tu : tu < 0 ? tl : std::min(tl, tu);
        const bdd v = m_.Bdd_var_by_index(index);
        const auto [l0, l1] = cofactors(lower, index);
        const auto [u0, u1] = cofactors(upper, index);
        const result& r0 = cover_of(m_.Bdd_and(l0, m_.Bdd_not(u1)), u0);
        const result& r1 = cover_of(m_.Bdd_and(l1, m_.Bdd_not(u0)), u1);
        const bdd rest = m_.Bdd_or(m_.Bdd_and(l0, m_.Bdd_not(r0.function)), m_.Bdd_and(l1, m_.Bdd_not(r1.function)));
        const result& both = cover_of(rest, m_.Bdd_and(u0, u1));
        result r;
        add(r.cubes, r0.cubes, m_.Bdd_not(v));
        add(r.cubes, r1.cubes, v);
        add(r.cubes, both.cubes, m_.Bdd_one());
        r.function = m_.Bdd_or(m_.Bdd_or(m_.Bdd_and(m_.Bdd_not(v), r0.function), m_.Bdd_and(v, r1.function)),
                               both.function);
        return r;
    }

    void add(std::vector<bdd>& to, const std::vector<bdd>& cubes, const bdd& literal)
    {
        for (const bdd& c : cubes) {
            if (to.size() == bounded_product_limit) {
                complete_ = false;
                return;
            }
            to.push_back(m_.Bdd_and(literal, c));
        }
    }

    bddpp_manager& m_;
    std::map<std::pair<handle, handle>, result> memo_;
    bool complete_ = true;
};

// The greedy cover of a function of at most six variables, computed on its
// truth table: the same cubes in the same order as the path cubes' cover
// (first satisfying paths, then each literal dropped in index order when the
// smaller cube still implies f, then each product dropped when the others
// still make f), without building a node. Most covers of an automaton read
// two or three inputs, and building their cubes as BDDs costs far more than
// the text they give.
class small_cover {
public:
    static constexpr int most_variables = 6;
    // Each path cube takes at least one more point of the 2^6.
    static constexpr std::size_t most_cubes = std::size_t{1} << most_variables;

    struct cube {
        unsigned care = 0;   // bit j: local variable j is in the cube
        unsigned value = 0;  // its value where cared for
    };

    // At most `most_cubes` cubes, held in place: a cover is made for each
    // equation of an automaton, and allocations would be most of its cost.
    class cubes {
    public:
        void push_back(const cube& c) { items_[size_++] = c; }
        const cube& back() const { return items_[size_ - 1]; }
        std::size_t size() const { return size_; }
        cube& operator[](std::size_t k) { return items_[k]; }
        const cube& operator[](std::size_t k) const { return items_[k]; }
        cube* begin() { return items_.data(); }
        cube* end() { return items_.data() + size_; }
        const cube* begin() const { return items_.data(); }
        const cube* end() const { return items_.data() + size_; }

    private:
        std::array<cube, most_cubes> items_;
        std::size_t size_ = 0;
    };

    // False when f depends on more than `most_variables` variables. The
    // graph is read node by node, without handles.
    bool read(const bddpp_manager& m, const bdd& f)
    {
        support_size_ = 0;
        if (!collect_support(m, f.node()))
            return false;
        std::sort(support_.begin(), support_.begin() + support_size_);
        all_ = support_size_ == most_variables ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << support_size_)) - 1;
        table_ = table_of(m, f.node(), f.link_type());
        return true;
    }

    cubes products() const
    {
        cubes found = paths();
        for (cube& c : found)
            expand(c);
        return without_redundant(found);
    }

    long index_of(int local) const { return support_[static_cast<std::size_t>(local)]; }

private:
    static constexpr std::uint64_t variable_table[most_variables] = {
        0xAAAAAAAAAAAAAAAAu, 0xCCCCCCCCCCCCCCCCu, 0xF0F0F0F0F0F0F0F0u,
        0xFF00FF00FF00FF00u, 0xFFFF0000FFFF0000u, 0xFFFFFFFF00000000u,
    };

    // Every path of a graph over at most six variables is at most six long,
    // so the walk stops after at most 2^7 visits whatever the graph.
    bool collect_support(const bddpp_manager& m, const bdd_node* n)
    {
        if (n->is_terminal())
            return true;
        const long index = m.index_of_node(n);
        const auto end = support_.begin() + support_size_;
        if (std::find(support_.begin(), end, index) == end) {
            if (support_size_ == most_variables)
                return false;
            support_[support_size_++] = index;
        }
        return collect_support(m, m.then_of(n)) && collect_support(m, m.else_of(n));
    }

    // A complemented edge complements what it leads to: the then edge
    // carries the link it was reached with, the else edge its own too.
    std::uint64_t table_of(const bddpp_manager& m, const bdd_node* n, int link) const
    {
        if (n->is_terminal())
            return link == 1 ? all_ : 0;
        const auto j = static_cast<std::size_t>(
            std::lower_bound(support_.begin(), support_.begin() + support_size_, m.index_of_node(n)) -
            support_.begin());
        return (variable_table[j] & table_of(m, m.then_of(n), link)) |
               (~variable_table[j] & table_of(m, m.else_of(n), link * n->else_link_type()));
    }

    std::uint64_t table_of(const cube& c) const
    {
        std::uint64_t t = all_;
        for (std::size_t j = 0; j < support_size_; ++j)
            if (c.care >> j & 1)
                t &= c.value >> j & 1 ? variable_table[j] : ~variable_table[j];
        return t;
    }

    static std::uint64_t cofactor(std::uint64_t t, unsigned j, bool value)
    {
        const unsigned shift = 1u << j;
        if (value) {
            const std::uint64_t high = t & variable_table[j];
            return high | high >> shift;
        }
        const std::uint64_t low = t & ~variable_table[j];
        return low | low << shift;
    }

    // The path cubes, each the first path of what the previous ones leave of f.
    cubes paths() const
    {
        cubes found;
        for (std::uint64_t r = table_; r != 0; r &= ~table_of(found.back()))
            found.push_back(first_path(r));
        return found;
    }

    // Each literal, in index order, goes while the wider cube still implies f.
    void expand(cube& c) const
    {
        for (unsigned rest = c.care; rest != 0; rest &= rest - 1) {
            const unsigned literal = rest & -rest;
            const cube wider{c.care & ~literal, c.value & ~literal};
            if ((table_of(wider) & ~table_) == 0)
                c = wider;
        }
    }

    // Each product, in order, goes while the products kept besides it still make f.
    cubes without_redundant(const cubes& found) const
    {
        std::array<bool, most_cubes> kept;
        kept.fill(true);
        for (std::size_t k = 0; k < found.size(); ++k) {
            std::uint64_t others = 0;
            for (std::size_t j = 0; j < found.size(); ++j)
                if (j != k && kept[j])
                    others |= table_of(found[j]);
            kept[k] = others != table_;
        }
        cubes cover;
        for (std::size_t k = 0; k < found.size(); ++k)
            if (kept[k])
                cover.push_back(found[k]);
        return cover;
    }

    // The satisfying path the graph of g gives first: its then branch while
    // that is not constant, else the then branch's constant 1 or the else branch.
    cube first_path(std::uint64_t g) const
    {
        cube c;
        for (std::size_t j = 0; j < support_size_ && g != all_; ++j) {
            const std::uint64_t high = cofactor(g, j, true), low = cofactor(g, j, false);
            if (high == low)
                continue;
            c.care |= 1u << j;
            if (high != 0) {
                c.value |= 1u << j;
                if (high == all_)
                    break;
                g = high;
            } else {
                g = low;
            }
        }
        return c;
    }

    std::array<long, most_variables> support_{};
    std::size_t support_size_ = 0;
    std::uint64_t all_ = 0;
    std::uint64_t table_ = 0;
};

// The words of a printed sum, measured once rather than at each literal.
struct sop_words {
    std::string_view or_op, and_op, not_op, not_suffix, prefix, suffix;

    void add_literal(std::string& text, std::string_view name, bool negated) const
    {
        if (negated)
            text += not_op;
        text += prefix;
        text += name;
        text += suffix;
        if (negated)
            text += not_suffix;
    }
};

// False when the products did not all fit.
bool cover_by_cofactoring(bddpp_manager& m, const bdd& f, std::list<bdd>& cover)
{
    cofactor_cover sum(m);
    const std::vector<bdd> cubes = sum.of(f);
    cover.assign(cubes.begin(), cubes.end());
    return sum.complete();
}

}

void bddpp_manager::Bdd_sop(const bdd& f, std::list<bdd>& cover, int mode)
{
    if (f.manager_ref() != this || f.node() == nullptr) {
        std::cerr << "ERROR in bddpp_manager::Bdd_sop():\n"
                  << "   bdd is not allocated or associated with a bad BDD manager: awaited "
                  << static_cast<const void*>(this) << " found: " << static_cast<const void*>(f.manager_ref())
                  << " ...\n";
        bdd_stop();
    }
    // Modes 2 and 3 are accepted and give the expanded cover, like mode 1.
    if (mode == 0)
        Bdd_sop_0(f, cover);
    else
        Bdd_sop_1(f, cover);
}

void bddpp_manager::Bdd_sop_0(const bdd& f, std::list<bdd>& cover)
{
    cover.clear();
    if (Bdd_is_one_tautologic(f)) {
        cover.push_back(f);
        return;
    }
    bdd r = f;
    while (!Bdd_is_zero_tautologic(r)) {
        const bdd c = Bdd_satisfy(r);
        cover.push_back(c);
        r = Bdd_and(r, Bdd_not(c));
    }
}

void bddpp_manager::Bdd_sop_1(const bdd& f, std::list<bdd>& cover)
{
    cover.clear();
    if (f.node()->is_terminal()) {
        cover.push_back(f);
        return;
    }
    if (path_cubes(f, path_cube_limit) > path_cube_limit) {
        cover_by_cofactoring(*this, f, cover);
        return;
    }
    std::list<bdd> paths;
    Bdd_sop_0(f, paths);
    std::vector<bdd> cubes(paths.begin(), paths.end());
    for (bdd& c : cubes) {
        for (long i : set_of_index_depend_on(c)) {
            const bdd e = Bdd_exist(c, Bdd_var_by_index(i));
            if (Bdd_is_one_tautologic(Bdd_reduce(f, e)))
                c = e;
        }
    }
    for (std::size_t k = 0; k < cubes.size(); ++k) {
        bdd others = Bdd_zero();
        for (std::size_t j = 0; j < cubes.size(); ++j)
            if (j != k)
                others = Bdd_or(others, cubes[j]);
        if (Bdd_equiv(others, f))
            cubes[k] = Bdd_zero();
    }
    for (const bdd& c : cubes)
        if (!Bdd_is_zero_tautologic(c))
            cover.push_back(c);
}

std::string bddpp_manager::Print_product_to_String_pref_suff(const char* and_op, const char* not_op,
                                                             const char* not_suffix, const bdd& cube,
                                                             const char* prefix, const char* suffix) const
{
    if (Bdd_is_zero_tautologic(cube))
        return "0";
    if (Bdd_is_one_tautologic(cube))
        return "1";
    const sop_words words{"", and_op, not_op, not_suffix, prefix, suffix};
    std::string text;
    std::string_view separator;
    const auto add = [&](long index, bool negated) {
        text += separator;
        separator = words.and_op;
        words.add_literal(text, name_in_range(index), negated);
    };
    // A cube's graph is a chain: each node keeps one child and sends the
    // other edge to the constant 0. It is read in place; anything else is
    // left to cube_literals, which says what is wrong with it.
    const bdd_node* n = cube.node();
    for (int link = cube.link_type(); n != nullptr && !n->is_terminal();) {
        const bdd_node* then_child = then_of(n);
        const bdd_node* else_child = else_of(n);
        const int else_link = link * n->else_link_type();
        if (then_child->is_terminal() && else_child->is_terminal()) {
            add(index_of_node(n), link != 1);
            n = then_child;
        } else if (then_child->is_terminal() && link == -1) {
            add(index_of_node(n), true);
            link = else_link;
            n = else_child;
        } else if (else_child->is_terminal() && else_link == -1) {
            add(index_of_node(n), false);
            n = then_child;
        } else {
            break;
        }
    }
    if (n == nullptr || !n->is_terminal()) {
        text.clear();
        separator = {};
        for (const literal& l : cube_literals(cube))
            add(l.index, l.value == 0);
    }
    return text;
}

std::string bddpp_manager::Print_sop_to_String_pref_suff(const char* or_op, const char* and_op, const char* not_op,
                                                         const char* not_suffix, const bdd& f, const char* prefix,
                                                         const char* suffix, int mode)
{
    const bool expanded = mode != 0 && f.manager_ref() == this && f.node() != nullptr && !f.node()->is_terminal();
    if (small_cover small; expanded && small.read(*this, f)) {
        const sop_words words{or_op, and_op, not_op, not_suffix, prefix, suffix};
        std::string text;
        for (const small_cover::cube& c : small.products()) {
            if (!text.empty())
                text += words.or_op;
            std::string_view separator;
            for (unsigned rest = c.care; rest != 0; rest &= rest - 1) {
                const int j = std::countr_zero(rest);
                text += separator;
                separator = words.and_op;
                words.add_literal(text, name_in_range(small.index_of(j)), (c.value >> j & 1) == 0);
            }
        }
        return text;
    }
    std::list<bdd> cover;
    const bool bounded = expanded && path_cubes(f, path_cube_limit) > path_cube_limit;
    bool complete = true;
    if (bounded) {
        complete = cover_by_cofactoring(*this, f, cover);
    } else {
        Bdd_sop(f, cover, mode);
    }
    if (cover.empty())
        return "0";
    std::string text;
    for (const bdd& c : cover) {
        if (!text.empty())
            text += or_op;
        text += Print_product_to_String_pref_suff(and_op, not_op, not_suffix, c, prefix, suffix);
    }
    if (!complete)
        text += std::string(or_op) + "...";
    if (bounded)
        text += complete ? bounded_mark : bounded_mark_cut;
    return text;
}

void bddpp_manager::Print_sop(const char* or_op, const char* and_op, const char* not_op, const char* not_suffix,
                              std::ostream& os, const bdd& f, int mode)
{
    os << Print_sop_to_String_pref_suff(or_op, and_op, not_op, not_suffix, f, "", "", mode);
}
