// SPDX-License-Identifier: MIT
// Asking the X11 window manager for the frame's size, and placing the window with it.
#include "frame_extents.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <QWidget>

// Only over X11, and only with a Qt that has its X11 platform.
#if QUORVANE_XCB && QT_CONFIG(xcb)
#define QUORVANE_FRAME_REQUEST 1
#else
#define QUORVANE_FRAME_REQUEST 0
#endif

#if QUORVANE_FRAME_REQUEST
#include <QtGui/qguiapplication_platform.h>
// The connection Qt's X11 platform holds, spoken to directly for the one request Qt lacks.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>
#endif

#if QUORVANE_FRAME_REQUEST
namespace {

// Long enough for a window manager on a loaded machine; a window manager that never answers
// costs this once, at the first show. Part of it goes to the proper request alone.
constexpr std::chrono::milliseconds answer_wait{300};
constexpr std::chrono::milliseconds proper_answer_wait{150};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;
// An error is taken here rather than queued on Qt's connection, where Qt would report it:
// a window that went away (a stale check window) is an ordinary answer, not a fault.
using ErrorPtr = ReplyPtr<xcb_generic_error_t>;

struct Atoms {
    xcb_atom_t check = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t extents = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t maximized_across = XCB_ATOM_NONE;
    xcb_atom_t maximized_down = XCB_ATOM_NONE;
    xcb_atom_t full_screen = XCB_ATOM_NONE;
};

// All asked for at once: one round trip to the server, not one each.
Atoms atoms(xcb_connection_t* connection)
{
    constexpr std::size_t count = 8;
    const char* const names[count] = {
        "_NET_SUPPORTING_WM_CHECK",     "_NET_SUPPORTED",          "_NET_REQUEST_FRAME_EXTENTS",
        "_NET_FRAME_EXTENTS",           "_NET_WM_STATE",           "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_FULLSCREEN"};
    xcb_intern_atom_cookie_t cookies[count];
    for (std::size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t found[count];
    for (std::size_t i = 0; i < count; ++i) {
        xcb_generic_error_t* error = nullptr;
        const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], &error));
        const ErrorPtr failure(error);
        found[i] = reply && !failure ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    return {found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7]};
}

