// The simulation without a window: the window's reactions, driven by a
// stimuli file, traced on standard output and optionally dumped as VCD.
//   tq5-run <base> [--stimuli FILE] [--vcd FILE] [--max-reactions N] [--stable] [--quiet]
//   tq5-run --blif FILE [same options]
#include "chart_join.h"
#include "command_line.h"
#include "loading.h"
#include "message_sink.h"
#include "name_hash.h"
#include "pair_mismatches.h"
#include "reaction.h"
#include "stable_reaction.h"
#include "vcd_writer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace {

const char* const usage =
    "usage: tq5-run <base> [--stimuli FILE] [--vcd FILE] [--max-reactions N] [--stable] [--quiet]\n"
    "       tq5-run --blif FILE [--stimuli FILE] [--vcd FILE] [--max-reactions N] [--stable] [--quiet]\n";

struct options {
    std::string base, blif, stimuli, vcd;
    long max_reactions = LONG_MAX;
    bool quiet = false;
    bool stable = false;  // each line reacts until the situation is stable
};

bool parse_options(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = a == "--stimuli" || a == "--vcd" || a == "--max-reactions" || a == "--blif";
        if (valued && i + 1 >= argc)
            return false;
        if (a == "--stimuli")
            o.stimuli = argv[++i];
        else if (a == "--vcd")
            o.vcd = argv[++i];
        else if (a == "--blif")
            o.blif = argv[++i];
        else if (a == "--max-reactions") {
            const char* const text = argv[++i];
            char* end = nullptr;
            o.max_reactions = std::strtol(text, &end, 10);
            if (end == text || *end != '\0' || o.max_reactions < 0)
                return false;
        } else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--stable")
            o.stable = true;
        else if (a.empty() || a[0] == '-' || !o.base.empty())
            return false;
        else
            o.base = a;
    }
    return o.base.empty() != o.blif.empty();
}

// Whether the dump would empty the stimuli file (named, or standard input)
// before it is read, under whatever name: the same file is the same device
// and inode.
bool dump_is_stimuli(const options& o)
{
    struct stat dump, stimuli;
    if (o.vcd.empty() || stat(o.vcd.c_str(), &dump) != 0)
        return false;
    const int got = o.stimuli.empty() ? fstat(0, &stimuli) : stat(o.stimuli.c_str(), &stimuli);
    return got == 0 && S_ISREG(stimuli.st_mode) && dump.st_dev == stimuli.st_dev && dump.st_ino == stimuli.st_ino;
}

// What a run shows: inputs, steps (through their EXPORTED_ZX outputs) and
// the other outputs, in the trace's order.
struct signals {
    std::vector<chart_input> inputs;
    std::vector<std::pair<std::string, int>> steps;    // name, output index (-1: none)
    std::vector<int> step_latches;                     // by step: its latch (-1: none)
    std::vector<std::pair<std::string, int>> outputs;  // automaton outputs other than EXPORTED_*
};

signals signals_of(const b_automaton& a, const tpen_fichier* chart, std::ostream& errors)
{
    signals s;
    for (int i = 0; i < a.nb_outputs(); ++i)
        if (const std::string name = a.nom_output(i); !name.starts_with("EXPORTED_"))
            s.outputs.emplace_back(name, i);
    if (chart != nullptr) {
        s.inputs = chart_inputs(*chart, a);
        for (const chart_input& in : s.inputs)
            if (in.position < 0)
                errors << "WARNING:\n  input " << in.name << " doesn't exist in blif file\n";
        const std::vector<step_outputs> marks = chart_step_outputs(*chart, a);
        for (std::size_t k = 0; k < marks.size(); ++k)
            s.steps.emplace_back(chart->table_etapes[k].nom, marks[k].active);
    } else {
        s.steps = exported_steps(a);
        for (int j = 0; j < a.nb_inputs(); ++j)
            s.inputs.push_back({a.nom_input(j), false, j});
    }
    for (const auto& step : s.steps)
        s.step_latches.push_back(step_latch(a, step.first));
    return s;
}

// The dump declares inputs, then outputs, then steps.
std::vector<std::string> dump_names(const signals& s)
{
    std::vector<std::string> names;
    for (const chart_input& in : s.inputs)
        names.push_back(in.name);
    for (const auto& output : s.outputs)
        names.push_back(output.first);
    for (const auto& step : s.steps)
        names.push_back("step_" + step.first);
    return names;
}

