// SPDX-License-Identifier: MIT
// The real program, started as its own process on a virtual X server: its window appears with
// its caption and icon, centred, and closing it as a window manager would ends the program at
// once with status 0, asking nothing and leaving no file behind.
#include "child_process.h"
#include "temporary_folder.h"
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// After GoogleTest: Xlib defines macros such as None and Bool that clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << r.width << 'x' << r.height << '+' << r.x << '+' << r.y;
}

using Clock = ChildProcess::Clock;
using namespace std::chrono_literals;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// A connection on which a window that vanishes between two requests, as the program's windows
// do when it ends, is no fatal error: Xlib's default handler would end the test.
DisplayConnection open_display(const VirtualDisplay& server)
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return DisplayConnection(XOpenDisplay(server.name().c_str()));
}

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
    if (XGetWindowProperty(display, window, atom, 0, 1L << 20, False, type, &actual_type, &actual_format, &count,
                           &remaining, &data) != Success ||
        actual_type != type) {
        if (data != nullptr)
            XFree(data);
        return std::nullopt;
    }
    // Xlib hands 32-bit items out as longs.
    std::vector<Item> items;
    for (unsigned long i = 0; i < count; ++i) {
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

// The viewable windows of the process pid among the children of `parent`; with `nested`, also
// further down, where a window manager keeps the program's windows inside its frames.
void collect_windows_of(Display* display, Window parent, pid_t pid, bool nested, std::vector<Window>& result)
{
    Window root_return = 0;
    Window parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        const auto owner = property<unsigned long>(display, children[i], "_NET_WM_PID", XA_CARDINAL);
        // A window being reparented into its frame can be met twice in one walk.
        if (owner && owner->size() == 1 && static_cast<pid_t>(owner->front()) == pid) {
            if (std::find(result.begin(), result.end(), children[i]) == result.end())
                result.push_back(children[i]);
        } else if (nested)
            collect_windows_of(display, children[i], pid, nested, result);
    }
    if (children != nullptr)
        XFree(children);
}

// The viewable top-level windows of the process pid.
std::vector<Window> windows_of(Display* display, pid_t pid, bool nested = false)
{
    std::vector<Window> result;
    collect_windows_of(display, DefaultRootWindow(display), pid, nested, result);
    return result;
}

