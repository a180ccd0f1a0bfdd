// Conjunction, disjunction and what is built on them.
#include "bddpp.h"

#include "bdd_internal.h"

#include <ostream>

namespace {

// Pushes a fresh frame at stage 0. Capacity is raised ahead of push_back, doubling plus two each
// time (0, 2, 6, 14), so that a failed allocation goes through bdd_grow, which names the operation
// stack and ends the program.
void push(std::vector<bdd_and_frame>& stack, std::uint32_t x, std::uint32_t y)
{
    if (stack.size() == stack.capacity())
        bdd_grow("operation stack", 2 * (stack.capacity() + 1) * sizeof(bdd_and_frame),
                 [&] { stack.reserve(2 * (stack.capacity() + 1)); });
    stack.push_back({x, y, 0, 0});
}

}

// Disjunction runs as the conjunction of the complements: the same
// recursion, the same nodes in the same order, with every edge negated.
bddpp_manager::edge bddpp_manager::and_rec(edge x0, edge y0, op which)
{
    // Edges are a node index times two plus a complement bit: edge 0 is the constant one and edge
    // 1 the constant zero, as the terminal cases below show.
    const bdd_node_table& nodes = *nodes_;
    const long* const level = index_of_id_.data();
    std::vector<bdd_and_frame>& stack = bdd_and_stack;
    stack.clear();
    push(stack, x0, y0);
    // ret carries the result of the frame just popped to the frame below it, which reads it as its
    // then part at stage 1 and as its else part at stage 2.
    edge ret = 0;
    while (!stack.empty()) {
        bdd_and_frame& f = stack.back();
        const edge x = f.x, y = f.y;
        if (f.stage == 0) {
            if (x < 2) {
                ret = x == 0 ? y : 1;
            } else if (y < 2) {
                ret = y == 0 ? x : 1;
            } else if (x == y) {
                ret = x;
            } else if ((x ^ y) == 1) {
                // The operands differ only in the complement bit, so they are a node and its
                // complement, whose conjunction is zero.
                ret = 1;
            } else if (!cache_->find(x, y, ret)) {
                // The stage is written before push, which may reallocate the stack and leave f
                // dangling; each branch that pushes continues at once and reads stack.back()
                // afresh.
                f.stage = 1;
                const bdd_node& nx = nodes.at(x >> 1);
                const bdd_node& ny = nodes.at(y >> 1);
                // level gives a variable's place in the order, lower nearer the root. The operand
                // with the lower level is split on its variable; the other is split too only at
                // the same level, and otherwise goes whole into both halves. A then child inherits
                // the parent edge's complement bit.
                const long ix = level[nx.variable_id], iy = level[ny.variable_id];
                if (ix <= iy)
                    push(stack, nx.then_index * 2 + (x & 1), ix == iy ? ny.then_index * 2 + (y & 1) : y);
                else
                    push(stack, ny.then_index * 2 + (y & 1), x);
                continue;
            }
            stack.pop_back();
            continue;
        }
        const bdd_node& nx = nodes.at(x >> 1);
        const bdd_node& ny = nodes.at(y >> 1);
        const long ix = level[nx.variable_id], iy = level[ny.variable_id];
        if (f.stage == 1) {
            f.stage = 2;
            f.then_part = ret;
            // else_word holds the else edge with its own complement bit, so the parent's bit is
            // xored in rather than added.
            if (ix == iy)
                push(stack, nx.else_word ^ (x & 1), ny.else_word ^ (y & 1));
            else if (ix < iy)
                push(stack, nx.else_word ^ (x & 1), y);
            else
                push(stack, ny.else_word ^ (y & 1), x);
            continue;
        }
        const edge result = make_node(ix < iy ? ix : iy, f.then_part, ret, true);
        const bdd_node& r = nodes.at(result >> 1);
        if (!r.is_terminal() && level[r.variable_id] < ix && level[r.variable_id] < iy)
            operand_failure(which, level[r.variable_id], x, y, result);
        // For a disjunction the stored operands are the complemented ones, so its entries are
        // plain conjunction entries and serve both operations.
        cache_->store(x, y, result);
        stack.pop_back();
        ret = result;
    }
    return ret;
}

void bddpp_manager::check_same_manager(const bdd& f, const char* operation) const
{
    if (f.manager_ref() != this) {
        std::cerr << "ERROR: call bddpp_manager::" << operation << "() with a bdd of another manager\n";
        bdd_stop();
    }
}

bdd bddpp_manager::binary(const bdd& f, const bdd& g, op which)
{
    const char* name = which == op::and_op ? "Bdd_and" : "Bdd_or";
    if (f.node() == nullptr || g.node() == nullptr) {
        std::cerr << "ERROR: call bddpp_manager::" << name << "() with null reference\n";
        if (which == op::and_op)
            std::cerr << "Bdd_and(" << static_cast<const void*>(f.node()) << ","
                      << static_cast<const void*>(g.node()) << ")\n";
        bdd_stop();
    }
    check_same_manager(f, name);
    check_same_manager(g, name);
    // De Morgan: f or g is not (not f and not g). With f the constant one (edge 0), the call is
    // and_rec(1, g ^ 1), which returns 1, and 1 ^ 1 gives edge 0, the constant one.
    const edge flip = which == op::and_op ? 0 : 1;
    return handle(and_rec(edge_of(f) ^ flip, edge_of(g) ^ flip, which) ^ flip);
}

