// SPDX-License-Identifier: MIT
// The real program, started as its own process on a virtual X server: its window appears with
// its caption and icon, centred, and closing it as a window manager would ends the program at
// once with status 0, asking nothing and leaving no file behind.
#include "child_process.h"
#include "temporary_folder.h"
#include "virtual_display.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros such as None and Bool that clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = ChildProcess::Clock;
using namespace std::chrono_literals;

// unique_ptr skips its deleter for a null pointer, so a failed XOpenDisplay never reaches
// XCloseDisplay.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// One window property as a vector of items of the property's format.
template <class Item>
std::optional<std::vector<Item>> property(Display* display, Window window, const char* name, Atom type)
{
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    // The length limit counts four-byte units, so up to 4 MiB is read. A missing property still
    // returns Success, but with the type None, which is why the type is compared as well. Both
    // cases give nullopt, distinct from an empty vector for a property that exists without items.
    if (XGetWindowProperty(display, window, atom, 0, 1L << 20, False, type, &actual_type, &actual_format, &count,
                           &remaining, &data)
            != Success
        || actual_type != type) {
        // Xlib may have allocated a buffer even when the type does not match, so it is freed on
        // this path too.
        if (data != nullptr)
            XFree(data);
        return std::nullopt;
    }
    // Xlib hands 32-bit items out as longs.
    std::vector<Item> items;
    for (unsigned long i = 0; i < count; ++i) {
        // On 64-bit targets each 32-bit item takes eight bytes in the buffer, so stepping through
        // it in four-byte units would read the wrong values. Items of format 16 are skipped.
        if (actual_format == 32)
            items.push_back(static_cast<Item>(reinterpret_cast<unsigned long*>(data)[i]));
        else if (actual_format == 8)
            items.push_back(static_cast<Item>(data[i]));
    }
    XFree(data);
    return items;
}

std::string utf8_title(Display* display, Window window)
{
    const auto text = property<char>(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return text ? std::string(text->begin(), text->end()) : std::string();
}

// The viewable top-level windows of the process pid.
std::vector<Window> windows_of(Display* display, pid_t pid)
{
    // Only direct children of the root are looked at, which is enough while no window manager
    // wraps windows in frames. A failed query gives an empty list, the same as no window.
    std::vector<Window> result;
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count) == 0)
        return result;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Unmapped windows that a toolkit keeps for its own use are passed over here, so they
        // don't count as shown.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        const auto owner = property<unsigned long>(display, children[i], "_NET_WM_PID", XA_CARDINAL);
        if (owner && owner->size() == 1 && static_cast<pid_t>(owner->front()) == pid)
            result.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return result;
}

// The pictures of _NET_WM_ICON (width, height, then width * height ARGB pixels, repeated) that
// are 32 by 32, each as its set of opaque colours.
std::vector<std::set<unsigned long>> icons_32_by_32(Display* display, Window window)
{
    std::vector<std::set<unsigned long>> result;
    const auto data = property<unsigned long>(display, window, "_NET_WM_ICON", XA_CARDINAL);
    if (!data)
        return result;
    // `at` steps from header to header. A 16 by 16 picture followed by a 32 by 32 one moves it 0,
    // 2, 258, 260, 1284, which is the size of the data and ends the loop. A picture whose pixels
    // run past the end stops the reading, and those before it are kept.
    std::size_t at = 0;
    while (at + 2 <= data->size()) {
        const std::size_t width = (*data)[at];
        const std::size_t height = (*data)[at + 1];
        at += 2;
        if (at + width * height > data->size())
            break;
        if (width == 32 && height == 32) {
            std::set<unsigned long> colours;
            // Alpha is in bits 24 to 31, and any value but zero counts as opaque: 0x00ffffff is
            // skipped, 0x80ff0000 is kept. The colour is stored with its alpha, so one RGB value
            // with two alphas counts twice.
            for (std::size_t i = 0; i < width * height; ++i)
                if (((*data)[at + i] >> 24 & 0xff) != 0)
                    colours.insert((*data)[at + i] & 0xffffffff);
            result.push_back(colours);
        }
        at += width * height;
    }
    return result;
}

bool accepts_delete_window(Display* display, Window window)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    // The list is allocated only when the call succeeds, so it is freed inside this branch.
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        const Atom wanted = XInternAtom(display, "WM_DELETE_WINDOW", False);
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == wanted;
        XFree(protocols);
    }
    return found;
}

