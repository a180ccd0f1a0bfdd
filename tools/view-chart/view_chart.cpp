// Developer tool: shows one chart in a bare window, the way the simulator's
// window lays out its drawing, at a given scale and scroll offset.
//   view-chart FILE.gt [SCALE [HOFFSET [VOFFSET]]] [--red STEP]...
#include "visugrafcet.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/forms.H>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    constexpr const char* usage = "usage: view-chart FILE.gt [SCALE [HOFFSET [VOFFSET]]] [--red STEP]...\n";
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::cout << usage << "Shows the chart in a bare window as the simulator draws it, step STEP in red.\n";
        return 0;
    }
    fl_initialize(&argc, argv, nullptr, nullptr, 0);  // forms coordinates run downward from here on
    if (argc < 2) {
        std::cerr << usage;
        return 2;
    }
    std::vector<int> numbers{30, 0, 0}, red;
    for (int i = 2, n = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--red" && i + 1 < argc)
            red.push_back(std::atoi(argv[++i]));
        else if (n < 3)
            numbers[static_cast<std::size_t>(n++)] = std::atoi(argv[i]);
    }
    const std::unique_ptr<visugrafcet> view = parse_visugrafcet(argv[1]);
    if (!view)
        return 1;
    const std::string title = std::string("view-chart: ") + argv[1];
    Fl_Window window(650, 660, title.c_str());
    view->fl_add_visugrafcet(&window, 0, 60, 650, 600, numbers[0]);
    view->desactivate();
    view->xforms_hslide(numbers[1]);
    view->xforms_vslide(numbers[2]);
    for (int step : red)
        view->step_xforms_draw(step, 88);  // remembered: drawn red by every redraw
    window.show();
    return Fl::run();
}
