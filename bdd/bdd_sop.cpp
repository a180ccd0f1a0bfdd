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

std::string bddpp_manager::Print_sop_to_String_pref_suff(const char* or_op, const char* and_op, const char* not_op,
                                                         const char* not_suffix, const bdd& f, const char* prefix,
                                                         const char* suffix, int mode)
{
    std::list<bdd> cover;
    const bool bounded = mode != 0 && f.manager_ref() == this && f.node() != nullptr && !f.node()->is_terminal() &&
                         path_cubes(f, path_cube_limit) > path_cube_limit;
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
