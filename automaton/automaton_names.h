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
//   @t<T1>@<latch>@<T2>
//                   input: the timer T1/Xn/T2 on the step whose current state
//                   is <latch>, delays in whole milliseconds ("@t5000@X2@0"
//                   for 5s/X2); the simulator's clock drives it
#pragma once

#include <charconv>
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

// `prefix` followed by one digit or more: X12 is a step variable, N12 a
// next state, T12 a firing signal.
inline bool numbered(std::string_view name, std::string_view prefix)
{
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

// Outputs that mark steps rather than drive the chart's outputs.
inline bool is_exported(std::string_view output)
{
    return output.starts_with(exported_prefix);
}

// The automaton's own names, which a chart cannot give its inputs and outputs.
inline bool is_reserved(std::string_view name)
{
    return is_exported(name) || numbered(name, step_prefix) || numbered(name, next_step_prefix) ||
           numbered(name, transition_prefix);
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

// A timer: true once the step has been active for `before` ms, and for
// `after` ms after it was left.
struct timer_name {
    long long before = 0;
    std::string_view latch;
    long long after = 0;
};

inline constexpr std::string_view timer_prefix = "@t";

inline std::string timer_input(long long before, std::string_view latch, long long after)
{
    return std::string(timer_prefix) + std::to_string(before) + "@" + std::string(latch) + "@" + std::to_string(after);
}

// Every input of this form must read as a timer: the automaton then says
// itself which of its inputs the clock drives.
inline bool is_timer_form(std::string_view input)
{
    return input.starts_with(timer_prefix);
}

// The name read back; nullopt when it is not exactly the form above, with
// delays from 0 to `longest` ms written without a leading zero.
inline std::optional<timer_name> read_timer_name(std::string_view name, long long longest)
{
    if (!is_timer_form(name))
        return std::nullopt;
    const auto delay = [longest](std::string_view digits, long long& ms) {
        const bool plain = !digits.empty() && digits.size() <= 12 && (digits.size() == 1 || digits.front() != '0');
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
        return plain && error == std::errc() && end == digits.data() + digits.size() && ms <= longest;
    };
    const std::string_view rest = name.substr(timer_prefix.size());
    const std::size_t first = rest.find('@'), last = rest.rfind('@');
    if (first == std::string_view::npos || first == last)
        return std::nullopt;
    timer_name t;
    t.latch = rest.substr(first + 1, last - first - 1);
    if (t.latch.empty() || t.latch.find('@') != std::string_view::npos || !delay(rest.substr(0, first), t.before) ||
        !delay(rest.substr(last + 1), t.after))
        return std::nullopt;
    return t;
}

}
