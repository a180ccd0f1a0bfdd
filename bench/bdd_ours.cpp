/*
 * Runs the same workloads on this project's manager. queens counts placements exactly with
 * `count_models`, adders compares ripple-carry and lookahead sums by equality of canonical
 * functions, and the eval functions build a random function once behind an opaque pointer that
 * `eval_prepare` allocates and `eval_release` must delete. `eval_visits` repeats the walk on its
 * own to count the nodes it touches.
 */
#include "bdd_workloads.h"

#include "bddpp.h"

#include <memory>
#include <random>
#include <string>
#include <unordered_map>

namespace ours {

// Exact model count over all the manager's variables: complement edges
// subtract, which floating point cannot do exactly. The arithmetic is modulo
// 2^128, exact for any count below it whatever the number of variables.
static double count_models(bddpp_manager& m, const bdd& f)
{
    using u128 = unsigned __int128;
    const long n = m.variable_count();
    std::unordered_map<const bdd_node*, u128> memo;
    // A shift by 128 or more yields 0, which is what 2^k is modulo 2^128; shifting a u128 that far
    // directly would be undefined.
    auto shift = [](u128 v, long k) { return k >= 128 ? u128(0) : v << k; };
    auto level = [&](const bdd_node* x) { return x->is_terminal() ? n : m.index_of_node(x); };
    // Models of (link, x) over the variables from x's level down.
    auto count = [&](auto& self, int link, const bdd_node* x) -> u128 {
        const u128 all = shift(1, n - level(x));
        u128 c = all;
        if (!x->is_terminal()) {
            if (auto it = memo.find(x); it != memo.end()) {
                c = it->second;
            } else {
                const long i = level(x);
                // A child at a lower level skips variables the node does not test, and each
                // skipped variable doubles the count.
                const u128 t = shift(self(self, 1, m.then_of(x)), level(m.then_of(x)) - i - 1);
                const u128 e = shift(self(self, x->else_link_type(), m.else_of(x)), level(m.else_of(x)) - i - 1);
                // The memo holds the uncomplemented count of x; the link is applied afterwards, so
                // both polarities share one entry.
                c = memo[x] = t + e;
            }
        }
        return link == 1 ? c : all - c;
    };
    // For n = 3 and a node at level 0 whose then edge reaches the terminal plainly and whose else
    // edge reaches it complemented: then gives 1 shifted by 2 = 4, else gives 1 - 1 = 0, so 4 of
    // the 8 assignments.
    const u128 total = shift(count(count, f.link_type(), f.node()), level(f.node()));
    // Above 2^53 the conversion to double rounds.
    return static_cast<double>(total);
}

workload_result queens(int n, std::size_t memory_cap)
{
    bddpp_manager m;
    for (int i = 0; i < n * n; ++i)
        m.New_var_last(std::string("x").append(std::to_string(i)));
    auto x = [&](int i, int j) { return m.Bdd_var_by_index(i * n + j); };
    auto excl = [&](const bdd& a, const bdd& b) { return m.Bdd_or(m.Bdd_not(a), m.Bdd_not(b)); };
    workload_result r;
    bdd queen = m.Bdd_one();
    for (int i = 0; i < n; ++i) {
        bdd row = m.Bdd_zero();
        for (int j = 0; j < n; ++j)
            row = m.Bdd_or(row, x(i, j));
        queen = m.Bdd_and(queen, row);
    }
    for (int i = 0; i < n && !r.capped; ++i)
        for (int j = 0; j < n && !r.capped; ++j) {
            bdd c = m.Bdd_one();
            for (int k = 0; k < n; ++k) {
                if (k != j)
                    c = m.Bdd_and(c, excl(x(i, j), x(i, k)));
                if (k != i)
                    c = m.Bdd_and(c, excl(x(i, j), x(k, j)));
                const int d1 = j + k - i, d2 = j + i - k;
                if (k != i && d1 >= 0 && d1 < n)
                    c = m.Bdd_and(c, excl(x(i, j), x(k, d1)));
                if (k != i && d2 >= 0 && d2 < n)
                    c = m.Bdd_and(c, excl(x(i, j), x(k, d2)));
            }
            queen = m.Bdd_and(queen, c);
            // The cap is checked after each square's constraints are conjoined, so a run can
            // exceed it by one square's work before stopping.
            r.capped = m.memory_bytes() > memory_cap;
        }
    // A capped run reports zero solutions.
    r.solutions = r.capped ? 0 : count_models(m, queen);
    r.nodes = m.peak_node_count();
    r.bytes = m.peak_memory_bytes();
    return r;
}

workload_result adders(int bits)
{
    bddpp_manager m;
    for (int i = 0; i < bits; ++i) {
        m.New_var_last(std::string("a").append(std::to_string(i)));
        m.New_var_last(std::string("b").append(std::to_string(i)));
    }
    auto a = [&](int i) { return m.Bdd_var_by_index(2 * i); };
    auto b = [&](int i) { return m.Bdd_var_by_index(2 * i + 1); };
    // Ripple carry: c' = majority(a, b, c).
    std::vector<bdd> ripple;
    bdd c = m.Bdd_zero();
    for (int i = 0; i < bits; ++i) {
        ripple.push_back(m.Bdd_xor(m.Bdd_xor(a(i), b(i)), c));
        c = m.Bdd_or(m.Bdd_and(a(i), b(i)), m.Bdd_and(c, m.Bdd_or(a(i), b(i))));
    }
    ripple.push_back(c);
    // Carry lookahead: c_i = OR over j < i of (g_j AND p_{j+1} ... p_{i-1}).
    std::vector<bdd> g, p, lookahead;
    for (int i = 0; i < bits; ++i) {
        g.push_back(m.Bdd_and(a(i), b(i)));
        p.push_back(m.Bdd_xor(a(i), b(i)));
    }
    bool equivalent = true;
    for (int i = 0; i <= bits; ++i) {
        bdd carry = m.Bdd_zero();
        for (int j = i - 1; j >= 0; --j) {
            // For i = 0 the loop is empty and the carry stays zero; for i = 2 the carry is g1 or
            // (g0 and p1).
            bdd term = g[static_cast<std::size_t>(j)];
            for (int k = j + 1; k < i; ++k)
                term = m.Bdd_and(term, p[static_cast<std::size_t>(k)]);
            carry = m.Bdd_or(carry, term);
        }
        // Xnor with not p is p xor carry, the sum bit; at i = bits the carry out is compared
        // alone.
        const bdd out = i < bits ? m.Bdd_xnor(m.Bdd_not(p[static_cast<std::size_t>(i)]), carry) : carry;
        equivalent = equivalent && out == ripple[static_cast<std::size_t>(i)];
    }
    // The solutions field carries 1.0 when both adders agree on every bit; capped is always false.
    return {equivalent ? 1.0 : 0.0, m.peak_node_count(), m.peak_memory_bytes(), false};
}

struct eval_setup {
    bddpp_manager m;
    bdd f;
};

static long reachable(const bdd& f)
{
    std::unordered_map<const bdd_node*, bool> seen;
    std::vector<const bdd_node*> todo{f.node()};
    while (!todo.empty()) {
        const bdd_node* n = todo.back();
        todo.pop_back();
        // Terminals are not counted, and a false second from emplace skips a node already seen.
        if (n->is_terminal() || !seen.emplace(n, true).second)
            continue;
        todo.push_back(f.manager_ref()->then_of(n));
        todo.push_back(f.manager_ref()->else_of(n));
    }
    return static_cast<long>(seen.size());
}

eval_setup* eval_prepare(int variables, long target_nodes)
{
    auto s = std::make_unique<eval_setup>();
    for (int i = 0; i < variables; ++i)
        s->m.New_var_last(std::string("v").append(std::to_string(i)));
    std::mt19937 rng(17);
    s->f = s->m.Bdd_zero();
    // Each pass walks the whole graph again; cubes are ORed in until at least target_nodes
    // internal nodes are reachable.
    while (reachable(s->f) < target_nodes) {
        bdd cube = s->m.Bdd_one();
        for (int k = 0; k < 5; ++k) {
            // A variable drawn twice with opposite signs makes the cube zero, and that pass leaves
            // f unchanged.
            const bdd v = s->m.Bdd_var_by_index(static_cast<long>(rng() % static_cast<unsigned>(variables)));
            cube = s->m.Bdd_and(cube, rng() % 2 ? v : s->m.Bdd_not(v));
        }
        s->f = s->m.Bdd_or(s->f, cube);
    }
    // Ownership passes to the caller until eval_release.
    return s.release();
}

long eval_nodes(eval_setup* s)
{
    return reachable(s->f);
}

long eval_run(eval_setup* s, const std::vector<std::vector<int>>& vectors)
{
    long sum = 0;
    for (const std::vector<int>& v : vectors)
        sum += s->m.Bdd_eval_for_literal(s->f, v);
    return sum;
}

// Counts the nodes the evaluation visits: the same walk, written again.
long eval_visits(eval_setup* s, const std::vector<std::vector<int>>& vectors)
{
    long visits = 0;
    for (const std::vector<int>& v : vectors) {
        auto walk = [&](auto& self, const bdd_node* n, int link) -> int {
            while (!n->is_terminal()) {
                ++visits;
                const int x = v[static_cast<std::size_t>(n->variable_id)];
                // An unknown entry walks both branches recursively; when the then branch is
                // already unknown, the else branch is not visited and its nodes are not counted.
                if (x == 2) {
                    const int t = self(self, s->m.then_of(n), link);
                    if (t == 2)
                        return 2;
                    return self(self, s->m.else_of(n), link * n->else_link_type()) == t ? t : 2;
                }
                if (x == 1) {
                    n = s->m.then_of(n);
                } else {
                    link *= n->else_link_type();
                    n = s->m.else_of(n);
                }
            }
            return link == 1;
        };
        // Only the visit count is kept; the walk's value is dropped.
        walk(walk, s->f.node(), s->f.link_type());
    }
    return visits;
}

void eval_release(eval_setup* s)
{
    delete s;
}

}
