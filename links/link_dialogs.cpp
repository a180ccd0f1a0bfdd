/*
 * Builds and runs a link's modal connection dialog with FLTK's forms-compatible calls. The
 * constructor lays out the OK and Cancel buttons, two column headers, and one row per signal
 * holding a name label, a host field and a port field. activation fills the fields from the link
 * and polls the event queue until a button is pressed or the window is gone. On OK it passes each
 * row to change_endpoint.
 */
#include "link_dialogs.h"

#include "formspp.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/forms.H>

#include <cstdlib>

namespace {

constexpr int max_host = 80;

void times_12(Fl_Widget* w)
{
    w->labelfont(FL_TIMES);
    w->labelsize(12);
}

}

connection_dialog::connection_dialog(const signal_link& link)
{
    // Each signal row takes 20 pixels, and the buttons and headers take 80, so three signals give
    // a 140-pixel-high form.
    const int n = link.nb_signals(), height = 20 * n + 80;
    Fl_Group* current = Fl_Group::current();
    form = fl_bgn_form(FL_NO_BOX, 450, height);
    times_12(fl_add_box(FL_UP_BOX, 0, 0, 450, height, ""));
    ok_button = fl_add_button(FL_NORMAL_BUTTON, 360, 20, 60, 20, "OK");
    cancel_button = fl_add_button(FL_NORMAL_BUTTON, 20, 20, 60, 20, "Cancel");
    times_12(ok_button);
    times_12(cancel_button);
    for (const auto& [x, text] : {std::pair{120, "machine name"}, std::pair{280, "socket number"}}) {
        Fl_Widget* header = fl_add_text(FL_NORMAL_TEXT, x, 40, 150, 20, text);
        header->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        times_12(header);
    }
    for (int i = 0; i < n; ++i) {
        times_12(fl_add_Stext(FL_NORMAL_TEXT, 10, 60 + 20 * i, 100, 20, link.name(i)));
        Fl_Input* host = fl_add_input(FL_NORMAL_INPUT, 110, 60 + 20 * i, 150, 20, "");
        host->maximum_size(max_host);
        Fl_Input* port = fl_add_input(FL_NORMAL_INPUT, 270, 60 + 20 * i, 150, 20, "");
        times_12(host);
        times_12(port);
        host_inputs.push_back(host);
        port_inputs.push_back(port);
    }
    fl_end_form();
    // The group that was current before is put back, so widgets created after this constructor are
    // not placed inside the form.
    Fl_Group::current(current);
}

connection_dialog::~connection_dialog()
{
    delete form;  // with every widget in it
}

// Ports are shown signed: a negative port typed earlier reads back as it was,
// so OK without change still means no change.
void connection_dialog::activation(signal_link& link)
{
    ok_button->value(0);
    cancel_button->value(0);
    for (int i = 0; i < link.nb_signals(); ++i) {
        // The host text is cut to the field's 80-character maximum before it is shown.
        host_inputs[static_cast<std::size_t>(i)]->value(link.host(i).substr(0, max_host).c_str());
        fl_set_Sinput(port_inputs[static_cast<std::size_t>(i)], std::to_string(link.port(i)));
    }
    fl_show_form(form, FL_PLACE_MOUSE, FL_TRANSIENT, "tq5 connection");
    Fl_Widget* pressed = nullptr;
    while (pressed != ok_button && pressed != cancel_button) {
        if (!form->shown())  // closed by the window manager: as Cancel
            return;
        Fl::wait(0.05);
        // readqueue yields null while nothing was pressed, so the loop keeps waiting in 50 ms
        // steps.
        pressed = Fl::readqueue();
    }
    form->hide();
    if (pressed == cancel_button)
        return;
    for (int i = 0; i < link.nb_signals(); ++i)
        link.change_endpoint(i, host_inputs[static_cast<std::size_t>(i)]->value(),
                             std::atoi(port_inputs[static_cast<std::size_t>(i)]->value()));
}
