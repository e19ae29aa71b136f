#include "design/SoundEffectsEngine.h"
#include "core/MeterixPreferences.h"
#include "design/PressableButton.h"

#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace meterix {
namespace {

class RecordingSink final : public FeedbackSink {
public:
    void playSound(SystemSound::Event event, double volume) override { sounds.push_back({event, volume}); }
    std::vector<std::pair<SystemSound::Event, double>> sounds;
};

class TestButton final : public PressableButton {
public:
    using PressableButton::PressableButton;
    int paints = 0;

protected:
    void paintContent(QPainter& p, const QRectF& r) override {
        ++paints;
        p.fillRect(r, Qt::black);
    }
};

class SoundEngine : public ::testing::Test {
protected:
    void SetUp() override {
        sink = std::make_shared<RecordingSink>();
        previous = SoundEffectsEngine::shared().setSink(sink);
        SoundEffectsEngine::shared().setSoundEnabled(true);
    }
    void TearDown() override {
        SoundEffectsEngine::shared().setSink(previous);
        SoundEffectsEngine::shared().setSoundEnabled(true);
    }
    SoundEffectsEngine& engine() { return SoundEffectsEngine::shared(); }
    std::shared_ptr<RecordingSink> sink;
    std::shared_ptr<FeedbackSink> previous;
};

TEST_F(SoundEngine, EachOperationReachesTheSinkWhileSoundIsOn) {
    engine().playSnapSound();
    engine().playCelebrationSound();
    ASSERT_EQ(sink->sounds.size(), 2u);
    EXPECT_EQ(sink->sounds[0], std::make_pair(SystemSound::Event::snap, 0.25));
    EXPECT_EQ(sink->sounds[1], std::make_pair(SystemSound::Event::celebration, 0.35));
}

TEST_F(SoundEngine, NothingAtAllWhileSoundIsOff) {
    SoundEffectsEngine::shared().setSoundEnabled(false);
    engine().playSnapSound();
    engine().playCelebrationSound();
    EXPECT_TRUE(sink->sounds.empty());
}

// A launch with sound stored off starts silenced; every change after is taken.
TEST_F(SoundEngine, FollowsTheSoundSettingFromTheStart) {
    QTemporaryDir dir;
    auto settings =
        std::make_shared<QSettings>(dir.filePath(QStringLiteral("Meterix.conf")), QSettings::IniFormat);
    settings->setValue(QStringLiteral("soundEnabled"), false);
    MeterixPreferences preferences(settings);
    engine().followSoundSetting(preferences);
    EXPECT_FALSE(engine().isSoundEnabled());
    preferences.setSoundEnabled(true);
    EXPECT_TRUE(engine().isSoundEnabled());
    preferences.setSoundEnabled(false);
    engine().playSnapSound();
    EXPECT_TRUE(sink->sounds.empty());
}

TEST_F(SoundEngine, ThePressTransformShrinksAboutTheCentre) {
    TestButton button(PressableStyle{0.5, 0.5});
    button.resize(40, 40);
    QTest::mousePress(&button, Qt::LeftButton);
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    button.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0);      // the corner is outside the shrunk label
    EXPECT_NEAR(qAlpha(img.pixel(20, 20)), 128, 2); // the centre at half opacity
    QTest::mouseRelease(&button, Qt::LeftButton); // whole again once let go
    img.fill(Qt::transparent);
    button.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 255);
    EXPECT_EQ(qAlpha(img.pixel(20, 20)), 255);
}

} // namespace
} // namespace meterix