class runner {
public:
    runner(b_automaton& a, const tpen_fichier* chart, const options& o, std::ostream& errors)
        : engine_(a), signals_(signals_of(a, chart, errors)), errors_(errors),
          levels_(signals_.inputs.size(), 0),
          limit_(o.stable ? 2 * (static_cast<int>(signals_.steps.size()) + 1) : 1), stable_(o.stable)
    {
        for (std::size_t k = 0; k < signals_.inputs.size(); ++k)  // a name given twice means its last input
            positions_[signals_.inputs[k].name] = k;
        if (chart != nullptr)
            for (int position : inputs_missing_from_chart(*chart, a)) {
                errors << "WARNING:\n  input " << a.nom_input(position) << " doesn't exist in gt file: held at 0\n";
                held_at_zero_.push_back({position, 0, false});
            }
        if (!o.vcd.empty())
            vcd_ = std::make_unique<vcd_writer>(o.vcd, o.blif.empty() ? o.base : o.blif, dump_names(signals_));
        check_vcd(-1);
    }

    // One reaction: `ones` are the inputs at 1 for it (events for this reaction only).
    void react(long number, bool init, const std::vector<bool>& ones)
    {
        values_.clear();
        presented_.clear();
        for (std::size_t k = 0; k < signals_.inputs.size(); ++k) {
            values_.push_back(signals_.inputs[k].event ? static_cast<int>(ones[k]) : levels_[k]);
            presented_.push_back({signals_.inputs[k].position, values_.back(), signals_.inputs[k].event});
        }
        presented_.insert(presented_.end(), held_at_zero_.begin(), held_at_zero_.end());
        const settled settle = react_until_stable(engine_, init, presented_, limit_);
        const reaction::outcome outcome = settle.outcome;
        if (outcome == reaction::failed) {
            errors_ << "INTERNAL ERROR: Impossible evaluation!\n";
            std::exit(1);
        }
        // The dump declares outputs before steps; the trace shows steps first.
        const auto list = [&](const std::vector<std::pair<std::string, int>>& named, auto active, std::string& text) {
            text += '\t';
            bool first = true;
            for (std::size_t k = 0; k < named.size(); ++k) {
                values_.push_back(active(k));
                if (values_.back()) {
                    text.append(first ? "" : " ").append(named[k].first);
                    first = false;
                }
            }
        };
        const auto output = [&](const std::vector<std::pair<std::string, int>>& named) {
            return [&](std::size_t k) { return engine_.output_active(named[k].second); };
        };
        outputs_.clear();
        list(signals_.outputs, output(signals_.outputs), outputs_);
        line_.assign(std::to_string(number));
        if (engine_.initial_situation())
            list(signals_.steps, [&](std::size_t k) { return engine_.latch_active(signals_.step_latches[k]); }, line_);
        else
            list(signals_.steps, output(signals_.steps), line_);
        line_ += outputs_;
        if (outcome == reaction::refused)
            line_ += "\tassertion violated";
        else if (stable_)
            line_ += settle.stable ? "\t" + std::to_string(settle.reactions) : std::string("\tno stable situation");
        line_ += '\n';
        std::cout << line_;
        if (vcd_)
            vcd_->reaction(number, values_);
        check_vcd(number);
        last_ = number;
    }

    void finish()
    {
        if (vcd_)
            vcd_->finish(last_ + 1);
        check_vcd(-1);
    }

