#include "shell/MultiProviderBarView.h"

#include "core/L10n.h"
#include "core/Localization.h"
#include "core/MeterixPreferences.h"
#include "platform/ui/Appearance.h"
#include "refresh/ProviderCommands.h"
#include "shell/BarSelection.h"
#include "shell/FloatingPanelController.h"
#include "design/GrabberHandle.h"
#include "design/JellySprings.h"
#include "design/HairlineDivider.h"
#include "design/MissingFigure.h"
#include "design/Metric.h"
#include "shell/ProviderSegmentView.h"
#include "design/Radius.h"
#include "design/ShapePainting.h"
#include "design/Surface.h"
#include "shell/BarTint.h"
#include "shell/TabBarLoadingBar.h"

#include <QEvent>
#include <QPaintEvent>

#include <cmath>

namespace meterix {

namespace {

QRegion roundedRegion(const QRectF& rect, double radius) {
    return QRegion(roundedRectPath(rect, radius).toFillPolygon().toPolygon());
}

} // namespace

MultiProviderBarView::MultiProviderBarView(MeterixPreferences& preferences,
                                           FloatingPanelController* controller, BarServices services,
                                           const Clock& clock, QWidget* parent)
    : QWidget(parent), preferences_(preferences), controller_(controller), services_(services), clock_(clock),
      catEnabled_(preferences.pixelCatEnabled()) {
    setAttribute(Qt::WA_TranslucentBackground);
    capsule_ = new QWidget(this);
    capsule_->setObjectName(QStringLiteral("barCapsule"));
    capsule_->setAttribute(Qt::WA_TranslucentBackground);
    capsule_->installEventFilter(this);
    grabber_ = new GrabberHandle(services_.appearance, false, capsule_);
    divider_ = new HairlineDivider(services_.appearance, BarLayout::dividerHeight, capsule_);
    loadingBar_ = new TabBarLoadingBar(services_.appearance, clock_, capsule_);
    loadingBar_->setObjectName(QStringLiteral("loadingBar"));

    card_ = new BarCardSlot(
        *this,
        [this] {
            const BarLayout l = currentLayout();
            return BarCardSlot::Place{l.card, contentOrigin(l), controller_ && controller_->opensUpward()};
        },
        [this](AIProviderType provider) { select(provider); },
        [this] { return isVisible() && !services_.appearance.reduceMotion(); });
    connect(card_, &BarCardSlot::resized, this, &MultiProviderBarView::relayout, Qt::QueuedConnection);
    tint_ = new BarTint(toQColor(gradient(UsageTier::abundant).constFirst()), this);
    connect(tint_, &BarTint::moved, this, [this] {
        loadingBar_->setTint(currentTint());
        update();
    });
    resetWatch_.setSingleShot(true);
    connect(&resetWatch_, &QTimer::timeout, this, &MultiProviderBarView::refreshForTime);
    connect(&preferences_, &MeterixPreferences::pixelCatEnabledChanged, this, [this] {
        catEnabled_ = preferences_.pixelCatEnabled();
        syncCat();
        relayout();
    });
    connect(&services_.localization, &Localization::preferenceChanged, this, &MultiProviderBarView::applyTexts);
    if (controller_) {
        connect(controller_, &FloatingPanelController::opensUpwardChanged, this, &MultiProviderBarView::relayout);
        connect(controller_, &FloatingPanelController::cardShiftChanged, this, &MultiProviderBarView::relayout);
        connect(controller_, &FloatingPanelController::availableWidthChanged, this,
                &MultiProviderBarView::followAvailableWidth);
        connect(controller_, &FloatingPanelController::cardRoomChanged, this, &MultiProviderBarView::relayout);
    }
    applyTexts();
    rebuild();
}

MultiProviderBarView::~MultiProviderBarView() = default;

void MultiProviderBarView::setState(State state) {
    state_ = std::move(state);
    rebuild();
}

MultiProviderBarView::State MultiProviderBarView::stateOf(const ProviderCommands& manager) const {
    return PresentedState::of(manager, PresentedState::masksEmails(&preferences_));
}

void MultiProviderBarView::observe(ProviderCommands& manager) {
    // Applied at once: the bar's size follows the state in the same turn.
    PresentedState::observe(
        manager, &preferences_, this, [this](State state) { setState(std::move(state)); },
        PresentedState::Delivery::atOnce);
    setState(stateOf(manager));
}

void MultiProviderBarView::setSelected(std::optional<AIProviderType> provider) {
    if (provider == selected_) return;
    selected_ = provider;
    rebuild();
}

void MultiProviderBarView::followSelection(BarSelection& selection) {
    connect(this, &MultiProviderBarView::selectionRequested, &selection, &BarSelection::set);
    connect(&selection, &BarSelection::changed, this, &MultiProviderBarView::setSelected);
    setSelected(selection.current());
}

void MultiProviderBarView::setCatViewFactory(CatViewFactory factory) {
    catFactory_ = std::move(factory);
    delete catView_;
    syncCat();
    relayout();
}

void MultiProviderBarView::syncCat() {
    const bool wanted = catFactory_ && catEnabled_;
    if (!wanted) {
        // Switching the cat off releases it, its timers with it.
        delete catView_;
        catRegion_ = QRegion();
        return;
    }
    if (catView_) return;
    catRegion_ = QRegion();
    catView_ = catFactory_(*this);
    if (!catView_) return;
    catView_->setParent(this);
    catView_->setObjectName(QStringLiteral("pixelCat"));
    reportedCapsule_ = QRectF(); // the new view is placed by the next layout
    catView_->show();
}

void MultiProviderBarView::setCatRegion(const QRegion& region) {
    if (region == catRegion_) return;
    catRegion_ = region;
    // The cat tells its cells before it repaints them.
    reportSolidRegion(true);
}

void MultiProviderBarView::setCardFactory(CardFactory factory) {
    card_->setFactory(std::move(factory));
    rebuild();
}

// MARK: - Derived values

QList<AIProviderType> MultiProviderBarView::visibleProviders(const State& state) {
    QList<AIProviderType> visible;
    for (AIProviderType p : state.activeProviders)
        if (state.snapshots.contains(p) && !visible.contains(p)) visible.append(p);
    return visible;
}

std::optional<UsageTier> MultiProviderBarView::ambientTier() const {
    return meterix::ambientTier(state_.activeProviders, state_.snapshots, clock_.now());
}

BarLayout MultiProviderBarView::currentLayout() const {
    std::optional<QSizeF> cardSize;
    if (card_->widget()) {
        cardSize = card_->cardSize();
        // Where neither side has room for the whole card, its slot is the room
        // there is, and the card scrolls in it.
        if (controller_)
            cardSize->setHeight(std::max(0.0, std::min(cardSize->height(), controller_->cardRoom() - Metric::stackGap)));
    }
    const bool upward = controller_ && controller_->opensUpward();
    return BarLayout::of(int(segments_.size()), catEnabled_, cardSize, upward,
                         controller_ ? controller_->cardShift() : 0, form_);
}

QPointF MultiProviderBarView::contentOrigin(const BarLayout& l) const {
    // The window may be a fraction smaller than the content (it is floored):
    // centre across, and keep the bar's edge of the window when opening upward.
    const bool upward = controller_ && controller_->opensUpward();
    const double x = (width() - l.contentSize.width()) / 2;
    const double y = upward && card_->widget() ? height() - l.contentSize.height() : 0;
    return QPointF(x, y);
}

QRectF MultiProviderBarView::capsuleRect() const {
    const BarLayout l = currentLayout();
    return l.capsule.translated(contentOrigin(l));
}

ProviderSegmentView* MultiProviderBarView::segment(AIProviderType provider) const {
    const auto it = segments_.find(provider);
    return it == segments_.end() ? nullptr : it->second;
}

QList<ProviderSegmentView*> MultiProviderBarView::segments() const {
    QList<ProviderSegmentView*> ordered;
    for (AIProviderType p : visibleProviders())
        if (ProviderSegmentView* s = segment(p)) ordered.append(s);
    return ordered;
}

// MARK: - Selection

void MultiProviderBarView::select(AIProviderType provider) {
    // The click that ends a drag of the bar never opens a card.
    if (controller_ && (controller_->isDragging() || controller_->hasDraggedRecently())) return;
    if (controller_) controller_->checkPlacementDirection();
    const std::optional<AIProviderType> next =
        selected_ == provider ? std::nullopt : std::optional<AIProviderType>(provider);
    Q_EMIT selectionRequested(next);
}

// MARK: - Building

void MultiProviderBarView::followAvailableWidth() {
    const ProviderSegmentView::Form form = controller_
                                               ? BarLayout::formFor(int(visibleProviders().size()),
                                                                    controller_->availableWidth())
                                               : ProviderSegmentView::Form::full;
    if (form == form_) return;
    form_ = form;
    for (auto& [provider, view] : segments_) view->setForm(form);
    relayout();
}

void MultiProviderBarView::rebuild() {
    syncSegments();
    followAvailableWidth();
    syncCard();
    loadingBar_->setRefreshing(state_.isRefreshing);
    followAmbientTint();
    relayout();
    scheduleResetWatch();
}

void MultiProviderBarView::refreshForTime() {
    for (auto& [provider, view] : segments_) view->setSnapshot(state_.snapshots.value(provider));
    // The open card's short window may have ended too.
    card_->retell();
    followAmbientTint();
    scheduleResetWatch();
    updateIfLookChanged();
}

void MultiProviderBarView::updateIfLookChanged() {
    // The glass is all this widget paints itself: a state change that leaves
    // its place and tint alone (a poll with the same figures) repaints nothing.
    if (glass_.differsFrom(capsuleRect(), currentTint())) update();
}

QColor MultiProviderBarView::currentTint() const {
    return tint_->current();
}

void MultiProviderBarView::followAmbientTint() {
    tint_->glideTo(ambientTint(ambientTier(), services_.appearance.scheme()),
                   isVisible() && !services_.appearance.reduceMotion());
    loadingBar_->setTint(currentTint());
}

void MultiProviderBarView::syncSegments() {
    const QList<AIProviderType> visible = visibleProviders();
    for (auto it = segments_.begin(); it != segments_.end();) {
        if (visible.contains(it->first)) {
            ++it;
        } else {
            // It fades where it stands while the others slide into its room.
            ProviderSegmentView* view = it->second;
            QPointer<ProviderSegmentView> guard(view);
            view->leave([guard] {
                if (guard) guard->deleteLater();
            });
            slide_.erase(it->first);
            it = segments_.erase(it);
        }
    }
    for (AIProviderType p : visible) {
        const UsageSnapshot& snapshot = state_.snapshots[p];
        ProviderSegmentView*& view = segments_[p];
        if (!view) {
            view = new ProviderSegmentView(snapshot, services_.appearance, clock_, capsule_);
            view->setForm(form_);
            connect(view, &QAbstractButton::clicked, this, [this, p] { select(p); });
            view->show();
            if (isVisible()) view->appear();
        } else {
            view->setSnapshot(snapshot);
        }
        view->setSelected(selected_ == p);
        view->setWorking(state_.activeInUseProviders.contains(p));
    }
}

void MultiProviderBarView::syncCard() {
    std::optional<UsageSnapshot> wanted;
    if (card_->hasFactory() && selected_) {
        const auto it = state_.snapshots.constFind(*selected_);
        // The reading comes as masking has it (a change of the setting is a
        // new reading for the card).
        if (it != state_.snapshots.constEnd()) wanted = *it;
    }
    card_->show(wanted);
}

void MultiProviderBarView::relayout() {
    const BarLayout l = currentLayout();
    const QPointF origin = contentOrigin(l);
    const QRectF capsule = l.capsule.translated(origin);
    const QList<ProviderSegmentView*> row = segments();
    const BarLayout::Pieces pieces =
        BarLayout::pieces(capsule, grabber_->sizeHint(), divider_->sizeHint(), int(row.size()), form_);
    capsule_->setGeometry(pieces.box);
    grabber_->setGeometry(pieces.grip);
    divider_->setGeometry(pieces.divider);
    const bool animate = isVisible() && !services_.appearance.reduceMotion();
    for (int i = 0; i < row.size(); ++i) {
        ProviderSegmentView* view = row[i];
        const QSize size = view->sizeHint();
        const double left = pieces.labels[i].left() - ProviderSegmentView::margin;
        const int top = int(std::lround(pieces.labels[i].top() - ProviderSegmentView::margin));
        SpringAnimator*& slide = slide_[view->provider()];
        if (!slide) {
            // A new segment starts in its place; the others slide there.
            slide = new SpringAnimator(JellySprings::layout, left, view);
            connect(slide, &SpringAnimator::valueChanged, view,
                    [view](double at) { view->move(int(std::lround(at)), view->y()); });
        }
        slide->setTarget(left, animate);
        view->setGeometry(int(std::lround(slide->value())), top, size.width(), size.height());
    }
    loadingBar_->setGeometry(pieces.strip);
    card_->place();

    if (l.capsule.width() > 0 && l.capsule.width() != actualBarWidth_) {
        actualBarWidth_ = l.capsule.width();
        Q_EMIT barWidthChanged(actualBarWidth_);
    }
    if (capsule != reportedCapsule_) {
        reportedCapsule_ = capsule;
        Q_EMIT capsuleRectChanged(capsule);
    }
    if (catView_) catView_->raise(); // over the segments
    layoutRegion_ = roundedRegion(capsule, Radius::bar);
    if (card_->widget()) layoutRegion_ += roundedRegion(l.card.translated(origin), Radius::card);
    reportSolidRegion();
    if (!reportedSize_ || *reportedSize_ != l.contentSize) reportContentSize();
    updateIfLookChanged();
}

void MultiProviderBarView::reportSolidRegion(bool uncoveredRepainted) {
    // The cat reports its cells on every step: the capsule's and card's shapes
    // are kept from the last layout.
    QRegion solid = layoutRegion_;
    if (catView_ && !catRegion_.isEmpty()) solid += catRegion_.translated(catView_->pos());
    if (solid != reportedRegion_) {
        reportedRegion_ = solid;
        Q_EMIT solidRegionChanged(solid, uncoveredRepainted);
    }
}

void MultiProviderBarView::reportContentSize() {
    const QSizeF size = contentSize();
    reportedSize_ = size;
    Q_EMIT contentSizeChanged(size);
}

void MultiProviderBarView::applyTexts() {
    capsule_->setAccessibleName(L10n::usageBar().text());
    for (auto& [provider, view] : segments_) view->setSnapshot(view->snapshot()); // texts follow the language
}

void MultiProviderBarView::scheduleResetWatch() {
    // A reading whose short window resets later is withheld from that moment;
    // wake once then rather than ticking while idle.
    const QDateTime now = clock_.now();
    std::optional<QDateTime> next;
    for (AIProviderType p : visibleProviders()) {
        const UsageSnapshot& s = state_.snapshots[p];
        if (s.headlineResetAt && *s.headlineResetAt > now && (!next || *s.headlineResetAt < *next)) next = s.headlineResetAt;
    }
    if (!next) {
        resetWatch_.stop();
        return;
    }
    const qint64 ms = std::clamp<qint64>(now.msecsTo(*next) + 50, 0, 3600 * 1000);
    resetWatch_.start(int(ms));
}

// MARK: - Events

void MultiProviderBarView::resizeEvent(QResizeEvent* event) {
    relayout();
    QWidget::resizeEvent(event);
}

bool MultiProviderBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == capsule_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        barHovered_ = event->type() == QEvent::Enter;
        grabber_->setActive(barHovered_);
        update();
        Q_EMIT barHoveredChanged(barHovered_);
    }
    return QWidget::eventFilter(watched, event);
}

void MultiProviderBarView::paintEvent(QPaintEvent* event) {
    glass_.paint(*this, event->region(), capsuleRect(), currentTint(), barHovered_, tint_->isGliding(),
                 services_.appearance.scheme());
}

} // namespace meterix
