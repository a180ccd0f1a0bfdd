// Sums of products: a greedy irredundant cover built from the path cubes.
#include "bddpp.h"

#include "bdd_internal.h"

#include <ostream>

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
    Bdd_sop(f, cover, mode);
    if (cover.empty())
        return "0";
    std::string text;
    for (const bdd& c : cover) {
        if (!text.empty())
            text += or_op;
        text += Print_product_to_String_pref_suff(and_op, not_op, not_suffix, c, prefix, suffix);
    }
    return text;
}

void bddpp_manager::Print_sop(const char* or_op, const char* and_op, const char* not_op, const char* not_suffix,
                              std::ostream& os, const bdd& f, int mode)
{
    os << Print_sop_to_String_pref_suff(or_op, and_op, not_op, not_suffix, f, "", "", mode);
}
