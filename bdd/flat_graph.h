// Graphs of the manager copied into one array, node after node in walk
// order, with variable indexes in place of node pointers: the form the
// three-valued walk reads fastest when it runs once per reaction.
#pragma once

#include "bddpp.h"

#include <unordered_map>
#include <vector>

struct flat_node {
    int position;  // variable index read; -1 for the terminal, at place 0
    int then_child;
    int else_child;
    int else_link;  // 1 or -1 (complemented)
};

class flat_graphs {
public:
    explicit flat_graphs(const bddpp_manager& manager);

    struct root {
        int place;
        int link;
    };
    // Copies the nodes of `f` not copied yet. A function without a graph is
    // the complemented terminal: 0, as the manager's walk says.
    root add(const bdd& f);

    const std::vector<flat_node>& nodes() const { return nodes_; }

private:
    int place(const bdd_node* n);

    const bddpp_manager& manager_;
    std::vector<flat_node> nodes_;
    std::unordered_map<const bdd_node*, int> copied_;
    std::vector<const bdd_node*> pending_;
    // The manager reclaims unreachable nodes under memory pressure and may
    // reuse their memory: holding each new root keeps every copied node
    // alive, so a pointer in `copied_` never comes to name another node.
    std::vector<bdd> roots_;
};
