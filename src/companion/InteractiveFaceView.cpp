#include "companion/InteractiveFaceView.h"

#include "companion/CatRandomSource.h"
#include "companion/FaceBlinkLoop.h"
#include "core/TimerSource.h"
#include "design/EndlessPulse.h"
#include "design/JellySprings.h"
#include "design/MeterixFont.h"
#include "design/Surface.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace meterix {

namespace {

constexpr double kBreathDepth = -0.5;
constexpr double kBlinkScale = 0.1;
constexpr double kStarPoints = 4.5;

// One row: eye, spacing, middle mark, spacing, eye.
struct Layout {
    double spacing;
    QSizeF eye;
    QSizeF mark;
};

Layout layoutOf(CharacterState s) {
    switch (s) {
    case CharacterState::energetic:
        return {3.5, {3.2, 3.2}, {3.5, 3.0}};
    case CharacterState::focused:
        return {3.0, {2.8, 2.8}, {2.8, 0.8}};
    case CharacterState::tired:
        return {3.0, {3, 3}, {2, 2}};
    case CharacterState::sleeping:
        return {2.5, {3.0, 0.9}, {5, 8}};
    case CharacterState::celebrating:
        return {3.0, {SymbolImage::boxSide(kStarPoints), SymbolImage::boxSide(kStarPoints)}, {4.0, 3.0}};
    }
    return {3, {3, 3}, {3, 3}};
}

// A quadratic curve in a frame whose top-left is origin (y grows downward).
QPainterPath curve(QPointF origin, QPointF from, QPointF control, QPointF to) {
    QPainterPath p(origin + from);
    p.quadTo(origin + control, origin + to);
    return p;
}

} // namespace

InteractiveFaceView::InteractiveFaceView(Appearance& appearance, CharacterState state, CatMotion motion,
                                         QSizeF pupilOffset, QWidget* parent, TimerSource* timers,
                                         CatRandomSource* random)
    : QWidget(parent), appearance_(appearance), state_(state), pupilOffset_(pupilOffset),
      animationClock_(std::chrono::milliseconds(16), motion) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (!timers) {
        ownTimers_ = std::make_unique<QtTimerSource>();
        timers = ownTimers_.get();
    }
    blink_ = std::make_unique<FaceBlinkLoop>(*timers, random ? *random : CatRandomSource::system(), [this](bool b) {
        eyeScale_.animateTo(b ? kBlinkScale : 1.0, CatAnimation::easeInOut(JellySprings::blink.duration));
    });
    connect(&eyeScale_, &CatAnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&appearance_, &Appearance::changed, this, qOverload<>(&QWidget::update));
    breathing_ = new EndlessPulse(appearance_, motion.clock, this, JellySprings::pulse.duration,
                                  EasedSpec::easeInOut(), true);
}

InteractiveFaceView::~InteractiveFaceView() = default;

void InteractiveFaceView::setPupilOffset(QSizeF offset) {
    if (offset == pupilOffset_) return;
    pupilOffset_ = offset;
    update();
}

bool InteractiveFaceView::isBlinking() const {
    return blink_->isBlinking();
}

double InteractiveFaceView::breathingOffset() const {
    return kBreathDepth * breathing_->value();
}

void InteractiveFaceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    blink_->start();
}

void InteractiveFaceView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    blink_->stop();
}

void InteractiveFaceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFace(p);
}

void InteractiveFaceView::paintFace(QPainter& p) {
    const Layout l = layoutOf(state_);
    const double total = 2 * l.eye.width() + 2 * l.spacing + l.mark.width();
    const QPointF origin((width() - total) / 2, height() / 2.0 + breathingOffset());
    const QColor primary = LabelColor::primary(appearance_.scheme());
    const QColor secondary = LabelColor::secondary(appearance_.scheme());
    auto eyeRect = [&](int i) {
        const double x = origin.x() + i * (l.eye.width() + 2 * l.spacing + l.mark.width());
        return QRectF(x, origin.y() - l.eye.height() / 2, l.eye.width(), l.eye.height());
    };
    const QRectF mark(origin.x() + l.eye.width() + l.spacing, origin.y() - l.mark.height() / 2, l.mark.width(),
                      l.mark.height());
    // Eyes that blink are squashed about their centre and follow the pointer.
    auto tracked = [&](int i) {
        const QRectF r = eyeRect(i).translated(pupilOffset_.width(), pupilOffset_.height());
        const double h = r.height() * eyeScale_.value();
        return QRectF(r.left(), r.center().y() - h / 2, r.width(), h);
    };
    p.setPen(Qt::NoPen);
    switch (state_) {
    case CharacterState::energetic:
        p.setBrush(primary);
        for (int i = 0; i < 2; ++i) p.drawEllipse(tracked(i));
        p.strokePath(curve(mark.topLeft(), {0, 1}, {1.75, 3}, {3.5, 1}), QPen(primary, 0.9, Qt::SolidLine, Qt::RoundCap));
        break;
    case CharacterState::focused:
        p.setBrush(primary);
        for (int i = 0; i < 2; ++i) p.drawRoundedRect(tracked(i), 1, 1);
        p.fillRect(mark, withOpacity(primary, 0.8));
        break;
    case CharacterState::tired: {
        const QPen slant(withOpacity(primary, 0.8), 0.9, Qt::SolidLine, Qt::RoundCap);
        p.strokePath(curve(eyeRect(0).topLeft(), {0, 1.5}, {1.5, 2}, {3, 2.5}), slant);
        p.strokePath(curve(eyeRect(1).topLeft(), {0, 2.5}, {1.5, 2}, {3, 1.5}), slant);
        p.setPen(QPen(withOpacity(primary, 0.7), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark);
        break;
    }
    case CharacterState::sleeping:
        p.setBrush(secondary);
        for (int i = 0; i < 2; ++i) p.drawRoundedRect(eyeRect(i), 0.45, 0.45);
        p.setPen(secondary);
        p.setFont(MeterixFont::rounded(8, QFont::Bold));
        p.drawText(mark.translated(0, -2.5), Qt::AlignCenter, QStringLiteral("z"));
        break;
    case CharacterState::celebrating:
        for (int i = 0; i < 2; ++i)
            SymbolImage::paint(p, eyeRect(i).center(), kStarPoints, QStringLiteral("star.fill"), primary);
        p.strokePath(curve(mark.topLeft(), {0, 0.5}, {2, 3.5}, {4, 0.5}), QPen(primary, 1, Qt::SolidLine, Qt::RoundCap));
        break;
    }
}

} // namespace meterix
