#include "app/AppComposition.h"

#include "accounts/AccountFileReader.h"
#include "accounts/AccountIdentityLedger.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountUsageStore.h"
#include "companion/PixelCatOverlayController.h"
#include "companion/PixelCatOverlayWindow.h"
#include "companion/PixelCatView.h"
#include "core/Clock.h"
#include "core/CurlTransport.h"
#include "core/EnvironmentLookup.h"
#include "core/HostEnvironment.h"
#include "core/Localization.h"
#include "core/MeterixLog.h"
#include "core/MeterixPreferences.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TimerSource.h"
#include "design/SoundEffectsEngine.h"
#include "panels/DetailGlassCardView.h"
#include "panels/MenuBarNavigator.h"
#include "panels/MenuBarPopoverView.h"
#include "platform/DispatchQueue.h"
#include "platform/LidSensor.h"
#include "platform/PowerMonitor.h"
#include "platform/RunningApplications.h"
#include "platform/process/CLIProcessRunner.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/DisplayLossGuard.h"
#include "platform/ui/SymbolImage.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/X11WindowTraits.h"
#include "platform/ui/XInputMouseMonitor.h"
#include "providers/DefaultProviders.h"
#include "providers/common/ProbeGate.h"
#include "refresh/AIActivityRuleRegistry.h"
#include "refresh/InotifyFolderWatcher.h"
#include "refresh/ProviderManager.h"
#include "shell/AppDelegate.h"
#include "shell/AppInstanceChannel.h"
#include "shell/BarSelection.h"
#include "shell/FloatingPanel.h"
#include "shell/FloatingPanelController.h"
#include "shell/MenuBarPanel.h"
#include "shell/MenuBarPanelController.h"
#include "shell/MultiProviderBarView.h"
#include "shell/ScreenPlacementEngine.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <utility>
#include <unistd.h>

