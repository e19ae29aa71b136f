#include "shell/AppDelegate.h"

#include "core/Settings.h"
#include "design/IconTile.h"
#include "shell/FloatingPanelController.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>

#include <algorithm>

namespace meterix {

namespace {

// The sparkles tile drawn at the size asked for, when it is asked for: each
// size costs a shadow blur, and a tray shows one or two of them, while a
// desktop without a tray asks for none. Drawn sizes are kept.
class SparklesIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        auto it = drawn_.find(side);
        if (it == drawn_.end()) it = drawn_.insert(side, QPixmap::fromImage(AppDelegate::sparklesImage(side)));
        return *it;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }
    QIconEngine* clone() const override { return new SparklesIconEngine(*this); }

private:
    QHash<int, QPixmap> drawn_;
};

} // namespace

AppDelegate::AppDelegate(FloatingPanelController& bar, std::shared_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), bar_(bar), settings_(std::move(settings)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    if (settings_) removeStaleSettingsWindowFrame(*settings_);
    setupStatusItem();
    bar_.show();
}

void AppDelegate::setupStatusItem() {
    statusItem_ = std::make_unique<QSystemTrayIcon>(sparklesIcon());
    statusItem_->setToolTip(applicationName);
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, &AppDelegate::statusItemActivated);
    statusItem_->show();
}

void AppDelegate::statusItemActivated(QSystemTrayIcon::ActivationReason reason) {
    // An XEmbed tray reports a double click as a click followed by a double
    // click; answering both would open and at once close the panel.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Unknown) return;
    toggleStatusMenu();
}

void AppDelegate::toggleStatusMenu() {
    if (toggle_) toggle_();
}

QList<QColor> AppDelegate::iconColors() { return {QColor(0x0A, 0x84, 0xFF), QColor(0x00, 0x50, 0xC7)}; }

QImage AppDelegate::sparklesImage(int side, qreal devicePixelRatio) {
    QImage image(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The installed icon's tile spans 120 of its 128 units, centred.
    const double inset = side * 4.0 / 128;
    IconTile::paint(p, QRectF(inset, inset, side - 2 * inset, side - 2 * inset), QStringLiteral("sparkles"),
                    iconColors());
    return image;
}

QIcon AppDelegate::sparklesIcon() { return QIcon(new SparklesIconEngine()); }

std::optional<QByteArray> AppDelegate::platformOverride(const QByteArray& qpaPlatform,
                                                        const QByteArray& waylandDisplay,
                                                        const QByteArray& sessionType,
                                                        const QByteArray& x11Display) {
    if (!qpaPlatform.isEmpty()) return std::nullopt; // the user's choice stands
    if (waylandDisplay.isEmpty() && sessionType != "wayland") return std::nullopt;
    if (x11Display.isEmpty()) return std::nullopt; // no XWayland to go to
    return QByteArray("xcb");
}

} // namespace meterix
