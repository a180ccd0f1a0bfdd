// The simulation without a window: the window's reactions, driven by a
// stimuli file, traced on standard output and optionally dumped as VCD. A
// stimuli line may move the clock on (+5s); a timed automaton then also
// reacts by itself at each timer change the line passes.
//   tq5-run <base> [--stimuli FILE] [--vcd FILE] [--max-reactions N] [--stable] [--quiet]
//   tq5-run --blif FILE [same options]
#include "command_line.h"
#include "duration.h"
#include "large_heap.h"
#include "line_log.h"
#include "loading.h"
#include "message_sink.h"
#include "name_hash.h"
#include "pair_mismatches.h"
#include "simulation.h"
#include "vcd_writer.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

const char* const usage =
    "usage: tq5-run <base> [--stimuli FILE] [--vcd FILE] [--max-reactions N] [--stable] [--quiet]\n"
    "       tq5-run --blif FILE [--stimuli FILE] [--vcd FILE] [--max-reactions N] [--stable] [--quiet]\n";

const char* const help =
    "Simulates <base>.gt with its automaton <base>.blif (compiled first when it is\n"
    "missing or was compiled from another text of the chart), one reaction per\n"
    "stimuli line: NAME gives an input, !NAME puts a level back to 0, init\n"
    "initialises, +D moves the clock on (+5s), # starts a comment.\n"
    "  --stimuli FILE      read the stimuli from FILE instead of standard input\n"
    "  --vcd FILE          write a Value Change Dump of inputs, outputs and steps\n"
    "  --max-reactions N   perform no reaction numbered above N\n"
    "  --stable            each reaction is a GO until stable\n"
    "  --quiet             no diagnostic lines but the summary of what does not match\n"
    "  --blif FILE         run a bare automaton: every input is a level\n"
    "Exit status: 0 done, 1 a file cannot be read or written, 2 a usage error or a\n"
    "malformed stimuli line, 3 the chart and the automaton do not match.\n";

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

// The dump declares inputs, then outputs, then steps.
std::vector<std::string> dump_names(const b_automaton& a, const chart_join& j)
{
    std::vector<std::string> names;
    for (const chart_input& in : j.inputs)
        names.push_back(in.name);
    for (int output : j.shown_outputs)
        names.push_back(a.nom_output(output));
    for (const joined_step& step : j.steps)
        names.push_back("step_" + step.name);
    return names;
}

