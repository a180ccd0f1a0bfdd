// How a chart's elements are named in its automaton: what tq5-compile writes
// and what the simulator reads back to join a chart with its automaton.
// Every producer and reader of these names goes through here.
//
//   X<s>            latch of step s (its current state), and the step's
//                   variable in receptivities and conditions
//   N<s>            the latch's next state
//   T<t>            transition number t fires
//   EXPORTED_ZX<s>  output: step s is active after the reaction
//   EXPORTED_RE<s>  output: step s is receptive
//   bdd@<k>         a node of the compiled expressions' graph
//   op@<k>          a part of an expression whose graph would be larger than
//                   its text, one per operator, or a part of a large OR (the
//                   transitions entering a step, the steps driving an output)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace automaton_names {

inline constexpr std::string_view step_prefix = "X";
inline constexpr std::string_view next_step_prefix = "N";
inline constexpr std::string_view transition_prefix = "T";
inline constexpr std::string_view exported_prefix = "EXPORTED_";
inline constexpr std::string_view active_prefix = "EXPORTED_ZX";
inline constexpr std::string_view receptive_prefix = "EXPORTED_RE";
inline constexpr std::string_view node_prefix = "bdd@";
inline constexpr std::string_view operator_prefix = "op@";

inline std::string step_variable(std::string_view step)
{
    return std::string(step_prefix).append(step);
}

inline std::string next_step(std::string_view step)
{
    return std::string(next_step_prefix).append(step);
}

inline std::string transition(int number)
{
    return std::string(transition_prefix) + std::to_string(number);
}

inline std::string active_output(std::string_view step)
{
    return std::string(active_prefix).append(step);
}

inline std::string node_signal(std::size_t k)
{
    return std::string(node_prefix) + std::to_string(k);
}

inline std::string operator_signal(std::size_t k)
{
    return std::string(operator_prefix) + std::to_string(k);
}

// Outputs that mark steps rather than drive the chart's outputs.
inline bool is_exported(std::string_view output)
{
    return output.starts_with(exported_prefix);
}

// The step a latch stands for: the latch's name without its first
// character, whatever that character is, so that automata written by other
// compilers (Y0, Z0...) join as well as ours.
inline std::string_view latch_step(std::string_view latch)
{
    return latch.empty() ? latch : latch.substr(1);
}

// The step an output marks as active (EXPORTED_ZX<s>) or receptive (EXPORTED_RE<s>).
inline std::optional<std::string_view> marked_step(std::string_view output, std::string_view prefix)
{
    if (!output.starts_with(prefix))
        return std::nullopt;
    return output.substr(prefix.size());
}

}
