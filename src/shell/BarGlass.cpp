#include "shell/BarGlass.h"

#include "design/CachedPainting.h"
#include "design/Radius.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace meterix {

void BarGlass::paint(QWidget& widget, const QRegion& exposed, const QRectF& capsule, const QColor& tint,
                     bool hovered, bool gliding, Appearance::Scheme scheme) {
    if (!made_ || made_->capsule != capsule || made_->tint != tint || made_->hovered != hovered) {
        Made g;
        g.capsule = capsule;
        g.tint = tint;
        g.hovered = hovered;
        g.style = liquidGlass(Radius::bar, tint, hovered, hovered ? 1.0 : 0.85, 1.0);
        g.box = g.capsule.marginsAdded(g.style.shadowMargins() + QMarginsF(3, 3, 3, 3));
        g.key = "bar-glass|" + QByteArray::number(g.capsule.width(), 'f', 2) + 'x' +
                QByteArray::number(g.capsule.height(), 'f', 2) + '|' + QByteArray::number(tint.rgba(), 16) +
                (hovered ? "|hover" : "|rest");
        made_ = std::move(g);
    }
    // The cat's steps repaint a corner of the band above the capsule: one that
    // misses the glass and its shadow leaves nothing here to draw.
    if (!exposed.intersects(made_->box.toAlignedRect())) return;
    paintedTint_ = tint;
    paintedCapsule_ = capsule;
    QPainter painter(&widget);
    // While the tint glides every frame has a glass of its own, drawn once:
    // stamping each would only push the lasting stamps out of the cache.
    if (gliding) {
        made_->style.paint(painter, made_->capsule, scheme);
        return;
    }
    CachedPainting::draw(painter, made_->box, made_->key, scheme,
                         [this, scheme](QPainter& q) { made_->style.paint(q, made_->capsule, scheme); });
}

} // namespace meterix
