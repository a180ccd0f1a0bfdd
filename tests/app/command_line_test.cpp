/*
 * Checks the command-line scanner against a table of argument lists, each with the expected
 * action, exit status, base name and link mode, plus the exact text written to standard output and
 * standard error. It also checks how file names are derived from a base, and how a file chooser's
 * answer becomes a base. Each case runs with fresh string streams, so the printed help, version or
 * usage text is compared whole.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// The exact help text expected for -h, compared byte for byte. Any change in spacing fails every
// case that uses it, including the trailing space after the -v line.
const std::string help_text =
    "\n"
    "        tq5: Simulateur de GRAFCET\n"
    "        auteur l'equipe tq5, version 3.3.4\n"
    "\n"
    "   syntaxe:\n"
    "\n"
    "         tq5 <nom_fichier> (-autosocklink <nom_machine> <numero_socket>)\n"
    "                           (-automemlink <ident_mem>)\n"
    "\n"
    "         OU tq5 -v\n"
    "\n"
    "         OU tq5 -h\n"
    "\n"
    "   options:\n"
    "\n"
    "      -h : cette aide\n"
    "\n"
    "      -v : version du simulateur \n"
    "\n";
// The two spaces before the version number are part of what is compared.
const std::string version_line = "tq5 : simulateur de grafcet. version  3.3.4\n";
// Written to standard error when -autosocklink lacks its host or its socket number. Such cases end
// with status 1 and an empty base.
const std::string sock_usage =
    "mauvaise utilisation de l'option -autosocklink\nsyntaxe :\n\n"
    "   tq5 <nom_fichier> (-autosocklink <nom_machine> <numero_socket>)\n\n";
const std::string mem_usage =
    "mauvaise utilisation de l'option -automemlink\nsyntaxe :\n\n"
    "   tq5 <nom_fichier> (-automemlink <ident_memoire>)\n\n";

using act = command_line::action;

// One expected outcome. The table gives mode 0 with no link option, 1 for -autosocklink and 2 for
// -automemlink.
struct cli_case {
    std::vector<const char*> args;  // without the program name
    act what;
    int status;
    std::string base;
    int mode;
    std::string out;
    std::string err;
};

}

TEST(scan_command_line, forms)
{
    // Only the first argument is taken as the base or as -h or -v. An option after the base is
    // ignored, -hv is a base, and when both link options appear the last one sets the mode. An
    // option's argument is never read as an option. A name with spaces and shell characters is
    // kept verbatim.
    const cli_case cases[] = {
        {{}, act::choose_file, 0, "", 0, "", ""},
        {{"-h"}, act::end, 0, "", 0, help_text, ""},
        {{"-v"}, act::end, 0, "", 0, version_line, ""},
        {{"-v", "model"}, act::end, 0, "", 0, version_line, ""},
        {{"-h", "-v"}, act::end, 0, "", 0, help_text, ""},
        {{"-hv"}, act::start, 0, "-hv", 0, "", ""},
        {{"model"}, act::start, 0, "model", 0, "", ""},
        {{"model.gt"}, act::start, 0, "model.gt", 0, "", ""},
        {{"model", "-v"}, act::start, 0, "model", 0, "", ""},
        {{"model", "junk", "-h"}, act::start, 0, "model", 0, "", ""},
        {{"model", "-autosocklink", "host", "4000"}, act::start, 0, "model", 1, "", ""},
        {{"model", "-autosocklink", "host"}, act::end, 1, "", 0, "", sock_usage},
        {{"model", "-autosocklink"}, act::end, 1, "", 0, "", sock_usage},
        {{"model", "-automemlink"}, act::end, 1, "", 0, "", mem_usage},
        {{"model", "-automemlink", "id"}, act::start, 0, "model", 2, "", ""},
        {{"model", "-autosocklink", "h", "1", "-automemlink", "id"}, act::start, 0, "model", 2, "", ""},
        {{"model", "-automemlink", "id", "-autosocklink", "h", "1"}, act::start, 0, "model", 1, "", ""},
        // An option's argument is never read as an option.
        {{"model", "-autosocklink", "-automemlink", "1"}, act::start, 0, "model", 1, "", ""},
        {{"model", "-automemlink", "-autosocklink"}, act::start, 0, "model", 2, "", ""},
        {{"a b;$(rm -rf x)`", "-automemlink", "id"}, act::start, 0, "a b;$(rm -rf x)`", 2, "", ""},
    };
    for (const cli_case& c : cases) {
        // The rows leave out argv[0], so the program name is put in front here.
        std::vector<const char*> argv{"tq5"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        const command_line r = scan_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
        // The row's arguments, joined by spaces, label each failing expectation so that a failure
        // names its case.
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        EXPECT_EQ(r.what, c.what) << shown;
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.base, c.base) << shown;
        EXPECT_EQ(r.mode, c.mode) << shown;
        EXPECT_EQ(out.str(), c.out) << shown;
        EXPECT_EQ(err.str(), c.err) << shown;
    }
}

TEST(derive_file_names, appends_to_the_base)
{
    // Each name is the base with a fixed suffix appended, with no check for an extension already
    // present: model.gt gives model.gt.gt.
    const file_names f = derive_file_names("dir/model");
    EXPECT_EQ(f.chart, "dir/model.gt");
    EXPECT_EQ(f.chart_log, "dir/model.gt.log");
    EXPECT_EQ(f.automaton, "dir/model.blif");
    EXPECT_EQ(f.log, "dir/model_tq5.log");
    EXPECT_EQ(derive_file_names("model.gt").chart, "model.gt.gt");
}

TEST(base_from_chooser, paths)
{
    // A null path gives nothing chosen, with the message meant for the user.
    const chooser_answer cancelled = base_from_chooser(nullptr);
    EXPECT_FALSE(cancelled.chosen);
    EXPECT_EQ(cancelled.message, "\nFILE NOT FOUND!\n");

    // The message must hold the path verbatim, percent sign included.
    const chooser_answer no_gt = base_from_chooser("/tmp/100%/model.txt");
    EXPECT_FALSE(no_gt.chosen);
    EXPECT_EQ(no_gt.message, "ERROR IN LOADING FILE:\n/tmp/100%/model.txt\n");

    // The cases expect a path holding .gt anywhere to be accepted, and its base to be the path
    // minus its last three characters. So a/b/c.gt gives a/b/c, x.gt.bak gives x.gt., and .gt
    // gives an empty base that still counts as chosen.
    EXPECT_EQ(base_from_chooser("a/b/c.gt").base, "a/b/c");
    EXPECT_EQ(base_from_chooser("x.gt.bak").base, "x.gt.");
    EXPECT_TRUE(base_from_chooser(".gt").chosen);
    EXPECT_EQ(base_from_chooser(".gt").base, "");
}
