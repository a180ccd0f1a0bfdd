// The simulator's main window: the chart, the two input lists, the buttons,
// and the loop that runs reactions of the automaton.
#pragma once

#include "link_dialogs.h"
#include "service.h"
#include "simulation.h"
#include "visugrafcet.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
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
    OFD_tq5(int argc, char** argv, visugrafcet* grafcet, simulation& sim, int mode, const char* version);
    OFD_tq5(const OFD_tq5&) = delete;
    OFD_tq5& operator=(const OFD_tq5&) = delete;

    // Runs until Quit (or the window is closed); returns with the window hidden.
    void activation();
    void highlight_activation_step();
    void export_actions();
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
    Fl_Button* stable_button = nullptr;  // "GO until stable"
    Fl_Widget* sheet = nullptr;          // the chart's drawing widget
    // Only for a timed automaton, in the strip above the chart: the date,
    // Run/Pause, the next timer date and the speed (x0.1, x1, x10).
    Fl_Widget* date_text = nullptr;
    Fl_Button* run_button = nullptr;
    Fl_Button* next_timer_button = nullptr;
    std::array<Fl_Button*, 3> speed_buttons{};
    std::unique_ptr<OFD_output_link_tq5> output_link;
    std::unique_ptr<OFD_input_link_tq5> input_link;
    visugrafcet* grafcet;
    simulation& sim;
    std::string nom_machine = "localhost";
    int numero_socket = 0;
    service_connection service;
    std::unique_ptr<IOsharemem_client> shared_memory;
    std::vector<int> input_signal;   // by chart input: its signal in the input link
    std::vector<std::pair<int, int>> output_wires;  // automaton output, output link signal of that name
    std::vector<int> ticks;          // the input marks as the lists show them
    std::vector<int> shown_ticks;    // the input marks the transitions were coloured for

private:
    // The date while running follows the wall clock times the speed, from
    // where it stood when the run started or the speed last changed.
    struct run_clock {
        bool running = false;
        int tenths = 10;  // the speed in tenths: 1, 10 or 100
        long long from_date = 0;
        std::chrono::steady_clock::time_point from_wall;
        void start(long long date);
        long long date() const;
    };

    struct loop_state;
    void build_window(const char* version);
    void build_time_strip();
    void check_state_variables();
    void fill_input_lists(std::list<std::string>& input_names);
    void show_at_once();
    bool poll(loop_state& s);
    void mirror_connected_inputs();
    const std::vector<int>& ticked_inputs();
    void react(loop_state& s, bool until_stable);
    void react_at_timer(loop_state& s, long long date);
    void report(const settled& outcome, bool until_stable);
    void show_reaction(loop_state& s, const settled& outcome, bool initialisation);
    void react_at_passed_timers(loop_state& s);
    void serve_time(loop_state& s);
    void pause();
    void show_time(loop_state& s);
    std::string unstable_message(const settled& outcome) const;
    void wire_outputs(const std::list<std::string>& output_names);
    void serve(loop_state& s);
    void toggle_shared_memory();
    void redraw_chart(loop_state& s);
    void paint_actions();
    void paint_transitions();
    void fit_sliders(int scale);
    static int window_event(int event);
    int wheel();
    int key();
    void scroll(Fl_Slider* slider, double to);
    void change_speed(int by);

    bool timed = false;
    run_clock clock;
    std::string date_label;
};
