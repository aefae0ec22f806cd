#include "platform/ui/Screen.h"

namespace ui {

const Screen& Screen::mainScreen()
{
    static const Screen screen;
    return screen;
}

}
