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
#include "support/gui/Pulses.h"
#include "support/gui/Looks.h"

#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace meterix {
namespace {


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

// What an image shows, in points: the boxes of its inks that empty columns
// part, left to right. A pixel counts from half the strongest alpha drawn, so
// an edge is where a shape's outline runs.
QList<QRectF> inkRuns(const QImage& image) {
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    const double dpr = image.devicePixelRatio();
    QList<QRectF> runs;
    QRect box;
    for (int x = 0; x <= image.width(); ++x) {
        QRect column;
        for (int y = 0; x < image.width() && y < image.height(); ++y)
            if (2 * qAlpha(image.pixel(x, y)) > strongest) column |= QRect(x, y, 1, 1);
        if (!column.isNull()) box |= column;
        if (column.isNull() && !box.isNull()) {
            runs << QRectF(box.x() / dpr, box.y() / dpr, box.width() / dpr, box.height() / dpr);
            box = QRect();
        }
    }
    return runs;
}

// The height, in points, of the alpha-weighted centre of what is drawn.
double inkHeight(const QImage& image) {
    double sum = 0, weighted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            sum += qAlpha(image.pixel(x, y));
            weighted += y * double(qAlpha(image.pixel(x, y)));
        }
    return weighted / sum / image.devicePixelRatio();
}

TEST(FaceView, EachMoodDrawsItsEyesAndMarkAndBlinksForPointTwelveSeconds) {
    test::FakeClock clock;
    test::FakeTimerSource timers(clock);
    test::ScriptedRandom random;
    random.defaultWait = 4;
    const std::optional<QSizeF> glyph; // a symbol or a letter: the font's own size
    const struct {
        CharacterState mood;
        std::optional<QSizeF> eye, mark;
        bool tracksAndCloses;
    } rows[] = {
        // A round eye; the smile's 0.9 pt stroke bulges 1 pt below its ends.
        {CharacterState::energetic, QSizeF(3.2, 3.2), QSizeF(4.4, 1.9), true},
        {CharacterState::focused, QSizeF(2.8, 2.8), QSizeF(2.8, 0.8), true},
        // A stroke falling 1 pt over 3, and a ring of 2 pt stroked 0.8 pt.
        {CharacterState::tired, QSizeF(3.9, 1.9), QSizeF(2.8, 2.8), false},
        {CharacterState::sleeping, QSizeF(3.0, 0.9), glyph, false},
        {CharacterState::celebrating, glyph, QSizeF(5.0, 2.5), false},
    };
    QList<QImage> open, shut;
    for (const auto& row : rows) {
        InteractiveFaceView face(Appearance::shared(), row.mood, CatMotion{.clock = clock, .landsAtOnce = true},
                                 QSizeF(0, 0), nullptr, &timers, &random);
        EXPECT_EQ(face.state(), row.mood);
        open << test::renderWidget(face, 8);
        const QList<QRectF> parts = inkRuns(open.back());
        ASSERT_EQ(parts.size(), 3) << int(row.mood);
        const auto near = [](const QRectF& got, const QSizeF& want) {
            return std::abs(got.width() - want.width()) < 0.3 && std::abs(got.height() - want.height()) < 0.3;
        };
        EXPECT_TRUE(!row.eye || (near(parts[0], *row.eye) && near(parts[2], *row.eye))) << int(row.mood);
        EXPECT_TRUE(!row.mark || near(parts[1], *row.mark)) << int(row.mood);
        face.setPupilOffset(QSizeF(1, 0));
        EXPECT_DOUBLE_EQ(inkRuns(test::renderWidget(face, 8))[0].x() - parts[0].x(), row.tracksAndCloses ? 1 : 0);
        face.setPupilOffset(QSizeF(0, 0));
        face.show();
        timers.advance(4); // only round and square eyes close, and stay closed 0.12 s
        EXPECT_TRUE(face.isBlinking());
        shut << test::renderWidget(face, 8);
        EXPECT_EQ(test::inkIn(shut.back(), shut.back().rect()) < test::inkIn(open.back(), open.back().rect()),
                  row.tracksAndCloses);
        timers.advance(0.119);
        EXPECT_EQ(test::worstDifference(test::renderWidget(face, 8), shut.back()), 0);
        timers.advance(0.001);
        EXPECT_EQ(test::worstDifference(test::renderWidget(face, 8), open.back()), 0);
        face.hide();
    }
    // The tired eyes slant apart: the left falls to the right, the right rises.
    const QImage tired = open[2];
    const QList<QRectF> eyes = inkRuns(tired);
    const auto half = [&](const QRectF& r, bool right) {
        const QRectF h(r.x() + (right ? r.width() / 2 : 0), 0, r.width() / 2, 14);
        return inkHeight(tired.copy(QRectF(h.topLeft() * 8, h.size() * 8).toRect()));
    };
    EXPECT_GT(half(eyes[0], true) - half(eyes[0], false), 0.3);
    EXPECT_LT(half(eyes[2], true) - half(eyes[2], false), -0.3);
    test::saveGrab(test::stack({test::sheet(open, Qt::white), test::sheet(shut, Qt::white)}, Qt::gray),
                   QStringLiteral("cat-faces"));
}

// The face rises half a point over 2.2 s, eased in and out, and sinks back
// over the next 2.2 s. Made without a pupil offset, its eyes look ahead.
TEST(FaceView, BreathesHalfAPointUpAndDownOverTwoPointTwoSecondsEach) {
    test::MillisecondClock frames;
    InteractiveFaceView face(Appearance::shared(), CharacterState::focused, CatMotion{.clock = frames});
    face.show();
    const QImage atRest = test::renderWidget(face, 8);
    const QList<QRectF> parts = inkRuns(atRest);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_DOUBLE_EQ(parts[1].left() - parts[0].right(), parts[2].left() - parts[1].right());
    EXPECT_DOUBLE_EQ(parts[0].center().y(), parts[1].center().y());
    const double rest = inkHeight(atRest);
    for (const auto& [ms, up] : {std::pair{1100, 0.25}, {2200, 0.5}, {3300, 0.25}, {4400, 0.0}, {6600, 0.5}}) {
        frames.ms = ms;
        test::stepPulses(face);
        EXPECT_NEAR(rest - inkHeight(test::renderWidget(face, 8)), up, 0.01) << ms;
        EXPECT_NEAR(face.breathingOffset(), -up, 1e-9) << ms;
    }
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
