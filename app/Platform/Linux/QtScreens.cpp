/*
 * Answers which screens exist from Qt, and where the pointer is and what it presses from the X
 * server. Nothing is cached: Qt's screen signals, connected in the constructor and per screen in
 * watch(), come out as changed(), and screens() builds its list anew on each call. pointer() and
 * pressedButtons() each make their own query through askServer() and fall back to Qt when it
 * returns none.
 */
#include "app/Platform/Linux/QtScreens.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace pelk {

QtScreens::QtScreens(QObject* parent) : Screens(parent)
{
    if (!qGuiApp)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT changed();
    });
    // A removed screen needs no disconnecting: its connections from watch() end with the QScreen
    // object.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Screens::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &Screens::changed);
}

QtScreens::~QtScreens() = default;

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::changed);
}

std::vector<ScreenInfo> QtScreens::screens() const
{
    std::vector<ScreenInfo> result;
    if (!qGuiApp)
        return result;
    // Qt lists the primary screen first.
    for (const QScreen* screen : QGuiApplication::screens())
        result.push_back(ScreenInfo{screen->name(), screen->geometry(), screen->availableGeometry()});
    return result;
}

namespace {

struct PointerState {
    QPoint position;
    Qt::MouseButtons buttons;
};

std::optional<PointerState> askServer()
{
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection)
        return std::nullopt;
    // Blocks until the server answers. The reply is allocated by xcb and belongs to the caller,
    // hence the free() below.
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, XcbProperties::rootOf(connection)), nullptr);
    if (!reply)
        return std::nullopt;
    PointerState state{QPoint(reply->root_x, reply->root_y), Qt::NoButton};
    // The mask carries modifier keys as well as buttons, so single bits are tested. X numbers the
    // middle button 2 and the right one 3.
    if (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1)
        state.buttons |= Qt::LeftButton;
    if (reply->mask & XCB_KEY_BUT_MASK_BUTTON_2)
        state.buttons |= Qt::MiddleButton;
    if (reply->mask & XCB_KEY_BUT_MASK_BUTTON_3)
        state.buttons |= Qt::RightButton;
    std::free(reply);
    return state;
}

} // namespace

QPoint QtScreens::pointer() const
{
    if (auto state = askServer())
        return state->position;
    return QCursor::pos();
}

Qt::MouseButtons QtScreens::pressedButtons() const
{
    if (auto state = askServer())
        return state->buttons;
    return QGuiApplication::mouseButtons();
}

} // namespace pelk
