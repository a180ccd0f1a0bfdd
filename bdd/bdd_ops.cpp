// Conjunction, disjunction and what is built on them.
#include "bddpp.h"

#include "bdd_internal.h"

#include <ostream>

namespace {

// One pending sub-problem of the conjunction. Disjunction runs as the
// conjunction of the complements: the same recursion, the same nodes in the
// same order, with every link negated.
struct and_frame {
    int a;
    bdd_node* x;
    int b;
    bdd_node* y;
    int stage;
    int then_link;
    bdd_node* then_node;
};

// The pending sub-problems, kept from one operation to the next: operations
// never nest, and a fresh stack for each one costs an allocation every time.
thread_local std::vector<and_frame> and_stack;

void push(const and_frame& f)
{
    if (and_stack.size() == and_stack.capacity())
        bdd_grow("operation stack", 2 * (and_stack.capacity() + 1) * sizeof(and_frame),
                 [&] { and_stack.reserve(2 * (and_stack.capacity() + 1)); });
    and_stack.push_back(f);
}

}

bddpp_manager::link_node bddpp_manager::and_rec(int a0, bdd_node* x0, int b0, bdd_node* y0, op which)
{
    bdd_node* const one = terminal();
    std::vector<and_frame>& stack = and_stack;
    stack.clear();
    push({a0, x0, b0, y0, 0, 0, nullptr});
    link_node ret{1, one};
    while (!stack.empty()) {
        and_frame& f = stack.back();
        const int a = f.a, b = f.b;
        bdd_node* const x = f.x;
        bdd_node* const y = f.y;
        if (f.stage == 0) {
            if (x == one) {
                ret = a == 1 ? link_node{b, y} : link_node{-1, one};
            } else if (y == one) {
                ret = b == 1 ? link_node{a, x} : link_node{-1, one};
            } else if (x == y) {
                ret = a == b ? link_node{a, x} : link_node{-1, one};
            } else if (!cache_->find(a, x, b, y, ret.link, ret.node)) {
                f.stage = 1;
                const long ix = index_of_node(x), iy = index_of_node(y);
                if (ix <= iy)
                    push({a, x->then_child, b, ix == iy ? y->then_child : y, 0, 0, nullptr});
                else
                    push({b, y->then_child, a, x, 0, 0, nullptr});
                continue;
            }
            stack.pop_back();
            continue;
        }
        const long ix = index_of_node(x), iy = index_of_node(y);
        if (f.stage == 1) {
            f.stage = 2;
            f.then_link = ret.link;
            f.then_node = ret.node;
            if (ix == iy)
                push({a * x->else_link_type, x->else_child, b * y->else_link_type, y->else_child, 0, 0, nullptr});
            else if (ix < iy)
                push({a * x->else_link_type, x->else_child, b, y, 0, 0, nullptr});
            else
                push({b * y->else_link_type, y->else_child, a, x, 0, 0, nullptr});
            continue;
        }
        const link_node then_part{f.then_link, f.then_node}, else_part = ret;
        link_node result = then_part;
        if (then_part.node != else_part.node || then_part.link != else_part.link) {
            result.link = 1;
            result.node = Find_or_create_bdd_node(ix < iy ? ix : iy, then_part.link, else_part.link, then_part.node,
                                                  else_part.node, result.link);
        }
        if (result.node == nullptr)  // the order violation is reported; no node can stand for the result
            bdd_stop();
        if (!result.node->is_terminal() && index_of_node(result.node) < ix && index_of_node(result.node) < iy)
            operand_failure(which, index_of_node(result.node), a, x, b, y, result);
        cache_->store(a, x, b, y, result.link, result.node);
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
    const int sign = which == op::and_op ? 1 : -1;
    const link_node r = and_rec(sign * f.link_type(), f.node(), sign * g.link_type(), g.node(), which);
    return bdd(this, sign * r.link, r.node);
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
    return bdd(this, -f.link_type(), f.node());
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
    return bdd(this, f.link_type(), f.node()->then_child);
}

bdd bddpp_manager::Bdd_else(const bdd& f)
{
    if (f.node() == nullptr || f.node()->is_terminal()) {
        std::cerr << "ERROR in Bdd_else(): calling with a tautologic function!\n";
        bdd_stop();
    }
    return bdd(this, f.link_type() * f.node()->else_link_type, f.node()->else_child);
}

bdd bddpp_manager::Bdd_if(const bdd& f)
{
    const bdd_node* n = f.node();
    const long index = n == nullptr || f.manager_ref() != this ? -3 : index_of_node(n);
    if (index < 0) {
        std::cerr << "\ncalling bddpp_manager::Bdd_if() with bdd index= " << index << " :out of range!\n";
        return Bdd_zero();
    }
    return Bdd_var_by_index(index);
}

int bddpp_manager::Bdd_is_one_tautologic(const bdd& f) const
{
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

static bool is_variable_node(const bdd_node* n, const bdd_node* one)
{
    return n != nullptr && n != one && n->then_child == one && n->else_child == one && n->else_link_type == -1;
}

int bddpp_manager::Bdd_is_var(const bdd& f) const
{
    return is_variable_node(f.node(), terminal()) && f.link_type() == 1;
}

int bddpp_manager::Bdd_is_negvar(const bdd& f) const
{
    return is_variable_node(f.node(), terminal()) && f.link_type() == -1;
}

int bddpp_manager::Bdd_is_cube(const bdd& f)
{
    check_same_manager(f, "Bdd_is_cube");
    int link = f.link_type();
    const bdd_node* n = f.node();
    while (n != nullptr && !n->is_terminal()) {
        const int else_link = link * n->else_link_type;
        if (n->then_child->is_terminal() && link == -1) {
            link = else_link;
            n = n->else_child;
        } else if (n->else_child->is_terminal() && else_link == -1) {
            n = n->then_child;
        } else {
            return 0;
        }
    }
    return n != nullptr;
}
