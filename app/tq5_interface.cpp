#include "tq5_interface.h"

#include "OFL_feuille.h"
#include "Stringpp.h"
#include "b_automaton.h"
#include "duration.h"
#include "formspp.h"
#include "g_time.h"
#include "line_log.h"
#include "name_hash.h"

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
#include <unordered_map>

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
    int zoom = 7;
    int init = 1;
    int countdown = 5;
    Fl_Widget* widget = nullptr;
    std::chrono::steady_clock::time_point taken;  // when `widget` came off the read queue
    // Timed automata only. The next timer date is asked once per reaction:
    // between reactions the clock only moves up to it, which leaves it valid.
    std::optional<long long> next_timer;
    bool time_changed = true;  // the date or a time left may read otherwise
    std::chrono::steady_clock::time_point time_shown;
};

void OFD_tq5::run_clock::start(long long date)
{
    running = true;
    from_date = date;
    from_wall = std::chrono::steady_clock::now();
}

long long OFD_tq5::run_clock::date() const
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from_wall);
    return from_date + us.count() * tenths / 10000;
}

// With TQ5_REACTION_TIMES set, each reaction writes how long it took from
// its button leaving the read queue until the steps are repainted on the
// screen: a measuring aid, off by default.
static const bool report_reaction_times = std::getenv("TQ5_REACTION_TIMES") != nullptr;

OFD_tq5::OFD_tq5(int argc, char** argv, visugrafcet* grafcet_, simulation& sim_, int mode, const char* version)
    : grafcet(grafcet_), sim(sim_)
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
    wire_outputs(output_names);
    check_state_variables();
    timed = sim.timed();
    for (const std::string& refusal : sim.conditions().refusals())
        std::cerr << "WARNING:\n  " << refusal << '\n';
    build_window(version);
    std::list<std::string> input_names;
    fill_input_lists(input_names);
    input_link = std::make_unique<OFD_input_link_tq5>(input_names, shared_memory.get());
    for (const chart_input& in : sim.join().inputs)
        input_signal.push_back(input_link->index_of(in.name));
}

void OFD_tq5::check_state_variables()
{
    const std::vector<int>& steps = sim.join().latch_step;
    for (std::size_t k = 0; k < steps.size(); ++k)
        if (steps[k] < 0)
            std::cerr << "WARNING:\n  step " << sim.automaton().nom_state_var(static_cast<int>(k))
                      << " doesn't exist in gt file\n";
}

// Each automaton output drives the output link's signals of the same name.
void OFD_tq5::wire_outputs(const std::list<std::string>& output_names)
{
    const b_automaton& automaton = sim.automaton();
    std::unordered_map<std::string_view, std::vector<int>, tq5::name_hash, std::equal_to<>> signals;
    int k = 0;
    for (const std::string& name : output_names)
        signals[name].push_back(k++);
    for (int i = 0; i < automaton.nb_outputs(); ++i)
        if (const auto found = signals.find(automaton.nom_output(i)); found != signals.end())
            for (int signal : found->second)
                output_wires.emplace_back(i, signal);
}

