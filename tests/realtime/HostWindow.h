#pragma once

// A top-level X11 window of the host's, into which a plug-in embeds its editor. Xlib's own error
// handler would end the process on any error, also one on the plug-in's own connection; the
// window's reports the error and goes on, as a host does.
class HostWindow
{
public:
    HostWindow();
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }
    unsigned long getId() const noexcept { return window; }
    void resize (int width, int height);

private:
    void* display = nullptr;
    unsigned long window = 0;
};
