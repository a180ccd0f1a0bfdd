#include "tq5_interface.h"

#include "Stringpp.h"
#include "b_automaton.h"
#include "formspp.h"
#include "g_time.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/forms.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr int scales[10] = {2, 5, 8, 10, 15, 20, 25, 30, 40, 50};

void times(Fl_Widget* w, int size = 12)
{
    w->labelfont(FL_TIMES);
    w->labelsize(size);
}

Fl_Button* button(int x, int y, int w, int h, const char* label)
{
    Fl_Button* b = fl_add_button(FL_NORMAL_BUTTON, x, y, w, h, label);
    times(b);
    return b;
}

void warn(const std::string& text)
{
    std::cerr << text << '\n';
    fl_show_Salert(text);
}

// The first argument exactly `option`, from index 1 on; 0 when absent.
int find_option(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return i;
    return 0;
}

const char* argument(int argc, char** argv, int i)
{
    return i < argc ? argv[i] : "";
}

}

struct OFD_tq5::loop_state {
    std::unique_ptr<reaction> engine;
    int zoom = 7;
    int init = 1;
    int countdown = 5;
    Fl_Widget* widget = nullptr;
    std::chrono::steady_clock::time_point taken;  // when `widget` came off the read queue
};

// With TQ5_REACTION_TIMES set, each reaction writes how long it took from
// its button leaving the read queue until the steps are repainted on the
// screen: a measuring aid, off by default.
static const bool report_reaction_times = std::getenv("TQ5_REACTION_TIMES") != nullptr;

OFD_tq5::OFD_tq5(int argc, char** argv, visugrafcet* grafcet_, b_automaton* automaton_, int mode, const char* version)
    : grafcet(grafcet_), automaton(automaton_)
{
    fl_initialize(&argc, argv, nullptr, nullptr, 0);
    std::list<std::string> output_names;
    for (int i = 0; i < grafcet->nbr_outputs(); ++i)
        output_names.push_back(grafcet->nom_output(i));
    if (mode == 1) {
        const int k = find_option(argc, argv, "-autosocklink");
        nom_machine = argument(argc, argv, k + 1);
        numero_socket = std::atoi(argument(argc, argv, k + 2));
        std::cerr << "nom machine: " << nom_machine << "\nnumero : " << numero_socket << '\n';
        service = {sock_ptr(SOCK_make_client(nom_machine.c_str(), numero_socket)), nom_machine, numero_socket};
        if (!service.socket)
            std::exit(1);  // the socket layer has shown why; a start that failed is no success
    } else if (mode == 2) {
        const int k = find_option(argc, argv, "-automemlink");
        shared_memory = IOsharemem_client::attach(std::atoi(argument(argc, argv, k + 1)));
        if (!shared_memory)
            std::exit(1);
    }
    output_link = std::make_unique<OFD_output_link_tq5>(output_names, shared_memory.get());
    check_state_variables();
    step_marks = chart_step_outputs(*grafcet, *automaton);
    build_window(version);
    std::list<std::string> input_names;
    fill_input_lists(input_names);
    input_link = std::make_unique<OFD_input_link_tq5>(input_names, shared_memory.get());
}

void OFD_tq5::check_state_variables()
{
    state_step.assign(static_cast<std::size_t>(automaton->nb_state_vars()), -1);
    for (int i = 0; i < automaton->nb_state_vars(); ++i) {
        const std::string name = automaton->nom_state_var(i);
        state_step[static_cast<std::size_t>(i)] = grafcet->ident_etape(my_after(name, 1));
        if (state_step[static_cast<std::size_t>(i)] == -1)
            warn("WARNING:\n  step " + name + " doesn't exist in gt file");
    }
}