void append_number(std::string& text, long n)
{
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A line of blanks and a comment is a note between reactions; an empty line
// is a reaction with nothing given.
bool note_only(std::string_view line)
{
    const std::size_t hash = line.find('#');
    return hash != std::string_view::npos && line.find_first_not_of(" \t\v\f\r") == hash;
}

// A stimuli line, read whole before any of it acts: the reactions at the
// timer dates it passes must not see its events and level changes.
struct stimuli_line {
    bool init = false;
    long long delay = 0;                              // milliseconds, the sum of its +D words
    std::vector<std::pair<std::size_t, int>> inputs;  // join().inputs index, value
};

// The clock stays below this date (about 3,170 years): a date's text then
// fits in a string's own storage, so tracing it allocates nothing.
constexpr long long date_bound = 100'000'000'000'000;

class runner {
public:
    runner(b_automaton& a, const tpen_fichier* chart, const options& o, std::ostream& errors)
        : sim_(a, chart), errors_(errors), limit_(o.stable ? sim_.stable_limit() : 1), stable_(o.stable),
          max_reactions_(o.max_reactions)
    {
        sim_.prepare();
        timed_ = sim_.timed();
        const chart_join& j = sim_.join();
        for (std::size_t k = 0; k < j.inputs.size(); ++k)  // a name given twice means its last input
            positions_[j.inputs[k].name] = k;
        if (chart != nullptr && !o.quiet) {  // --quiet keeps only the summary of what does not match
            for (const chart_input& in : j.inputs)
                if (in.position < 0)
                    errors << "WARNING:\n  input " << in.name << " doesn't exist in blif file\n";
            for (int position : j.held_at_zero)
                errors << "WARNING:\n  input " << a.nom_input(position) << " doesn't exist in gt file: held at 0\n";
        }
        if (!o.vcd.empty())
            vcd_ = std::make_unique<vcd_writer>(o.vcd, o.blif.empty() ? o.base : o.blif, dump_names(a, j),
                                                timed_ ? vcd_clock::milliseconds : vcd_clock::reactions);
        check_vcd(-1);
    }

    const chart_join& join() const { return sim_.join(); }

    // Reaction 0: the initialisation at date 0 with every input at 0.
    void start() { react(true); }

    // Whether --max-reactions lets the next reaction happen.
    bool may_react() const { return next_ <= max_reactions_; }

    // Reads line `number` of `source`; false with a message when it is malformed.
    bool read(std::string_view text, const std::string& source, long number)
    {
        text = text.substr(0, text.find('#'));
        line_.init = false;
        line_.delay = 0;
        line_.inputs.clear();
        constexpr std::string_view blanks = " \t\n\v\f\r";
        for (std::size_t at = text.find_first_not_of(blanks); at != std::string_view::npos;
             at = text.find_first_not_of(blanks, at)) {
            const std::string_view w = text.substr(at, text.find_first_of(blanks, at) - at);
            at += w.size();
            if (w == "init")
                line_.init = true;
            else if (w[0] == '+') {
                if (!read_delay(w, source, number))
                    return false;
            } else if (!read_input(w, source, number))
                return false;
        }
        return true;
    }

    // Plays the line read: a reaction at each date before its end at which a
    // timer changes, with the inputs as the previous lines left them, then
    // the line's own reaction at its end. False when --max-reactions stopped it.
    bool play()
    {
        const long long end = sim_.now() + line_.delay;
        for (auto change = sim_.next_timer_change(); change && *change < end; change = sim_.next_timer_change()) {
            if (!may_react())
                return false;
            sim_.advance(*change);
            react(false);
        }
        if (!may_react())
            return false;
        sim_.advance(end);
        for (const auto& [k, value] : line_.inputs)
            sim_.set_input(k, value);
        react(line_.init);
        return true;
    }

    void finish()
    {
        if (!vcd_)
            return;
        write_pending();
        vcd_->finish(pending_time_ + 1);
        check_vcd(-1);
    }

    // A run ended by a malformed line keeps a dump valid to its last reaction.
    void stop()
    {
        if (vcd_)
            write_pending();
    }

private:
    bool read_delay(std::string_view word, const std::string& source, long number)
    {
        if (word.size() == 1) {
            where(source, number) << "+ without a duration (write it without a blank: +5s)\n";
            return false;
        }
        const tq5::duration_reading d = tq5::read_duration(word.substr(1));
        if (!d.ok) {
            where(source, number) << d.error << '\n';
            return false;
        }
        line_.delay += d.ms;
        if (sim_.now() + line_.delay >= date_bound) {
            where(source, number) << "the clock would reach " << date_bound / 1000
                                  << " s (about 3,170 years), where a run must stop\n";
            return false;
        }
        return true;
    }

    bool read_input(std::string_view w, const std::string& source, long number)
    {
        // "=name" names an input literally, "=init" the input called init.
        const bool literal = w[0] == '=';
        const bool off = w[0] == '!';
        const std::string_view name = off || literal ? w.substr(1) : w;
        const auto found = positions_.find(name);
        if (found == positions_.end()) {
            where(source, number) << "unknown input " << (name.empty() ? w : name);
            if (tq5::read_duration(w).ok)
                errors_ << " (a delay is written +" << w << ')';
            errors_ << '\n';
            return false;
        }
        const std::size_t k = found->second;
        if (off && sim_.join().inputs[k].event) {
            where(source, number) << w << ": " << name << " is an event, it cannot be put back to 0\n";
            return false;
        }
        line_.inputs.emplace_back(k, off ? 0 : 1);
        return true;
    }

    std::ostream& where(const std::string& source, long number) { return errors_ << source << ':' << number << ": "; }

    // One reaction at now() from the inputs as set, numbered next.
    void react(bool init)
    {
        const long number = next_++;
        const long long time = timed_ ? sim_.now() : number;
        if (pending_ && time != pending_time_)
            write_pending();
        const chart_join& j = sim_.join();
        next_values_.clear();
        if (vcd_)
            for (std::size_t k = 0; k < j.inputs.size(); ++k)
                next_values_.push_back(sim_.input(k));
        const settled& settle = sim_.go(init, limit_);
        if (settle.outcome == reaction::failed) {
            errors_ << "INTERNAL ERROR: Impossible evaluation!\n";
            stop();
            std::exit(1);
        }
        trace(number, settle);
        if (!vcd_)
            return;
        // The dump declares outputs before steps; the trace shows steps first.
        for (int output : j.shown_outputs)
            next_values_.push_back(sim_.output_on(output));
        for (std::size_t s = 0; s < j.steps.size(); ++s)
            next_values_.push_back(sim_.step_active(s));
        // Reactions at one date are one instant of the dump, with the last
        // one's values: it is written once a later date comes, or at the end.
        std::swap(values_, next_values_);
        pending_ = true;
        pending_time_ = time;
        pending_number_ = number;
        if (!timed_)
            write_pending();
    }

    void trace(long number, const settled& settle)
    {
        const chart_join& j = sim_.join();
        text_.clear();
        append_number(text_, number);
        text_ += '\t';
        if (timed_)
            text_.append(tq5::seconds_text(sim_.now())) += '\t';
        const char* blank = "";
        for (int s : sim_.active_steps())
            text_.append(std::exchange(blank, " ")).append(j.steps[static_cast<std::size_t>(s)].name);
        text_ += '\t';
        blank = "";
        for (int output : j.shown_outputs)
            if (sim_.output_on(output))
                text_.append(std::exchange(blank, " ")).append(sim_.automaton().nom_output(output));
        if (settle.outcome == reaction::refused)
            text_ += "\tassertion violated";
        else if (stable_ && settle.stable)
            append_number(text_ += '\t', settle.reactions);
        else if (stable_)
            text_ += "\tno stable situation";
        text_ += '\n';
        std::cout << text_;
    }

    void write_pending()
    {
        if (!pending_)
            return;
        vcd_->reaction(pending_time_, values_);
        pending_ = false;
        check_vcd(pending_number_);
    }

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

    simulation sim_;
    std::ostream& errors_;
    std::unordered_map<std::string, std::size_t, tq5::name_hash, std::equal_to<>> positions_;  // input name -> index
    int limit_;  // reactions per GO
    bool stable_;
    bool timed_ = false;
    long max_reactions_;
    long next_ = 0;  // the number of the next reaction
    stimuli_line line_;
    std::string text_;  // a trace line
    std::unique_ptr<vcd_writer> vcd_;
    // The dump's last reaction, not yet written, and the one being made:
    // inputs, outputs and steps in the dump's order.
    std::vector<int> values_, next_values_;
    bool pending_ = false;
    long long pending_time_ = 0;
    long pending_number_ = 0;
};

}

