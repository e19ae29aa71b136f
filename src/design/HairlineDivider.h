#pragma once

#include <QGradientStops>
#include <QWidget>

namespace meterix {

class Appearance;

// A half-point vertical rule whose ends fade out, set beside the grab handle.
// Drawn only; not an accessible element.
class HairlineDivider : public QWidget {
    Q_OBJECT

public:
    HairlineDivider(const Appearance& appearance, double height, QWidget* parent = nullptr);

    static constexpr double lineWidth = 0.5;
    // Opacity of the primary colour from top (0) to bottom (1).
    static QGradientStops opacityStops();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Appearance& appearance_;
    double height_;
};

} // namespace meterix