void OFD_tq5::build_window(const char* version)
{
    form = fl_bgn_form(FL_FLAT_BOX, 940, 680);
    vslider = fl_add_slider(FL_VERT_NICE_SLIDER, 650, 60, 20, 600, "");
    hslider = fl_add_slider(FL_HOR_NICE_SLIDER, 0, 660, 650, 20, "");
    for (Fl_Slider* s : {vslider, hslider}) {
        s->bounds(0, 1000);
        s->value(0);
    }
    quit_button = button(850, 20, 60, 20, "Quit");
    about_button = button(770, 20, 60, 20, "About");
    inputs_connection_button = button(510, 20, 110, 20, "Inputs Connection");
    outputs_connection_button = button(640, 20, 110, 20, "Outputs Connection");
    sm_connection_button = button(380, 20, 110, 20, "SM Connection");
    sm_connection_button->value(shared_memory ? 1 : 0);  // pressed while the block is attached
    zoom_out_button = button(50, 20, 20, 20, "-");
    zoom_in_button = button(80, 20, 20, 20, "+");
    Fl_Widget* title = fl_add_Stext(FL_NORMAL_TEXT, 165, 16, 180, 30, std::string("tq5  Grafcet Simulator  v.") + version);
    title->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    times(title, 14);
    for (const auto& [x, text] : {std::pair{720, "Events"}, std::pair{850, "Bools"}}) {
        Fl_Widget* label = fl_add_text(FL_NORMAL_TEXT, x, 60, 40, 20, text);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        times(label);
    }
    events_browser = new Fl_Check_Browser(680, 80, 120, 540);  // owned by the form
    bools_browser = new Fl_Check_Browser(810, 80, 120, 540);
    events_browser->type(FL_MULTI_BROWSER);
    bools_browser->type(FL_MULTI_BROWSER);
    go_button = button(810, 640, 120, 20, "GO");
    init_button = button(680, 640, 120, 20, "INIT");
    fl_end_form();
    grafcet->fl_add_visugrafcet(form, 0, 60, 650, 600, 50, 0);
}

// A chart input the automaton lacks gets no position: it is reported once
// here and its line is never written into the vector.
void OFD_tq5::fill_input_lists(std::list<std::string>& input_names)
{
    nb_events = grafcet->nombre_input_ev();
    nb_bools = grafcet->nombre_input_bool();
    inputs = chart_inputs(*grafcet, *automaton);
    for (const chart_input& in : inputs) {
        if (in.position < 0)
            warn("WARNING:\n  input " + in.name + " doesn't exist in blif file");
        (in.event ? events_browser : bools_browser)->add(in.name.c_str());
        (in.event ? event_index : bool_index).push_back(in.position);
        input_names.push_back(in.name);
    }
}

void OFD_tq5::activation()
{
    loop_state s;
    s.engine = std::make_unique<reaction>(*automaton);
    grafcet->desactivate();
    grafcet->change_scale(30);
    fl_show_form(form, FL_PLACE_MOUSE, FL_TRANSIENT, "tq5");
    s.widget = Fl::readqueue();
    for (;;) {
        const bool requested = poll(s);
        mirror_connected_inputs();
        if (s.widget == init_button)
            s.init = 1;
        if (s.widget == init_button || s.widget == go_button || s.init == 1 || requested)
            react(s);
        serve(s);
        tq5::usleep(1000);
        Fl::check();
        s.widget = Fl::readqueue();
        s.taken = std::chrono::steady_clock::now();
        // Closing the window from the window manager is Quit too.
        if (s.widget == quit_button || s.widget == form || !form->shown()) {
            form->hide();
            return;
        }
    }
}

// In service mode the service peer paces the loop; once it has gone, or
// without one, the input link does.
bool OFD_tq5::poll(loop_state& s)
{
    if (numero_socket <= 0 || !service.socket)
        return input_link->receive();
    if (test_demande_service()) {
        s.countdown = 5;
        return true;
    }
    if (!service.socket)
        return input_link->receive();
    if (--s.countdown > 0)
        return input_link->receive();
    s.countdown = 5;
    return true;
}

bool OFD_tq5::test_demande_service()
{
    return ::test_demande_service(service, *input_link, *output_link);
}

void OFD_tq5::mirror_connected_inputs()
{
    int event_line = 0, bool_line = 0;
    for (const chart_input& in : inputs) {
        const int line = in.event ? ++event_line : ++bool_line;
        if (input_link->input_is_connect(in.name))
            (in.event ? events_browser : bools_browser)->checked(line, input_link->input_is_set(in.name));
    }
}

