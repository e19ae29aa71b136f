// Under a real X server: a reshape made through X11WindowTraits::withoutExposures
// brings no exposure of what it uncovers, while a plain reshape does, and once
// it is done the window hears of exposures from anything else again (another
// window moving off it). And the bar's window is mapped as soon as it is
// ordered front, but with empty bounding and input shapes (nothing of it shown,
// no click taken) until its reveal cuts it to its solid parts (no compositor
// runs here). Exits 0 when all of these hold.
#include "platform/ui/X11WindowTraits.h"
#include "shell/FloatingPanel.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using meterix::X11WindowTraits;

namespace {

// What the window is told to repaint, as an exposure or as a paint event
// (Qt may turn one into the other).
struct Exposures : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        if (e->type() == QEvent::Expose) region += static_cast<QExposeEvent*>(e)->region();
        QT_WARNING_POP
        return false;
    }
};

// Runs the event loop until done() holds; false when it never does (a
// deadline for a broken run, not a wait for time to pass).
bool until(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

int fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

// The region a shape of the window covers, as the server holds it.
QRegion shapeOf(xcb_connection_t* c, xcb_window_t w, xcb_shape_kind_t kind) {
    QRegion region;
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, kind), nullptr);
    if (!reply) return region;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    std::free(reply);
    return region;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return mapped;
}

int barHiddenUntilRevealed(xcb_connection_t* c) {
    meterix::FloatingPanel panel(QRectF(300, 300, 200, 80));
    const QRegion solid(10, 10, 100, 40);
    panel.setSolidRegion(solid);
    panel.orderFront();
    const auto w = xcb_window_t(panel.winId());
    if (!until([&] { return viewable(c, w); })) return fail("the bar's window was not mapped when ordered front");
    if (!shapeOf(c, w, XCB_SHAPE_SK_BOUNDING).isEmpty()) return fail("the unrevealed bar shows something");
    if (!shapeOf(c, w, XCB_SHAPE_SK_INPUT).isEmpty()) return fail("the unrevealed bar takes clicks");
    panel.reveal();
    xcb_flush(c);
    if (shapeOf(c, w, XCB_SHAPE_SK_BOUNDING) != solid) return fail("the revealed bar is not cut to its solid parts");
    if (!shapeOf(c, w, XCB_SHAPE_SK_INPUT).contains(QRect(0, 0, 200, 80)))
        return fail("the revealed bar does not take clicks on its whole window");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !X11WindowTraits::isAvailable()) return fail("no X server");
    // Requests wait in the connection's buffer until something sends them.
    const auto send = [x11] { xcb_flush(x11->connection()); };

    QWindow window;
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 240, 100);
    window.setMask(QRegion(0, 0, 40, 100));
    Exposures exposures;
    window.installEventFilter(&exposures);
    window.show();
    if (!until([&] { return window.isExposed() && !exposures.region.isEmpty(); })) return fail("never shown");

    // Grown quietly by A, then plainly by B: B's exposure comes, A's never
    // does (the server sends them in the order of the requests).
    const QRegion a(40, 0, 80, 100);
    const QRegion b(120, 0, 120, 100);
    exposures.region = QRegion();
    X11WindowTraits::withoutExposures(&window, [&] { window.setMask(QRegion(0, 0, 120, 100)); });
    window.setMask(QRegion(0, 0, 240, 100));
    send();
    if (!until([&] { return exposures.region.intersects(b); }))
        return fail("a plain reshape brought no exposure");
    if (exposures.region.intersects(a)) return fail("the quiet reshape brought an exposure");

    // A window over part of A, then gone: that exposure is still heard of.
    QWindow cover;
    cover.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(window.x() + 50, window.y() + 10, 40, 40);
    cover.show();
    if (!until([&] { return cover.isExposed(); })) return fail("the covering window never showed");
    exposures.region = QRegion();
    cover.hide();
    send();
    if (!until([&] { return exposures.region.intersects(a); }))
        return fail("an exposure after the quiet reshape was not heard of");

    if (const int failed = barHiddenUntilRevealed(x11->connection())) return failed;

    std::printf("PASS: a quiet reshape brings no exposure; others still arrive; the bar is mapped hidden until "
                "its reveal\n");
    return 0;
}
