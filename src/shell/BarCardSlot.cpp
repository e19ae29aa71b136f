#include "shell/BarCardSlot.h"

#include "design/JellySprings.h"
#include "shell/BarLayout.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace meterix {

namespace {

constexpr double kArrivalTravel = 8; // how far from its place the card arrives
constexpr double kScrollStep = 40;   // a wheel notch moves a shortened card this far

QSize fullSize(const QWidget& card) {
    return card.sizeHint().expandedTo(card.minimumSize()).boundedTo(card.maximumSize());
}

} // namespace

BarCardSlot::BarCardSlot(QWidget& host, std::function<Place()> place, std::function<void(AIProviderType)> close,
                         std::function<bool()> animates)
    : QObject(&host), host_(host), where_(std::move(place)), close_(std::move(close)),
      animates_(std::move(animates)), arrival_(JellySprings::popover, 1.0) {
    connect(&arrival_, &SpringAnimator::valueChanged, this, &BarCardSlot::place);
}

void BarCardSlot::setFactory(Factory factory) {
    factory_ = std::move(factory);
    snapshot_.reset();
}

QSizeF BarCardSlot::cardSize() const {
    if (!card_) return {};
    const QSize hint = fullSize(*card_);
    const QMargins shadow = card_->contentsMargins();
    return QSizeF(std::max(0, hint.width() - shadow.left() - shadow.right()),
                  std::max(0, hint.height() - shadow.top() - shadow.bottom()));
}

void BarCardSlot::show(const std::optional<UsageSnapshot>& wanted) {
    if (wanted == snapshot_ && (card_ || !wanted)) return;
    // A newer reading of the provider whose card is open updates that card.
    if (wanted && card_ && snapshot_ && snapshot_->provider == wanted->provider && update_) {
        snapshot_ = wanted;
        update_(*wanted);
        return;
    }
    if (QWidget* old = card_.data()) {
        // The close comes from inside the card's own click: it goes at once from
        // sight and from the layout, and is deleted once that click has unwound.
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
        card_ = nullptr;
    }
    update_ = {};
    scroll_ = 0;
    snapshot_ = wanted;
    if (!wanted) return;
    const AIProviderType provider = wanted->provider;
    Card card = factory_(*wanted, [this, provider] { close_(provider); });
    card_ = card.widget;
    update_ = std::move(card.update);
    if (!card_) return;
    card_->setParent(&host_);
    card_->setObjectName(QStringLiteral("detailCard"));
    card_->installEventFilter(this);
    // Its shadow's room may reach over the capsule: the capsule stays on top
    // for clicks.
    card_->lower();
    card_->show();
    // It arrives from the bar's side, fading in; without motion it is simply there.
    const bool animate = animates_();
    arrival_.setTarget(animate ? 0.0 : 1.0, false);
    if (animate) {
        auto* fade = new QGraphicsOpacityEffect(card_);
        fade->setOpacity(0);
        card_->setGraphicsEffect(fade);
        arrival_.setTarget(1.0, true);
    }
}

void BarCardSlot::retell() {
    if (card_ && update_ && snapshot_) update_(*snapshot_);
}

void BarCardSlot::place() {
    if (!card_) return;
    const Place where = where_();
    // While arriving it stands a little towards the bar and fades in.
    const double t = std::clamp(arrival_.value(), 0.0, 1.2);
    const double shift = (1.0 - t) * kArrivalTravel * (where.upward ? 1.0 : -1.0);
    const QRectF slot = where.slot.translated(where.origin + QPointF(0, shift));
    const QMargins shadow = card_->contentsMargins();
    QRect at = BarLayout::outward(slot).marginsAdded(shadow);
    // A card that can be shortened takes its slot's height and scrolls within
    // itself, its buttons in sight.
    const int least = std::max(card_->minimumSizeHint().height(), card_->minimumHeight());
    if (least <= at.height()) {
        scroll_ = 0;
        card_->clearMask();
        card_->setGeometry(at);
        fadeIn(t);
        return;
    }
    // Else the card keeps its own height; a slot shorter than it shows the
    // part scrolled to, cut off at the slot's edges.
    const int full = fullSize(*card_).height();
    const double overflow = std::max(0.0, full - shadow.top() - shadow.bottom() - slot.height());
    scroll_ = std::clamp(scroll_, 0.0, overflow);
    at.setTop(at.top() - int(std::lround(scroll_)));
    at.setHeight(full);
    card_->setGeometry(at);
    if (overflow > 0) {
        const int top = scroll_ > 0 ? shadow.top() + int(std::lround(scroll_)) : 0;
        card_->setMask(QRect(0, top, at.width(), shadow.top() + int(std::lround(scroll_ + slot.height())) - top));
    } else {
        card_->clearMask();
    }
    fadeIn(t);
}

void BarCardSlot::fadeIn(double t) {
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(card_->graphicsEffect())) {
        if (arrival_.state() == QAbstractAnimation::Running) fade->setOpacity(std::clamp(t, 0.0, 1.0));
        else card_->setGraphicsEffect(nullptr); // arrived: drawn directly again
    }
}

bool BarCardSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched != card_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::LayoutRequest) Q_EMIT resized();
    // A card shortened to its slot scrolls under the wheel.
    if (event->type() == QEvent::Wheel && !card_->mask().isEmpty()) {
        scroll_ -= static_cast<QWheelEvent*>(event)->angleDelta().y() / 120.0 * kScrollStep;
        place();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace meterix
