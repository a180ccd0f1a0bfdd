/*
 * Turns the argument vector into what the entry function does next. That is one of three things:
 * start on a base name with a link mode, open the file chooser, or end with a status after
 * printing help, the version or a usage error. scan_command_line answers -h and -v itself on the
 * streams it is given, so nothing here exits the process. derive_file_names then gives the four
 * file names of a base, and base_from_chooser turns the chooser's path into a base or a message.
 */
#include "command_line.h"

#include "Stringpp.h"

#include <filesystem>
#include <ostream>

// "crossing.gt" names the chart crossing.gt, as users type it, when that
// file exists; any other name is a base as it stands.
file_names derive_file_names(std::string_view base)
{
    // The error_code form of is_regular_file reports a missing or unreadable path through `error`
    // instead of throwing, and such a name is kept whole as a base.
    std::error_code error;
    if (base.ends_with(".gt") && base.size() > 3 && std::filesystem::is_regular_file(std::string(base), error))
        base.remove_suffix(3);
    const std::string b(base);
    // For base "crossing": crossing.gt, crossing.gt.log, crossing.blif and crossing_tq5.log.
    return {b + ".gt", b + ".gt" + ".log", b + ".blif", b + "_tq5.log"};
}

static void write_help(std::ostream& out)
{
    out << "\n"
        << "        tq5: Simulateur de GRAFCET\n"
        << "        auteur l'equipe tq5, version " << tq5_version << "\n"
        << "\n"
        << "   syntaxe:\n"
        << "\n"
        << "         tq5 <nom_fichier> (-autosocklink <nom_machine> <numero_socket>)\n"
        << "                           (-automemlink <ident_mem>)\n"
        << "\n"
        << "         OU tq5 -v\n"
        << "\n"
        << "         OU tq5 -h\n"
        << "\n"
        << "   options:\n"
        << "\n"
        << "      -h : cette aide\n"
        << "\n"
        << "      -v : version du simulateur \n"
        << "\n";
}

static command_line usage_error(std::ostream& err, std::string_view option, std::string_view arguments)
{
    err << "mauvaise utilisation de l'option " << option << "\n"
        << "syntaxe :\n\n"
        << "   tq5 <nom_fichier> (" << option << " " << arguments << ")\n\n";
    // Status 1 with an empty base, so the caller ends without starting.
    return {command_line::action::end, 1, {}, no_link};
}

command_line scan_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    // No file named on the command line: the user picks one in the chooser.
    if (argc < 2)
        return {command_line::action::choose_file, 0, {}, no_link};
    const std::string_view first = argv[1];
    if (first == "-h") {
        write_help(out);
        return {command_line::action::end, 0, {}, no_link};
    }
    if (first == "-v") {
        out << "tq5 : simulateur de grafcet. version  " << tq5_version << "\n";
        return {command_line::action::end, 0, {}, no_link};
    }
    // Any first argument other than -h or -v becomes the base, even one starting with '-'.
    command_line result{command_line::action::start, 0, std::string(first), no_link};
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-autosocklink") {
            // The option's own arguments are skipped, not kept; only the mode is recorded. For
            // "tq5 f -autosocklink host 3000", argc is 5 and i becomes 4, which is below 5.
            // Without the port, i is 4 with argc 4, which is a usage error. Arguments that match
            // no option are passed over.
            i += 2;
            if (i >= argc)
                return usage_error(err, arg, "<nom_machine> <numero_socket>");
            result.mode = sock_link;
        }
        if (arg == "-automemlink") {
            i += 1;
            if (i >= argc)
                return usage_error(err, arg, "<ident_memoire>");
            result.mode = mem_link;
        }
    }
    return result;
}

chooser_answer base_from_chooser(const char* path)
{
    if (path == nullptr)
        return {false, {}, "\nFILE NOT FOUND!\n"};
    const std::string p(path);
    if (!contains(p, ".gt"))
        return {false, {}, "ERROR IN LOADING FILE:\n" + p + "\n"};
    // The length handed on is the path's size less the three characters of ".gt".
    return {true, my_before(p, static_cast<int>(p.size()) - 3), {}};
}
