/*
 * Checks the expression wood against expected values and against a slow recursive oracle. The wood
 * keeps one equation per defined variable, with dependency sets and early and late dates.
 * literal_dates rebuilds the dates by plain propagation over copies of the wood's from and to
 * sets. forest bundles a manager, a wood and the owned equations, so each test declares its
 * variables first and then adds equations. The tests cover capacity growth, incremental and
 * recomputed dates, replacing an equation, cycle detection, random forests against the oracle, a
 * chain of 100000 variables, error reports and printed forms.
 */
#include "Bddexpression.h"
#include "bdd_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// The date propagation exactly as designed, recursive and unoptimised: the
// oracle for the forest's fast dates.
struct literal_dates {
    // Variable count taken from the wood; the walk in propagate stops once level passes 2 * n, and
    // that bound is what ends a cycle.
    long n;
    // from[i] holds the variables that equation i reads, and to[i] holds the variables whose
    // equations read i; both are copied so the oracle never calls back into the wood.
    std::vector<std::set<long>> from, to;
    // True where the wood holds an equation for the variable; sort lists only these.
    std::vector<bool> has_equation;
    // Every date starts at 0; early dates grow along readers, late dates along what is read.
    std::vector<long> early, late;
    // Ends one past the highest date set, and at least one past the early date of each variable
    // nobody reads.
    long level = 0;

    // Walks the variables in index order: each pushes an early date onto its readers and a late
    // date onto what it reads, so dates only grow and end as longest chain lengths when there is
    // no cycle. Example with p = o + c and o = a * b: o gets early 1, p gets early 2, and level
    // becomes 3.
    explicit literal_dates(const Bddexpressionwood& w) : n(w.Nb_bdd_vars())
    {
        for (long i = 0; i < n; ++i) {
            from.emplace_back(w.from_set(i).begin(), w.from_set(i).end());
            to.emplace_back(w.to_set(i).begin(), w.to_set(i).end());
            has_equation.push_back(w.Exp_table()[static_cast<std::size_t>(i)] != nullptr);
        }
        early.assign(static_cast<std::size_t>(n), 0);
        late.assign(static_cast<std::size_t>(n), 0);
        for (long i = 0; i < n; ++i) {
            // A variable nobody reads ends a chain, so level must exceed its early date.
            if (to[static_cast<std::size_t>(i)].empty()) {
                if (level <= early[static_cast<std::size_t>(i)])
                    level = early[static_cast<std::size_t>(i)] + 1;
            } else {
                // A variable without an equation starts its readers at 1; one with an equation
                // passes its own early date plus one.
                for (long u : to[static_cast<std::size_t>(i)])
                    propagate(early, to, u, has_equation[static_cast<std::size_t>(i)] ? early[static_cast<std::size_t>(i)] + 1 : 1);
            }
            // Late dates run the other way: whatever i reads must sit at least one date later than
            // i.
            for (long d : from[static_cast<std::size_t>(i)])
                propagate(late, from, d, late[static_cast<std::size_t>(i)] + 1);
        }
    }

    // Raises dates[i] to d and pushes d + 1 to its successors in next; a date already at least d
    // stops the walk, so a path is followed only while it lengthens.
    void propagate(std::vector<long>& dates, const std::vector<std::set<long>>& next, long i, long d)
    {
        long& date = dates[static_cast<std::size_t>(i)];
        if (date != 0 && date >= d)
            return;
        date = d;
        if (level < d + 1)
            level = d + 1;
        // Past 2 * n no acyclic chain could reach, so the walk stops there; without this bound a
        // cycle would recurse forever.
        for (auto it = next[static_cast<std::size_t>(i)].begin();
             it != next[static_cast<std::size_t>(i)].end() && level <= 2 * n; ++it)
            propagate(dates, next, *it, d + 1);
    }

    // Lists the variables with equations by date, ascending, or descending from level when
    // decreasing; equal dates keep index order, which the wood's sorts must match.
    std::list<long> sort(const std::vector<long>& dates, bool decreasing) const
    {
        std::list<long> order;
        for (long k = 0; k <= level; ++k)
            for (long i = 0; i < n; ++i)
                if (has_equation[static_cast<std::size_t>(i)] && dates[static_cast<std::size_t>(i)] == (decreasing ? level - k : k))
                    order.push_back(i);
        return order;
    }
};

