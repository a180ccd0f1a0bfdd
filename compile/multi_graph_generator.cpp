// Charts of several graphs with the shapes that are hard to draw: choices
// with long receptivities beside each other, AND blocks, self-loops and
// loops back into every level. Steps are numbered by their place in the
// file, graph after graph, and forwards along each graph, so that a
// transition to a lower number is a loop.
#include "chart_generator.h"

#include "tpen_fichier.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int inputs = 16;
constexpr std::size_t shortest_choice = 30, longest_choice = 70;

struct arc {
    std::vector<int> before, after;
    std::string receptivity;
};

std::string named(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

class multi_builder {
public:
    multi_builder(int steps, unsigned seed) : rng_(seed), wanted_(steps) {}

    void build()
    {
        const int graphs = std::min(wanted_, 2 + static_cast<int>(rng_() % 3));
        std::vector<int> sizes(static_cast<std::size_t>(graphs), 1);
        for (int k = graphs; k < wanted_; ++k)
            ++sizes[rng_() % sizes.size()];
        bool second_initial = false;
        for (int size : sizes)
            second_initial = graph(size, second_initial) || second_initial;
    }

    tpen_fichier chart() const;

private:
    int add_step(bool initial = false)
    {
        initial_.push_back(initial);
        return static_cast<int>(initial_.size()) - 1;
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Inputs in a fresh random order, so that no receptivity names one twice.
    std::vector<int> shuffled_inputs()
    {
        std::vector<int> order(inputs);
        for (int k = 0; k < inputs; ++k)
            order[static_cast<std::size_t>(k)] = k;
        for (int k = inputs - 1; k > 0; --k)
            std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(pick(k + 1))]);
        return order;
    }

    std::string literal(int input) { return std::string(rng_() % 3 == 0 ? "not " : "") + named("i", input); }

    std::string short_receptivity()
    {
        const std::vector<int> order = shuffled_inputs();
        return rng_() % 2 == 0 ? literal(order[0]) : literal(order[0]) + " and " + literal(order[1]);
    }

    // From 30 to 70 characters: a term never adds more than 12, so the text
    // stops short of 70 only once it is past 58; sixteen inputs are enough.
    std::string long_receptivity()
    {
        const std::size_t target = shortest_choice + rng_() % (longest_choice - shortest_choice + 1);
        const std::vector<int> order = shuffled_inputs();
        std::string text = literal(order[0]);
        for (std::size_t k = 1; text.size() < target; ++k) {
            const std::string term = (rng_() % 3 == 0 ? " or " : " and ") + literal(order[k]);
            if (text.size() + term.size() > longest_choice)
                break;
            text += term;
        }
        return text;
    }

    void add(std::vector<int> before, std::vector<int> after, std::string receptivity)
    {
        arcs_.push_back({std::move(before), std::move(after), std::move(receptivity)});
    }

    // Branches of one or two steps from `from`; their last steps.
    std::vector<int> branches(int from, const std::vector<int>& lengths, bool choice)
    {
        std::vector<int> firsts;
        for (int length : lengths) {
            firsts.push_back(add_step());
            for (int k = 1; k < length; ++k)
                add_step();
        }
        if (choice) {
            for (int first : firsts)
                add({from}, {first}, long_receptivity());
        } else {
            add({from}, firsts, short_receptivity());
        }
        std::vector<int> lasts;
        for (std::size_t b = 0; b < lengths.size(); ++b) {
            for (int k = 1; k < lengths[b]; ++k)
                add({firsts[b] + k - 1}, {firsts[b] + k}, short_receptivity());
            lasts.push_back(firsts[b] + lengths[b] - 1);
        }
        return lasts;
    }

    // Two or three branches of one or two steps that fit in `left` steps
    // besides the block's last step; none when even two single steps do not.
    std::vector<int> branch_lengths(int left)
    {
        std::vector<int> lengths;
        int used = 1;
        const int wanted = 2 + pick(2);
        for (int k = 0; k < wanted; ++k) {
            const int length = 1 + pick(2);
            if (used + length <= left) {
                lengths.push_back(length);
                used += length;
            } else if (used + 1 <= left) {
                lengths.push_back(1);
                used += 1;
            }
        }
        return lengths.size() >= 2 ? lengths : std::vector<int>{};
    }

    int and_block(int from, const std::vector<int>& lengths)
    {
        const std::vector<int> lasts = branches(from, lengths, false);
        const int next = add_step();
        add(lasts, {next}, short_receptivity());
        return next;
    }

    // Now and then every branch also returns into the choice's step.
    int or_block(int from, const std::vector<int>& lengths)
    {
        const std::vector<int> lasts = branches(from, lengths, true);
        const int next = add_step();
        const bool returns = rng_() % 3 == 0;
        for (int last : lasts) {
            add({last}, {next}, short_receptivity());
            if (returns)
                add({last}, {from}, short_receptivity());
        }
        return next;
    }

    // A graph of `size` steps; its levels are the steps that no block
    // jumps over. Every level but the last is entered by a loop from a later
    // level, the last has a self-loop and closes the graph into the first.
    // Gives a second initial step to the first graph long enough for one
    // when `done` is false; says whether it did.
    bool graph(int size, bool done)
    {
        const int first = add_step(true);
        std::vector<int> levels{first};
        int current = first;
        const int end = first + size;
        while (static_cast<int>(initial_.size()) < end) {
            const int left = end - static_cast<int>(initial_.size());
            const unsigned kind = rng_() % 5;
            const std::vector<int> lengths = kind >= 2 ? branch_lengths(left) : std::vector<int>{};
            if (lengths.empty()) {
                const int next = add_step();
                add({current}, {next}, short_receptivity());
                current = next;
            } else {
                current = kind == 2 ? and_block(current, lengths) : or_block(current, lengths);
            }
            levels.push_back(current);
        }
        const int last = static_cast<int>(levels.size()) - 1;
        for (int k = 1; k < last; ++k)
            add({levels[static_cast<std::size_t>(k + 1 + pick(std::min(3, last - k)))]},
                {levels[static_cast<std::size_t>(k)]}, short_receptivity());
        add({levels.back()}, {levels.back()}, short_receptivity());
        if (last > 0)
            add({levels.back()}, {first}, short_receptivity());
        for (int s = first; s < end; ++s)
            if (s != levels.back() && rng_() % 6 == 0)
                add({s}, {s}, short_receptivity());
        if (done || last < 2)
            return false;
        initial_[static_cast<std::size_t>(levels[static_cast<std::size_t>(last / 2)])] = true;
        return true;
    }

    std::mt19937 rng_;
    int wanted_;
    std::vector<bool> initial_;  // by step
    std::vector<arc> arcs_;
};

