// The simulator's main window: the chart, the two input lists, the buttons,
// and the loop that runs reactions of the automaton.
#pragma once

#include "chart_join.h"
#include "link_dialogs.h"
#include "reaction.h"
#include "service.h"
#include "visugrafcet.h"

#include <memory>
#include <string>
#include <vector>

class Fl_Button;
class Fl_Check_Browser;
class Fl_Slider;
class Fl_Window;
class Fl_Widget;
class b_automaton;

class OFD_tq5 {
public:
    OFD_tq5(int argc, char** argv, visugrafcet* grafcet, b_automaton* automaton, int mode, const char* version);
    OFD_tq5(const OFD_tq5&) = delete;
    OFD_tq5& operator=(const OFD_tq5&) = delete;

    // Runs until Quit (or the window is closed); returns with the window hidden.
    void activation();
    void highlight_activation_step(const reaction& r);
    void export_actions(const reaction& r);
    bool test_demande_service();

    Fl_Window* form = nullptr;
    Fl_Slider* vslider = nullptr;
    Fl_Slider* hslider = nullptr;
    Fl_Button* quit_button = nullptr;
    Fl_Button* about_button = nullptr;
    Fl_Button* inputs_connection_button = nullptr;
    Fl_Button* outputs_connection_button = nullptr;
    Fl_Button* sm_connection_button = nullptr;
    Fl_Button* zoom_out_button = nullptr;
    Fl_Button* zoom_in_button = nullptr;
    Fl_Check_Browser* events_browser = nullptr;
    Fl_Check_Browser* bools_browser = nullptr;
    Fl_Button* go_button = nullptr;
    Fl_Button* init_button = nullptr;
    std::unique_ptr<OFD_output_link_tq5> output_link;
    std::unique_ptr<OFD_input_link_tq5> input_link;
    int nb_events = 0;
    int nb_bools = 0;
    std::vector<chart_input> inputs;  // the chart's inputs, looked up once
    std::vector<int> event_index;     // -1: an input the automaton lacks, never written
    std::vector<int> bool_index;
    std::vector<int> state_step;
    std::vector<step_outputs> step_marks;  // by chart step
    visugrafcet* grafcet;
    b_automaton* automaton;
    std::string nom_machine = "localhost";
    int numero_socket = 0;
    service_connection service;
    std::unique_ptr<IOsharemem_client> shared_memory;

private:
    struct loop_state;
    void build_window(const char* version);
    void check_state_variables();
    void fill_input_lists(std::list<std::string>& input_names);
    bool poll(loop_state& s);
    void mirror_connected_inputs();
    void react(loop_state& s);
    void serve(loop_state& s);
    void toggle_shared_memory();
    void redraw_chart(loop_state& s);
};
