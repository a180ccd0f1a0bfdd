// Evaluation, cubes, cofactors and quantification.
#include "bddpp.h"

#include "bdd_internal.h"
#include "three_valued.h"

#include <ostream>
#include <unordered_map>

namespace {

// The manager's nodes, read through the variable order.
struct manager_graph {
    std::span<const long> index_of_id;
    std::span<const int> vector;

    static bool terminal(const bdd_node* n) { return n->variable_id == -1; }
    static const bdd_node* then_child(const bdd_node* n) { return n->then_child; }
    static const bdd_node* else_child(const bdd_node* n) { return n->else_child; }
    static int else_link(const bdd_node* n) { return n->else_link_type; }
    int entry(const bdd_node* n) const
    {
        const auto id = static_cast<unsigned long>(n->variable_id);
        const unsigned long index =
            id < index_of_id.size() ? static_cast<unsigned long>(index_of_id[id]) : static_cast<unsigned long>(-1);
        if (index >= vector.size()) {
            std::cerr << "error in bddpp_manager::Bdd_eval(): unknown bdd type ...\n";
            bdd_stop();
        }
        return vector[index];
    }
};

}

int bddpp_manager::Bdd_eval_for_literal(const bdd& f, std::span<const int> vector) const
{
    if (f.node() == nullptr)
        return 0;
    std::vector<three_valued_split<const bdd_node*>> splits;
    const manager_graph graph{std::span<const long>(index_of_id_.data(), static_cast<std::size_t>(variable_count())),
                              vector};
    return three_valued_walk(graph, static_cast<const bdd_node*>(f.node()), f.link_type(), splits);
}

std::vector<bddpp_manager::literal> bddpp_manager::cube_literals(const bdd& f) const
{
    std::vector<literal> literals;
    const bdd_node* n = f.node();
    if (n == nullptr) {
        std::cerr << "Warning: bddpp_manager::Bdd_node_to_literals() call with a NULL bdd node !\n";
        return literals;
    }
    int link = f.link_type();
    if (n->is_terminal()) {
        if (link == 1) {
            std::cerr << "ERROR in  bddpp_manager::Bdd_node_to_literals() :\nconstant 1 is not a literal ...\n";
            bdd_stop();
        }
        return literals;
    }
    while (!n->is_terminal()) {
        const long index = index_of_node(n);
        if (n->then_child->is_terminal() && n->else_child->is_terminal()) {
            literals.push_back({index, link == 1 ? 1 : 0});
            break;
        }
        if (n->then_child->is_terminal()) {
            if (link != -1)
                std::cerr << "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
            literals.push_back({index, 0});
            link *= n->else_link_type;
            n = n->else_child;
            continue;
        }
        if (!n->else_child->is_terminal())
            std::cerr << "Warning 2: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        else if (link * n->else_link_type != -1)
            std::cerr << "Warning 3: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        literals.push_back({index, 1});
        n = n->then_child;
    }
    return literals;
}

void bddpp_manager::Bdd_to_literals(const bdd& f, std::vector<int>& vector) const
{
    vector.assign(static_cast<std::size_t>(variable_count()), 2);
    for (const literal& l : cube_literals(f))
        vector[static_cast<std::size_t>(l.index)] = l.value;
}

// Conjoins the literals in increasing index order, as the vector form does:
// callers that know their few literals skip the scan of a whole vector.
bdd bddpp_manager::conjoin(const std::vector<literal>& literals)
{
    bdd cube = Bdd_one();
    for (const literal& l : literals) {
        const bdd v = Bdd_var_by_index(l.index);
        cube = Bdd_and(cube, l.value == 1 ? v : Bdd_not(v));
    }
    return cube;
}

bdd bddpp_manager::Literals_to_bdd(std::span<const int> vector)
{
    std::vector<literal> literals;
    const std::size_t count = std::min(vector.size(), static_cast<std::size_t>(variable_count()));
    for (std::size_t i = 0; i < count; ++i)
        if (vector[i] == 0 || vector[i] == 1)
            literals.push_back({static_cast<long>(i), vector[i]});
    return conjoin(literals);
}

// The satisfying path of (node, link), then branches first, as literals;
// 1 when it reaches the constant 1. In canonical form every non-terminal node
// is satisfiable, so the search never backtracks past one.
int bddpp_manager::one_sat_path(const bdd_node* node, int link_type, std::vector<literal>& path) const
{
    if (node == nullptr) {
        std::cerr << "ERROR: call bddpp_manager::Bdd_OneSat() with null reference\n";
        bdd_stop();
    }
    while (!node->is_terminal()) {
        const long index = index_of_node(node);
        if (!node->then_child->is_terminal()) {
            path.push_back({index, 1});
            node = node->then_child;
        } else if (link_type == 1) {
            path.push_back({index, 1});
            return 1;
        } else {
            path.push_back({index, 0});
            link_type *= node->else_link_type;
            node = node->else_child;
        }
    }
    return link_type == 1;
}

