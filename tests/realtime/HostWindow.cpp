/*
 * Opens a connection to the X server and maps one plain window on it, which lives until the
 * destructor. Without a display the constructor stops early, and resizing and destruction then do
 * nothing.
 */
#include "HostWindow.h"

#include <iostream>

#include <X11/Xlib.h>

namespace
{
    // The panel's size at its design scale; the editor resizes the window as it likes.
    constexpr unsigned int initialWidth = 900, initialHeight = 1573;

    Display* asDisplay (void* display) { return static_cast<Display*> (display); }

    int reportError (Display*, XErrorEvent* error)
    {
        std::cerr << "X error " << static_cast<int> (error->error_code) << " of request " << static_cast<int> (error->request_code) << "\n";
        return 0;
    }
}

HostWindow::HostWindow()
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    XSetErrorHandler (reportError);
    window = XCreateSimpleWindow (asDisplay (display), DefaultRootWindow (asDisplay (display)), 0, 0, initialWidth, initialHeight, 0, 0, 0);
    XMapWindow (asDisplay (display), window);
    // Xlib buffers requests, and nothing here reads events, which would send them; the flush sends
    // the creation and mapping now.
    XFlush (asDisplay (display));
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;

    // The window goes first, as destroying it needs the open connection.
    XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
}

void HostWindow::resize (int width, int height)
{
    if (display == nullptr)
        return;

    XResizeWindow (asDisplay (display), window, static_cast<unsigned int> (width), static_cast<unsigned int> (height));
    XFlush (asDisplay (display));
}
