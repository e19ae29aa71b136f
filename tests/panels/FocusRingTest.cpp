// The ring of the control with keyboard focus is seen on every kind of control
// of the panel and the card, whatever the control draws at its edge.
#include "core/UsageSnapshot.h"
#include "panels/CatBreedSwatchPicker.h"
#include "panels/DetailGlassCardView.h"
#include "panels/GlassActionButton.h"
#include "panels/KeyboardFocus.h"
#include "panels/LanguageSegmentedPicker.h"
#include "panels/MenuBarPopoverView.h"
#include "panels/MenuCommandRow.h"
#include "panels/MenuPlateRow.h"
#include "panels/MenuScreenHeader.h"
#include "panels/SwitchToggleStyle.h"

#include "PanelFixtures.h"
#include "ScreenFixture.h"
#include "support/gui/GrabSupport.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QVBoxLayout>

namespace meterix {
namespace {

using P = AIProviderType;
using Scheme = Appearance::Scheme;

// Whether, at every point round a control's ring, its accent line or the line
// of glass just inside it differs visibly (by a quarter of the range on some
// channel) from the control drawn without focus.
bool ringSeenAllRound(QWidget& control) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    const QImage without = test::renderWidget(control);
    control.setFocus(Qt::TabFocusReason);
    const QImage with = test::renderWidget(control);
    const double halo = (KeyboardFocus::ringWidth + KeyboardFocus::haloWidth) / 2;
    const QPainterPath lines[] = {KeyboardFocus::ringPath(&control), KeyboardFocus::ringPath(&control, halo)};
    const auto differs = [&](const QPainterPath& line, double t) {
        const QPointF at = line.pointAtPercent(t);
        const QRect pixel(int(at.x()), int(at.y()), 1, 1);
        return test::worstDifference(with.copy(pixel), without.copy(pixel)) >= 64;
    };
    for (int i = 0; i < 96; ++i)
        if (!differs(lines[0], i / 96.0) && !differs(lines[1], i / 96.0)) return false;
    return QApplication::focusWidget() == &control;
}

class FocusRing : public test::PanelTest {
  protected:
    void TearDown() override {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        test::PanelTest::TearDown();
    }
    static bool activate(QWidget& window) {
        window.show();
        QApplication::setActiveWindow(&window);
        return test::waitUntil([&] { return window.isActiveWindow(); });
    }
};

// One row per kind of control that takes focus, each as it draws most at its
// edge, in both looks: a switch whose blue track fills it, a command row on
// its accent plate, a card's accent button, and those with room round them.
TEST_F(FocusRing, EveryKindOfControlShowsItOverWhatItDraws) {
    Appearance& look = Appearance::shared();
    const auto button = [](QWidget* owner, const char* name = nullptr) {
        return name ? owner->findChild<QAbstractButton*>(QLatin1String(name)) : owner->findChild<QAbstractButton*>();
    };
    const struct {
        const char* kind;
        std::function<QWidget*(QWidget* host)> make;
    } rows[] = {
        {"a switch that is on", [&](QWidget* h) { return new SwitchToggleStyle(look, true, h); }},
        {"a command row on its hover plate", [&](QWidget* h) {
             auto* row = new MenuCommandRow(look, QStringLiteral("Settings"), std::nullopt, std::nullopt,
                                            std::nullopt, true, MenuRowRole::standard, false, [] {}, h);
             row->setHovered(true);
             return row;
         }},
        {"a plate row", [&](QWidget* h) {
             return new MenuPlateRow(look, QStringLiteral("Codex"), QStringLiteral("Pro"), true, [] {},
                                     new QWidget, new QWidget, h);
         }},
        {"a screen's back button", [&](QWidget* h) {
             return button(new MenuScreenHeader(look, QStringLiteral("Overview"), QStringLiteral("Settings"),
                                                std::nullopt, [] {}, h), "back");
         }},
        {"the chosen coat's swatch", [&](QWidget* h) {
             return button(new CatBreedSwatchPicker(look, [] { return PixelCatBreed::orangeTabby; },
                                                    [](PixelCatBreed) {}, h));
         }},
        {"the chosen language's segment", [&](QWidget* h) {
             return button(new LanguageSegmentedPicker(look, [] { return AppLanguage::english; },
                                                       [](AppLanguage) {}, h), "english");
         }},
        {"a card's prominent button", [&](QWidget* h) {
             return new GlassActionButton(look, QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), true, {}, h);
         }},
    };
    for (const Scheme scheme : {Scheme::light, Scheme::dark}) {
        test::showLook(scheme);
        QList<QImage> grabs;
        for (const auto& row : rows) {
            QWidget host;
            new KeyboardFocus(look, &host);
            QWidget* control = row.make(&host);
            QWidget* owner = control->parentWidget() == &host ? control : control->parentWidget();
            (new QVBoxLayout(&host))->addWidget(owner);
            ASSERT_TRUE(activate(host));
            EXPECT_TRUE(ringSeenAllRound(*control)) << row.kind << (scheme == Scheme::dark ? ", dark" : "");
            grabs.append(test::renderWidget(*control));
        }
        test::saveGrab(test::sheet(grabs, scheme == Scheme::dark ? QColor(40, 40, 44) : QColor(236, 238, 242)),
                       scheme == Scheme::dark ? QStringLiteral("focus-rings-dark") : QStringLiteral("focus-rings-light"));
    }
}

// Every control the keys reach on every screen of the panel, with accounts
// found, and on a provider's card shows its ring: a kind of control added
// later without one is caught here.
TEST_F(FocusRing, EveryControlTheKeysReachShowsIt) {
    test::ScreenFixture f({P::claudeCode, P::openAICodex});
    f.addAccount(QStringLiteral("a"), QStringLiteral("a@x.io"),
                 {QStringLiteral("cli"), AccountSourceKind::cli, QStringLiteral("CLI"), std::nullopt});
    ASSERT_TRUE(f.scan());
    MenuBarPopoverView view(f.context());
    ASSERT_TRUE(activate(view));
    for (const MenuBarScreen& screen : {MenuBarScreen::overview(), MenuBarScreen::settings(), MenuBarScreen::about(),
                                        MenuBarScreen::providerDetail(P::claudeCode)}) {
        f.navigator.push(screen);
        ASSERT_TRUE(test::waitUntil([&] { return !test::stackOf(view)->isSliding(); }));
        const QList<QWidget*> controls = KeyboardFocus::chain(test::stackOf(view)->currentView());
        ASSERT_FALSE(controls.isEmpty());
        for (QWidget* c : controls)
            EXPECT_TRUE(ringSeenAllRound(*c)) << test::screenName(screen).toStdString() << ": "
                                              << c->accessibleName().toStdString();
        if (screen == MenuBarScreen::settings()) {
            controls[1]->setFocus(Qt::TabFocusReason); // the first provider's switch, on
            test::saveGrab(test::renderWidget(view), QStringLiteral("focus-ring-settings"));
        }
    }
    UsageSnapshot reading = UsageSnapshot::simulatedFallback(P::claudeCode, f.clock.now());
    DetailGlassCardView card(
        Appearance::shared(), *f.localization, reading, [] {}, f.clock, QLocale::c());
    ASSERT_TRUE(activate(card));
    const QList<QWidget*> controls = KeyboardFocus::chain(&card);
    EXPECT_GE(controls.size(), 3);
    for (QWidget* c : controls) EXPECT_TRUE(ringSeenAllRound(*c)) << "card: " << c->objectName().toStdString();
}

} // namespace
} // namespace meterix
