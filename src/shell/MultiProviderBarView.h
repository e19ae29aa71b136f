#pragma once

#include "core/AIProviderType.h"
#include "core/Clock.h"
#include "core/UsageSnapshot.h"
#include "design/SpringAnimator.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include "refresh/PresentedState.h"
#include "shell/BarCardSlot.h"
#include "shell/BarGlass.h"
#include "shell/BarLayout.h"
#include "shell/BarSelection.h"
#include "shell/BarServices.h"
#include "shell/ProviderSegmentView.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace meterix {

class FloatingPanelController;
class GrabberHandle;
class HairlineDivider;
class MeterixPreferences;
class ProviderCommands;
class BarTint;
class ProviderSegmentView;
class TabBarLoadingBar;

// The content of the floating bar's window: a glass capsule holding a grab
// handle, a short divider and one segment per active provider that has a
// reading, with the refresh strip along its bottom edge; room above it for the
// pixel cat while the cat is enabled; and, while a segment is selected, the
// detail card slot above or below the capsule (by the window controller's
// direction). It measures itself and reports its size; it never sizes the
// window. Everything shown is derived from the published state at paint time.
// It holds the segments and composes the rest: BarLayout places, BarGlass
// paints the capsule, BarTint glides its tint, BarCardSlot holds the card.
class MultiProviderBarView : public QWidget {
    Q_OBJECT

public:
    // What the bar shows, as the provider manager publishes it, masking applied.
    using State = PresentedState;

    // The detail card of the selected provider and how it is built; onClose deselects it.
    using Card = BarCardSlot::Card;
    using CardFactory = BarCardSlot::Factory;
    // Builds the companion that sits in the band above the capsule while the cat
    // is enabled; the bar owns it and deletes it when the cat is switched off.
    using CatViewFactory = std::function<QWidget*(MultiProviderBarView& bar)>;

    MultiProviderBarView(MeterixPreferences& preferences, FloatingPanelController* controller, BarServices services,
                         const Clock& clock, QWidget* parent = nullptr);
    ~MultiProviderBarView() override;

    void setState(State state);
    // The state as the manager publishes it now, as the bar shows it.
    State stateOf(const ProviderCommands& manager) const;
    // Follows the manager's published state from now on.
    void observe(ProviderCommands& manager);
    // Whose card is open; the bar shows that segment selected and its card.
    void setSelected(std::optional<AIProviderType> provider);
    // Hands the selections the bar asks for to selection, and shows what it holds.
    void followSelection(BarSelection& selection);
    void setCardFactory(CardFactory factory);
    void setCatViewFactory(CatViewFactory factory);

    // A segment was tapped (also the card's close action): opens the provider's
    // card, or closes it when it is already open. Ignored right after a drag.
    void select(AIProviderType provider);

    QList<AIProviderType> visibleProviders() const { return visibleProviders(state_); }
    // The tier of the lowest figure the bar shows; none when it shows none.
    std::optional<UsageTier> ambientTier() const;
    // The active providers that have a snapshot, in their order.
    static QList<AIProviderType> visibleProviders(const State& state);

    QSizeF contentSize() const { return currentLayout().contentSize; }
    // The capsule in this widget's coordinates.
    QRectF capsuleRect() const;
    bool isBarHovered() const { return barHovered_; }
    ProviderSegmentView* segment(AIProviderType provider) const;
    QList<ProviderSegmentView*> segments() const;
    // The parts drawn on (capsule and card), as last reported.
    QRegion solidRegion() const { return reportedRegion_; }
    // The capsule's tint as drawn now: it glides to the ambient tier's colour.
    QColor currentTint() const;

    // Sends the current size even when it has not changed (the first report).
    void reportContentSize();
    // Re-derives what depends on the time (a short window that reset meanwhile).
    void refreshForTime();

Q_SIGNALS:
    void contentSizeChanged(const QSizeF& size);
    // The provider to select, or nothing to close the card.
    void selectionRequested(std::optional<meterix::AIProviderType> provider);
    // The parts that are drawn on, for windows that must be shaped to them;
    // uncoveredRepainted when whatever the change uncovers is about to be
    // repainted anyway (the cat's cells, drawn right after they are told).
    void solidRegionChanged(const QRegion& region, bool uncoveredRepainted);
    void barWidthChanged(double width);
    void barHoveredChanged(bool hovered);
    // The capsule moved or changed size (this widget's coordinates).
    void capsuleRectChanged(const QRectF& capsule);

public Q_SLOTS:
    // The parts the cat view draws on, in its own coordinates.
    void setCatRegion(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void syncSegments();
    void syncCard();
    void followAmbientTint();
    void followAvailableWidth();
    void syncCat();
    void reportSolidRegion(bool uncoveredRepainted = false);
    void relayout();
    void applyTexts();
    void scheduleResetWatch();
    void updateIfLookChanged();
    BarLayout currentLayout() const;
    QPointF contentOrigin(const BarLayout& layout) const;

    MeterixPreferences& preferences_;
    QPointer<FloatingPanelController> controller_;
    BarServices services_;
    const Clock& clock_;
    State state_;
    std::optional<AIProviderType> selected_;

    QWidget* capsule_;
    GrabberHandle* grabber_;
    HairlineDivider* divider_;
    TabBarLoadingBar* loadingBar_;
    std::map<AIProviderType, ProviderSegmentView*> segments_;
    // Where each segment slides to.
    std::map<AIProviderType, SpringAnimator*> slide_;
    BarCardSlot* card_;
    BarTint* tint_;
    BarGlass glass_;
    CatViewFactory catFactory_;
    QPointer<QWidget> catView_;
    QRegion catRegion_;
    QRegion layoutRegion_;
    QRectF reportedCapsule_;
    bool barHovered_ = false;
    double actualBarWidth_ = 180;
    std::optional<QSizeF> reportedSize_;
    QRegion reportedRegion_;
    QTimer resetWatch_;
    // The cat's setting, kept from its change notice: the layout is asked for
    // on every paint and would read the settings each time.
    bool catEnabled_ = false;
    ProviderSegmentView::Form form_ = ProviderSegmentView::Form::full;
};

} // namespace meterix