// The automaton is left to the system when the run ends: freed node by node,
// a large one costs a visible share of a short run. This pointer keeps it
// reachable, so that a leak check does not count it as lost; it has external
// linkage so that the compiler keeps the store.
const b_automaton* kept_until_exit = nullptr;

int main(int argc, char** argv)
{
    tq5::prepare_large_heap();
    tq5::buffer_standard_error();
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << usage << help;
        return 0;
    }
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
    std::string unread_assertion;
    if (o.blif.empty()) {
        const file_names files = derive_file_names(o.base);
        std::string chart_text;
        chart = load_chart(files.chart, &chart_text);
        refresh_automaton(*chart, chart_text, files.chart, files.automaton);
        automaton = load_automaton(files.automaton, files.log);
        unread_assertion = automaton->change_assertions(chart->table_assertions_textuelle);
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
    // A pair that does not belong together still runs; its status says so.
    bool mismatched = false;
    if (chart) {
        const file_names files = derive_file_names(o.base);
        std::vector<std::string> mismatches = pair_mismatches(*chart, *automaton, run.join(), files.chart, files.automaton);
        if (!unread_assertion.empty())
            mismatches.push_back(unread_assertion);
        mismatched = !mismatches.empty();
        if (mismatched)
            errors << mismatch_summary(mismatches, files.chart, files.automaton) << '\n';
    }
    run.start();
    std::string line;
    for (long number = 1; run.may_react() && tq5::getline_after_logs(stimuli, line); ++number) {
        if (note_only(line))
            continue;
        if (!run.read(line, source, number)) {
            run.stop();
            return 2;
        }
        if (!run.play())
            break;
    }
    run.finish();
    kept_until_exit = automaton.release();
    return mismatched ? 3 : 0;
}
