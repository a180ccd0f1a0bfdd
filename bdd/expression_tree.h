// A boolean expression as its parser read it, operator by operator: what a
// caller keeps when the expression's BDD may be too large to build in the
// manager's variable order.
#pragma once

#include <vector>

struct expression_tree {
    enum class kind : char { zero, one, variable, negation, conjunction, disjunction, exclusion, equivalence };
    struct node {
        kind op;
        long left = -1;      // operand's place; the only operand of a negation
        long right = -1;
        long variable = -1;  // the manager's variable index, for a variable
    };
    // Operands before the operators that read them: the root is last.
    std::vector<node> nodes;

    long root() const { return static_cast<long>(nodes.size()) - 1; }
    const node& at(long place) const { return nodes[static_cast<std::size_t>(place)]; }
};
