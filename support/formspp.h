// Forms-style helpers that take std::string texts. Every text is shown as it
// is: a "%" is an ordinary character, never a format code.
#pragma once

#include <FL/Enumerations.H>
#include <string>

class Fl_FormsText;
class Fl_Widget;

int fl_show_Smessages(const std::string& text);
int fl_show_Salert(const std::string& text);
void fl_show_ms();
Fl_FormsText* fl_add_Stext(Fl_Boxtype box, int x, int y, int w, int h, const std::string& text);
void fl_set_Sinput(Fl_Widget* input, const std::string& text);

namespace tq5 {

// Routes the engine's reports to the toolkit's message and alert boxes.
void use_forms_message_sink();

}
