#pragma once

#include <QRectF>
#include <QWidget>

class QScrollArea;

namespace meterix {

class Appearance;

// The thin thumb along the right edge of a scrolling area of the app's own
// (the card's body, the panel's screens): it shows that there is more than
// the area holds, how much and where it stands. Nothing is drawn while
// everything fits. It takes no clicks: the wheel and the keys scroll.
class ScrollThumb : public QWidget {
    Q_OBJECT

  public:
    // Follows area from now on, drawn over its viewport.
    explicit ScrollThumb(const Appearance& appearance, QScrollArea& area);

    static constexpr double width = 3;
    static constexpr double inset = 2; // from the right edge, the top and the bottom
    static constexpr double minimumLength = 16;

    // The thumb in the area's coordinates for an area of that size scrolled to
    // value of maximum, a page being pageStep; empty when nothing scrolls.
    static QRectF rectFor(const QSizeF& area, int value, int maximum, int pageStep);
    // The thumb as the area stands now.
    QRectF thumbRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const Appearance& appearance_;
    void follow();
    QScrollArea& area_;
};

} // namespace meterix