// The wood is declared after the manager it points to, so it is built after the manager and
// destroyed before it.
struct forest {
    bddpp_manager m;
    Bddexpressionwood w{&m};
    // unique_ptr keeps each equation's address fixed as the vector grows; the wood's table holds
    // these same pointers, as the Exp_table check shows.
    std::vector<std::unique_ptr<Bddexpression>> equations;

    // Constructing the equation is what enters it in the wood; a second equation for the same name
    // replaces the first in the wood.
    Bddexpression* equation(const std::string& name, const bdd& f)
    {
        equations.push_back(std::make_unique<Bddexpression>(name, &w, m.Bdd_var_by_name(name), f));
        return equations.back().get();
    }
    bdd v(const std::string& name) { return m.Bdd_var_by_name(name); }
};

}

// Capacity is the smallest power of two not below the variable count: 1, 2, 3, 4 and 5 variables
// give 1, 2, 4, 4 and 8.
TEST(Bddexpressionwood, capacity_doubles_with_the_variables)
{
    bddpp_manager m;
    Bddexpressionwood w(&m);
    EXPECT_EQ(w.capacity(), 1);
    const long expected[] = {1, 2, 4, 4, 8};
    for (long k : expected) {
        // Naming by the current count yields the distinct names v0 to v4.
        w.New_var_last(std::string("v").append(std::to_string(w.Nb_bdd_vars())));
        EXPECT_EQ(w.capacity(), k);
    }
    EXPECT_EQ(w.Nb_bdd_vars(), 5);
}

