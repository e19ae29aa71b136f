// The panel by keyboard alone, the keys sent to its window as the desktop sends them.
#include "design/AccentColor.h"
#include "panels/KeyboardFocus.h"
#include "panels/MenuBarNavigator.h"
#include "panels/MenuBarPopoverView.h"
#include "panels/MenuScreenHeader.h"
#include "panels/MenuScreenStack.h"
#include "panels/MenuSubScreen.h"

#include "PanelFixtures.h"
#include "support/gui/ScreenContextOfTests.h"
#include "support/WaitUntil.h"
#include "support/gui/GrabSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <limits>
#include <QScrollArea>
#include <QWindow>

namespace meterix {
namespace {

using P = AIProviderType;

class PanelKeyboardTest : public test::PanelTest {
  protected:
    PanelKeyboardTest() : view_(test::withLook(MenuScreenContext{nullptr, nullptr, nullptr, &nav_, clock_, {}})) {
        view_.setState(stateOf({P::claudeCode, P::openAICodex}, {measured(P::claudeCode, 70)}));
        view_.show();
        QApplication::setActiveWindow(&view_);
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, k, mods);
            QCoreApplication::sendEvent(view_.windowHandle(), &e);
        }
    }
    QWidget* shown() { return test::stackOf(view_)->currentView(); }
    MenuBarNavigator nav_;
    MenuBarPopoverView view_;
};

// On the overview and on a provider's screen each control is named for the
// screen reader, and the keys go through them top to bottom (Tab and Down) or
// back (Shift-Tab and Up), round at the end; the one with focus wears the ring.
TEST_F(PanelKeyboardTest, TabAndArrowsGoThroughTheControlsTopToBottom) {
    ASSERT_TRUE(test::waitUntil([&] { return view_.isActiveWindow(); }));
    for (const MenuBarScreen& screen : {MenuBarScreen::overview(), MenuBarScreen::providerDetail(P::claudeCode)}) {
        nav_.push(screen);
        ASSERT_TRUE(test::waitUntil([&] { return !test::stackOf(view_)->isSliding(); }));
        const QList<QWidget*> controls = KeyboardFocus::chain(shown());
        ASSERT_GE(controls.size(), 3);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(controls[i])->text(QAccessible::Name).isEmpty());
            if (i > 0) {
                EXPECT_GE(controls[i]->mapTo(shown(), QPoint()).y(), controls[i - 1]->mapTo(shown(), QPoint()).y());
            }
        }
        for (const auto& [k, mods] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
                                      {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Up, Qt::NoModifier}}) {
            const bool forward = k == Qt::Key_Tab || k == Qt::Key_Down;
            if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
            for (qsizetype i = 0; i <= controls.size(); ++i) {
                key(k, mods);
                const qsizetype at = forward ? i % controls.size() : (controls.size() - 1 - i % controls.size());
                EXPECT_EQ(QApplication::focusWidget(), controls[at]) << test::screenName(screen).toStdString() << ", key " << k;
            }
        }
        QWidget* ringed = QApplication::focusWidget();
        const auto top = [&] { return test::pixelAt(test::renderWidget(*ringed), ringed->width() / 2.0, 1).rgb(); };
        EXPECT_EQ(top(), accentColor(Appearance::shared().scheme()).rgb());
        ringed->clearFocus();
        EXPECT_NE(top(), accentColor(Appearance::shared().scheme()).rgb());
    }
}

