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

    struct cube {
        unsigned care = 0;   // bit j: local variable j is in the cube
        unsigned value = 0;  // its value where cared for
    };

    // False when f depends on more than `most_variables` variables.
    bool read(bddpp_manager& m, const bdd& f)
    {
        support_.clear();
        if (!collect_support(m, f))
            return false;
        std::sort(support_.begin(), support_.end());
        all_ = support_.size() == most_variables ? ~std::uint64_t{0}
                                                 : (std::uint64_t{1} << (1u << support_.size())) - 1;
        table_ = table_of(m, f);
        return true;
    }

    std::vector<cube> products() const
    {
        std::vector<cube> cubes = paths();
        for (cube& c : cubes)
            expand(c);
        return without_redundant(cubes);
    }

    long index_of(int local) const { return support_[static_cast<std::size_t>(local)]; }

private:
    static constexpr std::uint64_t variable_table[most_variables] = {
        0xAAAAAAAAAAAAAAAAu, 0xCCCCCCCCCCCCCCCCu, 0xF0F0F0F0F0F0F0F0u,
        0xFF00FF00FF00FF00u, 0xFFFF0000FFFF0000u, 0xFFFFFFFF00000000u,
    };

    static bool constant(bddpp_manager& m, const bdd& g)
    {
        return m.Bdd_is_one_tautologic(g) || m.Bdd_is_zero_tautologic(g);
    }

    // Every path of a graph over at most six variables is at most six long,
    // so the walk stops after at most 2^7 visits whatever the graph.
    bool collect_support(bddpp_manager& m, const bdd& g)
    {
        if (constant(m, g))
            return true;
        const long index = m.Bdd_if_index(g);
        if (std::find(support_.begin(), support_.end(), index) == support_.end()) {
            if (support_.size() == most_variables)
                return false;
            support_.push_back(index);
        }
        return collect_support(m, m.Bdd_then(g)) && collect_support(m, m.Bdd_else(g));
    }

    std::uint64_t table_of(bddpp_manager& m, const bdd& g) const
    {
        if (m.Bdd_is_one_tautologic(g))
            return all_;
        if (m.Bdd_is_zero_tautologic(g))
            return 0;
        const auto j = static_cast<std::size_t>(
            std::lower_bound(support_.begin(), support_.end(), m.Bdd_if_index(g)) - support_.begin());
        return (variable_table[j] & table_of(m, m.Bdd_then(g))) | (~variable_table[j] & table_of(m, m.Bdd_else(g)));
    }

    std::uint64_t table_of(const cube& c) const
    {
        std::uint64_t t = all_;
        for (unsigned j = 0; j < support_.size(); ++j)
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
    std::vector<cube> paths() const
    {
        std::vector<cube> cubes;
        for (std::uint64_t r = table_; r != 0; r &= ~table_of(cubes.back()))
            cubes.push_back(first_path(r));
        return cubes;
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
    std::vector<cube> without_redundant(const std::vector<cube>& cubes) const
    {
        std::vector<bool> kept(cubes.size(), true);
        for (std::size_t k = 0; k < cubes.size(); ++k) {
            std::uint64_t others = 0;
            for (std::size_t j = 0; j < cubes.size(); ++j)
                if (j != k && kept[j])
                    others |= table_of(cubes[j]);
            kept[k] = others != table_;
        }
        std::vector<cube> cover;
        for (std::size_t k = 0; k < cubes.size(); ++k)
            if (kept[k])
                cover.push_back(cubes[k]);
        return cover;
    }

    // The satisfying path the graph of g gives first: its then branch while
    // that is not constant, else the then branch's constant 1 or the else branch.
    cube first_path(std::uint64_t g) const
    {
        cube c;
        for (unsigned j = 0; j < support_.size() && g != all_; ++j) {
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

    std::vector<long> support_;
    std::uint64_t all_ = 0;
    std::uint64_t table_ = 0;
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
    std::string text;
    bool first = true;
    for (const literal& l : cube_literals(cube)) {
        if (!first)
            text += and_op;
        first = false;
        if (l.value == 0)
            text += not_op;
        text += prefix;
        text += Name_var_by_index(l.index);
        text += suffix;
        if (l.value == 0)
            text += not_suffix;
    }
    return text;
}

namespace {

std::string print_small_cover(const char* or_op, const char* and_op, const char* not_op, const char* not_suffix,
                              const small_cover& small, const char* prefix, const char* suffix, const bddpp_manager& m)
{
    std::string text;
    for (const small_cover::cube& c : small.products()) {
        if (!text.empty())
            text += or_op;
        const char* separator = "";
        for (unsigned rest = c.care; rest != 0; rest &= rest - 1) {
            const int j = std::countr_zero(rest);
            const bool negated = (c.value >> j & 1) == 0;
            text += separator;
            separator = and_op;
            if (negated)
                text += not_op;
            text += prefix;
            text += m.Name_var_by_index(small.index_of(j));
            text += suffix;
            if (negated)
                text += not_suffix;
        }
    }
    return text;
}

}

std::string bddpp_manager::Print_sop_to_String_pref_suff(const char* or_op, const char* and_op, const char* not_op,
                                                         const char* not_suffix, const bdd& f, const char* prefix,
                                                         const char* suffix, int mode)
{
    const bool expanded = mode != 0 && f.manager_ref() == this && f.node() != nullptr && !f.node()->is_terminal();
    if (small_cover small; expanded && small.read(*this, f))
        return print_small_cover(or_op, and_op, not_op, not_suffix, small, prefix, suffix, *this);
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
