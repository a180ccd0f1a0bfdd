#include "bdd_test_util.h"
#include "flat_graph.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <ostream>

// Past 2^20 nodes the signature's 20-bit child fields overlap; nodes must
// stay distinct. (a ? T : E) and (a ? T' : E') below have equal signatures
// when gid(T') = gid(T) - 1 is even and gid(E') = gid(E) + 2^20.
TEST(bdd_scale, canonical_beyond_two_to_the_twenty_nodes)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    if (m.global_id_of(m.New_var_last("pad").node()) % 2 == 0)
        m.New_var_last("pad2");
    const bdd t2 = m.New_var_last("t2");  // even global id: T'
    const bdd t1 = m.New_var_last("t1");  // T
    const bdd e1 = m.New_var_last("e1");  // E
    const long filler = (1L << 20) - 1;
    for (long i = 0; i < filler; ++i)
        m.New_var_last(std::string("f").append(std::to_string(i)));
    const bdd e2 = m.New_var_last("e2");  // E'
    ASSERT_EQ(m.global_id_of(e2.node()), m.global_id_of(e1.node()) + (1L << 20));
    ASSERT_EQ(m.global_id_of(t2.node()) + 1, m.global_id_of(t1.node()));

    auto ite = [&](const bdd& c, const bdd& t, const bdd& e) {
        return m.Bdd_or(m.Bdd_and(c, t), m.Bdd_and(m.Bdd_not(c), e));
    };
    // Built with else link +1 at the root: negate the else parts' variables' nodes.
    const bdd f1 = ite(a, t1, m.Bdd_not(e1));
    const bdd f2 = ite(a, t2, m.Bdd_not(e2));
    ASSERT_GT(m.node_count(), 1L << 20);
    EXPECT_EQ(m.signature_of(f1.node()), m.signature_of(f2.node()));
    EXPECT_NE(f1.node(), f2.node());
    EXPECT_NE(f1, f2);
    EXPECT_EQ(ite(a, t1, m.Bdd_not(e1)), f1);
    EXPECT_EQ(m.Bdd_then(f1), t1);
    EXPECT_EQ(m.Bdd_then(f2), t2);
    EXPECT_EQ(m.Bdd_else(f2), m.Bdd_not(e2));

    // Random functions over the last variables, all with large global ids.
    std::mt19937 rng(1);
    const long base = m.variable_count();
    for (int i = 0; i < 6; ++i)
        m.New_var_last(std::string("r").append(std::to_string(i)));
    for (int k = 0; k < 40; ++k) {
        random_function r = random_fn(m, rng, 6, 5);
        // random_fn uses indexes 0..5: shift the function onto the new variables.
        bdd shifted = m.Bdd_zero();
        for (unsigned row = 0; row < 64; ++row) {
            if (!r.t[row])
                continue;
            bdd cube = m.Bdd_one();
            for (int i = 0; i < 6; ++i) {
                const bdd v = m.Bdd_var_by_index(base + i);
                cube = m.Bdd_and(cube, (row >> i) & 1 ? v : m.Bdd_not(v));
            }
            shifted = m.Bdd_or(shifted, cube);
        }
        std::vector<int> vector(static_cast<std::size_t>(m.variable_count()), 0);
        for (unsigned row = 0; row < 64; ++row) {
            for (int i = 0; i < 6; ++i)
                vector[static_cast<std::size_t>(base + i)] = (row >> i) & 1;
            ASSERT_EQ(m.Bdd_eval_for_literal(shifted, vector), r.t[row]);
        }
    }
}

// Once the node table is past its collection threshold and full, the nodes
// nothing holds are reclaimed instead of the table growing, in the middle of
// operations too: every held function keeps its value, a reclaimed node made
// again gets a new global id, and the sums built meanwhile are exact.
TEST(bdd_scale, a_full_table_reclaims_what_nothing_holds)
{
    bddpp_manager m;
    m.set_collection_threshold(0);
    make_vars(m, 8);
    make_vars(m, 24, "c");
    const bdd p = m.New_var_last("p"), q = m.New_var_last("q");
    std::mt19937 rng(3);
    const random_function kept = random_fn(m, rng, 8, 6);
    const int kept_refs = kept.f.node()->reference_count;
    const long probe_id = m.global_id_of(m.Bdd_and(p, q).node());
    struct literal {
        int var;
        bool positive;
    };
    while (m.collection_count() < 3) {
        std::vector<std::vector<literal>> cubes(40);
        bdd sum = m.Bdd_zero();
        for (std::vector<literal>& cube : cubes) {
            bdd c = m.Bdd_one();
            for (int k = 0; k < 6; ++k) {
                cube.push_back({8 + static_cast<int>(rng() % 24), rng() % 2 == 0});
                const bdd v = m.Bdd_var_by_index(cube.back().var);
                c = m.Bdd_and(c, cube.back().positive ? v : m.Bdd_not(v));
            }
            sum = m.Bdd_or(sum, c);
        }
        for (int k = 0; k < 8; ++k) {
            std::vector<int> vector(static_cast<std::size_t>(m.variable_count()), 0);
            for (int i = 8; i < 32; ++i)
                vector[static_cast<std::size_t>(i)] = static_cast<int>(rng() % 2);
            bool expected = false;
            for (const std::vector<literal>& cube : cubes)
                expected = expected || std::all_of(cube.begin(), cube.end(), [&](const literal& l) {
                               return (vector[static_cast<std::size_t>(l.var)] == 1) == l.positive;
                           });
            ASSERT_EQ(m.Bdd_eval_for_literal(sum, vector), expected ? 1 : 0);
        }
    }
    EXPECT_LT(m.node_count(), m.peak_node_count());
    EXPECT_EQ(table_of(m, kept.f, 8), kept.t);
    EXPECT_EQ(kept.f.node()->reference_count, kept_refs);
    EXPECT_GT(m.global_id_of(m.Bdd_and(p, q).node()), probe_id);
    EXPECT_EQ(m.Bdd_and(p, q), m.Bdd_and(q, p));
}

