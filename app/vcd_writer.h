// A Value Change Dump of tq5-run: each reaction at a time of its own, which
// counts reactions (one second each) or, for a timed automaton, milliseconds
// of the run's clock. It is written in blocks of whole lines, and the rest at
// the end or at an `exit`, so a run cut short by an error leaves a dump valid
// to its last reaction.
#pragma once

#include "line_log.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// What a dump's time counts.
enum class vcd_clock { reactions, milliseconds };

class vcd_writer {
public:
    // Declares one wire per name, in order, in the scope `module`.
    vcd_writer(const std::string& path, const std::string& module, const std::vector<std::string>& names,
               vcd_clock clock);
    const std::string& path() const { return path_; }
    // False when the file could not be opened, and once a write failed (a
    // full disk): what follows would be lost.
    bool good() const { return out_.good(); }

    // The values (0 or 1) of the declared wires, in declaration order, at
    // `time`, which is 0 the first time and grows at every call.
    void reaction(long long time, const std::vector<int>& values);
    // Closes the last reaction's time unit, so that viewers show it too.
    void finish(long long time);

private:
    void declare(const std::string& name);

    std::string path_;
    tq5::line_log out_;
    std::vector<std::array<char, 8>> lines_;
    std::vector<std::ptrdiff_t> lengths_;
    std::vector<int> last_;
    std::vector<char> buffer_;  // one reaction's text, at its longest
};
