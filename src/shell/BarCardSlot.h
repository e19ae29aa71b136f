#pragma once

#include "core/AIProviderType.h"
#include "core/UsageSnapshot.h"
#include "design/SpringAnimator.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

namespace meterix {

// The detail card's slot beside the bar's capsule: builds the card of the
// selected reading, hands it newer readings of the same provider in place,
// brings it in from the bar's side, fades it in, and scrolls a card that is
// taller than its slot under the wheel.
class BarCardSlot : public QObject {
    Q_OBJECT

public:
    // The card: its widget (whose contents margins are the room its shadow
    // takes beside the card) and how it takes a newer snapshot in place.
    struct Card {
        QWidget* widget = nullptr;
        std::function<void(const UsageSnapshot&)> update;
    };
    // Builds the card of a snapshot; onClose deselects it.
    using Factory = std::function<Card(const UsageSnapshot& snapshot, std::function<void()> onClose)>;
    // Where the card goes now: its slot in the content, where the content
    // stands in the host, and whether it opens upward from the bar.
    struct Place {
        QRectF slot;
        QPointF origin;
        bool upward = false;
    };

    // The card is a child of host; close is what its close action does.
    BarCardSlot(QWidget& host, std::function<Place()> place, std::function<void(AIProviderType)> close,
                std::function<bool()> animates);

    bool hasFactory() const { return bool(factory_); }
    void setFactory(Factory factory);
    QWidget* widget() const { return card_; }
    // The card's own size, its shadow's room aside.
    QSizeF cardSize() const;
    // Shows the card of wanted, or none.
    void show(const std::optional<UsageSnapshot>& wanted);
    // Tells the open card its reading again (its short window may have ended).
    void retell();
    void place();

Q_SIGNALS:
    // The card's contents changed size: the stack and the window follow.
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fadeIn(double t);

    QWidget& host_;
    std::function<Place()> where_;
    std::function<void(AIProviderType)> close_;
    std::function<bool()> animates_;
    Factory factory_;
    QPointer<QWidget> card_;
    std::function<void(const UsageSnapshot&)> update_;
    std::optional<UsageSnapshot> snapshot_;
    SpringAnimator arrival_;
    // How far a card shortened to its slot is scrolled (from its top).
    double scroll_ = 0;
};

} // namespace meterix
