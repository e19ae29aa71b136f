#include "companion/SparkleEmitterView.h"

#include "companion/CatRandomSource.h"

#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace meterix {

namespace {

constexpr int kParticleCount = 12;
constexpr double kFlightSeconds = 0.8;
constexpr std::chrono::milliseconds kStep{16};

// The system's yellow, cyan, pink, orange and white.
const std::array<QColor, 5>& sparkleColors() {
    static const std::array<QColor, 5> colors{QColor(255, 204, 0), QColor(50, 173, 230), QColor(255, 45, 85),
                                              QColor(255, 149, 0), QColor(255, 255, 255)};
    return colors;
}

// A draw from [low, high] held there whatever the source answers.
double drawWithin(CatRandomSource& random, double low, double high) {
    const double v = random.wait(low, high);
    return std::isfinite(v) ? std::clamp(v, low, high) : low;
}

} // namespace

SparkleEmitterView::SparkleEmitterView(CatMotion motion, QWidget* parent, CatRandomSource* random)
    : QWidget(parent), random_(random ? *random : CatRandomSource::system()), clock_(kStep, motion, this) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&progress_, &CatAnimatedValue::valueChanged, this, &SparkleEmitterView::place);
}

void SparkleEmitterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window brought back from the taskbar is not a new appearance.
    if (!event->spontaneous()) emitParticles();
}

// Twelve dots at the centre, then each one's flight out: the eased progress
// carries every dot from its start to its end together.
void SparkleEmitterView::emitParticles() {
    start_.clear();
    end_.clear();
    for (int i = 0; i < kParticleCount; ++i) {
        SparkleParticle p;
        p.id = QUuid::createUuid();
        const int pick = std::min(int(drawWithin(random_, 0, 5)), int(sparkleColors().size()) - 1);
        p.color = sparkleColors()[size_t(pick)];
        p.size = drawWithin(random_, 2, 4);
        start_.append(p);
    }
    for (SparkleParticle p : start_) {
        const double angle = drawWithin(random_, 0, 2 * std::numbers::pi);
        const double distance = drawWithin(random_, 12, 28);
        p.x = std::cos(angle) * distance;
        p.y = std::sin(angle) * distance;
        p.scale = 1;
        p.opacity = 0;
        end_.append(p);
    }
    progress_.animateTo(0, CatAnimation::immediate());
    place(0);
    progress_.animateTo(1, CatAnimation::easeOut(kFlightSeconds));
}

void SparkleEmitterView::place(double t) {
    particles_.clear();
    for (qsizetype i = 0; i < start_.size() && i < end_.size(); ++i) {
        const SparkleParticle& a = start_[i];
        const SparkleParticle& b = end_[i];
        SparkleParticle p = a;
        p.x = a.x + (b.x - a.x) * t;
        p.y = a.y + (b.y - a.y) * t;
        p.scale = a.scale + (b.scale - a.scale) * t;
        p.opacity = a.opacity + (b.opacity - a.opacity) * t;
        particles_.append(p);
    }
    update();
}

void SparkleEmitterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (const SparkleParticle& s : particles_) {
        if (s.opacity <= 0) continue;
        p.setOpacity(s.opacity);
        p.setBrush(s.color);
        const double d = s.size * s.scale;
        p.drawEllipse(QRectF(centre.x() + s.x - d / 2, centre.y() + s.y - d / 2, d, d));
    }
}

} // namespace meterix
