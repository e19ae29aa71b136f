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
    struct Row {
        QPointF at;
        double max;
        QSizeF want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {{14, 14}, 2, {0, 0}},   // the centre
        {{0, 0}, 2, {-2, -2}},   // the corner
        {{56, 14}, 2, {2, 0}},   // 42 pt right of the centre: still at most 2
        {{14, -28}, 2, {0, -2}}, // 42 pt above
        {{7, 21}, 2, {-1, 1}},   // half way
        {{21, 14}, 4, {2, 0}},   // a larger maximum
        {{nan, 14}, 2, {0, 0}},
    };
    for (const Row& r : rows) {
        const QSizeF got = EyeTrackingModifier::pupilOffsetFor(r.at, r.max);
        EXPECT_NEAR(got.width(), r.want.width(), 1e-9) << r.at.x() << "," << r.at.y();
        EXPECT_NEAR(got.height(), r.want.height(), 1e-9) << r.at.x() << "," << r.at.y();
    }
}

TEST(EyeTracking, HoverMovesThePupilsOnTheSpringAndLeavingCentresThem) {
    test::showLook(Scheme::light);
    qint64 now = 0;
    InteractiveFaceView face(Appearance::shared(), CharacterState::energetic);
    face.resize(28, 28);
    EyeTrackingModifier* tracking = trackCursorForPupils(
        &face, [&](QSizeF s) { face.setPupilOffset(s); }, 2, CatMotion{[&now] { return now; }});
    EXPECT_EQ(tracking->maxOffset(), 2);
    auto* clock = tracking->findChild<CatAnimationClock*>();
    ASSERT_NE(clock, nullptr);
    const auto after = [&](qint64 ms) {
        now += ms;
        clock->step();
        return face.pupilOffset();
    };
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), face.mapToGlobal(QPointF(0, 0)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&face, &move);
    // Under way on the spring, then at the corner's offset.
    const QSizeF early = after(20);
    EXPECT_LT(early.width(), 0);
    EXPECT_GT(early.width(), -2);
    EXPECT_NEAR(after(1000).width(), -2, 1e-3);
    EXPECT_NEAR(face.pupilOffset().height(), -2, 1e-3);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&face, &leave);
    EXPECT_GT(after(20).width(), -2);
    EXPECT_NEAR(after(1000).width(), 0, 1e-3);
    EXPECT_NEAR(face.pupilOffset().height(), 0, 1e-3);
    test::showLook(std::nullopt);
}

