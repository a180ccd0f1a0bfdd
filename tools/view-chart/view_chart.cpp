// Developer tool: shows one chart in a bare window, the way the simulator's
// window lays out its drawing, at a given scale and scroll offset; or
// writes the whole sheet at that scale as an SVG or PNG picture, with no
// window and no display.
//   view-chart FILE.gt [SCALE [HOFFSET [VOFFSET]]] [--red STEP]... [--svg FILE] [--png FILE]
#include "chart_picture.h"
#include "visugrafcet.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/forms.H>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: view-chart FILE.gt [SCALE [HOFFSET [VOFFSET]]] [--red STEP]... [--svg FILE] [--png FILE]\n";

struct request {
    std::vector<int> numbers{30, 0, 0};
    std::vector<int> red;
    std::string svg, png;
};

// False when an option lacks its value.
bool read_request(int argc, char** argv, request& r)
{
    for (int i = 2, n = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takes_value = arg == "--red" || arg == "--svg" || arg == "--png";
        if (takes_value && i + 1 >= argc)
            return false;
        if (arg == "--red")
            r.red.push_back(std::atoi(argv[++i]));
        else if (arg == "--svg")
            r.svg = argv[++i];
        else if (arg == "--png")
            r.png = argv[++i];
        else if (n < 3)
            r.numbers[static_cast<std::size_t>(n++)] = std::atoi(argv[i]);
    }
    return true;
}

int write_pictures(visugrafcet& view, const request& r)
{
    view.change_scale(r.numbers[0]);
    for (int step : r.red)
        view.step_xforms_draw(step, 88);
    const bool svg_ok = r.svg.empty() || write_chart_svg(view, r.svg);
    const bool png_ok = r.png.empty() || write_chart_png(view, r.png);
    return svg_ok && png_ok ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::cout << usage
                  << "Shows the chart in a bare window as the simulator draws it, step STEP in red.\n"
                     "With --svg or --png, writes the whole sheet at SCALE to FILE instead, with no window\n"
                     "(offsets are not used); neither needs a display.\n";
        return 0;
    }
    request r;
    const bool pictures = argc >= 2 && read_request(argc, argv, r) && !(r.svg.empty() && r.png.empty());
    if (pictures) {
        const std::unique_ptr<visugrafcet> view = parse_visugrafcet(argv[1]);
        return view ? write_pictures(*view, r) : 1;
    }
    fl_initialize(&argc, argv, nullptr, nullptr, 0);  // forms coordinates run downward from here on
    r = request{};
    if (argc < 2 || !read_request(argc, argv, r)) {
        std::cerr << usage;
        return 2;
    }
    const std::unique_ptr<visugrafcet> view = parse_visugrafcet(argv[1]);
    if (!view)
        return 1;
    const std::string title = std::string("view-chart: ") + argv[1];
    Fl_Window window(650, 660, title.c_str());
    view->fl_add_visugrafcet(&window, 0, 60, 650, 600, r.numbers[0]);
    view->desactivate();
    view->xforms_hslide(r.numbers[1]);
    view->xforms_vslide(r.numbers[2]);
    for (int step : r.red)
        view->step_xforms_draw(step, 88);  // remembered: drawn red by every redraw
    window.show();
    return Fl::run();
}
