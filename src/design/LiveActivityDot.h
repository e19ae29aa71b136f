#pragma once

#include <QColor>
#include <QWidget>

namespace meterix {

class Appearance;
class Clock;
class EndlessPulse;
class Localization;

// A small dot whose halo grows and fades out again and again while it is shown
// (it stands still when the desktop asks for reduced animation): set beside a
// refresh under way, and named "Refreshing usage" in the language of the moment.
class LiveActivityDot : public QWidget {
    Q_OBJECT

public:
    LiveActivityDot(const Appearance& appearance, Localization& localization, const Clock& clock, QColor color,
                    QWidget* parent = nullptr);

    // The halo's scale and opacity at a pulse value (0 resting, 1 fully out).
    static double haloScale(double pulse) { return 0.45 + (1.0 - 0.45) * pulse; }
    static double haloOpacity(double pulse) { return 0.8 * (1.0 - pulse); }
    // The halo is swelling out: the dot is on screen and motion is allowed.
    bool pulsing() const;

    QSize sizeHint() const override { return QSize(12, 12); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void name();

    QColor color_;
    EndlessPulse* pulse_;
};

} // namespace meterix