bdd bddpp_manager::Bdd_and(const bdd& f, const bdd& g)
{
    return binary(f, g, op::and_op);
}

bdd bddpp_manager::Bdd_or(const bdd& f, const bdd& g)
{
    return binary(f, g, op::or_op);
}

bdd bddpp_manager::Bdd_not(const bdd& f)
{
    // A null handle keeps its null node and only has its link type negated.
    if (f.node() == nullptr)
        return bdd(this, -f.link_type(), nullptr);
    return handle(edge_of(f) ^ 1);
}

bdd bddpp_manager::Bdd_xor(const bdd& f, const bdd& g)
{
    const bdd left = Bdd_and(f, Bdd_not(g));
    const bdd right = Bdd_and(Bdd_not(f), g);
    return Bdd_or(left, right);
}

bdd bddpp_manager::Bdd_xnor(const bdd& f, const bdd& g)
{
    return Bdd_not(Bdd_xor(f, g));
}

bdd bddpp_manager::Bdd_then(const bdd& f)
{
    if (f.node() == nullptr || f.node()->is_terminal()) {
        std::cerr << "ERROR in Bdd_then(): calling with a tautologic function!\n";
        bdd_stop();
    }
    // The then edge is stored without a complement bit, so the handle's own bit passes to it; the
    // else edge carries its own bit, which is xored with the handle's.
    return handle(f.node()->then_index * 2 + (edge_of(f) & 1));
}

bdd bddpp_manager::Bdd_else(const bdd& f)
{
    if (f.node() == nullptr || f.node()->is_terminal()) {
        std::cerr << "ERROR in Bdd_else(): calling with a tautologic function!\n";
        bdd_stop();
    }
    return handle(f.node()->else_word ^ (edge_of(f) & 1));
}

bdd bddpp_manager::Bdd_if(const bdd& f)
{
    const bdd_node* n = f.node();
    // -3 stands for a null or foreign handle; any negative index prints a message and gives the
    // constant zero instead of stopping.
    const long index = n == nullptr || f.manager_ref() != this ? -3 : index_of_node(n);
    if (index < 0) {
        std::cerr << "\ncalling bddpp_manager::Bdd_if() with bdd index= " << index << " :out of range!\n";
        return Bdd_zero();
    }
    return Bdd_var_by_index(index);
}

int bddpp_manager::Bdd_is_one_tautologic(const bdd& f) const
{
    // The terminal with link 1 is the constant one, with link -1 the constant zero.
    return f.link_type() == 1 && f.node() == terminal();
}

int bddpp_manager::Bdd_is_zero_tautologic(const bdd& f) const
{
    return f.link_type() == -1 && f.node() == terminal();
}

int bddpp_manager::Bdd_equiv(const bdd& f, const bdd& g)
{
    return Bdd_is_one_tautologic(Bdd_xnor(f, g));
}

int bddpp_manager::Bdd_imply(const bdd& f, const bdd& g)
{
    return Bdd_is_one_tautologic(Bdd_or(Bdd_not(f), g));
}

int bddpp_manager::Bdds_excl(const bdd& f, const bdd& g)
{
    return Bdd_is_zero_tautologic(Bdd_and(f, g));
}

static bool is_variable_node(const bdd_node* n)
{
    // A then edge to the plain terminal and an else edge to the complemented one make a single
    // variable: with link 1 the variable, with -1 its negation.
    return n != nullptr && !n->is_terminal() && n->then_index == 0 && n->else_word == 1;
}

int bddpp_manager::Bdd_is_var(const bdd& f) const
{
    return is_variable_node(f.node()) && f.link_type() == 1;
}

int bddpp_manager::Bdd_is_negvar(const bdd& f) const
{
    return is_variable_node(f.node()) && f.link_type() == -1;
}

int bddpp_manager::Bdd_is_cube(const bdd& f)
{
    check_same_manager(f, "Bdd_is_cube");
    int link = f.link_type();
    const bdd_node* n = f.node();
    // Along a cube's chain, one branch of each node is the constant zero under the link carried
    // down, and the walk goes on through the other; reaching the terminal makes f a cube, the
    // constants included.
    while (n != nullptr && !n->is_terminal()) {
        const int else_link = link * n->else_link_type();
        if (then_of(n)->is_terminal() && link == -1) {
            link = else_link;
            n = else_of(n);
        } else if (else_of(n)->is_terminal() && else_link == -1) {
            n = then_of(n);
        } else {
            return 0;
        }
    }
    return n != nullptr;
}
