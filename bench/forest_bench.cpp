// Dates and sorts of the expression forest on chains and independent equations.
#include "Bddexpression.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// m is declared before w, so it exists when w takes its address. equations is declared last, so it
// is destroyed before w and m.
struct built_forest {
    bddpp_manager m;
    Bddexpressionwood w{&m};
    std::vector<std::unique_ptr<Bddexpression>> equations;

    void add(long defined, const bdd& f)
    {
        // Each equation, all named "e", defines variable number defined as the function f in the
        // wood w.
        equations.push_back(std::make_unique<Bddexpression>("e", &w, m.Bdd_var_by_index(defined), f));
    }
};

// x(i) = not x(i+1). The equations are entered in an order that joins
// segments of equal length, which keeps the forest's incremental dates cheap;
// the benchmark times the full recomputation only.
std::unique_ptr<built_forest> chain(long n)
{
    auto f = std::make_unique<built_forest>();
    for (long i = 0; i < n; ++i)
        f->w.New_var_last(std::string("x").append(std::to_string(i)));
    // There are n-1 equations, one for each x(i) with i < n-1; x(n-1) is left as the chain's free
    // end.
    std::vector<long> order(static_cast<std::size_t>(n - 1));
    for (long i = 0; i < n - 1; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // This is a stable sort on the trailing zeros of i+1 (never 0, so ctzl is defined). For n = 9
    // it enters 0, 2, 4, 6, then 1, 5, then 3, then 7, joining pairs first and then segments twice
    // as long.
    std::stable_sort(order.begin(), order.end(),
                     [](long a, long b) { return __builtin_ctzl(a + 1) < __builtin_ctzl(b + 1); });
    for (long i : order)
        f->add(i, f->m.Bdd_not(f->m.Bdd_var_by_index(i + 1)));
    return f;
}

// n equations, each reading one input of its own.
std::unique_ptr<built_forest> independent(long n)
{
    auto f = std::make_unique<built_forest>();
    // There are 2n variables: the even ones are defined and each odd one is read by the equation
    // just before it, so no equation depends on another.
    for (long i = 0; i < 2 * n; ++i)
        f->w.New_var_last(std::string("v").append(std::to_string(i)));
    for (long i = 0; i < n; ++i)
        f->add(2 * i, f->m.Bdd_not(f->m.Bdd_var_by_index(2 * i + 1)));
    return f;
}

template <std::unique_ptr<built_forest> (*Build)(long)>
void compute_dates(benchmark::State& state)
{
    auto f = Build(state.range(0));
    for (auto _ : state) {
        // update_nb_level(0) is called before every compute_dates, here and in sort's setup, so
        // each timed computation starts from the same level.
        f->w.update_nb_level(0);
        benchmark::DoNotOptimize(f->w.compute_dates());
    }
}

// Sort is a const member of the wood returning the order as a list of equation indices. Dates are
// computed once before the loop, so only the sort itself is timed.
template <std::unique_ptr<built_forest> (*Build)(long), std::list<long> (Bddexpressionwood::*Sort)() const>
void sort(benchmark::State& state)
{
    auto f = Build(state.range(0));
    f->w.update_nb_level(0);
    f->w.compute_dates();
    for (auto _ : state)
        benchmark::DoNotOptimize((f->w.*Sort)());
}

}

BENCHMARK(compute_dates<chain>)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(compute_dates<independent>)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
// Name sets the label shown in the report in place of the template expression.
BENCHMARK(sort<chain, &Bddexpressionwood::earliest_sort>)->Name("earliest_sort<chain>")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(sort<independent, &Bddexpressionwood::earliest_sort>)->Name("earliest_sort<independent>")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(sort<chain, &Bddexpressionwood::latest_sort>)->Name("latest_sort<chain>")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(sort<independent, &Bddexpressionwood::latest_sort>)->Name("latest_sort<independent>")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
