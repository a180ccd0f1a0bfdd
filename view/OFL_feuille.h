// The widget the chart is drawn into. It only displays: once deactivated it
// takes no pointer or keyboard event, except the wheel when `wheel` is set
// (the toolkit gives an unused wheel event to no one else). A window that
// edits the chart draws over it (`over`) and takes its pointer events
// (`pointer`) itself.
#pragma once

#include <FL/Fl_Widget.H>

#include <functional>

class visugrafcet;

class OFL_feuille : public Fl_Widget {
public:
    OFL_feuille(int x, int y, int w, int h) : Fl_Widget(x, y, w, h, nullptr) {}

    void draw() override;
    int handle(int event) override;

    int active_flag = 1;
    visugrafcet* owner = nullptr;
    std::function<bool()> wheel;  // true when it used the event
    std::function<void()> over;        // drawn after the chart, in the same clip
    std::function<int(int)> pointer;   // answers every event first when set
};
