#pragma once

#include <QWidget>

namespace meterix {

class Appearance;

// A full-width hairline between rows, indented on the leading edge. Drawn only.
class RowSeparator : public QWidget {
    Q_OBJECT

public:
    RowSeparator(const Appearance& appearance, double inset, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(inset_) + 1, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Appearance& appearance_;
    double inset_;
};

} // namespace meterix
