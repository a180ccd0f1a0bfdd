/*
 * Copies manager graphs into one array on demand: `place` gives a node the next slot the first
 * time it is seen and queues it, and `add` drains the queue, placing each node's two children in
 * turn. Slot 0 is preset as the terminal, so the terminal is never queued or asked for its
 * children.
 */
#include "flat_graph.h"

flat_graphs::flat_graphs(const bddpp_manager& manager)
    : manager_(manager), nodes_{{-1, 0, 0, 1}}, copied_{{manager.terminal(), 0}}
{
}

int flat_graphs::place(const bdd_node* n)
{
    const auto [it, fresh] = copied_.try_emplace(n, static_cast<int>(nodes_.size()));
    if (fresh) {
        nodes_.push_back({static_cast<int>(manager_.index_of_node(n)), 0, 0, n->else_link_type()});
        pending_.push_back(n);
    }
    return it->second;
}

flat_graphs::root flat_graphs::add(const bdd& f)
{
    const bdd_node* r = f.node();
    if (r == nullptr)
        return {0, -1};
    const int at = place(r);
    // Only a root placed just now is new; a root copied earlier is already kept alive by the root
    // that copied it.
    if (at + 1 == static_cast<int>(nodes_.size()))
        roots_.push_back(f);
    while (!pending_.empty()) {
        const bdd_node* n = pending_.back();
        pending_.pop_back();
        const int self = copied_[n];
        const int else_child = place(manager_.else_of(n));
        const int then_child = place(manager_.then_of(n));
        nodes_[static_cast<std::size_t>(self)].then_child = then_child;
        nodes_[static_cast<std::size_t>(self)].else_child = else_child;
    }
    return {at, f.link_type()};
}
