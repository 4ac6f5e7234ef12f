#include "FrameShape.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <string>

namespace okulon {

namespace {

Display* X11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool ShapeExtension(Display* d)
{
    int event = 0;
    int error = 0;
    return XShapeQueryExtension(d, &event, &error);
}

} // namespace

bool TranslucentWindowsAvailable()
{
    Display* d = X11Display();
    if (!d)
        return true; // not on X11: the platform blends windows itself
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.c_str(), False);
    return XGetSelectionOwner(d, selection) != None;
}

void ShowOutlineOnly(QWidget* window, int borderPx)
{
    Display* d = X11Display();
    if (!d || !ShapeExtension(d))
        return;
    const Window w = static_cast<Window>(window->winId());
    const int width = window->width();
    const int height = window->height();
    const int b = borderPx;
    // Top, bottom, left and right edges of the outline.
    XRectangle edges[4] = {
        {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(b)},
        {0, static_cast<short>(height - b), static_cast<unsigned short>(width), static_cast<unsigned short>(b)},
        {0, 0, static_cast<unsigned short>(b), static_cast<unsigned short>(height)},
        {static_cast<short>(width - b), 0, static_cast<unsigned short>(b), static_cast<unsigned short>(height)},
    };
    XRectangle whole = {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, edges, 4, ShapeSet, Unsorted);
    XShapeCombineRectangles(d, w, ShapeInput, 0, 0, &whole, 1, ShapeSet, Unsorted);
    XFlush(d);
}

} // namespace okulon