namespace {

int flat_value(const std::vector<flat_node>& nodes, int place, int link, unsigned row)
{
    for (;;) {
        const flat_node& n = nodes[static_cast<std::size_t>(place)];
        if (n.position < 0)
            return link == 1 ? 1 : 0;
        if ((row >> n.position) & 1) {
            place = n.then_child;
        } else {
            place = n.else_child;
            link *= n.else_link;
        }
    }
}

}

// Copies of graphs taken before a collection must not come to name nodes
// made after it in reclaimed memory, even when the caller dropped the function.
TEST(bdd_scale, flat_copies_survive_a_collection)
{
    bddpp_manager m;
    m.set_collection_threshold(0);
    make_vars(m, 8);
    flat_graphs graphs(m);
    struct copy {
        flat_graphs::root root;
        truth_table t;
    };
    std::vector<copy> copies;
    std::mt19937 rng(5);
    while (m.collection_count() < 3) {
        const random_function f = random_fn(m, rng, 8, 6);
        copies.push_back({graphs.add(f.f), f.t});
    }
    for (const copy& c : copies)
        for (unsigned row = 0; row < c.t.size(); ++row)
            ASSERT_EQ(flat_value(graphs.nodes(), c.root.place, c.root.link, row), c.t[row]) << "row " << row;
}

namespace {

// Discards what it is given and counts the lines: the structure of a deep
// chain indents by the depth, hundreds of megabytes in all.
struct counting_buf : std::streambuf {
    long lines = 0;
    int overflow(int c) override
    {
        lines += c == '\n';
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        lines += std::count(s, s + n, '\n');
        return n;
    }
};

}

// A chain over 10,000 variables: no operation may recurse once per level.
TEST(bdd_scale, deep_chain_needs_no_deep_recursion)
{
    bddpp_manager m;
    const int n = 10000;
    make_vars(m, n);
    bdd f = m.Bdd_var_by_index(n - 1), g = m.Bdd_var_by_index(n - 1);
    for (int i = n - 2; i >= 0; --i) {
        const bdd v = m.Bdd_var_by_index(i);
        f = i % 2 ? m.Bdd_and(v, f) : m.Bdd_or(v, f);
        g = i % 3 ? m.Bdd_or(m.Bdd_not(v), g) : m.Bdd_and(v, g);
    }
    const bdd h = m.Bdd_xor(f, g);
    const bdd k = m.Bdd_and(m.Bdd_or(f, g), m.Bdd_not(h));
    EXPECT_TRUE(m.Bdd_equiv(k, m.Bdd_and(f, g)));
    std::vector<int> ones(static_cast<std::size_t>(n), 1), unknown(static_cast<std::size_t>(n), 2);
    EXPECT_EQ(m.Bdd_eval_for_literal(f, ones), 1);
    EXPECT_EQ(m.Bdd_eval_for_literal(h, unknown), 2);
    EXPECT_EQ(m.set_of_id_depend_on(h).size(), static_cast<std::size_t>(n));
    EXPECT_TRUE(m.Bdd_depends_on(h, m.Bdd_var_by_index(n - 1)));
    EXPECT_FALSE(m.Bdd_is_cube(h));
    const bdd reduced = m.Bdd_cube_reduce(h, m.Bdd_not(m.Bdd_var_by_index(n - 1)));
    EXPECT_FALSE(m.Bdd_depends_on(reduced, m.Bdd_var_by_index(n - 1)));
    EXPECT_EQ(m.Bdd_exist(f, m.Bdd_var_by_index(n - 1)), m.Bdd_or(m.Bdd_cube_reduce(f, m.Bdd_var_by_index(n - 1)),
                                                                   m.Bdd_cube_reduce(f, m.Bdd_not(m.Bdd_var_by_index(n - 1)))));
    EXPECT_EQ(m.Bdd_satisfy(f), m.Bdd_var_by_index(0));
    counting_buf counter;
    std::ostream os(&counter);
    m.Print_bdd_structure(os, h);
    EXPECT_GT(counter.lines, n);
    m.Bdd_clear_marks(h.node());
    EXPECT_GT(m.Bdd_incremental_id(h.node(), 0), n);
    EXPECT_TRUE(m.is_correct(h.node()));
}

// (x1 y1 + ... + xn yn) with every x before every y takes 2^n nodes: the
// manager runs out of any fixed amount of memory, whatever it reclaims.
static void grow_without_bound()
{
    bddpp_manager m;
    const int n = 40;
    for (int i = 0; i < n; ++i)
        m.New_var_last(std::string("x").append(std::to_string(i)));
    for (int i = 0; i < n; ++i)
        m.New_var_last(std::string("y").append(std::to_string(i)));
    bdd f = m.Bdd_zero();
    for (int i = 0; i < n; ++i)
        f = m.Bdd_or(f, m.Bdd_and(m.Bdd_var_by_index(i), m.Bdd_var_by_index(n + i)));
}

// Room for 64 MiB more than the process holds now.
static void limit_address_space()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
}

TEST(bdd_scale, out_of_memory_ends_with_one_line_and_status_1)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves its own address space and reports failures itself";
#endif
    EXPECT_EXIT(
        {
            limit_address_space();
            grow_without_bound();
        },
        testing::ExitedWithCode(1),
        "^out of memory: the BDD manager's (node store|node table|operation cache|operation stack) could not grow to "
        "[0-9]+ bytes\n$");
}