int bddpp_manager::Bdd_OneSat(bdd_node* node, int link_type, std::vector<int>& vector) const
{
    std::vector<literal> path;
    const int found = one_sat_path(node, link_type, path);
    if (vector.size() < static_cast<std::size_t>(variable_count()))
        vector.resize(static_cast<std::size_t>(variable_count()), 2);
    for (const literal& l : path)
        vector[static_cast<std::size_t>(l.index)] = l.value;
    return found;
}

bdd bddpp_manager::Bdd_satisfy(const bdd& f)
{
    std::vector<literal> path;
    one_sat_path(f.node(), f.link_type(), path);
    return conjoin(path);
}

bddpp_manager::link_node bddpp_manager::restrict_rec(int link, bdd_node* root, std::span<const int> vector)
{
    // Results are kept per node for link +1; link -1 gives the same node with
    // the opposite link, so the nodes created are those of the plain recursion.
    std::unordered_map<const bdd_node*, link_node> done;
    struct frame {
        bdd_node* n;
        bool expanded;
    };
    std::vector<frame> todo{{root, false}};
    auto result_of = [&](bdd_node* n) { return n->is_terminal() ? link_node{1, n} : done.at(n); };
    while (!todo.empty()) {
        frame& f = todo.back();
        bdd_node* n = f.n;
        if (n->is_terminal() || done.count(n)) {
            todo.pop_back();
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(index_of_node(n));
        const int v = vector[index];
        bdd_node* next[2] = {n->then_child, n->else_child};
        if (!f.expanded) {
            f.expanded = true;
            // Else below then on the stack: the then branch is computed first, as in the recursion.
            if (v != 1 && !next[1]->is_terminal())
                todo.push_back({next[1], false});
            if (v != 0 && !next[0]->is_terminal())
                todo.push_back({next[0], false});
            continue;
        }
        link_node r;
        if (v == 1) {
            r = result_of(next[0]);
        } else if (v == 0) {
            const link_node e = result_of(next[1]);
            r = {e.link * n->else_link_type, e.node};
        } else {
            const link_node t = result_of(next[0]);
            const link_node e = result_of(next[1]);
            r.link = 1;
            r.node = Find_or_create_bdd_node(static_cast<long>(index), t.link, e.link * n->else_link_type, t.node,
                                             e.node, r.link);
            if (r.node == nullptr)
                bdd_stop();
        }
        done[n] = r;
        todo.pop_back();
    }
    const link_node r = result_of(root);
    return {link * r.link, r.node};
}

bdd bddpp_manager::Bdd_cube_reduce(const bdd& f, const bdd& cube)
{
    if (f.node() == nullptr) {
        std::cerr << "Error in Bdd_cube_reduce(): bdd has a Null pointer!\n";
        bdd_stop();
    }
    if (cube.node() == nullptr) {
        std::cerr << "Error in Bdd_cube_reduce(): assertion has a Null pointer!\n";
        bdd_stop();
    }
    check_same_manager(f, "Bdd_cube_reduce");
    check_same_manager(cube, "Bdd_cube_reduce");
    if (f.node()->is_terminal() || cube.node()->is_terminal())
        return f;
    // A vector of unknowns kept between calls: only the cube's own entries
    // are set and put back, so a restriction costs nothing per variable.
    const std::vector<literal> literals = cube_literals(cube);
    cube_vector_.resize(static_cast<std::size_t>(variable_count()), 2);
    for (const literal& l : literals)
        cube_vector_[static_cast<std::size_t>(l.index)] = l.value;
    const link_node r = restrict_rec(f.link_type(), f.node(), cube_vector_);
    for (const literal& l : literals)
        cube_vector_[static_cast<std::size_t>(l.index)] = 2;
    return bdd(this, r.link, r.node);
}

bdd bddpp_manager::Bdd_exist(const bdd& f, const bdd& v)
{
    if (!(Bdd_is_var(v) || Bdd_is_negvar(v)) || !Bdd_depends_on(f, v))
        return f;
    const bdd low = Bdd_cube_reduce(f, Bdd_not(v));
    const bdd high = Bdd_cube_reduce(f, v);
    return Bdd_or(low, high);
}

bdd bddpp_manager::Bdd_reduce(const bdd& f, const bdd& g)
{
    if (!exists_common_variables(f, g))
        return f;
    if (Bdd_is_cube(g))
        return Bdd_cube_reduce(f, g);
    bdd result = Bdd_one();
    bdd r = g;
    while (!Bdd_is_zero_tautologic(r)) {
        const bdd c = Bdd_satisfy(r);
        if (!Bdd_is_cube(c)) {
            std::cerr << "ERROR about !!!\n";
            Print_bdd_structure(std::cerr, c);
            bdd_stop();
        }
        result = Bdd_and(result, Bdd_cube_reduce(f, c));
        r = Bdd_and(r, Bdd_not(c));
    }
    return result;
}
