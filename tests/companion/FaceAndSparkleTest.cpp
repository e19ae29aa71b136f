#include "companion/EyeTrackingModifier.h"
#include "companion/FaceBlinkLoop.h"
#include "companion/InteractiveFaceView.h"
#include "companion/SparkleEmitterView.h"
#include "design/EndlessPulse.h"
#include "platform/ui/Appearance.h"

#include "CatTestDoubles.h"
#include "support/FakeClock.h"
#include "support/FakeTimerSource.h"
#include "support/gui/GrabSupport.h"
#include "support/gui/Looks.h"

#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace meterix {
namespace {

using Scheme = Appearance::Scheme;

TEST(EyeTracking, OffsetsFollowThePointerWithinTheMaximum) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The centre, the corner, 42 pt right of and above the centre, half way, a
    // larger maximum, a pointer that is not a number.
    const std::tuple<QPointF, double, QSizeF> rows[] = {
        {{14, 14}, 2, {0, 0}}, {{0, 0}, 2, {-2, -2}}, {{56, 14}, 2, {2, 0}},    {{14, -28}, 2, {0, -2}},
        {{7, 21}, 2, {-1, 1}}, {{21, 14}, 4, {2, 0}}, {{nan, 14}, 2, {0, 0}}};
    for (const auto& [at, max, want] : rows) {
        const QSizeF got = EyeTrackingModifier::pupilOffsetFor(at, max);
        EXPECT_NEAR(got.width(), want.width(), 1e-9) << at.x() << "," << at.y();
        EXPECT_NEAR(got.height(), want.height(), 1e-9) << at.x() << "," << at.y();
    }
}

TEST(EyeTracking, HoverMovesThePupilsOnTheSpringAndLeavingCentresThem) {
    test::MillisecondClock frames;
    qint64& now = frames.ms;
    InteractiveFaceView face(Appearance::shared(), CharacterState::energetic, CatMotion{.clock = frames});
    face.resize(28, 28);
    EyeTrackingModifier* tracking = trackCursorForPupils(
        &face, [&](QSizeF s) { face.setPupilOffset(s); }, CatMotion{.clock = frames});
    auto* clock = tracking->findChild<CatAnimationClock*>();
    const auto after = [&](qint64 ms) {
        now += ms;
        clock->step();
        return face.pupilOffset();
    };
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&face, &move);
    const double early = after(20).width(); // under way on the spring
    EXPECT_TRUE(early < 0 && early > -2) << early;
    EXPECT_NEAR(after(1000).height(), -tracking->maxOffset(), 1e-3); // held at the bound it was given
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&face, &leave);
    EXPECT_GT(after(20).width(), -2);
    EXPECT_NEAR(after(1000).width(), 0, 1e-3);
}

TEST(FaceBlink, NeverSoonerThanFourSecondsAfterAppearingOrTheLastBlink) {
    test::FakeClock clock;
    test::FakeTimerSource timers(clock);
    test::ScriptedRandom random;
    random.waits = {4, 7, 1.5}; // the last one, out of range, counts as 4
    FaceBlinkLoop loop(timers, random, [](bool) {});
    loop.start();
    for (const auto& [advance, blinking] : {std::pair{3.999, false}, {0.001, true}, {0.119, true}, {0.001, false},
                                            {6.999, false}, {0.001, true}, {0.12, false}, {3.999, false}, {0.001, true}}) {
        timers.advance(advance);
        EXPECT_EQ(loop.isBlinking(), blinking);
    }
    EXPECT_EQ(random.waitIntervals.front(), (std::pair<double, double>(4, 7)));
    loop.stop();
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(FaceView, EachMoodDrawsItsFaceBreathesAndBlinksWhileShown) {
    test::FakeClock clock;
    test::FakeTimerSource timers(clock);
    test::ScriptedRandom random;
    random.defaultWait = 4;
    QList<QImage> rows;
    for (Scheme scheme : {Scheme::light, Scheme::dark}) {
        test::showLook(scheme);
        QList<QImage> open, shut;
        for (CharacterState mood : {CharacterState::energetic, CharacterState::focused, CharacterState::tired,
                                    CharacterState::sleeping, CharacterState::celebrating}) {
            InteractiveFaceView face(Appearance::shared(), mood,
                                     CatMotion{.clock = clock, .landsAtOnce = true}, QSizeF(1, 0), nullptr,
                                     &timers, &random);
            EXPECT_EQ(face.state(), mood);
            open.append(test::renderWidget(face, 4));
            face.show();
            EXPECT_TRUE(face.findChild<EndlessPulse*>()->isRunning()); // it breathes while shown
            EXPECT_TRUE(face.breathingOffset() <= 0 && face.breathingOffset() >= -0.5);
            timers.advance(4);
            EXPECT_TRUE(face.isBlinking());
            shut.append(test::renderWidget(face, 4));
            // Only round and square eyes close; the others keep their ink.
            const bool closes = mood == CharacterState::energetic || mood == CharacterState::focused;
            EXPECT_EQ(test::inkIn(shut.back(), shut.back().rect()) < test::inkIn(open.back(), open.back().rect()), closes);
            timers.advance(0.12);
            EXPECT_FALSE(face.isBlinking());
            face.hide();
        }
        const QColor backdrop = scheme == Scheme::light ? QColor(Qt::white) : QColor(30, 31, 34);
        rows << test::sheet(open, backdrop) << test::sheet(shut, backdrop);
    }
    test::showLook(std::nullopt);
    test::saveGrab(test::stack(rows, Qt::gray), QStringLiteral("cat-faces"));
}

TEST(Sparkles, TwelveDotsFlyOutAndAreAllInvisibleAfterPointEightSeconds) {
    struct Fraction final : CatRandomSource {
        double f = 0; // every draw at this share of its interval
        int roll() override { return 0; }
        double wait(double a, double b) override { return a + (b - a) * f; }
        bool coin() override { return false; }
    };
    for (double draw : {0.0, 0.5, 1.0}) {
        Fraction random;
        random.f = draw;
        test::MillisecondClock frames;
        qint64& now = frames.ms;
        SparkleEmitterView view(CatMotion{.clock = frames}, nullptr, &random);
        view.show();
        auto* clock = view.findChild<CatAnimationClock*>();
        ASSERT_EQ(view.particles().size(), 12);
        for (const SparkleParticle& p : view.particles())
            EXPECT_TRUE(p.x == 0 && p.opacity == 1 && p.scale == 0.1 && p.size == 2 + 2 * draw);
        now = 800;
        clock->step();
        ASSERT_EQ(view.particles().size(), 12); // the faded dots stay
        QSet<QUuid> ids;
        for (const SparkleParticle& p : view.particles()) {
            EXPECT_EQ(p.opacity, 0) << draw;
            EXPECT_NEAR(std::hypot(p.x, p.y), 12 + 16 * draw, 1e-9);
            ids.insert(p.id);
        }
        EXPECT_EQ(ids.size(), 12); // each a new identity
    }
}

} // namespace
} // namespace meterix
