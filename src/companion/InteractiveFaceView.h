#pragma once

#include "companion/CatAnimatedValue.h"
#include "core/CharacterState.h"

#include <QSizeF>
#include <QWidget>

#include <memory>

namespace meterix {

class Appearance;
class CatRandomSource;
class EndlessPulse;
class FaceBlinkLoop;
class TimerSource;

// A tiny face (20 x 14) whose expression follows a mood: eyes, a middle mark
// and eyes again in one row, in the label colours of the look it is handed. It
// blinks by itself every 4 to 7 s while shown and bobs half a point up and down
// (standing still when the desktop asks for reduced animation); the pupils of
// the energetic and focused faces sit at pupilOffset.
class InteractiveFaceView : public QWidget {
    Q_OBJECT

  public:
    // motion: how the blink's squash and the breath keep time; timers and
    // random: the blink loop's (nothing: the process's own).
    InteractiveFaceView(Appearance& appearance, CharacterState state, CatMotion motion,
                        QSizeF pupilOffset = QSizeF(0, 0), QWidget* parent = nullptr,
                        TimerSource* timers = nullptr, CatRandomSource* random = nullptr);
    ~InteractiveFaceView() override;

    CharacterState state() const { return state_; }
    QSizeF pupilOffset() const { return pupilOffset_; }
    // Where the eye tracking writes: the pupils move there.
    void setPupilOffset(QSizeF offset);
    bool isBlinking() const;
    // The face's vertical offset now: 0 at rest, down to -0.5 at the top of a breath.
    double breathingOffset() const;

    QSize sizeHint() const override { return QSize(20, 14); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void paintFace(QPainter& p);

    Appearance& appearance_;
    CharacterState state_;
    QSizeF pupilOffset_;
    std::unique_ptr<TimerSource> ownTimers_;
    std::unique_ptr<FaceBlinkLoop> blink_;
    CatAnimationClock animationClock_;
    CatAnimatedValue eyeScale_{animationClock_, 1};
    EndlessPulse* breathing_;
};

} // namespace meterix
