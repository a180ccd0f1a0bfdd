// The links with their connection dialogs: one host and one port field per
// signal, OK to apply the changes, Cancel (or closing the window) to drop them.
#pragma once

#include "signal_links.h"

#include <list>
#include <string>
#include <vector>

class Fl_Button;
class Fl_Input;
class Fl_Window;

class connection_dialog {
public:
    explicit connection_dialog(const signal_link& link);
    ~connection_dialog();
    connection_dialog(const connection_dialog&) = delete;
    connection_dialog& operator=(const connection_dialog&) = delete;

    // Shows the dialog until OK or Cancel, then applies OK's changes to `link`.
    void activation(signal_link& link);

    Fl_Window* form = nullptr;
    Fl_Button* ok_button = nullptr;
    Fl_Button* cancel_button = nullptr;
    std::vector<Fl_Input*> host_inputs, port_inputs;
};

// A link with its dialog.
template <class Link> class OFD_link_tq5 : public Link {
public:
    OFD_link_tq5(std::list<std::string>& names, IOsharemem_client* shared_memory)
        : Link(names, shared_memory), dialog(*this)
    {
    }
    void activation() { dialog.activation(*this); }

    connection_dialog dialog;
};

using OFD_input_link_tq5 = OFD_link_tq5<input_link_tq5>;
using OFD_output_link_tq5 = OFD_link_tq5<output_link_tq5>;
