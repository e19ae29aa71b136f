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

// The share of the points round a control's ring where its accent line, or the
// line of glass just inside it, differs visibly (by a quarter of the range on
// some channel) from the control drawn without focus.
double ringShowing(QWidget& control) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    const QImage without = test::renderWidget(control);
    control.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), &control);
    const QImage with = test::renderWidget(control);
    const QPainterPath lines[] = {KeyboardFocus::ringPath(&control),
                                  KeyboardFocus::ringPath(&control, (KeyboardFocus::ringWidth + KeyboardFocus::haloWidth) / 2)};
    constexpr int samples = 96;
    int seen = 0;
    for (int i = 0; i < samples; ++i) {
        bool differs = false;
        for (const QPainterPath& line : lines) {
            const QPointF at = line.pointAtPercent(double(i) / samples);
            const QRect pixel(int(at.x()), int(at.y()), 1, 1);
            differs = differs || test::worstDifference(with.copy(pixel), without.copy(pixel)) >= 64;
        }
        seen += differs;
    }
    return double(seen) / samples;
}

constexpr double kSeen = 1;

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

// One row per kind of control that takes focus, in both looks: the switch
// whose blue track lies under the ring, a row on its accent plate, a button
// filled with the accent colour, and those with room around what they draw.
TEST_F(FocusRing, EveryKindOfControlShowsItOverWhatItDraws) {
    Appearance& look = Appearance::shared();
    const auto child = [](QWidget* owner, const char* name) {
        return owner->findChild<QAbstractButton*>(QLatin1String(name));
    };
    const struct {
        const char* kind;
        std::function<QWidget*(QWidget* host)> make;
    } rows[] = {
        {"a switch that is on", [&](QWidget* h) { return new SwitchToggleStyle(look, true, h); }},
        {"a switch that is off", [&](QWidget* h) { return new SwitchToggleStyle(look, false, h); }},
        {"a command row", [&](QWidget* h) {
             return new MenuCommandRow(look, QStringLiteral("Quit"), QStringLiteral("power"), QStringLiteral("Q"),
                                       std::nullopt, false, MenuRowRole::standard, false, [] {}, h);
         }},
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
             return child(new MenuScreenHeader(look, QStringLiteral("Overview"), QStringLiteral("Settings"),
                                               std::nullopt, [] {}, h), "back");
         }},
        {"the chosen coat's swatch", [&](QWidget* h) {
             return new CatBreedSwatchPicker(look, [] { return PixelCatBreed::orangeTabby; }, [](PixelCatBreed) {}, h);
         }},
        {"the chosen language's segment", [&](QWidget* h) {
             return child(new LanguageSegmentedPicker(look, [] { return AppLanguage::english; }, [](AppLanguage) {}, h),
                          "english");
         }},
        {"a card's plain button", [&](QWidget* h) {
             return new GlassActionButton(look, QStringLiteral("Dashboard"), QStringLiteral("safari"), false, {}, h);
         }},
        {"a card's prominent button", [&](QWidget* h) {
             return new GlassActionButton(look, QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), true, {}, h);
         }},
    };
    for (const Scheme scheme : {Scheme::light, Scheme::dark}) {
        test::showLook(scheme);
        QList<QImage> sheets;
        for (const auto& row : rows) {
            QWidget host;
            new KeyboardFocus(look, &host);
            auto* lay = new QVBoxLayout(&host);
            QWidget* made = row.make(&host);
            lay->addWidget(made->parentWidget() == &host ? made : made->parentWidget());
            ASSERT_TRUE(activate(host));
            // A picker's first swatch is its chosen one.
            QWidget* control = qobject_cast<QAbstractButton*>(made) ? made : made->findChild<QAbstractButton*>();
            EXPECT_GE(ringShowing(*control), kSeen) << row.kind << (scheme == Scheme::dark ? ", dark" : "");
            sheets.append(test::renderWidget(*control));
        }
        // Three times as large, to be looked at.
        const QImage sheet = test::sheet(sheets, scheme == Scheme::dark ? QColor(40, 40, 44) : QColor(236, 238, 242));
        test::saveGrab(sheet.scaled(sheet.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation),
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
            EXPECT_GE(ringShowing(*c), kSeen)
                << test::screenName(screen).toStdString() << ": " << c->accessibleName().toStdString();
        if (screen == MenuBarScreen::settings()) {
            controls[1]->setFocus(Qt::TabFocusReason); // the first provider's switch, on
            test::saveGrab(test::renderWidget(view), QStringLiteral("focus-ring-settings"));
        }
    }
    UsageSnapshot reading = UsageSnapshot::simulatedFallback(P::claudeCode, f.clock.now());
    DetailGlassCardView card(Appearance::shared(), *f.localization, reading, [] {}, f.clock);
    ASSERT_TRUE(activate(card));
    const QList<QWidget*> controls = KeyboardFocus::chain(&card);
    EXPECT_GE(controls.size(), 3);
    for (QWidget* c : controls) EXPECT_GE(ringShowing(*c), kSeen) << "card: " << c->objectName().toStdString();
}

} // namespace
} // namespace meterix
