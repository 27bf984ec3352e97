// Detectable auto-repeat, asked of the X server through Xlib, apart from the
// rest: Xlib's headers define macros (Bool, None, KeyPress ...) that Qt's
// headers use as names.
#include "platform/keyrepeat.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform {

bool askDetectableAutoRepeat()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(x11->display(), True, &supported) && supported;
}

} // namespace platform
