/*
 * Tests the text the BDD manager prints: the indented if/else structure of a function, the full
 * statistics dump, the stream form of a handle, and the dump an internal inconsistency prints
 * before the process exits. Pointers in the output are masked, so expected texts stay fixed from
 * run to run. The same seeded workloads are also run with the operation cache on and off, and
 * every printed structure, statistic and node record must come out identical.
 */
#include "bdd_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Replaces every lowercase hex literal with "ADDR", so for example "adr node= 0x1f40" compares as
// "adr node= ADDR" whatever the allocator returned.
std::string mask_addresses(const std::string& s)
{
    return std::regex_replace(s, std::regex("0x[0-9a-f]+"), "ADDR");
}

// Every operation family, in a fixed order, on one manager; returns the
// manager's full statistics dump with the structure of each result.
std::string workload_dump(bool cache)
{
    bddpp_manager m;
    // The cache flag is set before any variable exists, and the seed is fixed, so the two calls
    // differ only in whether results come from the cache.
    m.set_op_cache_enabled(cache);
    make_vars(m, 6);
    std::mt19937 rng(99);
    std::vector<bdd> kept;
    for (int k = 0; k < 8; ++k) {
        const random_function f = random_fn(m, rng, 6, 4);
        kept.push_back(f.f);
        kept.push_back(m.Bdd_exist(f.f, m.Bdd_var_by_index(k % 6)));
        // The care function is an earlier result taken from the middle of kept, which is never
        // empty here, so reductions mix results from different iterations.
        kept.push_back(m.Bdd_reduce(f.f, kept[kept.size() / 2]));
        std::list<bdd> cover;
        m.Bdd_sop(f.f, cover, 1);
        kept.insert(kept.end(), cover.begin(), cover.end());
    }
    std::ostringstream os;
    for (const bdd& f : kept)
        m.Print_bdd_structure(os, f);
    // The statistics come last, so the dump shows the node map with global ids and reference
    // counts after all the work; any change in the order nodes were made would show up in the ids.
    m.Bdd_stats(os);
    // Keeps the dump small enough to compare whole.
    EXPECT_LE(m.node_count(), 1000);
    return mask_addresses(os.str());
}

}

// The structure print numbers nodes locally in visit order (a 0, b 1, constant 2, with index -1),
// while the map below shows global ids (constant 1, a 2, b 3, a∧b 4). An inverse else link prints
// as not( ... ), and a negated handle wraps the whole structure.
TEST(bdd_dump, structure_and_statistics_texts)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    const bdd b = m.New_var_last("b");
    const bdd f = m.Bdd_and(a, b);
    std::ostringstream s;
    m.Print_bdd_structure(s, f);
    m.Print_bdd_structure(s, m.Bdd_not(f));
    EXPECT_EQ(s.str(),
              "if a (node: 0,index: 0)\n"
              "  b (node: 1,index: 1)\n"
              "else (not a)\n"
              "  not(\n"
              "      1 (node: 2,index: -1)\n"
              "     )\n"
              "not(\n"
              "     if a (node: 0,index: 0)\n"
              "       b (node: 1,index: 1)\n"
              "     else (not a)\n"
              "       not(\n"
              "           1 (node: 2,index: -1)\n"
              "          )\n"
              "   )\n");

    std::ostringstream st;
    // b's node has two references where a has one, because node 4 uses it as its then child; the
    // global count 4 is the sum of the three per-node counts.
    m.Bdd_stats(st);
    EXPECT_EQ(mask_addresses(st.str()),
              "BDD MANAGER statistics:\n"
              "memory adress: ADDR Version: 4.8\n"
              "bdd constant number: 1\n"
              "-: 1 --> -1\n"
              "bdd variables number: 2\n"
              "Index (Id): name --> signature\n"
              "0(0): a --> 2097154\n"
              "1(1): b --> 2199025352706\n"
              "\n"
              "Map:\n"
              "global id: sign = var_index then_node else_node else_link_type (refs number)\n"
              "2: 2097154 = 0 1 1 inverse (1)\n"
              "a (node: 2,index: 0)\n"
              "-------------------------------------------\n"
              "4: 6291458 = 0 3 1 inverse (1)\n"
              "if a (node: 4,index: 0)\n"
              "  b (node: 3,index: 1)\n"
              "else (not a)\n"
              "  not(\n"
              "      1 (node: 1,index: -1)\n"
              "     )\n"
              "-------------------------------------------\n"
              "3: 2199025352706 = 1 1 1 inverse (2)\n"
              "b (node: 3,index: 1)\n"
              "-------------------------------------------\n"
              "Finaly:\n"
              "Map Nodes number: 3 --> useless: 0\n"
              "Global references number: 4\n"
              "number of garbage collector calls: 0\n"
              "----------------------------------------------\n");

    std::ostringstream h;
    // The stream form gives manager address, link type and node address, plus the signature, which
    // equals the one map node 4 shows.
    h << f;
    EXPECT_EQ(mask_addresses(h.str()), "adr manager= ADDR, link type =1, adr node= ADDR, node signature: 6291458");
}

