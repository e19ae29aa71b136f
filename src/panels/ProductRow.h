#pragma once

#include "panels/MakerShowcase.h"

#include <QWidget>

namespace meterix {

class Appearance;

// One of the maker's other products: its category's tile, its name (with an
// "Experimental" badge) and a one-line summary. It leads nowhere (the product
// has no public page), so it takes no pointer or keyboard, is drawn as text
// rather than as a row one presses, and is read as static text.
class ProductRow : public QWidget {
    Q_OBJECT

  public:
    explicit ProductRow(const Appearance& appearance, MakerProduct product, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Appearance& appearance_;
    MakerProduct product_;
};

} // namespace meterix