// What a window manager sends when the user clicks the close box.
void ask_to_close(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 tells Xlib to send the data as the longs of data.l, where the protocol atom and
    // the time go.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request; without the flush it could sit in the buffer while the
    // test waits for the program to end.
    XFlush(display);
}

// Locals are destroyed in reverse order: the game first, then the display connection, the folder
// and the server, so nothing outlives what it depends on.
TEST(ProgramWindow, showsCaptionedCentredWindowAndEndsAtOnceWhenClosed)
{
    VirtualDisplay server;
    TemporaryFolder folder("quorvane-window");
    DisplayConnection display(XOpenDisplay(server.name().c_str()));
    ASSERT_TRUE(display) << "cannot connect to " << server.name();

    ChildOptions options;
    options.arguments = {QUORVANE_PROGRAM};
    options.working_directory = folder.path().string();
    options.set_environment = {{"DISPLAY", server.name()}, {"QT_QPA_PLATFORM", "xcb"}};
    ChildProcess game(options);

    std::vector<Window> shown;
    const auto appear_deadline = Clock::now() + 30s;
    // The 50 ms deadline given to wait_for_exit paces the polling, and a program that dies early
    // fails at once with its exit described instead of using up the 30 seconds.
    while (shown.empty() && Clock::now() < appear_deadline) {
        if (const auto ended = game.wait_for_exit(Clock::now() + 50ms))
            FAIL() << "the program ended before showing a window: " << ended->describe();
        shown = windows_of(display.get(), game.pid());
    }
    // This also catches the timeout, where the list is still empty and front() would be undefined.
    ASSERT_EQ(shown.size(), 1u) << "expected the main window alone";
    const Window window = shown.front();

    EXPECT_EQ(utf8_title(display.get(), window), "Quorvane");
    // The older WM_NAME property is checked apart from _NET_WM_NAME, since a program can set one
    // without the other. Xlib allocates the string, so it is freed here.
    char* legacy_title = nullptr;
    ASSERT_NE(XFetchName(display.get(), window, &legacy_title), 0);
    EXPECT_STREQ(legacy_title, "Quorvane");
    XFree(legacy_title);

    const auto icons = icons_32_by_32(display.get(), window);
    ASSERT_FALSE(icons.empty()) << "the window has no 32 by 32 icon";
    for (const auto& colours : icons) {
        // At least two colours rules out a blank or single-coloured picture; sixteen is the upper
        // limit.
        EXPECT_GT(colours.size(), 1u);
        EXPECT_LE(colours.size(), 16u);
    }

    // With no window manager there is no frame: the window's outer rectangle is its own.
    XWindowAttributes placed;
    ASSERT_NE(XGetWindowAttributes(display.get(), window, &placed), 0);
    const int screen_width = DisplayWidth(display.get(), DefaultScreen(display.get()));
    const int screen_height = DisplayHeight(display.get(), DefaultScreen(display.get()));
    // Screen and window are halved separately, which matters for odd sizes: a 401 wide window on a
    // 1280 wide screen belongs at 640 - 200 = 440, while (1280 - 401) / 2 would give 439. A window
    // larger than the screen is expected at 0.
    EXPECT_EQ(placed.x, std::max(0, screen_width / 2 - placed.width / 2));
    EXPECT_EQ(placed.y, std::max(0, screen_height / 2 - placed.height / 2));

    // Checked before the message is sent, so a window that does not take part in the protocol
    // fails here with a clear reason and not after the 20 second wait.
    ASSERT_TRUE(accepts_delete_window(display.get(), window)) << "the close box would not reach the program";
    ask_to_close(display.get(), window);

    std::optional<ChildExit> ended;
    const auto exit_deadline = Clock::now() + 20s;
    while (!ended && Clock::now() < exit_deadline) {
        ended = game.wait_for_exit(Clock::now() + 100ms);
        if (ended)
            break;
        // While the program is still running, a viewable window other than the first, such as a
        // confirmation dialog, fails the test. An empty list is fine, as the window may vanish
        // before the process ends.
        for (const Window other : windows_of(display.get(), game.pid()))
            ASSERT_EQ(other, window) << "closing opened another window: \"" << utf8_title(display.get(), other) << '"';
    }
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    EXPECT_TRUE(ended->exited_with(0)) << ended->describe();

    // Looked at only after the exit, so that files written during shutdown are caught too.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the program left files in its working directory";
}

} // namespace