    // Applies line `number` of `source`; false with a message when it is malformed.
    bool apply(std::string_view text, const std::string& source, long number, bool& init, std::vector<bool>& ones)
    {
        text = text.substr(0, text.find('#'));
        ones.assign(signals_.inputs.size(), false);
        init = false;
        constexpr std::string_view blanks = " \t\n\v\f\r";
        for (std::size_t at = text.find_first_not_of(blanks); at != std::string_view::npos;
             at = text.find_first_not_of(blanks, at)) {
            const std::string_view w = text.substr(at, text.find_first_of(blanks, at) - at);
            at += w.size();
            if (w == "init") {
                init = true;
                continue;
            }
            // "=name" names an input literally, "=init" the input called init.
            const bool literal = w[0] == '=';
            const bool off = w[0] == '!';
            const std::string_view name = off || literal ? w.substr(1) : w;
            const auto found = positions_.find(name);
            if (found == positions_.end()) {
                errors_ << source << ':' << number << ": unknown input " << (name.empty() ? w : name) << '\n';
                return false;
            }
            const std::size_t k = found->second;
            if (off && signals_.inputs[k].event) {
                errors_ << source << ':' << number << ": " << w << ": " << name
                        << " is an event, it cannot be put back to 0\n";
                return false;
            }
            if (signals_.inputs[k].event)
                ones[k] = true;
            else
                levels_[k] = off ? 0 : 1;
        }
        return true;
    }

private:
    // A dump that could not be opened, or lost a write, is useless past that point: stop at once.
    void check_vcd(long reaction)
    {
        if (!vcd_ || vcd_->good())
            return;
        errors_ << "tq5-run: cannot write " << vcd_->path();
        if (reaction >= 0)
            errors_ << " (reaction " << reaction << ')';
        errors_ << '\n';
        std::exit(1);
    }

    reaction engine_;
    signals signals_;
    std::ostream& errors_;
    std::vector<int> levels_;
    std::unordered_map<std::string, std::size_t, tq5::name_hash, std::equal_to<>> positions_;  // input name -> index
    std::vector<reaction_input> presented_, held_at_zero_;
    int limit_;  // reactions per line
    bool stable_;
    std::vector<int> values_;  // this reaction's inputs, steps and outputs, in the dump's order
    std::string line_, outputs_;
    std::unique_ptr<vcd_writer> vcd_;
    long last_ = 0;
};

}

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    options o;
    if (!parse_options(argc, argv, o)) {
        std::cerr << usage;
        return 2;
    }
    std::ostream errors(std::cerr.rdbuf());
    if (dump_is_stimuli(o)) {
        errors << "tq5-run: the dump " << o.vcd << " is the stimuli file; it would be emptied before it is read\n";
        return 2;
    }
    if (o.quiet)  // a failed stream drops what is written to it; `errors` keeps the buffer
        std::cerr.setstate(std::ios::failbit);
    // Every alert of the engine is written on standard error too: printed
    // again it would show twice, unless --quiet silenced the first copy.
    tq5::set_message_sink([&](tq5::message_kind kind, std::string_view text) {
        if (kind != tq5::message_kind::alert || o.quiet)
            errors << text << '\n';
    });
    std::unique_ptr<tpen_fichier> chart;
    std::unique_ptr<b_automaton> automaton;
    if (o.blif.empty()) {
        const file_names files = derive_file_names(o.base);
        chart = load_chart(files.chart);
        automaton = load_automaton(files.automaton, files.log);
        automaton->change_assertion(chart->assertion_globale());
    } else {
        const std::string base = o.blif.size() > 5 && o.blif.ends_with(".blif") ? o.blif.substr(0, o.blif.size() - 5) : o.blif;
        automaton = load_automaton(o.blif, base + "_tq5.log");
    }
    std::ifstream file;
    if (!o.stimuli.empty()) {
        std::error_code error;
        if (!std::filesystem::is_directory(o.stimuli, error))
            file.open(o.stimuli);
        if (!file.is_open()) {
            errors << "tq5-run: cannot read stimuli file " << o.stimuli << '\n';
            return 1;
        }
    }
    std::istream& stimuli = o.stimuli.empty() ? std::cin : file;
    const std::string source = o.stimuli.empty() ? "stdin" : o.stimuli;
    runner run(*automaton, chart.get(), o, errors);
    if (chart) {
        const file_names files = derive_file_names(o.base);
        const std::string summary =
            mismatch_summary(pair_mismatches(*chart, *automaton, files.chart, files.automaton), files.chart, files.automaton);
        if (!summary.empty())
            errors << summary << '\n';
    }
    std::vector<bool> ones;
    bool init = true;
    run.apply("", source, 0, init, ones);
    run.react(0, true, ones);
    std::string line;
    for (long number = 1; number <= o.max_reactions && tq5::getline_after_logs(stimuli, line); ++number) {
        if (!run.apply(line, source, number, init, ones))
            return 2;
        run.react(number, init, ones);
    }
    run.finish();
    return 0;
}
