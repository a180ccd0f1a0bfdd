// The sorted equations in a form made for evaluating them once per reaction.
// Their graphs are copied into one array, node after node in walk order, with
// vector positions in place of variable ids; and each vector entry knows the
// equations that read it. A reaction walks again only the equations whose
// inputs changed since the previous one; the others keep their value.
#pragma once

#include "Bddexpression.h"
#include "flat_graph.h"
#include "three_valued.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class equation_program {
public:
    // `order`: the equations' indexes in `wood`, in evaluation order. The
    // program is usable only when every variable it reads lies in the vector.
    equation_program(const Bddexpressionwood& wood, const std::vector<long>& order);

    bool usable() const { return usable_; }

    // `next` is `current` where no equation writes; each equation in order
    // writes its value at its variable, and reads what the earlier ones wrote. False when
    // an equation's value is unknown (2): nothing is remembered then, and the
    // caller's full walk says which equation it was.
    bool evaluate(std::span<const int> current, std::span<int> next);

    // One copied node; children are places in the same array, and a
    // variable's index is its vector position.
    using node = flat_node;

private:
    struct equation {
        int root;
        int link;
    };

    void note_readers(const Bddexpressionwood& wood, const std::vector<long>& order);
    int value_of(std::size_t rank, std::span<const int> current, std::span<const int> next);
    void mark_readers(std::size_t position, std::size_t from_rank);
    void note_changes(std::span<const int> current);
    void start_next(std::span<const int> current, std::span<int> next) const;
    void forget();

    bool usable_ = true;
    std::vector<node> nodes_;
    std::vector<equation> equations_;
    std::vector<long> targets_;            // each equation's variable position; -1: none
    std::vector<std::size_t> producer_;    // rank of the equation writing each position; SIZE_MAX: none
    std::vector<int> values_;              // each equation's value at its last walk
    std::vector<int> image_;               // the same by the position it writes, copied out in runs
    std::vector<std::pair<std::size_t, std::size_t>> runs_;  // [begin, end) of positions some equation writes
    std::vector<std::uint64_t> stale_;     // equations to walk again, one bit per rank
    std::vector<int> seen_;                // `current` at the last evaluation
    std::vector<std::size_t> readers_at_;  // readers_ of position p: [readers_at_[p], readers_at_[p + 1])
    std::vector<std::size_t> readers_;     // equation ranks, increasing
    std::vector<three_valued_split<int>> splits_;
};
