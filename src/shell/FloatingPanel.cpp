#include "shell/FloatingPanel.h"

#include "platform/ui/X11WindowTraits.h"
#include "shell/ScreenPlacementEngine.h"

#include <QEvent>
#include <QWindow>

#include <cmath>

namespace meterix {

FloatingPanel::FloatingPanel(const QRectF& contentRect, QWidget* content)
    : QWidget(nullptr, panelFlags()), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The bar is never the active window: without this its segments' tooltips
    // would never show.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Meterix"));
    if (content_) {
        content_->setParent(this);
        content_->installEventFilter(this);
    }
    setFrame(contentRect);
    if (X11WindowTraits::isAvailable()) {
        // The window manager reads these when it first manages the window.
        winId();
        X11WindowTraits::applyFloatingTraits(windowHandle());
        shaped_ = !X11WindowTraits::compositorRunning();
        hiddenByShape_ = X11WindowTraits::hideByEmptyShape(windowHandle());
    }
}

Qt::WindowFlags FloatingPanel::panelFlags() {
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint;
}

void FloatingPanel::setSolidRegion(const QRegion& region, bool uncoveredRepainted) {
    solidRegion_ = region;
    // Until the reveal the window keeps its empty shape; the reveal cuts it then.
    if (!shaped_ || !windowHandle() || hiddenByShape_) return;
    // The shape goes to the X window alone: a widget mask would also make Qt
    // cut every flush of the window into one piece per row of the rounded
    // outline, and upload each piece on its own.
    const auto reshape = [this, &region] {
        windowHandle()->setMask(region.isEmpty() ? QRegion(rect()) : region);
    };
    // Each step of the cat grows the shape by a few cells; their exposure
    // would only flush again the pixels the cat's repaint is about to send.
    if (uncoveredRepainted)
        X11WindowTraits::withoutExposures(windowHandle(), reshape);
    else
        reshape();
}

QRectF FloatingPanel::frame() const { return QRectF(placed_.rect()); }

void FloatingPanel::setFrame(const QRectF& frame) {
    const QRect r = ScreenPlacementEngine::windowRect(frame);
    placed_.place(r);
    // A hidden window gets no resize event; the content follows at once anyway.
    if (content_) content_->setGeometry(QRect(QPoint(), r.size()));
}

void FloatingPanel::setOrigin(const QPointF& origin) {
    const QPoint p = ScreenPlacementEngine::windowRect(QRectF(origin, QSizeF(1, 1))).topLeft();
    placed_.place(QRect(p, placed_.rect().size()));
}

void FloatingPanel::reveal() {
    if (revealed_) return;
    revealed_ = true;
    if (hiddenByShape_) {
        hiddenByShape_ = false;
        // Cut to the solid parts first where that is the shape it keeps, so
        // no frame shows the whole rectangle.
        if (shaped_) setSolidRegion(solidRegion_);
        X11WindowTraits::clearEmptyShape(windowHandle(), !shaped_);
    }
    if (!isVisible()) show();
}

void FloatingPanel::orderFront() {
    if (!revealed_ && !hiddenByShape_) return;
    if (!isVisible()) show();
    raise();
}

void FloatingPanel::setTakesKeyboard(bool takes) {
    QWindow* handle = windowHandle();
    if (!handle) return;
    // The window's own flag: the widget's would unmap and map the window again.
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
    if (takes && isVisible()) handle->requestActivate();
}

bool FloatingPanel::isWindow(const QObject* window) const {
    return window && windowHandle() && window == windowHandle();
}

void FloatingPanel::moveEvent(QMoveEvent* event) {
    placed_.reported();
    QWidget::moveEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    placed_.reported();
    if (content_) content_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Paint && !painted_ && isVisible()) {
        painted_ = true;
        Q_EMIT firstPainted();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace meterix
