// Entry function of the chart editor: tq5-edit <base>[.gt].
#include "chart_editor.h"
#include "command_line.h"
#include "edit_commands.h"
#include "edit_window.h"

#include <FL/fl_ask.H>

#include <iostream>
#include <stdexcept>
#include <string_view>

namespace {

void usage(std::ostream& out)
{
    out << "usage: tq5-edit <base>[.gt]\n"
        << "  Opens <base>.gt (a new chart with one initial step when the file does not exist) to draw it.\n"
        << "  Ctrl+S writes <base>.gt and, when the chart has no error, <base>.blif; F5 simulates it with tq5.\n"
        << "  -h: this help, -v: the version\n\nKeys:\n"
        << keys_help();
}

}

int main(int argc, char** argv)
{
    // Help and version count only as the sole argument, and each exits with 0.
    if (argc == 2 && std::string_view(argv[1]) == "-h") {
        usage(std::cout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "-v") {
        std::cout << "tq5-edit " << tq5_version << "\n";
        return 0;
    }
    // Any other count of arguments, or one starting with a dash, is a usage error: the help goes
    // to standard error and the exit code is 2.
    if (argc != 2 || argv[1][0] == '-') {
        usage(std::cerr);
        return 2;
    }
    std::unique_ptr<chart_editor> editor;
    try {
        // A chart that cannot be opened throws; the reason goes to standard error and to an alert,
        // and the program exits with 1.
        editor = chart_editor::open(argv[1]);
    } catch (const std::runtime_error& refused) {
        std::cerr << refused.what() << '\n';
        fl_alert("%s", refused.what());
        return 1;
    }
    edit_window window(*editor, argv[0]);
    window.run();
    return 0;
}
