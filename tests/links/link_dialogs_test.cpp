// Runs under a private Xvfb display: the connection dialogs are real
// windows, filled in and closed from a timeout while they wait.
#include <gtest/gtest.h>

#include "link_dialogs.h"
#include "peer.h"

#include "message_sink.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/forms.H>
#include <functional>

namespace {

// As in the simulator, forms coordinates run downward once the toolkit is initialised.
const bool forms_ready = [] {
    // fl_initialize takes argc and argv by pointer, and static storage keeps them alive after this
    // lambda returns.
    static char name[] = "link_dialogs_tests";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    fl_initialize(&argc, argv, nullptr, nullptr, 0);
    return true;
}();

// The scripted user and the dialog it acts on, shared with the timeout callback act.
std::function<void(connection_dialog&)> user;
connection_dialog* shown_dialog = nullptr;

// Runs from the event loop while activation waits. Until the form is shown it re-arms itself every
// 0.02 s; after that it plays the user once.
void act(void*)
{
    if (shown_dialog == nullptr || !shown_dialog->form->shown()) {
        Fl::repeat_timeout(0.02, act);
        return;
    }
    user(*shown_dialog);
}

// Opens the dialog; `what` plays the user once it is on the screen.
template <class Link> void run_dialog(Link& link, std::function<void(connection_dialog&)> what)
{
    user = std::move(what);
    // Set before activation because act must find the dialog while activation is still waiting.
    shown_dialog = &link.dialog;
    Fl::add_timeout(0.02, act);
    link.activation();
    shown_dialog = nullptr;
}

void type(Fl_Input* field, const std::string& text)
{
    // Replaces the whole content of the field, as typing over a full selection would.
    field->replace(0, field->size(), text.c_str(), static_cast<int>(text.size()));
}

void press(Fl_Button* b)
{
    // Calls the button's callback directly, without a mouse event.
    b->do_callback();
}

}

TEST(connection_dialog, lays_out_one_row_per_signal)
{
    std::list<std::string> names{"a", "b", "c"};
    OFD_input_link_tq5 link(names, nullptr);
    const connection_dialog& d = link.dialog;
    EXPECT_EQ(d.form->w(), 450);
    // 20 pixels a row plus 80 for the rest, so 140 for three signals.
    EXPECT_EQ(d.form->h(), 20 * 3 + 80);
    EXPECT_EQ(std::string(d.ok_button->label()), "OK");
    EXPECT_EQ(d.ok_button->x(), 360);
    EXPECT_EQ(std::string(d.cancel_button->label()), "Cancel");
    EXPECT_EQ(d.cancel_button->x(), 20);
    ASSERT_EQ(d.host_inputs.size(), 3u);
    EXPECT_EQ(d.host_inputs[2]->x(), 110);
    EXPECT_EQ(d.host_inputs[2]->y(), 100);
    EXPECT_EQ(d.port_inputs[2]->x(), 270);
    EXPECT_EQ(d.host_inputs[0]->labelfont(), FL_TIMES);
    EXPECT_EQ(d.host_inputs[0]->labelsize(), 12);
}

TEST(connection_dialog, ok_applies_changes_cancel_and_closing_drop_them)
{
    test_listener peer;
    const std::string port = std::to_string(peer.port());
    std::list<std::string> names{"a", "b"};
    OFD_output_link_tq5 link(names, nullptr);

    std::string shown_host, shown_port;
    run_dialog(link, [&](connection_dialog& d) {
        shown_host = d.host_inputs[1]->value();
        shown_port = d.port_inputs[1]->value();
        type(d.host_inputs[1], "127.0.0.1");
        type(d.port_inputs[1], port);
        press(d.ok_button);
    });
    // A signal that was never connected shows localhost and port 0.
    EXPECT_EQ(shown_host, "localhost");
    EXPECT_EQ(shown_port, "0");
    // OK with the listener's port makes the link connect, and an output starts by sending
    // initial_reset.
    const peer_conn b = peer.accept();
    ASSERT_TRUE(b.valid());
    EXPECT_EQ(b.read_exactly(14), "initial_reset\n");
    EXPECT_FALSE(link.dialog.form->shown());

    run_dialog(link, [](connection_dialog& d) { press(d.ok_button); });  // no change: nothing opens or closes
    EXPECT_TRUE(peer.no_connection());
    // quiet checks that no line arrived on the open connection.
    EXPECT_TRUE(b.quiet());

    run_dialog(link, [](connection_dialog& d) {
        type(d.port_inputs[1], "0");
        press(d.cancel_button);
    });
    // Both Cancel and closing the window leave the connection as it was.
    EXPECT_TRUE(link.connected(1));
    run_dialog(link, [](connection_dialog& d) {
        type(d.port_inputs[1], "0");
        d.form->hide();  // as the window manager's close
    });
    EXPECT_TRUE(link.connected(1));

    run_dialog(link, [](connection_dialog& d) {
        type(d.port_inputs[1], "0");
        press(d.ok_button);
    });
    // Port 0 applied with OK disconnects, and the peer receives end.
    EXPECT_EQ(b.read_exactly(4), "end\n");
    EXPECT_FALSE(link.connected(1));
}

TEST(connection_dialog, negative_ports_and_long_hosts_read_back_unchanged)
{
    int boxes = 0;
    tq5::scoped_message_sink count([&](tq5::message_kind, std::string_view) { ++boxes; });
    std::list<std::string> names{"a"};
    OFD_input_link_tq5 link(names, nullptr);
    run_dialog(link, [](connection_dialog& d) {
        type(d.host_inputs[0], std::string(200, 'h'));
        type(d.port_inputs[0], "-5");
        press(d.ok_button);
    });
    EXPECT_EQ(link.host(0), std::string(80, 'h')) << "a host has at most 80 characters";
    EXPECT_EQ(link.port(0), -5);
    EXPECT_FALSE(link.connected(0));
    // The failed connection attempt to port -5 gives exactly one message box.
    EXPECT_EQ(boxes, 1);

    std::string shown_port;
    run_dialog(link, [&](connection_dialog& d) {
        shown_port = d.port_inputs[0]->value();
        press(d.ok_button);
    });
    EXPECT_EQ(shown_port, "-5");
    EXPECT_EQ(boxes, 1) << "OK without change does not retry";
}
