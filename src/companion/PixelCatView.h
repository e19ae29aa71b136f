#pragma once

#include "companion/CatBarLink.h"
#include "companion/PixelCatEngine.h"
#include "companion/PixelCatMotion.h"
#include "companion/PixelCatPainter.h"
#include "companion/PixelCatPose.h"
#include "core/PixelCatBreed.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace meterix {

class Localization;
class MeterixPreferences;
class PixelCatLoops;
class PixelCatPointer;

// The cat perched on the bar's capsule: shows what its engine publishes, moved
// by its values (PixelCatMotion), placed by its pose (PixelCatPose), drawn by
// its painter (PixelCatPainter); the pointer reaches the engine through
// PixelCatPointer, and the bar's hover directly. It keeps the walking range in
// step with the bar's width, and runs the engine while it is shown and its
// window is exposed. The widget spans the capsule's width and lets the pointer
// through. Each frame tick repaints the cat's own
// rectangle only, and a tick that changes nothing drawn repaints nothing; a
// tick's changes are drawn and told once it is done, without another round of
// the event loop.
class PixelCatView : public QWidget, public CatBarLink {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<void(bool)> setCatDragging; // the bar leaves its drags to the cat
        std::function<void(bool)> setHoveringCat; // the bar leaves presses to the cat
    };

    // Shows the cat engine runs, and is the bar it sits on; it is drawn in
    // the look it is handed and its texts follow the language it is handed.
    PixelCatView(std::unique_ptr<PixelCatEngine> engine, MeterixPreferences& preferences,
                 const Appearance& appearance, Localization& localization, Hooks hooks, CatMotion motion,
                 QWidget* parent = nullptr);
    ~PixelCatView() override;

    // Places the widget over a capsule given in the parent's coordinates.
    void placeOver(const QRectF& capsule);
    // The layer width: the widget's width, at least 80.
    double layerWidth() const;
    bool isBarHovered() const { return barHovered_; }
    // The cat's 32 x 26 frame in widget coordinates, as drawn now.
    QRectF catFrameRect() const;
    // What the view draws now (cat, shadow, bubble, heart), in widget coordinates.
    QRegion paintedRegion() const { return painted_; }

    std::optional<QPointF> landingPoint(double positionX) const override;
    void setCatDragging(bool dragging) override;

  public Q_SLOTS:
    void setBarHovered(bool hovered);

  Q_SIGNALS:
    // The parts drawn on changed (widget coordinates), for windows cut to them;
    // told once the change that moved them is done.
    void paintedRegionChanged(const QRegion& region);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onEngineChange(PixelCatEngine::Property property, CatAnimation how);
    void applyBounds();
    void applyTexts();
    void watchWindow();
    void refresh();
    void refreshNow(bool atOnce);
    void tellPaintedRegion();
    void finishTick();
    PixelCatPose pose() const;

    // Everything a paint depends on beyond the painted cells: a change that
    // leaves all of it as it was draws nothing new.
    struct Look {
        CatSprite frame = CatSprite::walk1;
        QPointF sprite;
        double facing = 1;
        double zOpacity = 0;
        QRectF bubble;
        double heartOpacity = 0;
        QRectF heart;
        bool held = false;
        QSize size; // what is drawn is cut to the widget
        bool operator==(const Look&) const = default;
    };
    Look currentLook() const;

    MeterixPreferences& preferences_;
    const Appearance& appearance_;
    Hooks hooks_;
    std::unique_ptr<PixelCatEngine> engine_;
    std::unique_ptr<PixelCatLoops> loops_;
    PixelCatMotion motion_;
    std::unique_ptr<PixelCatPointer> pointer_;
    PixelCatPainter painter_;
    bool barHovered_ = false;
    bool boundsApplied_ = false;
    QPointer<QWindow> watchedWindow_;
    double layerWidth_ = 180;
    QRegion painted_;
    QRect paintedCellBounds_;
    QRect paintedShadow_;
    bool dispatching_ = false;
    bool regionPending_ = false;
    bool tickPending_ = false; // the loops' tick in progress changed something
    Look paintedLook_;
    bool looked_ = false;
    // The coat, kept from its change notice: paints would read the settings.
    PixelCatBreed breed_;
};

} // namespace meterix
