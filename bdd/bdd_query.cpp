// Evaluation, cubes, cofactors and quantification.
#include "bddpp.h"

#include "bdd_internal.h"
#include "three_valued.h"

#include <ostream>
#include <unordered_map>

namespace {

// The manager's nodes, read through the variable order.
struct manager_graph {
    const bddpp_manager& m;
    std::span<const long> index_of_id;
    std::span<const int> vector;

    static bool terminal(const bdd_node* n) { return n->variable_id == -1; }
    const bdd_node* then_child(const bdd_node* n) const { return m.then_of(n); }
    const bdd_node* else_child(const bdd_node* n) const { return m.else_of(n); }
    static int else_link(const bdd_node* n) { return n->else_link_type(); }
    int entry(const bdd_node* n) const
    {
        const auto id = static_cast<unsigned long>(n->variable_id);
        // The cast turns a negative id or index into a huge value, so one comparison against each
        // size rejects it too: an index of -1 becomes the largest unsigned long and stops the
        // program.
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
    // Only the first variable_count() entries of index_of_id_ are exposed, so entry rejects any
    // variable id past them.
    const manager_graph graph{*this, std::span<const long>(index_of_id_.data(), static_cast<std::size_t>(variable_count())),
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
    // The constant zero gives an empty list; the constant one stops the program.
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
        // Both children terminal: the node is its variable alone, positive under link 1 and
        // negative under -1, and it ends the cube.
        if (then_of(n)->is_terminal() && else_of(n)->is_terminal()) {
            literals.push_back({index, link == 1 ? 1 : 0});
            break;
        }
        // Then child terminal: in a cube the then branch must be zero, so the link must be -1; the
        // literal is negative and the walk follows the else edge with its composed link. A warning
        // does not stop the walk.
        if (then_of(n)->is_terminal()) {
            if (link != -1)
                std::cerr << "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
            literals.push_back({index, 0});
            link *= n->else_link_type();
            n = else_of(n);
            continue;
        }
        if (!else_of(n)->is_terminal())
            std::cerr << "Warning 2: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        else if (link * n->else_link_type() != -1)
            std::cerr << "Warning 3: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        literals.push_back({index, 1});
        n = then_of(n);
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

// Entries other than 0 and 1 leave their variable out, and entries past variable_count() are
// ignored: {1, 2, 0} gives the cube of index 0 positive and index 2 negative.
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
    // The then branch is followed while it is not constant. When it is the terminal, link 1 makes
    // it the constant one and ends the path with a positive literal; otherwise it is zero and the
    // else branch is followed with a negative literal.
    while (!node->is_terminal()) {
        const long index = index_of_node(node);
        if (!then_of(node)->is_terminal()) {
            path.push_back({index, 1});
            node = then_of(node);
        } else if (link_type == 1) {
            path.push_back({index, 1});
            return 1;
        } else {
            path.push_back({index, 0});
            link_type *= node->else_link_type();
            node = else_of(node);
        }
    }
    return link_type == 1;
}

int bddpp_manager::Bdd_OneSat(bdd_node* node, int link_type, std::vector<int>& vector) const
{
    std::vector<literal> path;
    const int found = one_sat_path(node, link_type, path);
    // The vector only grows, filled with 2; entries off the path keep what the caller left in
    // them.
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

bddpp_manager::edge bddpp_manager::restrict_rec(edge root, std::span<const int> vector)
{
    // Results are kept per node for the plain edge; the complemented edge
    // gives the same node complemented, so the nodes created are those of
    // the plain recursion.
    std::unordered_map<std::uint32_t, edge> done;
    struct frame {
        std::uint32_t n;
        bool expanded;
    };
    std::vector<frame> todo{{root >> 1, false}};
    // Edges 0 and 1 restrict to themselves; any other edge takes its node's result with the edge's
    // complement bit xored in.
    auto result_of = [&](edge e) { return e < 2 ? e : done.at(e >> 1) ^ (e & 1); };
    while (!todo.empty()) {
        frame& f = todo.back();
        const std::uint32_t i = f.n;
        // The terminal, or a node reached again through sharing, needs no work.
        if (i == 0 || done.count(i)) {
            todo.pop_back();
            continue;
        }
        const bdd_node& n = nodes_->at(i);
        const long index = index_of_id_[static_cast<std::size_t>(n.variable_id)];
        // The vector is indexed by variable position: 1 keeps the then branch, 0 the else branch,
        // and any other value rebuilds the node over both restricted branches.
        const int v = vector[static_cast<std::size_t>(index)];
        const edge then_edge = n.then_index * 2, else_edge = n.else_word;
        if (!f.expanded) {
            f.expanded = true;
            // Else below then on the stack: the then branch is computed first, as in the recursion.
            if (v != 1 && else_edge >= 2)
                todo.push_back({else_edge >> 1, false});
            if (v != 0 && then_edge >= 2)
                todo.push_back({then_edge >> 1, false});
            continue;
        }
        edge r;
        if (v == 1)
            r = result_of(then_edge);
        else if (v == 0)
            r = result_of(else_edge);
        else
            r = make_node(index, result_of(then_edge), result_of(else_edge), false);
        done[i] = r;
        todo.pop_back();
    }
    return result_of(root);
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
    // A constant f has nothing to restrict, and a constant cube fixes no variable, so f is
    // returned as it is.
    if (f.node()->is_terminal() || cube.node()->is_terminal())
        return f;
    // A vector of unknowns kept between calls: only the cube's own entries
    // are set and put back, so a restriction costs nothing per variable.
    const std::vector<literal> literals = cube_literals(cube);
    // resize keeps the existing entries, which the previous call put back to 2, and fills any new
    // variables with 2.
    cube_vector_.resize(static_cast<std::size_t>(variable_count()), 2);
    for (const literal& l : literals)
        cube_vector_[static_cast<std::size_t>(l.index)] = l.value;
    const edge r = restrict_rec(edge_of(f), cube_vector_);
    // Back to 2, so that the next call sees only its own cube.
    for (const literal& l : literals)
        cube_vector_[static_cast<std::size_t>(l.index)] = 2;
    return handle(r);
}

bdd bddpp_manager::Bdd_exist(const bdd& f, const bdd& v)
{
    // Anything other than a single, possibly negated, variable, or a variable f does not depend
    // on, leaves f unchanged; otherwise the result is f with the variable at 0 or'ed with f with
    // it at 1.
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
    // g is split into disjoint cubes, each the first satisfying path of what is left of g, and the
    // restrictions of f by all of them are conjoined. Each cube implies r, so r loses at least
    // that cube's points on every turn and the loop ends.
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
