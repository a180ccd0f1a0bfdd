#include "OFL_feuille.h"

#include "visugrafcet.h"

void OFL_feuille::draw()
{
    if (owner != nullptr)
        owner->xforms_draw();
}

int OFL_feuille::handle(int event)
{
    if (event == FL_MOUSEWHEEL && wheel)
        return wheel() ? 1 : 0;
    return active_flag == 0 ? 0 : Fl_Widget::handle(event);
}
