// Dependency sets. Nodes keep none of their own (that would cost kilobytes
// per node on large graphs): each query walks the graph once.
#include "bddpp.h"

#include "bdd_internal.h"

#include <ostream>

template <class F>
void bddpp_manager::for_each_reachable(const bdd& root, F visit)
{
    if (root.node() == nullptr || root.node()->is_terminal())
        return;
    if (visits_.size() < nodes_->capacity())
        visits_.resize(nodes_->capacity());
    if (++visit_stamp_ == 0) {  // the stamp wrapped: forget every old visit
        std::fill(visits_.begin(), visits_.end(), 0u);
        visit_stamp_ = 1;
    }
    std::vector<std::uint32_t> todo{root.index_};
    visits_[root.index_] = visit_stamp_;
    while (!todo.empty()) {
        const bdd_node& n = nodes_->at(todo.back());
        todo.pop_back();
        if (!visit(n))
            continue;
        for (const std::uint32_t c : {n.then_index, n.else_word >> 1}) {
            if (c != 0 && visits_[c] != visit_stamp_) {
                visits_[c] = visit_stamp_;
                todo.push_back(c);
            }
        }
    }
}

std::set<long> bddpp_manager::set_of_id_depend_on(const bdd& f)
{
    if (f.manager_ref() != this) {
        std::cerr << "Warning: call  bddpp_manager::set_of_id_depend_on() with a bad manager\n"
                  << "Awaited: " << static_cast<const void*>(this)
                  << " found: " << static_cast<const void*>(f.manager_ref()) << "\n";
        bdd_stop();
    }
    std::vector<long> ids;
    for_each_reachable(f, [&](const bdd_node& n) {
        ids.push_back(n.variable_id);
        return true;
    });
    return std::set<long>(ids.begin(), ids.end());
}

std::set<long> bddpp_manager::set_of_index_depend_on(const bdd& f)
{
    std::set<long> indexes;
    for (long id : set_of_id_depend_on(f))
        indexes.insert(index_of_id_[static_cast<std::size_t>(id)]);
    return indexes;
}

void bddpp_manager::Present_variables(const bdd& f, std::vector<int>& flags)
{
    flags.assign(static_cast<std::size_t>(variable_count()), 0);
    for (long index : set_of_index_depend_on(f))
        flags[static_cast<std::size_t>(index)] = 1;
}

bool bddpp_manager::exists_common_variables(const bdd& f, const bdd& g)
{
    const std::set<long> a = set_of_id_depend_on(f);
    bool common = false;
    for_each_reachable(g, [&](const bdd_node& n) {
        common = common || a.count(n.variable_id) != 0;
        return !common;
    });
    return common;
}

int bddpp_manager::Bdd_depends_on(const bdd& f, const bdd& v)
{
    if (f.manager_ref() != this || v.manager_ref() != this || f.node() == nullptr || v.node() == nullptr) {
        std::cerr << "Error in bddpp_manager::Bdd_node_depends_on():  bad Bdd manager or bdd(s) not initialized!\n";
        return 0;
    }
    const long id = v.node()->variable_id;
    if (id == f.node()->variable_id)
        return 1;
    if (id < 0)
        return 0;
    // Nodes below index(v) in the order cannot hold v: only the part of the
    // graph above it is walked.
    const long target = index_of_id_[static_cast<std::size_t>(id)];
    bool found = false;
    for_each_reachable(f, [&](const bdd_node& n) {
        const long index = index_of_node(&n);
        found = found || index == target;
        return !found && index < target;
    });
    return found;
}
