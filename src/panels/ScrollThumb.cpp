#include "panels/ScrollThumb.h"

#include "design/ShapePainting.h"
#include "design/Surface.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace meterix {

ScrollThumb::ScrollThumb(const Appearance& appearance, QScrollArea& area)
    : QWidget(&area), appearance_(appearance), area_(area) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    area.installEventFilter(this);
    connect(area.verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollThumb::follow);
    connect(area.verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollThumb::follow);
    follow();
}

QRectF ScrollThumb::rectFor(const QSizeF& area, int value, int maximum, int pageStep) {
    if (maximum <= 0 || area.height() <= 2 * inset) return {};
    const double track = area.height() - 2 * inset;
    const double total = double(maximum) + std::max(0, pageStep);
    const double length = std::min(track, std::max(minimumLength, track * std::max(0, pageStep) / total));
    const double at = std::clamp(double(value), 0.0, double(maximum));
    const double top = inset + (track - length) * at / maximum;
    return QRectF(area.width() - inset - width, top, width, length);
}

QRectF ScrollThumb::thumbRect() const {
    const QScrollBar* bar = area_.verticalScrollBar();
    return rectFor(QSizeF(area_.size()), bar->value(), bar->maximum(), bar->pageStep());
}

void ScrollThumb::follow() {
    setGeometry(QRect(int(area_.width() - inset - width - 1), 0, int(width + 2), area_.height()));
    raise();
    setVisible(area_.verticalScrollBar()->maximum() > 0);
    update();
}

bool ScrollThumb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &area_ && event->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(watched, event);
}

void ScrollThumb::paintEvent(QPaintEvent*) {
    const QRectF r = thumbRect().translated(-pos());
    if (r.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(r, r.width() / 2),
               withOpacity(LabelColor::secondary(appearance_.scheme()), 0.55));
}

} // namespace meterix
