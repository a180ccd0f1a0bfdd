// The value of a function when entries may be unknown (2): an unknown entry
// walks both branches, and the value is unknown unless they agree. One walk
// for every graph layout, so that the manager's evaluation and the
// automaton's compiled equations cannot tell different values.
#pragma once

#include <vector>

template <class Node>
struct three_valued_split {
    int link;
    Node node;
    int then_value;  // -1 while the then branch runs
};

// `graph` tells for a node n: terminal(n); entry(n), the vector's value (0,
// 1 or 2) at n's variable; then_child(n), else_child(n); else_link(n), 1 or
// -1 when the else edge is complemented. The pending splits live on
// `splits`, not the call stack, so deep graphs need no deep recursion.
template <class Graph, class Node>
int three_valued_walk(const Graph& graph, Node n, int link, std::vector<three_valued_split<Node>>& splits)
{
    splits.clear();
    for (;;) {
        while (!graph.terminal(n)) {
            const int v = graph.entry(n);
            if (v == 1) {
                n = graph.then_child(n);
            } else if (v == 2) {
                splits.push_back({link, n, -1});
                n = graph.then_child(n);
            } else {
                link *= graph.else_link(n);
                n = graph.else_child(n);
            }
        }
        int value = link == 1 ? 1 : 0;
        // Unwind finished branches; resume the else branch of the innermost split.
        for (;;) {
            if (splits.empty())
                return value;
            three_valued_split<Node>& s = splits.back();
            if (s.then_value < 0 && value != 2) {
                s.then_value = value;
                link = s.link * graph.else_link(s.node);
                n = graph.else_child(s.node);
                break;
            }
            if (s.then_value >= 0 && s.then_value != value)
                value = 2;
            splits.pop_back();
        }
    }
}
