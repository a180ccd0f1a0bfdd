// Runs under a private Xvfb display: the boxes are real toolkit windows,
// inspected and closed from a timeout while the box runs its own loop.
#include "formspp.h"
#include "message_sink.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
// After gtest: the forms header defines macros that gtest's own names collide with.
#include <FL/forms.H>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Filled by the timeout callback, which can take no captures, and read by labels_of_box once the
// box has closed.
std::vector<std::string> box_labels;

// Walks the widget tree depth first and keeps every non-null label, so the box's text, its icon
// and its title all land in box_labels.
void collect_labels(Fl_Widget* w)
{
    if (w->label() != nullptr)
        box_labels.emplace_back(w->label());
    if (Fl_Group* g = w->as_group())
        for (int i = 0; i < g->children(); ++i)
            collect_labels(g->child(i));
}

void inspect_and_close(void*)
{
    // The timeout may fire before the box is on screen; it then retries every 50 ms until a shown
    // window exists.
    Fl_Window* box = Fl::first_window();
    if (box == nullptr || !box->shown()) {
        Fl::repeat_timeout(0.05, inspect_and_close);
        return;
    }
    collect_labels(box);
    // Hiding the box ends its loop, so show() returns with the labels collected.
    box->hide();
}

// Shows a box through `show`, returns the labels of the widgets it held.
template <class F>
std::vector<std::string> labels_of_box(F show)
{
    box_labels.clear();
    // Armed before show() because show() does not return until the box is closed.
    Fl::add_timeout(0.1, inspect_and_close);
    show();
    return box_labels;
}

bool holds(const std::vector<std::string>& labels, const std::string& text)
{
    return std::find(labels.begin(), labels.end(), text) != labels.end();
}

}

TEST(formspp, boxes_show_their_text_unchanged)
{
    // Percent signs and printf conversions must come out literally, so the text must not be used
    // as a format.
    const std::string text = "100% of %s done\nline %d";
    const auto message = labels_of_box([&] { fl_show_Smessages(text); });
    EXPECT_TRUE(holds(message, text));
    EXPECT_TRUE(holds(message, "i"));  // the information icon

    const auto alert = labels_of_box([&] { fl_show_Salert(text); });
    EXPECT_TRUE(holds(alert, text));
    EXPECT_TRUE(holds(alert, "!"));  // the alert icon
}

TEST(formspp, forms_sink_routes_each_kind_to_its_box)
{
    // Sends the reporting calls to the forms boxes; the sink is reset to null at the end so later
    // tests in this process see the default.
    tq5::use_forms_message_sink();
    const auto alert = labels_of_box([] { tq5::report_alert("host `a%n' unknown"); });
    EXPECT_TRUE(holds(alert, "host `a%n' unknown"));
    EXPECT_TRUE(holds(alert, "!"));
    const auto message = labels_of_box([] { tq5::report_messages("50%"); });
    EXPECT_TRUE(holds(message, "50%"));
    EXPECT_TRUE(holds(message, "i"));
    const auto sock = labels_of_box([] { tq5::report_sock_error("cannot set connexion"); });
    EXPECT_TRUE(holds(sock, "Sock Error"));  // the box's title
    EXPECT_TRUE(holds(sock, "cannot set connexion"));
    tq5::set_message_sink(nullptr);
}

TEST(formspp, about_box_credits_the_program)
{
    const auto about = labels_of_box([] { fl_show_ms(); });
    EXPECT_TRUE(std::any_of(about.begin(), about.end(),
                            [](const std::string& l) { return l.find("tq5") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(about.begin(), about.end(), [](const std::string& l) {
        // The key list is a single label, and every key must appear in it.
        return l.find("g  GO") != std::string::npos && l.find("s  GO until stable") != std::string::npos &&
               l.find("Page Up") != std::string::npos && l.find("r  Run/Pause") != std::string::npos &&
               l.find("n  ") != std::string::npos && l.find("[  ]  vitesse x0.1, x1, x10") != std::string::npos;
    })) << "the keys";
}

TEST(formspp, text_and_input_keep_their_own_copy)
{
    Fl_Window window(300, 100);
    std::string label = "5% left";
    Fl_FormsText* text = fl_add_Stext(FL_NO_BOX, 10, 20, 120, 30, label);
    Fl_Input input(150, 20, 100, 30);
    // Ending the window's group after the text is added makes the window its parent, as the parent
    // check below expects.
    window.end();
    std::string value = "%s%s%s";
    fl_set_Sinput(&input, value);
    // The originals are overwritten after being passed in, so the checks below fail if the widgets
    // kept pointers into them.
    label.assign(100, 'x');
    value.assign(100, 'y');
    EXPECT_STREQ(text->label(), "5% left");
    EXPECT_EQ(text->align(), FL_ALIGN_LEFT);
    EXPECT_EQ(text->box(), FL_NO_BOX);
    EXPECT_EQ(text->parent(), &window);
    EXPECT_EQ(text->y(), 20);
    EXPECT_STREQ(input.value(), "%s%s%s");
}
