/*
 * Draws the chart through its owner, then any overlay clipped to the widget's box. Events go first
 * to the pointer handler when one is set, then to the wheel handler.
 */
#include "OFL_feuille.h"

#include "visugrafcet.h"

#include <FL/fl_draw.H>

void OFL_feuille::draw()
{
    if (owner == nullptr)
        return;
    owner->xforms_draw();
    if (over) {
        fl_push_clip(x(), y(), w(), h());
        over();
        fl_pop_clip();
    }
}

int OFL_feuille::handle(int event)
{
    if (pointer)
        return pointer(event);
    if (event == FL_MOUSEWHEEL && wheel)
        return wheel() ? 1 : 0;
    return active_flag == 0 ? 0 : Fl_Widget::handle(event);
}