TEST(FaceBlink, NeverSoonerThanFourSecondsAfterAppearingOrTheLastBlink) {
    test::FakeClock clock;
    test::FakeTimerSource timers(clock);
    test::ScriptedRandom random;
    random.waits = {4, 7, 1.5}; // the last one out of range counts as 4
    std::vector<bool> changes;
    FaceBlinkLoop loop(timers, random, [&](bool b) { changes.push_back(b); });
    loop.start();
    struct Step {
        double advance;
        bool blinking;
    };
    for (const Step& s : {Step{3.999, false}, Step{0.001, true}, Step{0.119, true}, Step{0.001, false},
                          Step{6.999, false}, Step{0.001, true}, Step{0.12, false}, Step{3.999, false},
                          Step{0.001, true}}) {
        timers.advance(s.advance);
        EXPECT_EQ(loop.isBlinking(), s.blinking);
    }
    ASSERT_EQ(random.waitIntervals.size(), 3u);
    EXPECT_EQ(random.waitIntervals[0], (std::pair<double, double>(4, 7)));
    loop.stop();
    EXPECT_FALSE(loop.isBlinking());
    EXPECT_EQ(timers.pendingCount(), 0u);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(FaceView, EachMoodDrawsItsFaceBreathesAndBlinksWhileShown) {
    test::FakeClock clock;
    test::FakeTimerSource timers(clock);
    test::ScriptedRandom random;
    random.defaultWait = 4;
    const CharacterState moods[] = {CharacterState::energetic, CharacterState::focused, CharacterState::tired,
                                    CharacterState::sleeping, CharacterState::celebrating};
    QList<QImage> rows;
    for (Scheme scheme : {Scheme::light, Scheme::dark}) {
        test::showLook(scheme);
        QList<QImage> faces, closed;
        for (CharacterState mood : moods) {
            InteractiveFaceView face(Appearance::shared(), mood, QSizeF(1, 0), nullptr, &timers, &random,
                                     CatMotion{.landsAtOnce = true});
            EXPECT_EQ(face.state(), mood);
            face.resize(face.sizeHint());
            const QImage open = test::renderWidget(face, 4);
            const qint64 ink = test::inkIn(open, open.rect());
            EXPECT_GT(ink, 0);
            face.show();
            EXPECT_TRUE(face.findChild<EndlessPulse*>()->isRunning()); // it breathes while shown
            EXPECT_LE(face.breathingOffset(), 0);
            EXPECT_GE(face.breathingOffset(), -0.5);
            timers.advance(4);
            EXPECT_TRUE(face.isBlinking());
            const QImage shut = test::renderWidget(face, 4);
            // Only round and square eyes close; the others keep their ink.
            const bool blinks = mood == CharacterState::energetic || mood == CharacterState::focused;
            if (blinks) {
                EXPECT_LT(test::inkIn(shut, shut.rect()), ink) << int(mood);
            }
            timers.advance(0.12);
            EXPECT_FALSE(face.isBlinking());
            face.hide();
            EXPECT_EQ(timers.pendingCount(), 0u);
            faces.append(open);
            closed.append(shut);
        }
        const QColor backdrop = scheme == Scheme::light ? Qt::white : QColor(30, 31, 34);
        rows.append(test::sheet(faces, backdrop));
        rows.append(test::sheet(closed, backdrop));
    }
    test::showLook(std::nullopt);
    EXPECT_FALSE(test::saveGrab(test::stack(rows, Qt::gray), QStringLiteral("cat-faces")).isEmpty());
}

TEST(Sparkles, TwelveDotsFlyOutAndAreAllInvisibleAfterPointEightSeconds) {
    struct Fraction final : CatRandomSource {
        double f = 0;
        int roll() override { return 0; }
        double wait(double a, double b) override { return a + (b - a) * f; }
        bool coin() override { return false; }
    };
    for (double draw : {0.0, 0.5, 1.0}) { // every draw at this share of its interval
        Fraction random;
        random.f = draw;
        qint64 now = 0;
        SparkleEmitterView view(nullptr, &random, CatMotion{[&now] { return now; }});
        view.resize(view.sizeHint());
        view.show();
        auto* clock = view.findChild<CatAnimationClock*>();
        ASSERT_NE(clock, nullptr);
        ASSERT_EQ(view.particles().size(), 12);
        for (const SparkleParticle& p : view.particles()) {
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.opacity, 1);
            EXPECT_DOUBLE_EQ(p.scale, 0.1);
            EXPECT_DOUBLE_EQ(p.size, 2 + 2 * draw);
        }
        now = 400;
        clock->step();
        for (const SparkleParticle& p : view.particles()) EXPECT_GT(p.opacity, 0) << draw;
        now = 800;
        clock->step();
        EXPECT_FALSE(clock->isRunning());
        ASSERT_EQ(view.particles().size(), 12); // the faded dots stay
        QSet<QUuid> ids;
        for (const SparkleParticle& p : view.particles()) {
            EXPECT_EQ(p.opacity, 0) << draw;
            EXPECT_DOUBLE_EQ(p.scale, 1);
            EXPECT_NEAR(std::hypot(p.x, p.y), 12 + 16 * draw, 1e-9);
            ids.insert(p.id);
        }
        EXPECT_EQ(ids.size(), 12); // each a new identity
    }
}

} // namespace
} // namespace meterix