tpen_fichier multi_builder::chart() const
{
    std::vector<gt_declaration_variables> in, out;
    for (int i = 0; i < inputs; ++i)
        in.emplace_back(i % 5 == 0 ? "event" : "bool", named("i", i));
    const int steps = static_cast<int>(initial_.size());
    for (int k = 0; k < steps; k += 5)
        out.emplace_back("bool", named("o", k / 5));
    tpen_fichier c("generated", std::move(in), std::move(out));
    std::vector<tpen_etape> table;
    for (int k = 0; k < steps; ++k) {
        std::vector<tpen_action> actions;
        if (k % 5 == 0)
            actions.emplace_back(k / 5, tpen_action::qualifier_N, "1");
        table.emplace_back(initial_[static_cast<std::size_t>(k)] ? tpen_etape::IS : tpen_etape::NS, k, 0, 0,
                           std::move(actions));
    }
    c.parse_etapes(table);
    std::vector<tpe_transition> raw;
    for (std::size_t k = 0; k < arcs_.size(); ++k)
        raw.emplace_back(static_cast<int>(k), 0, 0, arcs_[k].before, arcs_[k].after, arcs_[k].receptivity);
    c.parse_body(raw, {}, {});
    return c;
}

}  // namespace

generated_chart generate_multi_graph_chart(int steps, unsigned seed)
{
    multi_builder b(std::max(steps, 1), seed);
    b.build();
    return written_and_compiled(b.chart());
}
