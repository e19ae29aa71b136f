#include "design/GlassTooltip.h"

#include "design/LiquidGlassStyle.h"
#include "design/MeterixFont.h"
#include "design/Surface.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtMath>

namespace meterix {

namespace {

LiquidGlassStyle tipGlass() {
    return liquidCapsule(GlassTooltip::cornerRadius, false);
}

QMargins bleed() {
    const QMarginsF m = tipGlass().shadowMargins();
    return QMargins(qCeil(m.left()), qCeil(m.top()), qCeil(m.right()), qCeil(m.bottom()));
}

// The one tip of the process; it lives until the application goes.
QPointer<GlassTooltip>& theTip() {
    static QPointer<GlassTooltip> tip;
    return tip;
}

} // namespace

GlassTooltip::GlassTooltip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("glassTooltip"));
}

QFont GlassTooltip::font() {
    return MeterixFont::caption();
}

void GlassTooltip::showText(const Appearance& appearance, const QPoint& globalPos, const QString& text,
                            QWidget* owner) {
    if (text.isEmpty()) {
        hideText();
        return;
    }
    if (!theTip()) theTip() = new GlassTooltip();
    GlassTooltip* tip = theTip();
    tip->text_ = text;
    tip->appearance_ = &appearance;
    tip->follow(owner);
    const QSize size = tip->sizeHint();
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(globalPos, size);
    // The whole window, its shadow's room included, keeps off the pointer: a
    // window under it would take the pointer from the owner.
    tip->setGeometry(placement(globalPos, size, available));
    tip->update();
    tip->show();
    tip->raise();
}

void GlassTooltip::hideText() {
    if (GlassTooltip* tip = theTip()) {
        tip->hide();
        tip->follow(nullptr);
    }
}

void GlassTooltip::follow(QWidget* owner) {
    if (owner_ == owner) return;
    if (owner_) owner_->removeEventFilter(this);
    owner_ = owner;
    if (owner_) owner_->installEventFilter(this);
}

bool GlassTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        switch (event->type()) {
        case QEvent::Leave:
            // Only a pointer that really left: a window appearing over the
            // owner's corner may send a leave while the pointer stays.
            if (owner_->rect().contains(owner_->mapFromGlobal(QCursor::pos()))) break;
            hideText();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            hideText();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRect GlassTooltip::placement(const QPoint& pointer, const QSize& size, const QRect& available) {
    QPoint at = pointer + QPoint(pointerOffset, pointerOffset);
    if (at.x() + size.width() > available.right() + 1) at.setX(pointer.x() - size.width());
    if (at.y() + size.height() > available.bottom() + 1) at.setY(pointer.y() - size.height() - 4);
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
    return QRect(at, size);
}

QSize GlassTooltip::sizeHint() const {
    const QFontMetricsF m(font());
    double width = 0;
    const QStringList lines = text_.split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, m.horizontalAdvance(line));
    const QSize plate(qCeil(width + 2 * paddingH), qCeil(lines.size() * m.height() + 2 * paddingV));
    return plate.grownBy(bleed());
}

void GlassTooltip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF plate = QRectF(rect()).marginsRemoved(QMarginsF(bleed()));
    if (!appearance_) return;
    tipGlass().paint(p, plate, appearance_->scheme());
    p.setFont(font());
    p.setPen(LabelColor::primary(appearance_->scheme()));
    const QFontMetricsF m(font());
    double y = plate.top() + paddingV;
    for (const QString& line : text_.split(QLatin1Char('\n'))) {
        p.drawText(QRectF(plate.left() + paddingH, y, plate.width() - 2 * paddingH, m.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        y += m.height();
    }
}

} // namespace meterix
