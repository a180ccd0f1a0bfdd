/*
 * Wraps forms-compatibility calls so they take std::string and show text literally. Message and
 * alert boxes write pending logs before blocking, and use_forms_message_sink installs a callback
 * that routes each report kind to one of them.
 */
#include "formspp.h"

#include "line_log.h"
#include "message_sink.h"

#include <FL/fl_ask.H>
#include <FL/forms.H>

// A box waits for the user: what the logs and standard error hold is written first.
int fl_show_Smessages(const std::string& text)
{
    tq5::flush_logs();
    // Passing the text as the "%s" argument keeps a '%' in it literal.
    fl_message("%s", text.c_str());
    return 0;
}

int fl_show_Salert(const std::string& text)
{
    tq5::flush_logs();
    fl_alert("%s", text.c_str());
    return 0;
}

void fl_show_ms()
{
    // The help box: keys, zoom, scrolling and the timed graph's controls.
    fl_show_Smessages("tq5: Simulateur de GRAFCET\n\n"
                      "Simulation synchrone de grafcets (IEC 60848)\n"
                      "sur automates booleens compiles.\n\n"
                      "Touches :\n"
                      "  g  GO        i  INIT        s  GO until stable\n"
                      "  +  -  zoom\n"
                      "  Page Up, Page Down, Home, End, molette : defilement\n"
                      "  (molette avec Maj : defilement horizontal)\n"
                      "Graphe temporise (il demarre a l'arret) :\n"
                      "  r  Run/Pause : la date suit l'horloge\n"
                      "  n  a l'arret, date suivante d'une temporisation\n"
                      "  [  ]  vitesse x0.1, x1, x10\n\n"
                      "L'equipe tq5");
}

Fl_FormsText* fl_add_Stext(Fl_Boxtype box, int x, int y, int w, int h, const std::string& text)
{
    Fl_FormsText* t = fl_add_text(box, x, y, w, h, nullptr);
    // copy_label makes the widget keep its own copy, so the string may go away.
    t->copy_label(text.c_str());
    t->align(FL_ALIGN_LEFT);
    return t;
}

void fl_set_Sinput(Fl_Widget* input, const std::string& text)
{
    fl_set_input(input, text.c_str());
}

namespace tq5 {

void use_forms_message_sink()
{
    set_message_sink([](message_kind kind, std::string_view text) {
        const std::string s(text);
        // Socket errors get their own title and call fl_alert directly, without flushing logs
        // first.
        if (kind == message_kind::sock_error) {
            fl_message_title("Sock Error");
            fl_alert("%s", s.c_str());
        } else if (kind == message_kind::alert) {
            fl_show_Salert(s);
        } else {
            fl_show_Smessages(s);
        }
    });
}

}