void OFD_tq5::build_window(const char* version)
{
    form = fl_bgn_form(FL_FLAT_BOX, 940, 680);
    vslider = fl_add_slider(FL_VERT_NICE_SLIDER, 650, 60, 20, 600, "");
    hslider = fl_add_slider(FL_HOR_NICE_SLIDER, 0, 660, 650, 20, "");
    for (Fl_Slider* s : {vslider, hslider}) {
        s->step(1);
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
    stable_button = button(680, 661, 250, 18, "GO until stable");
    if (timed)
        build_time_strip();
    fl_end_form();
    OFL_feuille* drawing = static_cast<OFL_feuille*>(grafcet->fl_add_visugrafcet(form, 0, 60, 650, 600, 0));
    drawing->wheel = [this] { return wheel() != 0; };
    sheet = drawing;
}

// An untimed automaton's window has none of this: it stays as it always was.
void OFD_tq5::build_time_strip()
{
    date_label = "t = " + tq5::seconds_text(sim.now()) + " s";
    date_text = fl_add_text(FL_FLAT_BOX, 10, 41, 150, 18, date_label.c_str());
    date_text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    times(date_text, 14);
    run_button = button(170, 41, 60, 18, "Run");
    next_timer_button = button(240, 41, 80, 18, "Next timer");
    const char* speeds[] = {"\u00d70.1", "\u00d71", "\u00d710"};
    for (std::size_t k = 0; k < speed_buttons.size(); ++k) {
        speed_buttons[k] = fl_add_button(FL_RADIO_BUTTON, 340 + 40 * static_cast<int>(k), 41, 40, 18, speeds[k]);
        times(speed_buttons[k]);
    }
    speed_buttons[1]->value(1);
}

// A chart input the automaton lacks gets no position: it is reported once
// here and its line is never written into the vector. An automaton input
// the chart lacks is held at 0.
void OFD_tq5::fill_input_lists(std::list<std::string>& input_names)
{
    for (const chart_input& in : sim.join().inputs) {
        if (in.position < 0)
            std::cerr << "WARNING:\n  input " << in.name << " doesn't exist in blif file\n";
        (in.event ? events_browser : bools_browser)->add(in.name.c_str());
        input_names.push_back(in.name);
    }
    for (int position : sim.join().held_at_zero)
        std::cerr << "WARNING:\n  input " << sim.automaton().nom_input(position)
                  << " doesn't exist in gt file: held at 0\n";
}

namespace {

// The window whose keys and wheel the toolkit's event handler serves: there
// is one main window, and the handler is a plain function.
OFD_tq5* keyed_window = nullptr;

class event_handler {
public:
    event_handler(OFD_tq5* window, int (*handler)(int)) : handler_(handler)
    {
        keyed_window = window;
        Fl::add_handler(handler_);
    }
    ~event_handler()
    {
        Fl::remove_handler(handler_);
        keyed_window = nullptr;
    }
    event_handler(const event_handler&) = delete;
    event_handler& operator=(const event_handler&) = delete;

private:
    int (*handler_)(int);
};

}

void OFD_tq5::activation()
{
    loop_state s;
    sim.prepare();
    grafcet->desactivate();
    grafcet->change_scale(30);
    fit_sliders(30);
    const event_handler keys(this, &OFD_tq5::window_event);
    fl_show_form(form, FL_PLACE_MOUSE, FL_TRANSIENT, "tq5");
    show_at_once();
    s.widget = Fl::readqueue();
    for (;;) {
        // Only the user changes the lists between the end of a turn and here.
        const bool user_ticked = clock.running && ticked_inputs() != shown_ticks;
        const bool requested = poll(s);
        if (timed && s.init == 0)
            react_at_passed_timers(s);
        mirror_connected_inputs();
        if (s.widget == init_button)
            s.init = 1;
        const bool pressed = s.widget == init_button || s.widget == go_button || s.widget == stable_button;
        if (pressed || s.init == 1 || requested || user_ticked)
            react(s, s.widget == stable_button || (user_ticked && !pressed && !requested));
        serve(s);
        if (ticked_inputs() != shown_ticks) {
            form->make_current();
            paint_transitions();
        }
        if (timed)
            show_time(s);
        tq5::flush_logs();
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

// The first poll may block on a peer for a long time (the service peer
// speaks when it likes): the window is mapped and drawn before it.
void OFD_tq5::show_at_once()
{
    form->wait_for_expose();
    Fl::flush();
    Fl::check();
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
    const std::vector<chart_input>& inputs = sim.join().inputs;
    int event_line = 0, bool_line = 0;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const int line = inputs[k].event ? ++event_line : ++bool_line;
        if (input_link->input_is_connect(input_signal[k]))
            (inputs[k].event ? events_browser : bools_browser)->checked(line, input_link->input_is_set(input_signal[k]));
    }
}

// The chart's inputs as the lists show them now, in declaration order; they
// are the simulation's inputs for the next reaction too.
const std::vector<int>& OFD_tq5::ticked_inputs()
{
    const std::vector<chart_input>& inputs = sim.join().inputs;
    ticks.resize(inputs.size());
    int event_line = 0, bool_line = 0;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        ticks[k] = (inputs[k].event ? events_browser->checked(++event_line) : bools_browser->checked(++bool_line)) ? 1 : 0;
        sim.set_input(k, ticks[k]);
    }
    return ticks;
}

void OFD_tq5::react(loop_state& s, bool until_stable)
{
    ticked_inputs();
    events_browser->check_none();
    const std::vector<chart_input>& inputs = sim.join().inputs;
    for (std::size_t k = 0; k < inputs.size(); ++k)
        if (inputs[k].event)
            input_link->reset_input(input_signal[k]);
    const settled& outcome = sim.go(s.init == 1, until_stable ? sim.stable_limit() : 1);
    report(outcome, until_stable);
    show_reaction(s, outcome, s.init == 1);
    ticked_inputs();
    paint_transitions();
    Fl::check();
    const auto taken = s.taken;
    s.widget = Fl::readqueue();
    s.taken = std::chrono::steady_clock::now();
    highlight_activation_step();
    if (report_reaction_times) {
        XSync(fl_display, False);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - taken;
        std::cerr << "reaction time: " << spent.count() << " ms\n";
    }
    s.init = 0;
}

// A timer date's reaction has no event and the levels the last reaction
// was shown with; the ticks waiting in the lists stay for the user's next one.
void OFD_tq5::react_at_timer(loop_state& s, long long date)
{
    sim.advance(date);
    const std::vector<chart_input>& inputs = sim.join().inputs;
    for (std::size_t k = 0; k < inputs.size(); ++k)
        sim.set_input(k, inputs[k].event || k >= shown_ticks.size() ? 0 : shown_ticks[k]);
    const settled& outcome = sim.go(false, sim.stable_limit());
    report(outcome, true);
    show_reaction(s, outcome, false);
    ticked_inputs();
    paint_transitions();
}

// A run pauses before an alert: the user reads it while time stands still.
void OFD_tq5::report(const settled& outcome, bool until_stable)
{
    if (outcome.outcome == reaction::failed) {
        warn("INTERNAL ERROR: Impossible evaluation!");
        std::exit(1);
    }
    if (outcome.outcome == reaction::refused) {
        pause();
        fl_show_Salert("ERROR: Global inputs' assertion:\n\n" + grafcet->assertion_globale() +
                       "\n\nIS NOT VERIFIED!\n --> no predictable behavior and possibly serious damage !");
    } else if (until_stable && !outcome.stable) {
        pause();
        warn(unstable_message(outcome));
    }
}

void OFD_tq5::show_reaction(loop_state& s, const settled& outcome, bool initialisation)
{
    export_actions();
    if (initialisation)
        output_link->emit_initial();
    else
        output_link->emit();
    highlight_activation_step();
    if (outcome.outcome == reaction::evaluated)
        paint_actions();
    if (timed) {
        s.next_timer = sim.next_timer_change();
        s.time_changed = true;
    }
}

// Every timer date the clock has passed reacts, in order and at its exact
// date, before anything else this turn reacts at the clock's date.
void OFD_tq5::react_at_passed_timers(loop_state& s)
{
    if (!clock.running)
        return;
    const long long date = std::max(clock.date(), sim.now());
    while (s.next_timer && *s.next_timer <= date) {
        react_at_timer(s, *s.next_timer);
        if (!clock.running)
            return;  // an alert paused the run at that date
    }
    sim.advance(date);
}

void OFD_tq5::pause()
{
    if (!clock.running)
        return;
    clock.running = false;
    run_button->label("Run");
    next_timer_button->activate();
}

void OFD_tq5::serve_time(loop_state& s)
{
    Fl_Widget* w = s.widget;
    if (w == run_button) {
        if (clock.running) {
            pause();
        } else {
            clock.start(sim.now());
            run_button->label("Pause");
            next_timer_button->deactivate();
        }
    } else if (w == next_timer_button) {
        if (!clock.running && s.next_timer)
            react_at_timer(s, *s.next_timer);
    } else if (const auto k = std::find(speed_buttons.begin(), speed_buttons.end(), w); k != speed_buttons.end()) {
        constexpr int tenths[] = {1, 10, 100};
        clock.tenths = tenths[k - speed_buttons.begin()];
        if (clock.running)
            clock.start(sim.now());
    }
}

// The date and the times left are read again after each reaction and, while
// running, ten times a second; only the texts that changed are drawn.
void OFD_tq5::show_time(loop_state& s)
{
    const auto now = std::chrono::steady_clock::now();
    if (!s.time_changed && !(clock.running && now - s.time_shown >= std::chrono::milliseconds(100)))
        return;
    s.time_changed = false;
    s.time_shown = now;
    std::string label = "t = " + tq5::seconds_text(sim.now()) + " s";
    if (label != date_label) {
        date_label = std::move(label);
        date_text->label(date_label.c_str());
        date_text->redraw();
    }
    form->make_current();
    const auto shown = [](std::optional<long long> left) { return left ? time_left_text(*left) : std::string(); };
    for (std::size_t t = 0; t < grafcet->table_transitions.size(); ++t)
        grafcet->receptivity_time_left(static_cast<int>(t), shown(sim.receptivity_time_left(t)));
    for (std::size_t step = 0; step < grafcet->table_etapes.size(); ++step)
        for (std::size_t a = 0; a < grafcet->table_etapes[step].actions.size(); ++a) {
            const std::string text = shown(sim.action_time_left(step, a));
            grafcet->action_time_left(static_cast<int>(step), static_cast<int>(a), text);
        }
}

std::string OFD_tq5::unstable_message(const settled& outcome) const
{
    std::string steps;
    for (int v : outcome.changing)
        steps.append(" ").append(sim.latch_step_name(v));
    return "no stable situation after " + std::to_string(outcome.reactions) + " reactions: " +
           (outcome.changing.size() == 1 ? "step" + steps + " keeps changing" : "steps" + steps + " keep changing");
}

void OFD_tq5::serve(loop_state& s)
{
    Fl_Widget* w = s.widget;
    if (w == nullptr)
        return;
    tq5::flush_logs();  // a dialog or box may wait for the user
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
    } else if (timed) {
        serve_time(s);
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
    fit_sliders(scales[s.zoom]);
    grafcet->xforms_redraw(scales[s.zoom]);
    vslider->redraw();
    hslider->redraw();
    highlight_activation_step();
}

// Only what changed colour is drawn; the view keeps every colour for the
// full redraws of zooming, scrolling and the toolkit.
void OFD_tq5::paint_actions()
{
    const std::vector<std::vector<bool>>& on = sim.actions_on();
    for (std::size_t step = 0; step < on.size(); ++step)
        for (std::size_t a = 0; a < on[step].size(); ++a) {
            const unsigned colour = on[step][a] ? FL_GREEN : FL_WHITE;
            if (grafcet->action_colour(static_cast<int>(step), static_cast<int>(a)) != colour)
                grafcet->action_xforms_draw(static_cast<int>(step), static_cast<int>(a), colour);
        }
}

// For the inputs as last read from the lists.
void OFD_tq5::paint_transitions()
{
    shown_ticks = ticks;
    const std::vector<bool>& firable = sim.firable();
    for (std::size_t t = 0; t < firable.size(); ++t) {
        const unsigned colour = firable[t] ? FL_GREEN : FL_BLACK;
        if (grafcet->transition_colour(static_cast<int>(t)) != colour)
            grafcet->trans_xforms_draw(static_cast<int>(t), colour);
    }
}

// The sliders reach the chart's far edges at this scale; an offset past the
// new end is brought back to it.
void OFD_tq5::fit_sliders(int scale)
{
    const visugrafcet::size chart = grafcet->extent(scale);
    const auto fit = [](Fl_Slider* slider, long long span, int window) {
        const double end = static_cast<double>(std::max(0LL, span - window));
        slider->bounds(0, end);
        slider->value(std::clamp(slider->value(), 0.0, end));
        slider->slider_size(std::clamp(static_cast<double>(window) / static_cast<double>(std::max(span, 1LL)), 0.05, 1.0));
    };
    fit(hslider, chart.width, sheet->w());
    fit(vslider, chart.height, sheet->h());
    grafcet->xforms_hslide(static_cast<int>(hslider->value()));
    grafcet->xforms_vslide(static_cast<int>(vslider->value()));
}

// Keys reach the toolkit's handlers only when no widget used them, so a
// check list with the focus keeps its own keys; a dialog or box in front of
// the window takes them all.
int OFD_tq5::window_event(int event)
{
    OFD_tq5* w = keyed_window;
    if (w == nullptr || (Fl::modal() != nullptr && Fl::modal() != w->form))
        return 0;
    if (event == FL_SHORTCUT)
        return w->key();
    return 0;
}

int OFD_tq5::wheel()
{
    const int notch = 2 * std::max(grafcet->scale(), 10);
    const bool sideways = (Fl::event_state() & FL_SHIFT) != 0;
    const int dy = Fl::event_dy(), dx = Fl::event_dx();
    if (dy != 0)
        scroll(sideways ? hslider : vslider, (sideways ? hslider : vslider)->value() + dy * notch);
    if (dx != 0)
        scroll(hslider, hslider->value() + dx * notch);
    return 1;
}

// Presses and slider moves go through the read queue, as clicks do, so the
// loop serves them in its own order.
int OFD_tq5::key()
{
    if ((Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0)
        return 0;
    const char* text = Fl::event_text();
    const char c = text != nullptr && text[0] != '\0' && text[1] == '\0' ? text[0] : '\0';
    Fl_Button* pressed = c == 'g' ? go_button
                         : c == 'i' ? init_button
                         : c == 's' ? stable_button
                         : c == '+' ? zoom_in_button
                         : c == '-' ? zoom_out_button
                         : c == 'r' ? run_button
                         : c == 'n' ? next_timer_button
                                    : nullptr;
    if (pressed != nullptr) {
        pressed->do_callback();
        return 1;
    }
    if (timed && (c == '[' || c == ']')) {
        change_speed(c == '[' ? -1 : 1);
        return 1;
    }
    const double page = sheet->h() - grafcet->scale();
    switch (Fl::event_key()) {
    case FL_Page_Up: scroll(vslider, vslider->value() - page); return 1;
    case FL_Page_Down: scroll(vslider, vslider->value() + page); return 1;
    case FL_Home: scroll(vslider, vslider->minimum()); return 1;
    case FL_End: scroll(vslider, vslider->maximum()); return 1;
    default: return 0;
    }
}

// One step slower or faster, as a press on that speed's button.
void OFD_tq5::change_speed(int by)
{
    const auto on =
        std::find_if(speed_buttons.begin(), speed_buttons.end(), [](const Fl_Button* b) { return b->value() != 0; });
    const long k = std::clamp((on - speed_buttons.begin()) + by, 0L, static_cast<long>(speed_buttons.size()) - 1);
    Fl_Button* chosen = speed_buttons[static_cast<std::size_t>(k)];
    if (chosen->value() != 0)
        return;
    chosen->setonly();
    chosen->do_callback();
}

void OFD_tq5::scroll(Fl_Slider* slider, double to)
{
    slider->value(std::clamp(to, slider->minimum(), slider->maximum()));
    slider->do_callback();
}

// An active step shows over a receptive one.
void OFD_tq5::highlight_activation_step()
{
    form->make_current();
    for (int i = 0; i < grafcet->nbr_etapes(); ++i) {
        const auto s = static_cast<std::size_t>(i);
        grafcet->step_xforms_draw(i, sim.step_active(s) ? 88u : sim.step_receptive(s) ? 223u : 255u);
    }
}

void OFD_tq5::export_actions()
{
    for (const auto& [output, signal] : output_wires)
        if (sim.output_on(output))
            output_link->active_output(signal);
}
