// Whether a chart's graph can be drawn without a crossing, the way the
// layout draws it: lines enter a step or a transition from above and leave
// it below, so each element counts as two points, its top and its bottom,
// joined by the element itself.
#include "chart_layout.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/boyer_myrvold_planar_test.hpp>

#include <set>
#include <utility>

bool chart_is_planar(const tpen_fichier& chart)
{
    const int steps = chart.nbr_etapes();
    const int elements = steps + static_cast<int>(chart.table_transitions.size());
    const auto top = [](int e) { return 2 * e; };
    const auto bottom = [](int e) { return 2 * e + 1; };
    std::set<std::pair<int, int>> edges;
    for (int e = 0; e < elements; ++e)
        edges.insert({top(e), bottom(e)});
    for (int t = 0; t < static_cast<int>(chart.table_transitions.size()); ++t) {
        const tpen_transition& tr = chart.table_transitions[static_cast<std::size_t>(t)];
        for (int s : tr.pre)
            edges.insert({bottom(s), top(steps + t)});
        for (int s : tr.post)
            edges.insert({top(s), bottom(steps + t)});
    }
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS> graph(static_cast<std::size_t>(2 * elements));
    for (const auto& [a, b] : edges)
        boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(b), graph);
    return boost::boyer_myrvold_planarity_test(graph);
}
