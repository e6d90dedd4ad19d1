/*
 * Opens its own X connection, fetches a window's image from the server and copies it into packed
 * colours. A missing display or a null image gives an empty vector, so callers must check for that
 * before indexing.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

WindowPixels::WindowPixels()
    : display (XOpenDisplay (nullptr))
{
}

WindowPixels::~WindowPixels()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

std::vector<juce::uint32> WindowPixels::read (juce::ComponentPeer& peer) const
{
    if (display == nullptr)
        return {};

    auto* connection = static_cast<Display*> (display);
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
    const auto bounds = peer.getBounds();

    XSync (connection, False);
    auto* image = XGetImage (connection, window, 0, 0, (unsigned int) bounds.getWidth(), (unsigned int) bounds.getHeight(),
                             AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    std::vector<juce::uint32> pixels;
    pixels.reserve ((size_t) (bounds.getWidth() * bounds.getHeight()));

    // XGetPixel takes care of row padding and byte order; the mask clears whatever lies above the
    // 24 colour bits.
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
            pixels.push_back ((juce::uint32) XGetPixel (image, x, y) & 0xffffffu);

    XDestroyImage (image);
    return pixels;
}
