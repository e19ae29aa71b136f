#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace meterix {

class Appearance;

// A tooltip worn as the app's other surfaces are: a small glass plate holding
// its lines in the app's rounded caption type, beside the pointer and kept on
// the pointer's screen. One at a time; it goes when its owner is left, pressed
// or hidden. GUI thread.
class GlassTooltip final : public QWidget {
    Q_OBJECT

public:
    static constexpr double paddingH = 8;
    static constexpr double paddingV = 5;
    static constexpr double cornerRadius = 9;
    static constexpr int pointerOffset = 16; // below and right of the pointer's tip

    // Shows text (lines split at line breaks) for owner near the pointer at
    // globalPos, in the scheme appearance tells of; an empty text hides the tip.
    static void showText(const Appearance& appearance, const QPoint& globalPos, const QString& text,
                         QWidget* owner);
    static void hideText();

    QString text() const { return text_; }
    static QFont font();
    // Where a tip of size goes for a pointer within an available screen area:
    // below and right of the pointer, else above it or left of it where it
    // would leave the area, and never past the area's edges.
    static QRect placement(const QPoint& pointer, const QSize& size, const QRect& available);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GlassTooltip();
    void follow(QWidget* owner);

    QString text_;
    QPointer<QWidget> owner_;
    const Appearance* appearance_ = nullptr;
};

} // namespace meterix
