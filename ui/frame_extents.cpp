// SPDX-License-Identifier: MIT
#include "frame_extents.h"

#include <QGuiApplication>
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
#include <memory>
#include <thread>
#include <vector>
#endif

#if QUORVANE_FRAME_REQUEST
namespace {

// Long enough for a window manager on a loaded machine; a window manager that never answers
// costs this once, at the first show.
constexpr std::chrono::milliseconds answer_wait{300};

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
};

// All four asked for at once: one round trip to the server, not four.
Atoms atoms(xcb_connection_t* connection)
{
    const char* const names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_FRAME_EXTENTS"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t found[4];
    for (int i = 0; i < 4; ++i) {
        xcb_generic_error_t* error = nullptr;
        const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], &error));
        const ErrorPtr failure(error);
        found[i] = reply && !failure ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    return {found[0], found[1], found[2], found[3]};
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

// A running EWMH window manager that lists the request among what it supports.
bool manager_offers_request(xcb_connection_t* connection, xcb_window_t root, const Atoms& names)
{
    const auto manager = property(connection, root, names.check, XCB_ATOM_WINDOW, 1);
    // The check window names itself while the manager runs; a stale root property does not.
    if (manager.size() != 1 || property(connection, manager.front(), names.check, XCB_ATOM_WINDOW, 1) != manager)
        return false;
    const auto supported = property(connection, root, names.supported, XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), names.request) != supported.end();
}

} // namespace
#endif

std::optional<QMargins> requested_frame_extents(QWidget& window)
{
#if QUORVANE_FRAME_REQUEST
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return std::nullopt;
    const xcb_window_t root = screen->root;
    const Atoms names = atoms(connection);
    if (names.request == static_cast<xcb_atom_t>(XCB_ATOM_NONE) || !manager_offers_request(connection, root, names))
        return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = names.request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The manager answers by setting the property on the window; each look is a round trip,
    // so it has had the message before the first look.
    const auto deadline = std::chrono::steady_clock::now() + answer_wait;
    for (;;) {
        const auto frame = property(connection, id, names.extents, XCB_ATOM_CARDINAL, 4);
        if (frame.size() == 4) { // left, right, top, bottom, in the screen's pixels
            const qreal ratio = window.devicePixelRatioF();
            const auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
            return QMargins(logical(frame[0]), logical(frame[2]), logical(frame[1]), logical(frame[3]));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}
