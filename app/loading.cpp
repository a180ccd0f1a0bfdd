/*
 * Reads a chart file, compiles its automaton again when the automaton is missing or records the
 * digest of another chart text, and reads the automaton with a log. Each failure is reported
 * through the message sink and ends the program, mostly through give_up, so the callers only ever
 * receive loaded objects. The digest comparison needs the chart's bytes, which load_chart can hand
 * back through `text`.
 */
#include "loading.h"

#include "chart_compiler.h"
#include "chart_digest.h"
#include "input_file.h"
#include "line_log.h"
#include "message_sink.h"
#include "output_file.h"
#include "parse_gt.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

[[noreturn]] static void give_up(const std::string& message)
{
    tq5::report_messages(message);
    std::exit(1);
}

// Below the box's text, the line of the file where reading stopped, if any.
std::unique_ptr<tpen_fichier> load_chart(const std::string& chart_file, std::string* text)
{
    std::string where;
    std::unique_ptr<tpen_fichier> chart = parse_gt_chart(chart_file, &where, text);
    if (!chart)
        give_up("file " + chart_file + " not found ! \n or unreadable ..." + (where.empty() ? "" : "\n" + where));
    return chart;
}

// A refused automaton file ends the program before any log is made for it.
// A file the reader refuses after reading it ends the program with no more
// said: the reader has said why.
std::unique_ptr<b_automaton> load_automaton(const std::string& automaton_file, const std::string& log_file)
{
    tq5::input_file in(automaton_file);
    // The refusal check comes before the log is opened and the missing check after it, which is
    // why a missing automaton still gets its log file.
    if (in.what() == tq5::input_file::kind::refused)
        give_up("file " + automaton_file + " " + in.refusal() + " !");
    tq5::line_log log(tq5::log_path(in, automaton_file, log_file, "_tq5.log"));
    if (in.what() == tq5::input_file::kind::missing)
        give_up("file " + automaton_file + " not found !");
    blif_reading read = read_blif(automaton_file, in.stream(), log);
    if (read.error == blif_error::refused)
        std::exit(1);
    if (read.error == blif_error::syntax)
        give_up("parse error in file " + automaton_file);
    std::cerr << "second parsing reussi \n";
    return std::move(read.automaton);
}

namespace {

std::string first_line(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Only the first line is read. An unreadable or empty file gives an empty string, and binary
    // mode keeps any trailing carriage return.
    std::getline(in, line);
    return line;
}

// Only a difference a person made counts: the same moment, or within the
// resolution of a copy, is no age.
bool older_by_two_seconds(const std::string& automaton_file, const std::string& chart_file)
{
    std::error_code e1, e2;
    const auto automaton = std::filesystem::last_write_time(automaton_file, e1);
    const auto chart = std::filesystem::last_write_time(chart_file, e2);
    // A timestamp that cannot be read counts as not older. The chart must be newer by at least 2
    // s, so a difference of 1.9 s says nothing.
    return !e1 && !e2 && chart - automaton >= std::chrono::seconds(2);
}

}

void refresh_automaton(const tpen_fichier& chart, std::string_view chart_text, const std::string& chart_file,
                       const std::string& automaton_file)
{
    std::error_code error;
    std::string why;
    // An error while checking existence makes exists() return false, so it leads to compiling.
    if (!std::filesystem::exists(automaton_file, error)) {
        why = "there was no " + automaton_file;
    } else {
        const std::optional<std::string> recorded = recorded_digest(first_line(automaton_file));
        // With no recorded digest the file is used as it stands, at most with a note on standard
        // error.
        if (!recorded) {
            if (older_by_two_seconds(automaton_file, chart_file))
                std::cerr << automaton_file << " is older than " << chart_file
                          << " and was not written by tq5-compile: it is used as it is\n";
            return;
        }
        // The same digest means the automaton was compiled from this exact chart text, so nothing
        // is done.
        if (*recorded == chart_digest(chart_text))
            return;
        why = "the chart changed since it was compiled";
    }
    // Warnings are printed even when compiling fails, before the errors are reported.
    const compiled_chart c = compile_chart(chart, chart_file);
    for (const std::string& line : c.warnings)
        std::cerr << line << '\n';
    if (!c.ok) {
        std::string errors = "cannot compile " + chart_file + " into " + automaton_file + ":";
        for (const std::string& line : c.errors)
            errors += "\n" + line;
        tq5::report_error_alert(errors);
        std::exit(1);
    }
    // The digest line goes first in the file, where the next start reads it back through
    // first_line.
    if (const std::string failure = write_output_file(automaton_file, digest_line(chart_text) + c.blif); !failure.empty())
        give_up("cannot write " + automaton_file + ": " + failure);
    std::cerr << "compiled " << chart_file << " into " << automaton_file << ": " << why << '\n';
}
