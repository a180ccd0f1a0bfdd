// Helpers for the BDD tests: random functions checked against truth tables.
#pragma once

#include "bddpp.h"

#include <random>
#include <vector>

// A function over n variables as a truth table: bit r of row r's assignment
// (variable i is bit i of r).
using truth_table = std::vector<int>;

inline std::vector<int> assignment(unsigned row, int n)
{
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = (row >> i) & 1;
    return v;
}

inline truth_table table_of(bddpp_manager& m, const bdd& f, int n)
{
    truth_table t;
    for (unsigned r = 0; r < (1u << n); ++r)
        t.push_back(m.Bdd_eval_for_literal(f, assignment(r, n)));
    return t;
}

struct random_function {
    bdd f;
    truth_table t;
};

// Builds a random function from literals with and, or, xor and not, keeping
// its truth table alongside, computed without the BDD code.
inline random_function random_fn(bddpp_manager& m, std::mt19937& rng, int n, int depth)
{
    if (depth == 0 || rng() % 4 == 0) {
        const int v = static_cast<int>(rng() % static_cast<unsigned>(n));
        const bool negative = rng() % 2;
        random_function r{m.Bdd_var_by_index(v), {}};
        if (negative)
            r.f = m.Bdd_not(r.f);
        for (unsigned row = 0; row < (1u << n); ++row)
            r.t.push_back(static_cast<int>(((row >> v) & 1) ^ negative));
        return r;
    }
    const random_function a = random_fn(m, rng, n, depth - 1);
    const random_function b = random_fn(m, rng, n, depth - 1);
    random_function r;
    switch (rng() % 4) {
    case 0:
        r.f = m.Bdd_and(a.f, b.f);
        for (std::size_t i = 0; i < a.t.size(); ++i)
            r.t.push_back(a.t[i] & b.t[i]);
        break;
    case 1:
        r.f = m.Bdd_or(a.f, b.f);
        for (std::size_t i = 0; i < a.t.size(); ++i)
            r.t.push_back(a.t[i] | b.t[i]);
        break;
    case 2:
        r.f = m.Bdd_xor(a.f, b.f);
        for (std::size_t i = 0; i < a.t.size(); ++i)
            r.t.push_back(a.t[i] ^ b.t[i]);
        break;
    default:
        r.f = m.Bdd_not(m.Bdd_xnor(a.f, b.f));
        for (std::size_t i = 0; i < a.t.size(); ++i)
            r.t.push_back(a.t[i] ^ b.t[i]);
        break;
    }
    return r;
}

inline void make_vars(bddpp_manager& m, int n, const char* prefix = "x")
{
    for (int i = 0; i < n; ++i)
        m.New_var_last(std::string(prefix).append(std::to_string(i)));
}

// Runs check(m, rng, n, f) on `trials` random functions f over n = 4 to
// 4 + spread - 1 variables, each in a manager of its own.
template <class F>
void for_random_functions(unsigned seed, int trials, int spread, F check)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        bddpp_manager m;
        const int n = 4 + k % spread;
        make_vars(m, n);
        const random_function f = random_fn(m, rng, n, 5);
        check(m, rng, n, f);
    }
}