// x2∧x3 sits under both branches of x0; its second visit prints only the local number from its
// first print.
TEST(bdd_dump, shared_nodes_print_once_with_local_numbers)
{
    bddpp_manager m;
    make_vars(m, 4);
    const bdd x0 = m.Bdd_var_by_index(0), x1 = m.Bdd_var_by_index(1);
    const bdd g = m.Bdd_and(m.Bdd_var_by_index(2), m.Bdd_var_by_index(3));
    const bdd f = m.Bdd_or(m.Bdd_and(x0, g), m.Bdd_and(m.Bdd_not(x0), m.Bdd_and(x1, g)));
    std::ostringstream s;
    m.Print_bdd_structure(s, f);
    EXPECT_EQ(s.str(),
              "if x0 (node: 0,index: 0)\n"
              "  if x2 (node: 1,index: 2)\n"
              "    x3 (node: 2,index: 3)\n"
              "  else (not x2)\n"
              "    not(\n"
              "        1 (node: 3,index: -1)\n"
              "       )\n"
              "else (not x0)\n"
              "  if x1 (node: 4,index: 1)\n"
              "    already found node: 1\n"
              "  else (not x1)\n"
              "    not(\n"
              "        1 (node: 3,index: -1)\n"
              "       )\n");
}

// On a large workload the full dump is too long to compare: compare every
// node's global id, variable, children, else link and reference count.
std::vector<std::array<long, 6>> node_table(bool cache)
{
    // Collects one row per distinct non-terminal node reachable from the kept roots, using an
    // explicit stack and a seen set. Sorting removes any dependence on traversal order, so equal
    // vectors mean both managers hold the same nodes with the same ids, children, links and
    // reference counts.
    bddpp_manager m;
    m.set_op_cache_enabled(cache);
    const int n = 14;
    make_vars(m, n);
    std::mt19937 rng(4);
    std::vector<bdd> kept;
    for (int k = 0; k < 40; ++k)
        kept.push_back(random_fn(m, rng, n, 9).f);
    for (std::size_t k = 1; k < 40; ++k)
        kept.push_back(m.Bdd_xor(kept[k - 1], kept[k]));
    // Makes sure the workload is large before it is compared.
    EXPECT_GT(m.node_count(), 5000);
    std::vector<std::array<long, 6>> rows;
    std::set<bdd_node*> seen;
    for (const bdd& f : kept) {
        std::vector<bdd_node*> todo{f.node()};
        while (!todo.empty()) {
            bdd_node* x = todo.back();
            todo.pop_back();
            // insert returns false on a second visit, so shared nodes give a single row.
            if (x->is_terminal() || !seen.insert(x).second)
                continue;
            rows.push_back({m.global_id_of(x), x->variable_id, m.global_id_of(m.then_of(x)),
                            m.global_id_of(m.else_of(x)), x->else_link_type(), x->reference_count});
            todo.push_back(m.then_of(x));
            todo.push_back(m.else_of(x));
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(bdd_dump, operation_cache_changes_no_observable_result)
{
    EXPECT_EQ(workload_dump(true), workload_dump(false));
    EXPECT_EQ(node_table(true), node_table(false));
}

// The y∧z node is corrupted so that a conjunction comes out inconsistent; the manager prints an
// INTERNAL ERROR with both operands, the result and the statistics, then exits with status 1.
TEST(bdd_dump, internal_error_dump_is_bounded_and_ends_the_program)
{
    bddpp_manager m;
    make_vars(m, 3);
    const bdd x = m.Bdd_var_by_index(0), y = m.Bdd_var_by_index(1), z = m.Bdd_var_by_index(2);
    bdd broken = m.Bdd_and(y, z);
    // Corrupt a node so that a conjunction yields a result above both operands.
    broken.node()->then_index = m.index_of(x.node());
    broken.node()->else_word = 2 * m.index_of(x.node());
    EXPECT_EXIT(m.Bdd_and(broken, z), testing::ExitedWithCode(1),
                "^INTERNAL ERROR in Bdd_and\\(\\): result has an index \\(0\\) less than the operands \\(1 \\) of x  "
                "and \\(2\\) of y!\n\n\nparam1= \n.*BE CAREFUL: x is not correct!\n\nparam2=\n.*result=\n.*"
                "BDD MANAGER statistics:");
    // With a negated operand, the dump labels that parameter NOT.
    EXPECT_EXIT(m.Bdd_or(m.Bdd_not(broken), z), testing::ExitedWithCode(1),
                "^INTERNAL ERROR in Bdd_or\\(\\): result has an index \\(0\\) less than the operands \\(1\\) and "
                "\\(2\\)!\n\n\nparam1= NOT\n");

    // A large manager: the statistics alone would print hundreds of thousands of lines.
    make_vars(m, 30000, "filler");
    // With 30000 filler variables, the dump is cut and its last line is "...", so the output stays
    // bounded.
    EXPECT_EXIT(m.Bdd_and(broken, z), testing::ExitedWithCode(1), "\n\\.\\.\\.\n$");
}