// A window's place on the screen: its client area's top-left corner and its size.
ScreenRect client_rectangle(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The outermost window below the root that holds `window`: the window manager's frame.
ScreenRect frame_rectangle(Display* display, Window window)
{
    Window current = window;
    for (;;) {
        Window root_return = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root_return, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            XFree(children);
        if (parent == root_return || parent == 0)
            break;
        current = parent;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, current, &attributes) == 0)
        return {};
    const int border = attributes.border_width;
    return {attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
}

// Where the placement rule puts a window of the given outer size on this screen.
std::pair<int, int> centred_on_screen(Display* display, int outer_width, int outer_height)
{
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    return {std::max(0, screen_width / 2 - outer_width / 2), std::max(0, screen_height / 2 - outer_height / 2)};
}

// The sides of the square pictures of _NET_WM_ICON (width, height, then width * height ARGB
// pixels, repeated).
std::set<unsigned long> icon_sides(Display* display, Window window)
{
    std::set<unsigned long> sides;
    const auto data = property<unsigned long>(display, window, "_NET_WM_ICON", XA_CARDINAL);
    for (std::size_t at = 0; data && at + 2 <= data->size(); at += 2 + (*data)[at] * (*data)[at + 1]) {
        if ((*data)[at] == (*data)[at + 1])
            sides.insert((*data)[at]);
    }
    return sides;
}

// The pictures of _NET_WM_ICON that are 32 by 32, each as its set of opaque colours.
std::vector<std::set<unsigned long>> icons_32_by_32(Display* display, Window window)
{
    std::vector<std::set<unsigned long>> result;
    const auto data = property<unsigned long>(display, window, "_NET_WM_ICON", XA_CARDINAL);
    if (!data)
        return result;
    std::size_t at = 0;
    while (at + 2 <= data->size()) {
        const std::size_t width = (*data)[at];
        const std::size_t height = (*data)[at + 1];
        at += 2;
        if (at + width * height > data->size())
            break;
        if (width == 32 && height == 32) {
            std::set<unsigned long> colours;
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
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

ChildOptions game_options(const VirtualDisplay& server, const TemporaryFolder& folder)
{
    ChildOptions options;
    options.arguments = {QUORVANE_PROGRAM};
    options.working_directory = folder.path().string();
    options.set_environment = {{"DISPLAY", server.name()}, {"QT_QPA_PLATFORM", "xcb"}};
    return options;
}

// The program's windows as soon as one is viewable, looked for every few milliseconds so that
// the first sight of it is its first position.
std::vector<Window> windows_once_shown(Display* display, ChildProcess& game, bool nested)
{
    std::vector<Window> shown;
    const auto appear_deadline = Clock::now() + 30s;
    while (shown.empty() && Clock::now() < appear_deadline) {
        if (const auto ended = game.wait_for_exit(Clock::now() + 5ms)) {
            ADD_FAILURE() << "the program ended before showing a window: " << ended->describe();
            return {};
        }
        shown = windows_of(display, game.pid(), nested);
    }
    return shown;
}

TEST(ProgramWindow, showsCaptionedCentredWindowAndEndsAtOnceWhenClosed)
{
    VirtualDisplay server;
    TemporaryFolder folder("quorvane-window");
    DisplayConnection display = open_display(server);
    ASSERT_TRUE(display) << "cannot connect to " << server.name();

    ChildProcess game(game_options(server, folder));
    std::vector<Window> shown;
    ASSERT_NO_FATAL_FAILURE(shown = windows_once_shown(display.get(), game, false));
    ASSERT_EQ(shown.size(), 1u) << "expected the main window alone";
    const Window window = shown.front();

    EXPECT_EQ(utf8_title(display.get(), window), "Quorvane");
    char* legacy_title = nullptr;
    ASSERT_NE(XFetchName(display.get(), window, &legacy_title), 0);
    EXPECT_STREQ(legacy_title, "Quorvane");
    XFree(legacy_title);

    const auto icons = icons_32_by_32(display.get(), window);
    ASSERT_FALSE(icons.empty()) << "the window has no 32 by 32 icon";
    for (const auto& colours : icons) {
        EXPECT_GT(colours.size(), 1u);
        EXPECT_LE(colours.size(), 16u);
    }
    // Enlargements for high-density title bars and taskbars come with it.
    const std::set<unsigned long> sides = icon_sides(display.get(), window);
    for (const unsigned long side : {48ul, 64ul, 128ul})
        EXPECT_TRUE(sides.count(side) == 1) << "no " << side << " by " << side << " icon";

    // With no window manager there is no frame: the window's outer rectangle is its own.
    const ScreenRect placed = client_rectangle(display.get(), window);
    const auto [left, top] = centred_on_screen(display.get(), placed.width, placed.height);
    EXPECT_EQ(placed.x, left);
    EXPECT_EQ(placed.y, top);

    ASSERT_TRUE(accepts_delete_window(display.get(), window)) << "the close box would not reach the program";
    ask_to_close(display.get(), window);

    std::optional<ChildExit> ended;
    const auto exit_deadline = Clock::now() + 20s;
    while (!ended && Clock::now() < exit_deadline) {
        ended = game.wait_for_exit(Clock::now() + 100ms);
        if (ended)
            break;
        for (const Window other : windows_of(display.get(), game.pid()))
            ASSERT_EQ(other, window) << "closing opened another window: \"" << utf8_title(display.get(), other) << '"';
    }
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    EXPECT_TRUE(ended->exited_with(0)) << ended->describe();

    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the program left files in its working directory";
}

// With no window manager the window has no frame: at any scale its own rectangle is centred to
// the screen's pixel, and it keeps the size it asked for. Qt's standard options are taken as a
// launcher may pass them: the display named by -display alone, the style, the direction; a
// geometry that places the window is the player's, which the program does not centre over.
struct UnframedRun {
    const char* name;
    const char* scale;
    std::vector<std::string> qt_options;          // with -display in place of DISPLAY when any
    std::optional<std::pair<int, int>> placed_at; // none: centred
};

class UnframedProgramWindow : public ::testing::TestWithParam<UnframedRun> {};

TEST_P(UnframedProgramWindow, isPlacedToTheScreenPixel)
{
    VirtualDisplay server;
    TemporaryFolder folder("quorvane-unframed");
    DisplayConnection display = open_display(server);
    ASSERT_TRUE(display) << "cannot connect to " << server.name();

    ChildOptions options = game_options(server, folder);
    options.set_environment["QT_SCALE_FACTOR"] = GetParam().scale;
    const std::vector<std::string>& qt_options = GetParam().qt_options;
    if (!qt_options.empty()) {
        options.set_environment.erase("DISPLAY");
        options.unset_environment = {"DISPLAY"};
        options.arguments.insert(options.arguments.end(), {"-display", server.name()});
        options.arguments.insert(options.arguments.end(), qt_options.begin(), qt_options.end());
    }
    ChildProcess game(options);
    std::vector<Window> shown;
    ASSERT_NO_FATAL_FAILURE(shown = windows_once_shown(display.get(), game, false));
    ASSERT_EQ(shown.size(), 1u) << "expected the main window alone";
    EXPECT_EQ(utf8_title(display.get(), shown.front()), "Quorvane");
    const ScreenRect placed = client_rectangle(display.get(), shown.front());
    EXPECT_EQ(placed.width, static_cast<int>(std::floor(486 * std::stod(GetParam().scale) + 0.5)));
    const auto [left, top] =
        GetParam().placed_at.value_or(centred_on_screen(display.get(), placed.width, placed.height));
    EXPECT_EQ(placed.x, left);
    EXPECT_EQ(placed.y, top);

    ask_to_close(display.get(), shown.front());
    const auto ended = game.wait_for_exit(Clock::now() + 20s);
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    EXPECT_TRUE(ended->exited_with(0)) << ended->describe();
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndQtOptions, UnframedProgramWindow,
    ::testing::Values(
        UnframedRun{"scale1_25", "1.25", {}, std::nullopt}, UnframedRun{"scale1_5", "1.5", {}, std::nullopt},
        UnframedRun{"scale1_75", "1.75", {}, std::nullopt}, UnframedRun{"scale2", "2", {}, std::nullopt},
        UnframedRun{"qtStyle", "1", {"-style", "Fusion"}, std::nullopt},
        UnframedRun{
            "qtStyleJoinedReversedOnX11", "1.5", {"-style=Fusion", "-reverse", "-platform", "xcb"}, std::nullopt},
        UnframedRun{"qtPlacingGeometry", "1", {"-qwindowgeometry", "+30+40"}, std::pair{30, 40}}),
    [](const ::testing::TestParamInfo<UnframedRun>& test_info) { return std::string(test_info.param.name); });

// The size the program asked the window manager for (WM_NORMAL_HINTS' user or program size).
std::optional<std::pair<int, int>> asked_size(Display* display, Window window)
{
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display, window, &hints, &supplied) == 0 || (hints.flags & (USSize | PSize)) == 0)
        return std::nullopt;
    return std::pair{hints.width, hints.height};
}

struct Framing {
    const char* manager;
    const char* scale;
};

// The managers of desktops built on D-Bus need a session bus. This one is the test's own, with
// no service started on demand, so that nothing it would start outlives the test.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const TemporaryFolder& folder) : socket_(folder.path() / "bus")
    {
        folder.write("bus.conf", "<busconfig><type>session</type><listen>unix:path=" + socket_.string() +
                                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n");
        const std::string program = program_on_path("dbus-daemon");
        if (program.empty())
            throw std::runtime_error("dbus-daemon is not installed (Debian package dbus-daemon)");
        ChildOptions options;
        options.arguments = {program, "--nofork", "--config-file=" + (folder.path() / "bus.conf").string()};
        options.silence_stderr = true;
        daemon_ = std::make_unique<ChildProcess>(options);
        const auto deadline = Clock::now() + 10s;
        while (!std::filesystem::exists(socket_) && Clock::now() < deadline) {
            if (daemon_->wait_for_exit(Clock::now() + 5ms))
                throw std::runtime_error("dbus-daemon ended at start");
        }
        if (!std::filesystem::exists(socket_))
            throw std::runtime_error("dbus-daemon did not listen in time");
    }

    std::string address() const { return "unix:path=" + socket_.string(); }

private:
    std::filesystem::path socket_;
    std::unique_ptr<ChildProcess> daemon_;
};

// How a window manager is started for the test: its own arguments, whether it needs a session
// bus, and whether it composites the screen (which it may start only after it manages windows).
struct ManagerLaunch {
    std::vector<std::string> arguments;
    bool needs_bus = false;
    bool composites = false;
};

ManagerLaunch launch_of(const std::string& manager)
{
    if (manager == "openbox")
        return {{"--sm-disable"}, false, false};
    if (manager == "mutter")
        return {{"--x11", "--replace"}, true, true};
    if (manager == "kwin_x11" || manager == "metacity" || manager == "xfwm4")
        return {{}, true, true};
    return {};
}

// Whether the window manager has taken charge of the screen: its check window names itself, it
// redirects the root's children, and a window of the test's own, mapped, is managed (the manager
// gives it WM_STATE). A manager names its check window before it manages windows, and a window
// mapped while it starts can be missed: the probe is mapped again every quarter of a second until
// managed.
bool manager_manages_windows(Display* display, ChildProcess& manager, Clock::time_point deadline)
{
    const Window root = DefaultRootWindow(display);
    const auto owns_screen = [&] {
        const auto check = property<unsigned long>(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        XWindowAttributes attributes;
        return check && check->size() == 1 &&
               property<unsigned long>(display, check->front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check &&
               XGetWindowAttributes(display, root, &attributes) != 0 &&
               (attributes.all_event_masks & SubstructureRedirectMask) != 0;
    };
    while (!owns_screen()) {
        if (Clock::now() >= deadline || manager.wait_for_exit(Clock::now() + 20ms))
            return false;
    }
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 40, 40, 0, 0, 0);
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    while (!managed && Clock::now() < deadline) {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
        XFlush(display);
        for (const auto again = Clock::now() + 250ms; !managed && Clock::now() < std::min(again, deadline);) {
            if (manager.wait_for_exit(Clock::now() + 20ms))
                break;
            managed = property<unsigned long>(display, probe, "WM_STATE", wm_state).has_value();
        }
        if (!manager.running())
            break;
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return managed;
}

// Whether a compositing manager runs: it shows a window only once the window has painted.
bool screen_composited(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != None;
}

// A small block of the client area's pixels, as the program has painted them.
std::vector<unsigned long> client_pixels(Display* display, Window window)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, 2, 2, 8, 8, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// Where the window was seen, and what its client area held, at one moment.
struct Sighting {
    ScreenRect client;
    std::vector<unsigned long> pixels;
};

// Under a real window manager the frame, title bar included, is what the rule centres, to the
// screen's pixel and from the first moment the window is seen: no jump once the frame is known,
// and a client area of exactly the size the program asked for.
class FramedProgramWindow : public ::testing::TestWithParam<Framing> {};

TEST_P(FramedProgramWindow, isCentredByItsOuterRectangleFromItsFirstAppearance)
{
    VirtualDisplay server;
    TemporaryFolder folder("quorvane-framed");
    TemporaryFolder home("quorvane-wm-home");
    DisplayConnection display = open_display(server);
    ASSERT_TRUE(display) << "cannot connect to " << server.name();
    const std::string manager_name = GetParam().manager;
    const std::string manager_program = program_on_path(manager_name);
    ASSERT_FALSE(manager_program.empty()) << manager_name << " is not installed";

    const ManagerLaunch launch = launch_of(manager_name);
    ChildOptions manager_options;
    manager_options.arguments = {manager_program};
    manager_options.arguments.insert(manager_options.arguments.end(), launch.arguments.begin(), launch.arguments.end());
    manager_options.silence_stderr = true;
    manager_options.set_environment = {{"DISPLAY", server.name()},
                                       {"HOME", home.path().string()},
                                       {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                       {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                                       {"XDG_RUNTIME_DIR", home.path().string()},
                                       // Nor the accessibility bus, which would outlive the test.
                                       {"NO_AT_BRIDGE", "1"},
                                       {"QT_ACCESSIBILITY", "0"}};
    std::optional<PrivateSessionBus> bus;
    if (launch.needs_bus) {
        bus.emplace(home);
        manager_options.set_environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
    } else {
        manager_options.unset_environment = {"DBUS_SESSION_BUS_ADDRESS"};
    }
    ChildProcess manager(manager_options);
    // KWin and Mutter take a few seconds to start on a loaded machine.
    const auto manager_deadline = Clock::now() + 30s;
    ASSERT_TRUE(manager_manages_windows(display.get(), manager, manager_deadline))
        << manager_name << " did not take charge of the screen";
    while (launch.composites && !screen_composited(display.get()) && Clock::now() < manager_deadline)
        ASSERT_FALSE(manager.wait_for_exit(Clock::now() + 20ms)) << manager_name << " ended at start";
    const bool composited = screen_composited(display.get());
    ASSERT_EQ(composited, launch.composites) << manager_name << (composited ? " composites" : " does not composite");

    ChildOptions options = game_options(server, folder);
    options.set_environment["QT_SCALE_FACTOR"] = GetParam().scale;
    ChildProcess game(options);
    std::vector<Window> shown;
    ASSERT_NO_FATAL_FAILURE(shown = windows_once_shown(display.get(), game, true));
    ASSERT_EQ(shown.size(), 1u) << "expected the main window alone";
    const Window window = shown.front();

    // The manager's frame settles within moments of the map; the window must not move after it.
    std::vector<Sighting> sightings;
    for (const auto settled = Clock::now() + 500ms; Clock::now() < settled;) {
        // With the server held, the place and the pixels are of one moment.
        XGrabServer(display.get());
        sightings.push_back({client_rectangle(display.get(), window), client_pixels(display.get(), window)});
        XUngrabServer(display.get());
        XFlush(display.get());
        std::this_thread::sleep_for(2ms);
    }
    const auto extents = property<long>(display.get(), window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    ASSERT_TRUE(extents && extents->size() == 4) << GetParam().manager << " reported no frame extents";
    const long left = (*extents)[0];
    const long right = (*extents)[1];
    const long top = (*extents)[2];
    const long bottom = (*extents)[3];
    EXPECT_GT(top, 0) << GetParam().manager << " gave the window no title bar";

    const ScreenRect client = client_rectangle(display.get(), window);
    // The layout's 486 pixels across, scaled and rounded as Qt rounds a window's size.
    const double scale = std::stod(GetParam().scale);
    EXPECT_EQ(client.width, static_cast<int>(std::floor(486 * scale + 0.5)));
    const auto asked = asked_size(display.get(), window);
    ASSERT_TRUE(asked) << "the program asked for no size";
    EXPECT_EQ(client.width, asked->first) << "the window manager changed the width asked for";
    EXPECT_EQ(client.height, asked->second) << "the window manager changed the height asked for";
    const ScreenRect outer{client.x - static_cast<int>(left), client.y - static_cast<int>(top),
                           client.width + static_cast<int>(left + right),
                           client.height + static_cast<int>(top + bottom)};
    // Mutter's frame window also holds invisible borders to resize by, beyond the extents.
    const ScreenRect frame = frame_rectangle(display.get(), window);
    EXPECT_TRUE(frame.x <= outer.x && frame.y <= outer.y && frame.x + frame.width >= outer.x + outer.width &&
                frame.y + frame.height >= outer.y + outer.height)
        << "the frame extents do not describe the frame: " << frame << " does not hold " << outer;
    const auto [expected_left, expected_top] = centred_on_screen(display.get(), outer.width, outer.height);
    EXPECT_EQ(outer.x, expected_left);
    EXPECT_EQ(outer.y, expected_top);
    // A compositing manager shows the window once it has painted; any other shows its frame at
    // once.
    if (composited) {
        const std::vector<unsigned long> painted = client_pixels(display.get(), window);
        const auto first_painted = std::find_if(sightings.begin(), sightings.end(),
                                                [&](const Sighting& seen) { return seen.pixels == painted; });
        ASSERT_NE(first_painted, sightings.end()) << "the window was never seen painted";
        EXPECT_EQ(first_painted->client, client) << "the window moved after it was painted";
    } else {
        EXPECT_EQ(sightings.front().client, client) << "the window moved after it appeared";
    }

    ask_to_close(display.get(), window);
    const auto ended = game.wait_for_exit(Clock::now() + 20s);
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    EXPECT_TRUE(ended->exited_with(0)) << ended->describe();
    // Fluxbox at times leaves a polite request unanswered; the test has no use for its leaving.
    manager.terminate(Clock::now() + 1s);
}

// Every manager at every scale the desktops offer. Openbox answers the frame request for the
// window itself, fluxbox only one made for the root window; KWin and fvwm offer no request, so the
// frame is known only once the window is mapped; the compositing managers (KWin, Mutter, Xfwm4,
// Metacity) show a window once it has painted. At fractional scales the rule's pixel is often not
// one of the program's own.
std::vector<Framing> managers_and_scales()
{
    std::vector<Framing> cases;
    for (const char* manager : {"openbox", "fluxbox", "kwin_x11", "mutter", "fvwm", "icewm", "xfwm4", "metacity"})
        for (const char* scale : {"1", "1.25", "1.5", "1.75", "2"})
            cases.push_back({manager, scale});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ManagersAndScales, FramedProgramWindow, ::testing::ValuesIn(managers_and_scales()),
                         [](const ::testing::TestParamInfo<Framing>& test_info) {
                             std::string name = std::string(test_info.param.manager) + "_scale" + test_info.param.scale;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace

namespace {

// Runs xdotool on the server; false when it is missing or fails.
bool xdotool(const VirtualDisplay& server, const std::vector<std::string>& arguments)
{
    const std::string tool = program_on_path("xdotool");
    if (tool.empty())
        return false;
    ChildOptions options;
    options.arguments = {tool};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.set_environment = {{"DISPLAY", server.name()}};
    ChildProcess run(options);
    const std::optional<ChildExit> ended = run.wait_for_exit(Clock::now() + 10s);
    return ended && ended->exited_with(0);
}

// The first window of the program other than `main` that shows within the deadline, if any.
std::optional<Window> other_window(Display* display, ChildProcess& game, Window main, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        for (const Window window : windows_of(display, game.pid()))
            if (window != main)
                return window;
        if (game.wait_for_exit(Clock::now() + 5ms))
            return std::nullopt;
    }
    return std::nullopt;
}

// Waits until the program shows no window but `main`; false at the deadline.
bool only_main_left(Display* display, ChildProcess& game, Window main, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        const std::vector<Window> shown = windows_of(display, game.pid());
        if (shown.size() == 1 && shown.front() == main)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

} // namespace

// The real program on files that would make it wait for ever: a countries.txt that never ends
// shows the progress box, whose close box ends the new game with the failure box; a FIFO with
// no reader as transmis.txt fails the export at once; and the window then closes as ever.
TEST(ProgramWindow, neverWaitsOnAFileThatWouldHoldIt)
{
    if (program_on_path("xdotool").empty())
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to click the program's button";
    VirtualDisplay server;
    TemporaryFolder folder("quorvane-wait");
    std::filesystem::create_symlink("/dev/zero", folder.path() / "countries.txt");
    DisplayConnection display = open_display(server);
    ASSERT_TRUE(display) << "cannot connect to " << server.name();
    ChildProcess game(game_options(server, folder));
    std::vector<Window> shown;
    ASSERT_NO_FATAL_FAILURE(shown = windows_once_shown(display.get(), game, false));
    ASSERT_EQ(shown.size(), 1u);
    const Window main = shown.front();
    // "Commencement" at its place in the client area, below the menu bar.
    constexpr int client_height = 280;
    const int menu_height = client_rectangle(display.get(), main).height - client_height;
    const std::string id = std::to_string(main);

    auto clicked = Clock::now();
    ASSERT_TRUE(xdotool(server, {"mousemove", "--window", id, std::to_string(344 + 40),
                                 std::to_string(menu_height + 151 + 16), "click", "1"}));
    const std::optional<Window> progress = other_window(display.get(), game, main, clicked + 10s);
    ASSERT_TRUE(progress) << "no progress box showed while countries.txt was read";
    std::cout << "progress box after " << seconds_since(clicked) << " s\n";
    // The application title, as the failure box bears.
    EXPECT_EQ(utf8_title(display.get(), *progress), "quorvane");

    clicked = Clock::now();
    ask_to_close(display.get(), *progress);
    std::optional<Window> failure;
    while (Clock::now() < clicked + 10s && (!failure || *failure == *progress))
        failure = other_window(display.get(), game, main, clicked + 10s);
    ASSERT_TRUE(failure && *failure != *progress) << "no failure box after the progress box was closed";
    std::cout << "failure box " << seconds_since(clicked) << " s after the progress box was closed\n";
    ask_to_close(display.get(), *failure);
    ASSERT_TRUE(only_main_left(display.get(), game, main, Clock::now() + 10s)) << "the failure box did not close";

    ASSERT_EQ(::mkfifo((folder.path() / "transmis.txt").c_str(), 0600), 0);
    ASSERT_TRUE(xdotool(server, {"windowfocus", "--sync", id}));
    clicked = Clock::now();
    ASSERT_TRUE(xdotool(server, {"key", "--window", id, "ctrl+p"}));
    const std::optional<Window> export_failure = other_window(display.get(), game, main, clicked + 10s);
    ASSERT_TRUE(export_failure) << "the export to a FIFO without a reader showed no failure box";
    std::cout << "export's failure box after " << seconds_since(clicked) << " s\n";
    ask_to_close(display.get(), *export_failure);
    ASSERT_TRUE(only_main_left(display.get(), game, main, Clock::now() + 10s)) << "the failure box did not close";
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(folder.path() / "transmis.txt")));

    ask_to_close(display.get(), main);
    const std::optional<ChildExit> ended = game.wait_for_exit(Clock::now() + 20s);
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    EXPECT_TRUE(ended->exited_with(0)) << ended->describe();
}
