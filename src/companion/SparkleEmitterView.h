#pragma once

#include "companion/CatAnimatedValue.h"

#include <QColor>
#include <QList>
#include <QUuid>
#include <QWidget>

namespace meterix {

class CatRandomSource;

// One dot of a sparkle burst, placed by its offset from the view's centre.
struct SparkleParticle {
    QUuid id;
    double x = 0;
    double y = 0;
    QColor color;
    double size = 0; // diameter
    double opacity = 1;
    double scale = 0.1;
};

// A one-shot burst of twelve coloured dots: each appears at the centre, grows
// and flies out 12 to 28 pt at its own angle, fading out over 0.8 s (ease-out).
// Plays once each time the view is shown; the faded dots stay.
class SparkleEmitterView : public QWidget {
    Q_OBJECT

  public:
    // motion: how the flight keeps time; random: the burst's draws (nothing:
    // the process's own).
    explicit SparkleEmitterView(CatMotion motion, QWidget* parent = nullptr,
                                CatRandomSource* random = nullptr);

    // The dots as they stand now.
    const QList<SparkleParticle>& particles() const { return particles_; }

    QSize sizeHint() const override { return QSize(64, 64); }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void emitParticles();
    void place(double progress);

    CatRandomSource& random_;
    QList<SparkleParticle> start_;
    QList<SparkleParticle> end_;
    QList<SparkleParticle> particles_;
    CatAnimationClock clock_;
    CatAnimatedValue progress_{clock_};
};

} // namespace meterix
