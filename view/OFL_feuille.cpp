#include "OFL_feuille.h"

#include "visugrafcet.h"

void OFL_feuille::draw()
{
    if (owner != nullptr)
        owner->xforms_draw();
}

int OFL_feuille::handle(int event)
{
    return active_flag == 0 ? 0 : Fl_Widget::handle(event);
}
