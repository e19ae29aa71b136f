#pragma once

#include <QScrollArea>

namespace meterix {

class Appearance;

class ScrollThumb;

// The part of a card between its pinned header and its pinned buttons: as tall
// as its content where the card has the room, else as tall as the card is
// given, scrolling its content under the wheel (and to the control the keys
// reach) with a thin thumb along its right edge that shows how much more
// there is and where. Nothing of it is drawn while everything fits.
class CardScrollBody : public QScrollArea {
    Q_OBJECT

  public:
    CardScrollBody(const Appearance& appearance, QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ScrollThumb* thumb_;
};

} // namespace meterix
