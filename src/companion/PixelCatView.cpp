#include "companion/PixelCatView.h"

#include "companion/PixelCatLoops.h"
#include "companion/PixelCatPointer.h"
#include "core/L10n.h"
#include "core/Localization.h"
#include "core/MeterixPreferences.h"

#include <QPainter>
#include <QWindow>

#include <utility>

namespace meterix {

PixelCatView::PixelCatView(std::unique_ptr<PixelCatEngine> engine, MeterixPreferences& preferences,
                           const Appearance& appearance, Localization& localization, Hooks hooks,
                           CatMotion motion, QWidget* parent)
    : QWidget(parent), preferences_(preferences), appearance_(appearance), hooks_(std::move(hooks)),
      engine_(std::move(engine)), motion_(*engine_, std::move(motion), this),
      breed_(preferences.pixelCatBreed()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A mask on this widget would repaint the whole band under it at every
    // step; a bare sibling over the band above the capsule takes the pointer.
    if (parent) setAttribute(Qt::WA_TransparentForMouseEvents);
    pointer_ = std::make_unique<PixelCatPointer>(
        parent ? parent : this, *engine_,
        [this]() -> std::optional<QRectF> {
            if (engine_->isBeingHeld()) return std::nullopt;
            const PixelCatPose now = pose();
            return catFrameRect().translated(-QPointF(now.hitAreaRect().topLeft()));
        },
        hooks_.setHoveringCat);
    engine_->setBarLink(this);
    loops_ = std::make_unique<PixelCatLoops>(*engine_, this);
    connect(loops_.get(), &PixelCatLoops::ticked, this, &PixelCatView::finishTick);
    engine_->setChangeHandler(
        [this](PixelCatEngine::Property p, CatAnimation how) { onEngineChange(p, how); });
    connect(&motion_, &PixelCatMotion::stepped, this, &PixelCatView::finishTick);
    connect(&motion_, &PixelCatMotion::moved, this, &PixelCatView::refresh);
    connect(&preferences_, &MeterixPreferences::pixelCatBreedRawChanged, this, [this] {
        breed_ = preferences_.pixelCatBreed();
        applyTexts();
        update(painted_);
    });
    connect(&localization, &Localization::preferenceChanged, this, &PixelCatView::applyTexts);
    applyTexts();
    refresh();
}

PixelCatView::~PixelCatView() {
    // Going away while hovered must not leave the bar refusing its own drags.
    pointer_->setHoveringCat(false);
    engine_->setChangeHandler({});
    loops_.reset();
    pointer_.reset();
    // While the view is still whole: a cat carried off tells the bar it is gone.
    engine_.reset();
}

// MARK: - Geometry

void PixelCatView::placeOver(const QRectF& capsule) {
    const QRectF r = PixelCatPose::over(capsule);
    const QRect g = PixelCatPose::outward(r);
    const bool widthChanged = r.width() != layerWidth_;
    layerWidth_ = r.width();
    if (g != geometry()) setGeometry(g);
    if (widthChanged && boundsApplied_) applyBounds();
    refresh();
}

double PixelCatView::layerWidth() const {
    return std::max(layerWidth_, 80.0);
}

void PixelCatView::applyBounds() {
    const auto [from, to] = PixelCatPose::walkRange(layerWidth());
    engine_->updateBounds(from, to);
    boundsApplied_ = true;
}

PixelCatPose PixelCatView::pose() const {
    PixelCatPose p;
    motion_.pose(p);
    p.drag = engine_->dragOffset();
    p.frame = engine_->currentFrame();
    p.facingLeft = engine_->isFacingLeft();
    p.held = engine_->isBeingHeld();
    p.sleeping = engine_->currentAction() == CatAction::sleeping;
    p.layerWidth = layerWidth();
    return p;
}

QRectF PixelCatView::catFrameRect() const {
    return pose().frameRect();
}

PixelCatView::Look PixelCatView::currentLook() const {
    const PixelCatPose p = pose();
    Look l;
    l.frame = p.frame;
    l.sprite = p.spriteTopLeft();
    l.facing = p.facing;
    l.held = p.held;
    if (p.sleeping) {
        l.zOpacity = p.zOpacity;
        l.bubble = p.bubbleRect();
    }
    l.heartOpacity = p.heartOpacity;
    if (p.showsHeart()) l.heart = p.heartRect();
    l.size = size();
    return l;
}

std::optional<QPointF> PixelCatView::landingPoint(double positionX) const {
    const QWidget* w = window();
    if (!w || !w->isVisible()) return std::nullopt;
    return mapToGlobal(PixelCatPose::standingPoint(positionX));
}

void PixelCatView::setCatDragging(bool dragging) {
    if (hooks_.setCatDragging) hooks_.setCatDragging(dragging);
}

// MARK: - State

void PixelCatView::onEngineChange(PixelCatEngine::Property property, CatAnimation how) {
    dispatching_ = true;
    motion_.follow(property, how);
    if (property == PixelCatEngine::Property::held && engine_->isBeingHeld()) pointer_->setHoveringCat(false);
    dispatching_ = false;
    refresh();
}

void PixelCatView::refresh() {
    if (dispatching_) return; // one refresh after the engine's change, not one per value
    // Within a loop tick or a step of the moving values, once at its end for
    // all of its changes (a step and its new frame, a hop and its heart).
    if ((loops_ && loops_->isTicking()) || motion_.isStepping()) {
        tickPending_ = true;
        return;
    }
    refreshNow(false);
}

void PixelCatView::finishTick() {
    if (!std::exchange(tickPending_, false)) return;
    // Drawn and told at once: posting them would wake the event loop again on
    // every tick for nothing else.
    refreshNow(true);
}

void PixelCatView::refreshNow(bool atOnce) {
    const PixelCatPose now = pose();
    if (QWidget* hitArea = pointer_ ? pointer_->area() : nullptr) {
        const QRect hit = now.hitAreaRect().translated(hitArea->parentWidget() == this ? QPoint() : pos());
        if (hit != hitArea->geometry()) hitArea->setGeometry(hit);
        hitArea->setVisible(isVisible());
    }
    // Everything drawn follows from the look: an unchanged look (a tick that
    // only repeats the frame) needs neither a region nor a repaint.
    const Look look = currentLook();
    if (looked_ && look == paintedLook_) return;
    looked_ = true;
    paintedLook_ = look;
    const QRect area = rect();
    const QRegion cells = painter_.cells(now).intersected(area);
    const QRect shadow = now.held ? QRect() : now.shadowRect().intersected(area);
    const QRect cellBounds = cells.boundingRect();
    // One rectangle to paint and send: the old and new cells, with the shadow
    // on the capsule only when it moved (a walking step). A cat that stays put
    // repaints nothing of the capsule, so nothing of the segments in it.
    QRect dirty = paintedCellBounds_ | cellBounds;
    if (shadow != paintedShadow_) dirty |= paintedShadow_ | shadow;
    paintedCellBounds_ = cellBounds;
    paintedShadow_ = shadow;
    QRegion drawn = cells;
    if (!shadow.isEmpty()) drawn += shadow;
    const bool reshaped = drawn != painted_;
    const bool told = !regionPending_; // else a telling is already on its way
    if (reshaped) {
        painted_ = drawn;
        regionPending_ = true;
    }
    if (atOnce) {
        // The window is reshaped first, so the repaint's pixels go out with
        // the new shape.
        tellPaintedRegion();
        if (!dirty.isEmpty()) repaint(dirty);
        return;
    }
    if (!dirty.isEmpty()) update(dirty);
    // Told once the engine's change is done, each telling reshapes the window.
    if (reshaped && told)
        QMetaObject::invokeMethod(this, &PixelCatView::tellPaintedRegion, Qt::QueuedConnection);
}

void PixelCatView::tellPaintedRegion() {
    if (!regionPending_) return;
    regionPending_ = false;
    Q_EMIT paintedRegionChanged(painted_);
}

void PixelCatView::setBarHovered(bool hovered) {
    if (hovered == barHovered_) return;
    barHovered_ = hovered;
    engine_->onBarHover(hovered);
}

void PixelCatView::applyTexts() {
    setAccessibleName(L10n::catCompanion(displayName(preferences_.pixelCatBreed())).text());
}

// MARK: - Events

void PixelCatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void PixelCatView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refresh();
}

void PixelCatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    engine_->viewAppeared();
    applyBounds();
    refresh();
}

void PixelCatView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pointer_->cancel();
    if (QWidget* hitArea = pointer_->area(); hitArea && hitArea->parentWidget() != this) hitArea->hide();
    engine_->viewDisappeared();
}

void PixelCatView::watchWindow() {
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (handle == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = handle;
    if (!handle) return;
    handle->installEventFilter(this);
    engine_->setApplicationVisible(handle->isExposed());
}

bool PixelCatView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
        // The window takes its new exposure before the event is sent, so it is
        // read here; each reshape of a shaped window brings an exposure, and a
        // round of the event loop for each would cost more than the reading.
        engine_->setApplicationVisible(watchedWindow_->isExposed());
    }
    return QWidget::eventFilter(watched, event);
}

// MARK: - Painting

void PixelCatView::paintEvent(QPaintEvent*) {
    if (engine_->isBeingHeld()) return; // the overlay shows the carried cat
    QPainter p(this);
    painter_.paint(p, pose(), breed_, motion_.isHopping(), appearance_.scheme());
}

} // namespace meterix
