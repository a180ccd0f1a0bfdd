// Dependency sets. Nodes keep none of their own (that would cost kilobytes
// per node on large graphs): each query walks the graph once.
#include "bddpp.h"

#include "bdd_internal.h"

#include <algorithm>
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
    // Walks never nest: one stack serves them all, without an allocation each.
    std::vector<std::uint32_t>& todo = walk_stack_;
    todo.assign(1, root.index_);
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

void bddpp_manager::check_own(const bdd& f, const char* query) const
{
    if (f.manager_ref() != this) {
        std::cerr << "Warning: call  bddpp_manager::" << query << "() with a bad manager\n"
                  << "Awaited: " << static_cast<const void*>(this)
                  << " found: " << static_cast<const void*>(f.manager_ref()) << "\n";
        bdd_stop();
    }
}

// A function reads a handful of variables: a sorted vector of them costs
// one sort, where a tree would cost an allocation per variable.
std::vector<long>& bddpp_manager::collect_ids(const bdd& f)
{
    check_own(f, "set_of_id_depend_on");
    std::vector<long>& ids = depend_on_;
    ids.clear();
    for_each_reachable(f, [&](const bdd_node& n) {
        ids.push_back(n.variable_id);
        return true;
    });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

const std::vector<long>& bddpp_manager::ids_depend_on(const bdd& f)
{
    return collect_ids(f);
}

const std::vector<long>& bddpp_manager::indexes_depend_on(const bdd& f)
{
    std::vector<long>& indexes = collect_ids(f);
    for (long& v : indexes)
        v = index_of_id_[static_cast<std::size_t>(v)];
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

std::set<long> bddpp_manager::set_of_id_depend_on(const bdd& f)
{
    const std::vector<long>& ids = ids_depend_on(f);
    return std::set<long>(ids.begin(), ids.end());
}

std::set<long> bddpp_manager::set_of_index_depend_on(const bdd& f)
{
    const std::vector<long>& indexes = indexes_depend_on(f);
    return std::set<long>(indexes.begin(), indexes.end());
}

void bddpp_manager::Present_variables(const bdd& f, std::vector<int>& flags)
{
    flags.assign(static_cast<std::size_t>(variable_count()), 0);
    for (long index : indexes_depend_on(f))
        flags[static_cast<std::size_t>(index)] = 1;
}

bool bddpp_manager::exists_common_variables(const bdd& f, const bdd& g)
{
    const std::vector<long>& a = ids_depend_on(f);
    bool common = false;
    for_each_reachable(g, [&](const bdd_node& n) {
        common = common || std::binary_search(a.begin(), a.end(), long{n.variable_id});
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
