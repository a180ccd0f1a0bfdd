#include "equation_program.h"

#include <algorithm>
#include <bit>
#include <cstring>

equation_program::equation_program(const Bddexpressionwood& wood, const std::vector<long>& order)
{
    const bddpp_manager& m = *wood.manager();
    const auto variables = static_cast<std::size_t>(wood.Nb_bdd_vars());
    producer_.assign(variables, SIZE_MAX);
    flat_graphs graphs(m);
    for (long i : order) {
        const Bddexpression* e = wood.Exp_table()[static_cast<std::size_t>(i)];
        const flat_graphs::root root = graphs.add(e->function);
        const long target = e->variable.node() == nullptr ? -1 : m.index_of_node(e->variable.node());
        equations_.push_back({root.place, root.link});
        targets_.push_back(target);
        if (target < 0)
            continue;
        // Two equations writing one position: only the full walk orders their writes.
        if (static_cast<std::size_t>(target) >= variables || producer_[static_cast<std::size_t>(target)] != SIZE_MAX)
            usable_ = false;
        else
            producer_[static_cast<std::size_t>(target)] = equations_.size() - 1;
    }
    for (std::size_t p = 0; p < variables; ++p)
        if (producer_[p] != SIZE_MAX && (runs_.empty() || runs_.back().second != p))
            runs_.emplace_back(p, p + 1);
        else if (producer_[p] != SIZE_MAX)
            ++runs_.back().second;
    image_.assign(variables, 0);
    nodes_ = graphs.nodes();
    for (const node& n : nodes_)
        if (n.position >= 0 && static_cast<std::size_t>(n.position) >= variables)
            usable_ = false;
    if (usable_)
        note_readers(wood, order);
    forget();
}

// For each vector position, the ranks of the equations whose graph reads it:
// the dependencies the forest already keeps for its dates. Ranks are visited
// in increasing order, so placing them by counting keeps each position's
// readers sorted without a sort.
void equation_program::note_readers(const Bddexpressionwood& wood, const std::vector<long>& order)
{
    readers_at_.assign(producer_.size() + 1, 0);
    for (long i : order)
        for (long position : wood.from_set(i))
            ++readers_at_[static_cast<std::size_t>(position) + 1];
    for (std::size_t p = 0; p + 1 < readers_at_.size(); ++p)
        readers_at_[p + 1] += readers_at_[p];
    readers_.resize(readers_at_.back());
    std::vector<std::size_t> next(readers_at_.begin(), readers_at_.end() - 1);
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        for (long position : wood.from_set(order[rank]))
            readers_[next[static_cast<std::size_t>(position)]++] = rank;
}

void equation_program::forget()
{
    values_.assign(equations_.size(), -1);
    stale_.assign((equations_.size() + 63) / 64, ~std::uint64_t{0});
    if (equations_.size() % 64 != 0)
        stale_.back() = (std::uint64_t{1} << (equations_.size() % 64)) - 1;
    seen_.clear();
}

void equation_program::mark_readers(std::size_t position, std::size_t from_rank)
{
    const auto begin = readers_.begin() + static_cast<std::ptrdiff_t>(readers_at_[position]);
    const auto end = readers_.begin() + static_cast<std::ptrdiff_t>(readers_at_[position + 1]);
    for (auto r = std::lower_bound(begin, end, from_rank); r != end; ++r)
        stale_[*r / 64] |= std::uint64_t{1} << (*r % 64);
}

// Marks the readers of every entry of `current` that changed since the last evaluation.
void equation_program::note_changes(std::span<const int> current)
{
    if (seen_.empty()) {  // everything is stale already
        seen_.assign(current.begin(), current.end());
        return;
    }
    constexpr std::size_t block = 64;
    for (std::size_t b = 0; b < current.size(); b += block) {
        const std::size_t length = std::min(block, current.size() - b);
        if (std::memcmp(&current[b], &seen_[b], length * sizeof(int)) == 0)
            continue;
        for (std::size_t p = b; p < b + length; ++p)
            if (current[p] != seen_[p]) {
                seen_[p] = current[p];
                mark_readers(p, 0);
            }
    }
}

// `next` is `current` where no equation writes, and each equation's last
// value where one does: the equations walked again below overwrite theirs.
void equation_program::start_next(std::span<const int> current, std::span<int> next) const
{
    std::size_t from = 0;
    for (const auto& [begin, end] : runs_) {
        std::copy(current.begin() + static_cast<std::ptrdiff_t>(from), current.begin() + static_cast<std::ptrdiff_t>(begin),
                  next.begin() + static_cast<std::ptrdiff_t>(from));
        std::copy(image_.begin() + static_cast<std::ptrdiff_t>(begin), image_.begin() + static_cast<std::ptrdiff_t>(end),
                  next.begin() + static_cast<std::ptrdiff_t>(begin));
        from = end;
    }
    std::copy(current.begin() + static_cast<std::ptrdiff_t>(from), current.end(), next.begin() + static_cast<std::ptrdiff_t>(from));
}

bool equation_program::evaluate(std::span<const int> current, std::span<int> next)
{
    if (!usable_ || current.size() != producer_.size() || next.size() != current.size())
        return false;
    note_changes(current);
    start_next(current, next);
    // Marking only ever adds later ranks, so one pass in rank order sees them all.
    for (std::size_t word = 0; word < stale_.size(); ++word)
        while (stale_[word] != 0) {
            const std::size_t rank = word * 64 + static_cast<std::size_t>(std::countr_zero(stale_[word]));
            stale_[word] &= stale_[word] - 1;
            const int value = value_of(rank, current, next);
            if (value == 2) {
                forget();
                return false;
            }
            if (value == values_[rank])
                continue;
            values_[rank] = value;
            if (const long target = targets_[rank]; target >= 0) {
                image_[static_cast<std::size_t>(target)] = value;
                next[static_cast<std::size_t>(target)] = value;
                mark_readers(static_cast<std::size_t>(target), rank + 1);
            }
        }
    return true;
}

namespace {

// The copied graph, read as the full walk reads it: a position written by
// this equation or a later one is still as it was in `current`.
struct program_graph {
    const equation_program::node* nodes;
    const std::size_t* producer;
    std::size_t rank;
    std::span<const int> current, next;

    bool terminal(int n) const { return nodes[n].position < 0; }
    int then_child(int n) const { return nodes[n].then_child; }
    int else_child(int n) const { return nodes[n].else_child; }
    int else_link(int n) const { return nodes[n].else_link; }
    int entry(int n) const
    {
        const auto p = static_cast<std::size_t>(nodes[n].position);
        return producer[p] >= rank ? current[p] : next[p];
    }
};

}

int equation_program::value_of(std::size_t rank, std::span<const int> current, std::span<const int> next)
{
    const equation& e = equations_[rank];
    const program_graph graph{nodes_.data(), producer_.data(), rank, current, next};
    return three_valued_walk(graph, e.root, e.link, splits_);
}