// The 32-bit items of a property, or none when it is missing or of another type.
std::vector<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                    std::uint32_t longest)
{
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, longest), &error));
    const ErrorPtr failure(error);
    if (failure || !reply || reply->type != type || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

// Whether any window manager runs: one, and only one, client redirects the root's children.
bool manager_runs(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), &error));
    const ErrorPtr failure(error);
    // Unknown counts as running: the window is then placed as before, by Qt.
    return failure || !attributes || (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

// A running EWMH window manager that lists `feature` among what it supports.
bool manager_supports(xcb_connection_t* connection, xcb_window_t root, const Atoms& names, xcb_atom_t feature)
{
    const auto manager = property(connection, root, names.check, XCB_ATOM_WINDOW, 1);
    // The check window names itself while the manager runs; a stale root property does not.
    if (manager.size() != 1 || property(connection, manager.front(), names.check, XCB_ATOM_WINDOW, 1) != manager)
        return false;
    const auto supported = property(connection, root, names.supported, XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

// The frame extents (left, right, top, bottom) on the first of `targets` the manager has set
// them on.
std::optional<std::vector<std::uint32_t>> answer_on(xcb_connection_t* connection,
                                                    std::initializer_list<xcb_window_t> targets, const Atoms& names,
                                                    std::chrono::steady_clock::time_point deadline)
{
    // Each look is a round trip, so the manager has had the message before the first look.
    for (;;) {
        for (const xcb_window_t target : targets) {
            auto frame = property(connection, target, names.extents, XCB_ATOM_CARDINAL, 4);
            if (frame.size() == 4)
                return frame;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ask_frame_extents(xcb_connection_t* connection, xcb_window_t root, xcb_window_t about, const Atoms& names)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = about;
    message.type = names.request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// The frame the manager will give `window`. Fluxbox answers only a request made for the root
// window, with its theme's frame set on the root; it is asked that way when the proper request
// finds no answer for a while, its stale answer on the root cleared first, and a late answer to
// the proper request still counts.
std::optional<std::vector<std::uint32_t>> frame_extents(xcb_connection_t* connection, xcb_window_t root,
                                                        xcb_window_t window, const Atoms& names)
{
    const auto start = std::chrono::steady_clock::now();
    ask_frame_extents(connection, root, window, names);
    if (auto frame = answer_on(connection, {window}, names, start + proper_answer_wait))
        return frame;
    xcb_delete_property(connection, root, names.extents);
    ask_frame_extents(connection, root, root, names);
    auto frame = answer_on(connection, {window, root}, names, start + answer_wait);
    xcb_delete_property(connection, root, names.extents);
    xcb_flush(connection);
    return frame;
}

// The window's X11 connection, screen and id; none off X11.
struct X11Window {
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
    xcb_window_t id = 0;
};

std::optional<X11Window> x11_window(QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return std::nullopt;
    return X11Window{connection, screen, static_cast<xcb_window_t>(window.winId())};
}

ReplyPtr<xcb_get_geometry_reply_t> geometry_of(const X11Window& x11)
{
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x11.connection, xcb_get_geometry(x11.connection, x11.id), &error));
    const ErrorPtr failure(error);
    return failure ? nullptr : std::move(geometry);
}

// Where the client area goes, in the screen's pixels, for a frame of these extents (left, right,
// top, bottom) around it. The X screen spans every monitor.
QPoint client_point(const X11Window& x11, const xcb_get_geometry_reply_t& geometry,
                    const std::vector<std::uint32_t>& frame, FramePlacement place)
{
    const auto left = static_cast<int>(frame[0]);
    const auto right = static_cast<int>(frame[1]);
    const auto top = static_cast<int>(frame[2]);
    const auto bottom = static_cast<int>(frame[3]);
    const QRect desktop(0, 0, x11.screen->width_in_pixels, x11.screen->height_in_pixels);
    const QSize outer(geometry.width + 2 * geometry.border_width + left + right,
                      geometry.height + 2 * geometry.border_width + top + bottom);
    return place(desktop, outer) + QPoint(left, top);
}

void configure_position(const X11Window& x11, QPoint client)
{
    const std::uint32_t at[] = {static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y())};
    xcb_configure_window(x11.connection, x11.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(x11.connection);
}

// The client area's top-left corner on the screen; none once the window has gone.
std::optional<QPoint> client_on_root(const X11Window& x11)
{
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_translate_coordinates_reply_t> on_root(xcb_translate_coordinates_reply(
        x11.connection, xcb_translate_coordinates(x11.connection, x11.id, x11.screen->root, 0, 0), &error));
    const ErrorPtr lost(error);
    if (lost || !on_root)
        return std::nullopt;
    return QPoint(on_root->dst_x, on_root->dst_y);
}

// The window's viewable client area's top-left corner on the screen, and the frame extents the
// manager has set on it, once it has both; none if the deadline passes first.
std::optional<std::pair<QPoint, std::vector<std::uint32_t>>>
managed_frame(const X11Window& x11, const Atoms& names, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x11.connection, xcb_get_window_attributes(x11.connection, x11.id), &error));
        const ErrorPtr failure(error);
        if (failure)
            return std::nullopt;
        auto frame = property(x11.connection, x11.id, names.extents, XCB_ATOM_CARDINAL, 4);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && frame.size() == 4) {
            const std::optional<QPoint> client = client_on_root(x11);
            if (!client)
                return std::nullopt;
            return std::pair{*client, std::move(frame)};
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace
#endif

FramePlaced place_before_map(QWidget& window, FramePlacement place)
{
#if QUORVANE_FRAME_REQUEST
    const std::optional<X11Window> x11 = x11_window(window);
    if (!x11)
        return FramePlaced::not_at_all;
    const xcb_window_t root = x11->screen->root;
    // No window manager, no frame: the window's own rectangle is its outer one.
    std::vector<std::uint32_t> frame(4, 0);
    FramePlaced placed = FramePlaced::exactly;
    if (manager_runs(x11->connection, root)) {
        const Atoms names = atoms(x11->connection);
        std::optional<std::vector<std::uint32_t>> answer;
        if (manager_supports(x11->connection, root, names, names.request))
            answer = frame_extents(x11->connection, root, x11->id, names);
        if (answer)
            frame = *answer;
        else
            placed = FramePlaced::check_on_map;
    }
    const ReplyPtr<xcb_get_geometry_reply_t> geometry = geometry_of(*x11);
    if (!geometry)
        return FramePlaced::not_at_all;
    const QPoint client = client_point(*x11, *geometry, frame, place);

    // Qt is told first, to the nearest of its own pixels; move() places the client area at its
    // point plus the frame Qt knows so far, if any. The exact pixel is then set on the window.
    const qreal ratio = window.devicePixelRatioF();
    const QPoint logical(qRound(client.x() / ratio), qRound(client.y() / ratio));
    window.move(logical - (window.geometry().topLeft() - window.pos()));
    configure_position(*x11, client);
    return placed;
#else
    Q_UNUSED(window);
    Q_UNUSED(place);
    return FramePlaced::not_at_all;
#endif
}

void place_frame_once_mapped(QWidget& window, FramePlacement place)
{
#if QUORVANE_FRAME_REQUEST
    const std::optional<X11Window> x11 = x11_window(window);
    if (!x11)
        return;
    const Atoms names = atoms(x11->connection);
    if (!manager_supports(x11->connection, x11->screen->root, names, names.extents))
        return;
    // Nothing is painted while this waits: the event loop has not run since the map.
    const auto deadline = std::chrono::steady_clock::now() + answer_wait;
    const auto managed = managed_frame(*x11, names, deadline);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry = geometry_of(*x11);
    if (!managed || !geometry)
        return;
    // A window the manager has made maximised or full screen (too large for the screen, or by a
    // rule of the player's) stays as the manager has made it.
    const auto state = property(x11->connection, x11->id, names.state, XCB_ATOM_ATOM, 64);
    for (const xcb_atom_t filling : {names.maximized_across, names.maximized_down, names.full_screen})
        if (std::find(state.begin(), state.end(), filling) != state.end())
            return;
    const QPoint client = client_point(*x11, *geometry, managed->second, place);
    if (client == managed->first)
        return;
    // Qt learns the new place from the manager's notice, as after a move by the player. The
    // manager moves the window when it comes to the request; until it has, nothing is painted,
    // so that a compositing manager never shows the window at its first place.
    configure_position(*x11, client);
    while (client_on_root(*x11).value_or(client) != client && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#else
    Q_UNUSED(window);
    Q_UNUSED(place);
#endif
}