// Enter and Space press the control with focus: a provider's row opens its
// screen with focus on the back button, which brings back the overview with
// focus on its first control.
TEST_F(PanelKeyboardTest, EnterAndSpaceOpenAProviderAndComeBack) {
    ASSERT_TRUE(test::waitUntil([&] { return view_.isActiveWindow(); }));
    for (const int press : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
        ASSERT_TRUE(test::waitUntil([&] { return !test::stackOf(view_)->isSliding(); }));
        key(Qt::Key_Down);
        key(Qt::Key_Down); // the second provider's row
        key(press);
        EXPECT_EQ(nav_.screen(), MenuBarScreen::providerDetail(P::openAICodex)) << press;
        EXPECT_EQ(QApplication::focusWidget(), qobject_cast<MenuSubScreen*>(shown())->header()->findChild<QAbstractButton*>(QStringLiteral("back")));
        key(press);
        EXPECT_EQ(nav_.screen(), MenuBarScreen::overview());
        EXPECT_EQ(QApplication::focusWidget(), KeyboardFocus::chain(shown()).value(0));
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    }
}

// The scroll value that brings a span of the content wholly into a viewport
// 300 tall (maximum 500), from where it stands.
TEST(KeyboardReveal, TheLeastScrollThatShowsTheSpanWhole) {
    struct Row {
        const char* rule;
        int value, maximum, viewport, top, length;
        int expected;
    };
    const QList<Row> rows = {
        {"already seen whole: no move", 100, 500, 300, 150, 40, 100},
        {"below: down until its foot and the margin show", 0, 500, 300, 400, 40, 148},
        {"above: up until the margin over its top shows", 200, 500, 300, 150, 40, 142},
        {"near the top: no further than the start", 50, 500, 300, 4, 40, 0},
        {"near the end: no further than the maximum", 0, 100, 300, 380, 40, 100},
        {"taller than the viewport: its top", 0, 500, 300, 200, 400, 200},
        {"little room: the margin shrinks so it still fits", 0, 500, 44, 100, 40, 98},
    };
    for (const Row& r : rows)
        EXPECT_EQ(KeyboardFocus::scrollValueShowing(r.value, r.maximum, r.viewport, r.top, r.length,
                                                    KeyboardFocus::revealMargin),
                  r.expected)
            << r.rule;
}

// With every provider on the bar, in a panel as tall as a large screen and a
// small one allow, Tab brings each control of each screen wholly into the
// panel's scrolling area: the overview's commands and a screen's last rows
// are never focused out of sight.
TEST_F(PanelKeyboardTest, EveryControlTabReachesIsInSight) {
    for (const double limit : {std::numeric_limits<double>::infinity(), 563.0, 400.0}) {
        MenuBarNavigator nav;
        MenuBarPopoverView view(test::withLook(MenuScreenContext{nullptr, nullptr, nullptr, &nav, clock_, {}}));
        view.setState(stateOf(allProviderTypes(), {measured(P::claudeCode, 70)}));
        view.setHeightLimit(limit);
        view.show();
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
        auto* area = view.findChild<QScrollArea*>(QStringLiteral("scroll"));
        for (const MenuBarScreen& screen : {MenuBarScreen::overview(), MenuBarScreen::settings(), MenuBarScreen::about(),
                                            MenuBarScreen::providerDetail(P::claudeCode)}) {
            SCOPED_TRACE(test::screenName(screen).toStdString() + " within " + std::to_string(limit));
            nav.push(screen);
            ASSERT_TRUE(test::waitUntil([&] { return !test::stackOf(view)->isSliding(); }));
            QWidget* shownView = test::stackOf(view)->currentView();
            const QList<QWidget*> controls = KeyboardFocus::chain(shownView);
            ASSERT_FALSE(controls.isEmpty());
            if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
            for (qsizetype i = 0; i < controls.size(); ++i) {
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent e(type, Qt::Key_Tab, Qt::NoModifier);
                    QCoreApplication::sendEvent(view.windowHandle(), &e);
                }
                QWidget* focus = QApplication::focusWidget();
                ASSERT_EQ(focus, controls[i]);
                const QRect seen(focus->mapTo(area->viewport(), QPoint()), focus->size());
                EXPECT_TRUE(area->viewport()->rect().contains(seen))
                    << i << ": " << seen.y() << "+" << seen.height() << " in " << area->viewport()->height();
            }
        }
    }
}

} // namespace
} // namespace meterix