void OFD_tq5::react(loop_state& s)
{
    reaction& r = *s.engine;
    r.begin(s.init == 1);
    for (int k = 0; k < nb_events; ++k)
        r.set_input(event_index[static_cast<std::size_t>(k)], events_browser->checked(k + 1) ? 1 : 0);
    for (int k = 0; k < nb_bools; ++k)
        r.set_input(bool_index[static_cast<std::size_t>(k)], bools_browser->checked(k + 1) ? 1 : 0);
    events_browser->check_none();
    for (const chart_input& in : inputs)
        if (in.event)
            input_link->reset_input(in.name);
    const reaction::outcome outcome = r.end();
    if (outcome == reaction::failed) {
        warn("INTERNAL ERROR: Impossible evaluation!");
        std::exit(1);
    }
    if (outcome == reaction::refused)
        fl_show_Salert("ERROR: Global inputs' assertion:\n\n" + grafcet->assertion_globale() +
                       "\n\nIS NOT VERIFIED!\n --> no predictable behavior and possibly serious damage !");
    export_actions(r);
    if (s.init == 1)
        output_link->emit_initial();
    else
        output_link->emit();
    highlight_activation_step(r);
    Fl::check();
    const auto taken = s.taken;
    s.widget = Fl::readqueue();
    s.taken = std::chrono::steady_clock::now();
    highlight_activation_step(r);
    if (report_reaction_times) {
        XSync(fl_display, False);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - taken;
        std::cerr << "reaction time: " << spent.count() << " ms\n";
    }
    s.init = 0;
}

void OFD_tq5::serve(loop_state& s)
{
    Fl_Widget* w = s.widget;
    if (w == nullptr)
        return;
    if (w == inputs_connection_button) {
        inputs_connection_button->value(0);
        input_link->activation();
    } else if (w == outputs_connection_button) {
        outputs_connection_button->value(0);
        output_link->activation();
    } else if (w == sm_connection_button) {
        toggle_shared_memory();
    } else if (w == zoom_out_button || w == zoom_in_button) {
        static_cast<Fl_Button*>(w)->value(0);
        s.zoom = w == zoom_out_button ? std::max(s.zoom - 1, 0) : std::min(s.zoom + 1, 9);
        redraw_chart(s);
    } else if (w == hslider) {
        grafcet->xforms_hslide(static_cast<int>(hslider->value()));
        redraw_chart(s);
    } else if (w == vslider) {
        grafcet->xforms_vslide(static_cast<int>(vslider->value()));
        redraw_chart(s);
    } else if (w == about_button) {
        fl_show_ms();
    }
}

// A press with no server running shows why and leaves the block detached:
// the simulation goes on.
void OFD_tq5::toggle_shared_memory()
{
    if (shared_memory) {
        sm_connection_button->value(0);
        shared_memory.reset();
    } else {
        shared_memory = IOsharemem_client::attach(1);
        sm_connection_button->value(shared_memory ? 1 : 0);
    }
    input_link->share_memory_reaffectation(shared_memory.get());
    output_link->share_memory_reaffectation(shared_memory.get());
}

void OFD_tq5::redraw_chart(loop_state& s)
{
    grafcet->xforms_redraw(scales[s.zoom]);
    vslider->redraw();
    hslider->redraw();
    highlight_activation_step(*s.engine);
}

// An active step shows over a receptive one.
void OFD_tq5::highlight_activation_step(const reaction& r)
{
    form->make_current();
    for (int i = 0; i < grafcet->nbr_etapes(); ++i) {
        const step_outputs& m = step_marks[static_cast<std::size_t>(i)];
        // After a refused initialisation the outputs are unknown: the latches tell the initial steps.
        const bool active = r.initial_situation() ? r.latch_active(m.latch) : r.output_active(m.active);
        grafcet->step_xforms_draw(i, active ? 88u : r.output_active(m.receptive) ? 223u : 255u);
    }
}

void OFD_tq5::export_actions(const reaction& r)
{
    for (int i = 0; i < automaton->nb_outputs(); ++i)
        if (r.output_active(i))
            output_link->active_output(automaton->nom_output(i));
}