namespace meterix {

namespace {

// How long quitting waits for fetches still running. Their readings would
// come back to an event loop that has ended, so nothing of theirs could be
// saved: the wait only lets a fetch about to end finish, so that the process
// can end the ordinary way. A fetch that takes longer (an HTTP request to a
// host that does not answer, a command-line probe) is not waited for.
constexpr int kFetchGraceMs = 150;

// Freed heap pages between blocks still in use stay resident until the heap
// is trimmed (glibc trims only its top), so each poll would leave a few more
// behind. Once a refresh is over and its adapter threads have ended (their
// caches freed with them), the free pages go back to the system: the app at
// rest stays flat.
void trimHeapAfterRefreshes(ProviderManager& manager, std::chrono::milliseconds threadsEnded) {
    auto* trim = new QTimer(&manager);
    trim->setSingleShot(true);
    trim->setInterval(threadsEnded + std::chrono::seconds(1));
    QObject::connect(trim, &QTimer::timeout, [] { ::malloc_trim(0); });
    auto wasRefreshing = std::make_shared<bool>(manager.published().isRefreshing());
    QObject::connect(&manager, &ProviderManager::changed, trim, [&manager, trim, wasRefreshing] {
        if (manager.published().isRefreshing() == *wasRefreshing) return;
        *wasRefreshing = manager.published().isRefreshing();
        if (!*wasRefreshing) trim->start();
    });
}

// The moments of the bar's first size report (from which its reveal waits for
// the content to settle), of its reveal and of its first paint on stderr, for
// start-up measurements.
void traceStartUpMoments(FloatingPanelController& bar, FloatingPanel& panel, MultiProviderBarView& content) {
    auto trace = [](const char* what) {
        std::fprintf(stderr, "meterix: %s at %lld ms since the epoch\n", what,
                     static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stderr);
    };
    QObject::connect(&panel, &FloatingPanel::firstPainted, [trace] { trace("first paint"); });
    QObject::connect(&bar, &FloatingPanelController::revealed, &panel, [trace] { trace("reveal"); });
    auto reported = std::make_shared<bool>(false);
    QObject::connect(&content, &MultiProviderBarView::contentSizeChanged, [trace, reported] {
        if (std::exchange(*reported, true)) return;
        trace("first size report");
    });
}

// How long each step of the quit took, on stderr when asked for
// (METERIX_TRACE_QUIT), for finding what a slow quit waits on.
class QuitTrace {
public:
    explicit QuitTrace(bool on) : on_(on) {}
    void start() {
        if (on_) first_ = last_ = Clock::system().monotonicNow();
    }
    void lap(const char* step) {
        if (!on_) return;
        const auto now = Clock::system().monotonicNow();
        laps_ += QStringLiteral(" %1 %2 ms;").arg(QLatin1String(step)).arg(milliseconds(last_, now), 0, 'f', 1);
        last_ = now;
    }
    void end(bool returnsFromMain) const {
        if (!on_) return;
        std::fprintf(stderr, "meterix: quit:%s %s after %.1f ms\n", qPrintable(laps_),
                     returnsFromMain ? "returning from main" : "ending at once", milliseconds(first_, last_));
        std::fflush(stderr);
    }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    static double milliseconds(TimePoint from, TimePoint to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }
    bool on_;
    QString laps_;
    TimePoint first_;
    TimePoint last_;
};

// The card slot: the shell knows only the factory, the card only the manager
// and the look and language the bar follows.
MultiProviderBarView::CardFactory detailCards(ProviderManager* manager, const BarServices& services) {
    Appearance* appearance = &services.appearance;
    Localization* localization = &services.localization;
    return [manager, appearance, localization](const UsageSnapshot& snapshot, std::function<void()> onClose) {
        auto* card = new DetailGlassCardView(*appearance, *localization, snapshot, std::move(onClose),
                                             Clock::system(), QLocale::system());
        card->observe(*manager);
        QPointer<DetailGlassCardView> guard(card);
        return MultiProviderBarView::Card{card, [guard](const UsageSnapshot& newer) {
                                              if (guard) guard->setSnapshot(newer);
                                          }};
    };
}

// Runs a function on the next turn of the event loop, ahead of the events
// already waiting there; dropped with its context.
class AheadOfWaitingEvents final : public QObject {
public:
    static void post(QObject* context, std::function<void()> run) {
        auto* call = new AheadOfWaitingEvents(std::move(run), context);
        QCoreApplication::postEvent(call, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        deleteLater();
        if (run_) std::exchange(run_, nullptr)();
        return true;
    }

private:
    AheadOfWaitingEvents(std::function<void()> run, QObject* context) : QObject(context), run_(std::move(run)) {}
    std::function<void()> run_;
};

// Never destroyed once made: the application owns the sensor.
class LazyLidSensor {
public:
    explicit LazyLidSensor(QObject* owner) : owner_(owner) {}
    LidSensor& sensor() {
        if (!sensor_) sensor_ = new LidSensor(QDBusConnection::systemBus(), Clock::system(), owner_);
        return *sensor_;
    }

private:
    QObject* owner_;
    LidSensor* sensor_ = nullptr;
};

QRectF statusItemFrame(const AppDelegate& delegate) {
    return delegate.statusItem() ? QRectF(delegate.statusItem()->geometry()) : QRectF();
}

} // namespace

AppComposition::AppComposition(QApplication& app, std::unique_ptr<AppInstanceChannel>& instance)
    : app_(app), instance_(instance) {
    startServices();
    launchWhenRunning();
    startRefresh();
    composeFloatingBar();
    composeStatusPanel();
    connectStatusPanel();
    connectQuitPaths();
}

AppComposition::~AppComposition() = default;

void AppComposition::startServices() {
    MeterixLog::setShowsPrivateValues(MeterixLog::privateValuesAskedFor(qEnvironmentVariable("METERIX_LOG_PRIVATE")));
    // Before anything asks for a provider's names or rules.
    ProviderCatalogue::install(providerDescriptors());
    services_.preferences = &MeterixPreferences::shared();
    services_.localization = &Localization::shared();
    // The desktop's look is asked for before anything is drawn, so a dark
    // desktop never sees a light first frame.
    services_.appearance = &Appearance::shared();
    SymbolImage::useFontFile(
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, SymbolImage::fontFile()));
    services_.sounds = &SoundEffectsEngine::shared();
    services_.sounds->followSoundSetting(*services_.preferences);
    // Never destroyed: a sound may still be finishing while the process exits.
    auto* sound = new SystemSound(SystemSound::canberraBackend(SystemSound::audioOutputCheck(processEnvironment())));
    services_.sounds->setSink(std::make_shared<SystemSoundSink>(*sound));
    // Both windows are placed on the application's screens as they are now.
    // Never destroyed, as the windows placed by it.
    screens_ = new ScreenPlacementEngine(&ScreenPlacementEngine::systemScreens);
    // Never destroyed, as the adapters and resolvers handed them: a probe may
    // still hold the gate when the process ends, and the ledger's worker must
    // not run during static destruction (the quit sequence drains it).
    services_.probeGate = new ProbeGate(Clock::system());
    services_.identityLedger = new AccountIdentityLedger(
        AccountIdentityLedger::defaultFilePath(HostEnvironment::current().dataHome), Clock::system());
    services_.configurations = new JsonMembersCache();
    // Never destroyed: resolver jobs may still be running when the process ends.
    services_.registry = new AccountRegistry(accountResolversOf(providerDescriptors(), providerServices()),
                                             *services_.preferences, Clock::system());
    // Lives for the whole process. METERIX_STORE_WRITE_DELAY_MS sets how long
    // it gathers readings before it writes them (the end-to-end tests set an
    // hour, so that what is on disk after a quit was written by the quit).
    services_.store = new AccountUsageStore(AccountUsageStore::defaultFilePath(HostEnvironment::current().dataHome),
                                            Clock::system(),
                                            AccountUsageStore::writeDelayFrom(qgetenv("METERIX_STORE_WRITE_DELAY_MS")));
}

// What the providers' factories build with: the real home and environment,
// the libcurl transport, the process runner, the gate, the ledger, the
// system clock and the cache of other tools' configurations.
ProviderServices AppComposition::providerServices() const {
    return {.host = HostEnvironment::current(),
            .environment = processEnvironment(),
            .transport = CurlTransport::shared(),
            .runner = CLIProcessRunner::shared(),
            .probeGate = *services_.probeGate,
            .identityLedger = *services_.identityLedger,
            .clock = Clock::system(),
            .configurations = *services_.configurations};
}

void AppComposition::startRefresh() {
    // The lid's state is read over the system bus when a refresh first asks
    // for it, not before the bar is shown.
    auto lid = std::make_shared<LazyLidSensor>(&app_);
    // Both live for the whole process; the manager stops the watch when it quits.
    auto* watchQueue = new DispatchQueue(QStringLiteral("com.meterix.inotify"), DispatchQueue::Priority::utility);
    ProviderManager::Dependencies deps{
        .adapters = adaptersOf(providerDescriptors(), providerServices()),
        .accountRegistry = *services_.registry,
        .usageStore = *services_.store,
        .preferences = *services_.preferences,
        .clock = Clock::system(),
        .home = homeFolder(),
        .watcher = new InotifyFolderWatcher(*watchQueue, AIActivityRuleRegistry::shared(), Clock::system(),
                                            homeFolder()),
        .ruleRegistry = &AIActivityRuleRegistry::shared(),
        // Lives for the whole process, as the manager that asks it does.
        .runningApplications = new RunningApplications(desktopAppsOf(providerDescriptors())),
        .probeGate = services_.probeGate,
        .powerMonitor = new PowerMonitor(&app_),
        .isLidClosed = [lid] { return lid->sensor().isLidClosed(); },
        .isDocked = [lid] { return lid->sensor().isDocked(); },
    };
    const auto poolThreadExpiry = deps.poolThreadExpiry;
    ProviderManager* manager = new ProviderManager(std::move(deps), true);
    services_.manager = manager;
    trimHeapAfterRefreshes(*manager, poolThreadExpiry);
}

void AppComposition::composeFloatingBar() {
    ProviderManager* manager = services_.manager;
    selection_ = new BarSelection([manager](AIProviderType p) { manager->providerSelected(p); }, &app_);
    BarSelection* selection = selection_;
    // Never destroyed, its timers with it: the window and its content live
    // until the process ends.
    bar_ =
        new FloatingPanelController(*screens_, *services_.preferences, *new QtTimerSource(), Clock::system());
    bar_->setCardHooks([selection] { return selection->isCardOpen(); }, [selection] { selection->set(std::nullopt); });
    // Its own X connection and thread are not needed before a card opens:
    // made once the bar has been shown (the launch is posted before).
    QMetaObject::invokeMethod(
        bar_, [bar = bar_] { bar->setGlobalMouseMonitor(XInputMouseMonitor::create()); }, Qt::QueuedConnection);
    QObject::connect(selection, &BarSelection::changed, bar_, &FloatingPanelController::cardStateChanged);
    composeBarPanel();
    delegate_ = std::make_unique<AppDelegate>(*bar_, AppSettings::shared());
}

// The cat on the bar: its tap follow-ups run on their own timers, its carry
// goes through the screen-wide overlay, and it tells the bar's window while
// the pointer is on it or it is carried, so bar drags stay out of its way.
MultiProviderBarView::CatViewFactory AppComposition::catViews() {
    auto* timers = new QtTimerSource(&app_);
    MeterixPreferences* preferences = services_.preferences;
    Appearance* appearance = services_.appearance;
    Localization* localization = services_.localization;
    // The one overlay, on the application's screens and a real window. Never
    // destroyed: a cat still on the bar holds it until the process ends.
    auto* overlay = new PixelCatOverlayController(
        *timers, PixelCatOverlayController::applicationScreens,
        [preferences](PixelCatOverlayController& c) {
            return std::make_unique<PixelCatOverlayWindow>(c, *preferences,
                                                           CatMotion{.clock = Clock::system()});
        },
        *services_.sounds);
    FloatingPanelController* bar = bar_;
    SoundEffectsEngine* sounds = services_.sounds;
    return [timers, preferences, appearance, localization, sounds, overlay,
            bar](MultiProviderBarView& content) -> QWidget* {
        QPointer<FloatingPanelController> controller(bar);
        PixelCatView::Hooks hooks;
        hooks.setCatDragging = [controller](bool d) { if (controller) controller->setCatDragging(d); };
        hooks.setHoveringCat = [controller](bool h) { if (controller) controller->setHoveringCat(h); };
        auto engine = std::make_unique<PixelCatEngine>(
            PixelCatEngine::Dependencies{.scheduler = timers, .overlay = overlay, .feedback = sounds});
        auto* cat = new PixelCatView(std::move(engine), *preferences, *appearance, *localization,
                                     std::move(hooks), CatMotion{.clock = Clock::system()}, &content);
        QObject::connect(&content, &MultiProviderBarView::capsuleRectChanged, cat, &PixelCatView::placeOver);
        QObject::connect(&content, &MultiProviderBarView::barHoveredChanged, cat, &PixelCatView::setBarHovered);
        QObject::connect(cat, &PixelCatView::paintedRegionChanged, &content, &MultiProviderBarView::setCatRegion);
        cat->placeOver(content.capsuleRect());
        cat->setBarHovered(content.isBarHovered());
        content.setCatRegion(cat->paintedRegion());
        return cat;
    };
}

BarServices AppComposition::barServices() const {
    return BarServices{*services_.appearance, *services_.localization};
}

void AppComposition::composeBarPanel() {
    const bool traceStartUp = qEnvironmentVariableIsSet("METERIX_TRACE_STARTUP");
    bar_->setPanelFactory([this, traceStartUp, catFactory = catViews()](const QRectF& frame) {
        auto* content =
            new MultiProviderBarView(*services_.preferences, bar_, barServices(), Clock::system());
        auto panel = std::make_unique<FloatingPanel>(frame, content);
        QObject::connect(content, &MultiProviderBarView::contentSizeChanged, bar_,
                         &FloatingPanelController::updateContentSize);
        QObject::connect(content, &MultiProviderBarView::solidRegionChanged, panel.get(),
                         &FloatingPanel::setSolidRegion);
        if (traceStartUp) traceStartUpMoments(*bar_, *panel, *content);
        // The window is ordered front, hidden, as soon as the controller holds
        // it, and the window manager places it meanwhile; the segments are
        // built right after, ahead of the manager's start-up scan, and the
        // first size report follows them.
        AheadOfWaitingEvents::post(
            content,
            [this, content, window = panel.get(), catFactory] {
                content->setCardFactory(detailCards(services_.manager, barServices()));
                content->observe(*services_.manager);
                content->followSelection(*selection_);
                content->setCatViewFactory(catFactory);
                window->setSolidRegion(content->solidRegion());
                content->reportContentSize();
            });
        return panel;
    });
}

// The status-item panel: its window and controller in the shell, its content
// (the popover and its screens) from the panels.
void AppComposition::composeStatusPanel() {
    auto* panelTimers = new QtTimerSource(&app_);
    panelController_ = new MenuBarPanelController(*screens_, *panelTimers, Clock::system());
    navigator_ = new MenuBarNavigator(); // never destroyed, as the panel's screens it drives
    MenuScreenContext screens{.clock = Clock::system()};
    screens.manager = services_.manager;
    screens.preferences = services_.preferences;
    screens.accounts = services_.registry;
    screens.navigator = navigator_;
    screens.quit = [] { QCoreApplication::quit(); };
    screens.appearance = services_.appearance;
    screens.localization = services_.localization;
    screens.locale = QLocale::system();
    screens.home = homeFolder();
    MenuBarPanelController* controller = panelController_;
    Localization* localization = services_.localization;
    panelController_->setPanelFactory([controller, localization, screens](const QRectF& frame) {
        auto* content = new MenuBarPopoverView(screens);
        auto panel = std::make_unique<MenuBarPanel>(frame, content, MenuBarPanelController::cardMargin,
                                                    MenuBarPopoverView::cornerRadius);
        QObject::connect(content, &MenuBarPopoverView::contentSizeChanged, controller,
                         &MenuBarPanelController::updateContentSize);
        QObject::connect(panel.get(), &MenuBarPanel::contentHeightLimitChanged, content,
                         &MenuBarPopoverView::setHeightLimit);
        QObject::connect(panel.get(), &MenuBarPanel::contentMayGrowChanged, content, &MenuBarPopoverView::setHangs);
        // Queued: the language is chosen by a click inside the screen being rebuilt.
        QObject::connect(localization, &Localization::preferenceChanged, content, &MenuBarPopoverView::rebuildTexts,
                         Qt::QueuedConnection);
        content->reportContentSize();
        return panel;
    });
}

// What the panel asks of the rest of the app, and the two ways to open it: a
// click on the status item, and a second start where a click on the status
// item would.
void AppComposition::connectStatusPanel() {
    ProviderManager* manager = services_.manager;
    MenuBarNavigator* navigator = navigator_;
    AppDelegate* delegate = delegate_.get();
    MenuBarPanelController::Hooks hooks;
    hooks.resetNavigation = [navigator] { navigator->reset(); };
    hooks.openSettings = [navigator] { navigator->push(MenuBarScreen::settings()); };
    hooks.refreshAll = [manager] { manager->refreshAll(true); };
    hooks.refreshOnOpen = [manager] {
        manager->refreshOnDemand(manager->published().activeProviders(), ProviderManager::RefreshTrigger::userAction);
    };
    hooks.quit = [] { QCoreApplication::quit(); };
    hooks.statusItemFrame = [delegate] { return statusItemFrame(*delegate); };
    hooks.pointer = [] { return QPointF(QCursor::pos()); };
    panelController_->setHooks(std::move(hooks));
    panelController_->setGlobalMouseMonitor(XInputMouseMonitor::create());
    MenuBarPanelController* controller = panelController_;
    auto toggleAtStatusItem = [delegate, controller] { controller->toggle(statusItemFrame(*delegate)); };
    delegate_->setStatusMenuToggle(toggleAtStatusItem);
    QObject::connect(instance_.get(), &AppInstanceChannel::toggleRequested, panelController_, toggleAtStatusItem);
}

// Settings are written as they change; the readings wait in the store. Losing
// the display quits as a normal quit does, and gives the single-instance
// socket and lock back, instead of Qt's exit(1).
//
// Once the readings and settings are on disk, a fetch or an account scan still
// running on a pool's thread has nothing left to give, but would go on using
// what the end of main destroys: the process then ends at once, its channel
// given back first, instead of waiting for them.
void AppComposition::connectQuitPaths() {
    ProviderManager* manager = services_.manager;
    AccountUsageStore* store = services_.store;
    AccountRegistry* registry = services_.registry;
    AccountIdentityLedger* ledger = services_.identityLedger;
    auto quitSequence = [manager, store, registry, ledger,
                         trace = QuitTrace(qEnvironmentVariableIsSet("METERIX_TRACE_QUIT"))]() mutable {
        trace.start();
        // A fetch waiting on a probe's client or on a server then ends
        // within the grace.
        CLIProcessRunner::endRunningClients();
        CurlTransport::shared().cancelAll();
        trace.lap("probes and transfers");
        const bool fetchesEnded = manager->shutdown(kFetchGraceMs);
        trace.lap(fetchesEnded ? "fetches and watcher" : "fetches (still running) and watcher");
        ledger->shutdown();
        trace.lap("identity ledger");
        store->flush();
        trace.lap("usage store");
        AppSettings::shared()->sync();
        trace.lap("settings");
        const bool resolversEnded = !registry->hasResolverRunning();
        trace.end(fetchesEnded && resolversEnded);
        return fetchesEnded && resolversEnded;
    };
    std::unique_ptr<AppInstanceChannel>& instance = instance_;
    QObject::connect(&app_, &QCoreApplication::aboutToQuit, [quitSequence, &instance]() mutable {
        if (quitSequence()) return;
        instance.reset();
        std::fflush(nullptr);
        ::_exit(0);
    });
    DisplayLossGuard::install(&X11WindowTraits::connectionBroken, [quitSequence, &instance]() mutable {
        quitSequence();
        instance.reset();
    });
}

// Posted before the manager is made, which posts its start-up scan: the bar is
// built and shown first, and the account resolvers and availability checks
// start only then, so they neither hold up nor compete with the bar's first
// size report.
void AppComposition::launchWhenRunning() {
    QMetaObject::invokeMethod(
        &app_, [this] { delegate_->applicationDidFinishLaunching(); }, Qt::QueuedConnection);
}

} // namespace meterix