// Indexes are a 0, b 1, c 2, o 3, p 4, k 5; o reads a and b, p reads o and c, and k reads nothing.
TEST(Bddexpressionwood, dates_and_sorts_of_a_small_forest)
{
    forest f;
    for (const char* name : {"a", "b", "c", "o", "p", "k"})
        f.w.New_var_last(name);
    f.equation("p", f.m.Bdd_or(f.v("o"), f.v("c")));
    f.equation("o", f.m.Bdd_and(f.v("a"), f.v("b")));
    f.equation("k", f.m.Bdd_one());
    const long a = 0, b = 1, c = 2, o = 3, p = 4, k = 5;
    // Dates kept while the equations arrive, p before o.
    const long early_kept[] = {0, 0, 0, 1, 2, 0}, late_kept[] = {2, 2, 1, 1, 0, 0};
    // Although p arrived first, o ends with early 1 and p with 2, so dates kept on arrival already
    // follow later equations forward.
    for (long i = 0; i < 6; ++i) {
        EXPECT_EQ(f.w.early_date(i), early_kept[i]) << i;
        EXPECT_EQ(f.w.late_date(i), late_kept[i]) << i;
    }
    // Level is one past the highest date, which is p's early date of 2.
    EXPECT_EQ(f.w.level(), 3);
    // Raising c to 5 carries p to 6, so level becomes 7, and compute_dates returns that stored
    // value.
    f.w.early_propagation(c, 5);
    EXPECT_EQ(f.w.compute_dates(), 7);  // already computed: returned at once, nothing recomputed
    EXPECT_EQ(f.w.early_date(c), 5);

    // After update_nb_level(0), compute_dates rebuilds every date from scratch, so level falls
    // back to 3.
    f.w.update_nb_level(0);
    EXPECT_EQ(f.w.compute_dates(), 3);
    EXPECT_EQ(f.w.late_date(c), 1);
    EXPECT_EQ(f.w.early_date(o), 1);
    EXPECT_EQ(f.w.early_date(p), 2);
    EXPECT_EQ(f.w.early_date(k), 0);
    EXPECT_EQ(f.w.late_date(p), 0);
    EXPECT_EQ(f.w.late_date(o), 1);
    EXPECT_EQ(f.w.late_date(a), 2);
    EXPECT_EQ(f.w.late_date(b), 2);
    // Earliest sort orders equations by early date: k 0, o 1, p 2. Latest sort orders by falling
    // late date: o 1, then p and k at 0 in index order.
    EXPECT_EQ(f.w.earliest_sort(), (std::list<long>{k, o, p}));
    EXPECT_EQ(f.w.latest_sort(), (std::list<long>{o, p, k}));
    EXPECT_TRUE(f.w.loop_detection().empty());
    EXPECT_EQ(f.w.exp_number(), 3);
    // exp numbers the equations by rising variable index, so number 0 is o at index 3.
    EXPECT_EQ(f.w.exp(0)->name, "o");
    index_list with_equations{o, p, k};
    std::sort(with_equations.begin(), with_equations.end());
    EXPECT_EQ(f.w.expression_indexes(), with_equations);

    // Number 3 is past the three equations, so exp returns null and prints the indexes that do
    // have one.
    testing::internal::CaptureStderr();
    EXPECT_EQ(f.w.exp(3), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR in Bddexpressionwood::exp(): 3 bad number ...\npossible: {3,4,5}\n");
}

TEST(Bddexpressionwood, replacing_an_equation_moves_its_dependencies)
{
    forest f;
    for (const char* name : {"a", "b", "c", "o"})
        f.w.New_var_last(name);
    f.equation("o", f.m.Bdd_and(f.v("a"), f.v("b")));
    // The new equation for o drops o's reading of a and b from both sides and adds its reading of
    // c.
    f.equation("o", f.m.Bdd_not(f.v("c")));
    EXPECT_EQ(f.w.from_set(3), (index_list{2}));
    EXPECT_TRUE(f.w.to_set(0).empty());
    EXPECT_TRUE(f.w.to_set(1).empty());
    EXPECT_EQ(f.w.to_set(2), (index_list{3}));
    EXPECT_EQ(f.w.expression_indexes(), (index_list{3}));
    // The table points at the newest equation; the replaced one stays alive only in equations.
    EXPECT_EQ(f.w.Exp_table()[3], f.equations.back().get());
}

TEST(Bddexpressionwood, cycles_are_detected)
{
    // Each length builds x0 reading x1 and so on back to x0, with free read by all but outside the
    // cycle; length 1 gives a self loop.
    for (int length : {1, 2, 1000}) {
        forest f;
        for (int i = 0; i < length; ++i)
            f.w.New_var_last(std::string("x").append(std::to_string(i)));
        f.w.New_var_last("free");
        for (int i = 0; i < length; ++i)
            f.equation(std::string("x").append(std::to_string(i)),
                       f.m.Bdd_and(f.v(std::string("x").append(std::to_string((i + 1) % length))), f.v("free")));
        f.w.update_nb_level(0);
        const long level = f.w.compute_dates();
        // The cycle drives dates past 2 * variables, the bound that marks a loop.
        EXPECT_GT(level, 2 * f.w.Nb_bdd_vars()) << length;
        std::list<long> all;
        for (int i = 0; i < length; ++i)
            all.push_back(i);
        // loop_detection lists exactly the cycle's variables in index order and leaves free out.
        EXPECT_EQ(f.w.loop_detection(), all) << length;
        // The oracle stops at the same 2 * n bound, so it finishes here too and must reach the
        // same level.
        const literal_dates oracle(f.w);
        EXPECT_EQ(level, oracle.level) << length;
    }
}

TEST(Bddexpressionwood, dates_match_the_literal_propagation_on_random_forests)
{
    // The fixed seed keeps all 400 forests the same on every run.
    std::mt19937 rng(8);
    for (int trial = 0; trial < 400; ++trial) {
        forest f;
        const int n = 3 + static_cast<int>(rng() % 12);
        make_vars(f.m, n);
        // make_vars fills the manager only; update_bdd_vars makes the wood take those variables
        // up.
        f.w.update_bdd_vars();
        // Even trials are acyclic, because a variable reads only variables of strictly lower
        // random rank, so equal ranks give no edge. Odd trials may read anything, including the
        // variable itself.
        const bool acyclic = trial % 2 == 0;
        std::vector<int> rank(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            rank[static_cast<std::size_t>(i)] = static_cast<int>(rng() % 1000);
        for (int i = 0; i < n; ++i) {
            if (rng() % 3 == 0)
                continue;  // a free variable
            // Starting from one lets OR absorb every later literal, and XOR of the same literal
            // twice cancels. An equation can therefore read fewer variables than drawn; the oracle
            // uses the wood's own sets, so only dates and sorts are compared.
            bdd fn = rng() % 8 == 0 ? f.m.Bdd_one() : f.m.Bdd_zero();
            for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                const int d = static_cast<int>(rng() % static_cast<unsigned>(n));
                if (acyclic && rank[static_cast<std::size_t>(d)] >= rank[static_cast<std::size_t>(i)])
                    continue;
                fn = rng() % 2 ? f.m.Bdd_or(fn, f.m.Bdd_var_by_index(d)) : f.m.Bdd_xor(fn, f.m.Bdd_var_by_index(d));
            }
            f.equation(std::string("x").append(std::to_string(i)), fn);
        }
        // Drops the dates kept while equations arrived, so the comparison is against a full
        // recomputation.
        f.w.update_nb_level(0);
        const long level = f.w.compute_dates();
        const literal_dates oracle(f.w);
        ASSERT_EQ(level, oracle.level) << trial;
        for (long i = 0; i < n; ++i) {
            ASSERT_EQ(f.w.early_date(i), oracle.early[static_cast<std::size_t>(i)]) << trial << " var " << i;
            ASSERT_EQ(f.w.late_date(i), oracle.late[static_cast<std::size_t>(i)]) << trial << " var " << i;
        }
        // Ties broken by index must agree as well.
        ASSERT_EQ(f.w.earliest_sort(), oracle.sort(oracle.early, false)) << trial;
        ASSERT_EQ(f.w.latest_sort(), oracle.sort(oracle.late, true)) << trial;
    }
}

TEST(Bddexpressionwood, a_long_chain_needs_no_deep_recursion)
{
    forest f;
    // Far deeper than the oracle's recursion could go, so only fixed expected values are checked.
    const int n = 100000;
    make_vars(f.m, n);
    f.w.update_bdd_vars();
    // x(i) reads x(i+1): the chain runs against the index order. Entering the
    // equations so that equal segments join keeps the incremental dates cheap.
    std::vector<int> order(n - 1);
    for (int i = 0; i < n - 1; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // Sorts by trailing zeros of i + 1: first the even i (0, 2, 4 ...), then 1, 5, 9 ..., then 3,
    // 11, 19 ..., so each round joins segments built by the round before.
    std::stable_sort(order.begin(), order.end(), [](int a, int b) { return __builtin_ctz(a + 1) < __builtin_ctz(b + 1); });
    // The shared name e does not matter to the dates; x(n-1) gets no equation and stays free.
    for (int i : order)
        f.equations.push_back(std::make_unique<Bddexpression>("e", &f.w, f.m.Bdd_var_by_index(i),
                                                              f.m.Bdd_not(f.m.Bdd_var_by_index(i + 1))));
    f.w.update_nb_level(0);
    // The chain from x0 to x(n-1) has n - 1 steps: x0's early date and x(n-1)'s late date are n -
    // 1, and level is one more, n.
    EXPECT_EQ(f.w.compute_dates(), n);
    EXPECT_EQ(f.w.early_date(0), n - 1);
    EXPECT_EQ(f.w.late_date(n - 1), n - 1);
    // x(n-2) reads only the free end, so its early date of 1 is the smallest among the equations.
    EXPECT_EQ(f.w.earliest_sort().front(), n - 2);
    EXPECT_TRUE(f.w.loop_detection().empty());
}

TEST(Bddexpressionwood, bad_equations_are_reported)
{
    // q belongs to the manager named other, so w's manager cannot place it.
    bddpp_manager m, other;
    Bddexpressionwood w(&m);
    w.New_var_last("a");
    const bdd q = other.New_var_last("q");
    testing::internal::CaptureStderr();
    // A null pointer is reported and nothing is learnt.
    w.learn_expression(nullptr);
    Bddexpression abstract("abs", nullptr, q, q);
    // w's manager cannot index the foreign variable, so the equation has no left member and is not
    // learnt, giving the two middle messages.
    w.learn_expression(&abstract);
    // Dates live in the wood, so an equation without one reports the absent wood.
    abstract.setEarlyDate(3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "INTERNAL ERROR in Bddexpressionwood::learn_expression():\nno expression !!!\n\n"
              "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!\n"
              "INTERNAL ERROR in Bddexpressionwood::learn_expression():\nno left member in expression\n\n"
              "Error in Bddexpression::setEarlyDate(): wood not defined!\n");
    // Neither bad equation was counted.
    EXPECT_EQ(w.exp_number(), 0);
    std::ostringstream os;
    abstract.definition = "f";
    os << abstract;
    // Printed form: the address, the name in angle brackets, type 0, a dash for the left member,
    // and the definition followed by ().
    EXPECT_TRUE(std::regex_match(os.str(), std::regex("\\(0x[0-9a-f]+\\) <abs> \\[type:0\\]- = f\\(\\)")));
}

TEST(Bddexpressionwood, text_forms)
{
    forest f;
    for (const char* name : {"a", "b", "o"})
        f.w.New_var_last(name);
    // (a * b) + !a reduces to b + !a, the form expected in the printout below.
    Bddexpression* o = f.equation("o", f.m.Bdd_or(f.m.Bdd_and(f.v("a"), f.v("b")), f.m.Bdd_not(f.v("a"))));
    o->type = 1;
    f.w.update_nb_level(0);
    f.w.compute_dates();
    std::ostringstream os;
    os << f.w;
    // Addresses differ from run to run, so they are masked before comparing.
    const std::string text = std::regex_replace(os.str(), std::regex("0x[0-9a-f]+"), "ADDR");
    // Array length 4 is the capacity for three variables. The levels list only o, whose early date
    // 1 and late date 0 place it; free a and b show dates (0,1).
    EXPECT_EQ(text,
              "wood Bddexpression statistics:\n"
              "  - adress: ADDR\n"
              "  - bbd variables number of the bdd manager: 3\n"
              "  - variables number used : 3\n"
              "  - arrays's length  : 4\n"
              "  - expression ids set {2}\n"
              "  - nb levels 2\n"
              "      level: 0\n"
              "        early date: \n"
              "        late date: 2 \n"
              "      level: 1\n"
              "        early date: 2 \n"
              "        late date: \n"
              "      level: 2\n"
              "        early date: \n"
              "        late date: \n"
              "\n"
              "   earliest date sorting:\n"
              "2 \n"
              "\n"
              "   latest date sorting:\n"
              "2 \n"
              "\n"
              "Equations list:\n"
              "0: a = -  dates (0,1) from vars {}  to vars {2}\n"
              "1: b = -  dates (0,1) from vars {}  to vars {2}\n"
              "2: (ADDR) <o> [type:1]o = b + !a  weight: 1 usertype: 1 dates (1,0) from vars {0,1}  to vars {}\n"
              "\n"
              "with level= 2 and 3 BDD variables\n");
}

// An equation shows its function as a sum of products: a product of literals
// or a constant as it is, any other function as the manager's cover; shown
// again after its function was replaced, it shows the new one.
TEST(Bddexpressionwood, an_equation_shows_its_current_function)
{
    forest f;
    for (const char* name : {"a", "b", "c", "o"})
        f.w.New_var_last(name);
    bddpp_manager& m = f.m;
    const bdd a = f.v("a"), b = f.v("b"), c = f.v("c");
    const bdd sum = m.Bdd_or(m.Bdd_and(a, b), m.Bdd_not(c)), parity = m.Bdd_xor(a, b);
    const struct {
        bdd function;
        std::string text;
    } cases[] = {
        {m.Bdd_one(), "1"},
        {m.Bdd_zero(), "0"},
        {m.Bdd_and(m.Bdd_not(a), c), "!a * c"},
        {m.Bdd_and(m.Bdd_and(a, m.Bdd_not(b)), c), "a * !b * c"},
        {m.Bdd_not(b), "!b"},
        {sum, m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", sum, "", "", 1)},
        {parity, m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", parity, "", "", 1)},
        {m.Bdd_and(m.Bdd_not(a), c), "!a * c"},
    };
    // One equation has its function swapped in place for each case. Printing it twice checks that
    // a second showing gives the same text, and the last case repeats the third after other
    // functions, so a stale text would fail.
    Bddexpression* o = f.equation("o", m.Bdd_one());
    for (const auto& shape : cases) {
        o->function = shape.function;
        for (int shown = 0; shown < 2; ++shown) {
            std::ostringstream os;
            os << *o;
            EXPECT_TRUE(os.str().ends_with("<o> [type:0]o = " + shape.text + "  weight: 1 usertype: 0")) << os.str();
        }
    }
    // Ensures the sum case really prints as several products rather than one.
    EXPECT_NE(cases[5].text.find('+'), std::string::npos);
}
