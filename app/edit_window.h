// The editor's window: the chart drawn as the simulator draws it, the
// selected element framed in blue and elements at fault in red, a panel for
// the selection (its commands and its problems), a panel for the chart's
// inputs and outputs, and the keys of the command table.
#pragma once

#include "chart_editor.h"
#include "edit_commands.h"
#include "visugrafcet.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Slider;
class Fl_Text_Buffer;
class Fl_Text_Display;
class Fl_Widget;
class Fl_Window;
class OFL_feuille;

class edit_window {
public:
    // `self` is the program's own path, to find the simulator beside it.
    edit_window(chart_editor& editor, std::string self);
    ~edit_window();
    edit_window(const edit_window&) = delete;
    edit_window& operator=(const edit_window&) = delete;

    // Shows the window and runs until it is closed.
    void run();

    // What a key does in the window; 0 when it is none of the editor's.
    int key(int event_key, std::string_view text, int state);
    // A command from a key, a button or the menu, on the selection.
    void perform(edit_command c);

    Fl_Window& window() { return *window_; }
    OFL_feuille& sheet() { return *sheet_; }
    // The chart, the frames and the panels drawn again for the model as it
    // stands (`changed`: the chart itself changed, not only the selection).
    void refresh(bool changed);
    // While a text is typed in a dialog: the chart's problems as they would
    // be with it (the frames, the panel and the title show them), and the
    // dialog's note, the typed lines about `on` after `note`. nullopt: the
    // chart's own problems again.
    std::string show_typed(std::optional<std::vector<chart_problem>> problems, element_ref on, std::string note);

private:
    struct drag_state {
        element_ref what;
        int from_x = 0, from_y = 0, to_x = 0, to_y = 0;
        bool moving = false;
    };

    void build();
    void build_panel();
    void update_title();
    void update_panel();
    void update_inputs_outputs();
    void fit_sliders();
    void show_selection();
    void say(std::string text);
    void after(const edit_result& r);
    void draw_frames();
    int pointer(int event);
    void press(int button);
    void release();
    void hover();
    void popup_menu();
    void wheel();
    void scroll_to(Fl_Slider* slider, double to);
    void zoom(int by);
    void start_link();
    void finish_link();
    void edit_selection();
    void renumber();
    void remove_selection();
    void save();
    void simulate();
    void declare();
    void close();
    void about();
    std::string file_name() const;
    const std::vector<chart_problem>& shown_problems() const;

    chart_editor& editor_;
    std::string self_;
    std::unique_ptr<Fl_Window> window_;  // outlives the view, which lets go of its widget first
    visugrafcet view_;
    OFL_feuille* sheet_ = nullptr;
    Fl_Slider* vslider_ = nullptr;
    Fl_Slider* hslider_ = nullptr;
    Fl_Box* selection_label_ = nullptr;
    Fl_Box* status_ = nullptr;
    Fl_Browser* io_list_ = nullptr;
    std::unique_ptr<Fl_Text_Buffer> problems_text_;
    Fl_Text_Display* problems_ = nullptr;
    std::map<edit_command, Fl_Button*> buttons_;
    int zoom_ = 7;
    std::optional<element_ref> link_from_;
    drag_state drag_;
    std::optional<std::vector<chart_problem>> typed_;
    std::string title_, status_text_, selection_text_, tooltip_;
};
