// The yardstick for the app's start: a trivial Qt window, linked with Qt
// Widgets and libcurl only (so the same TLS library comes in with it), shown as
// soon as the event loop runs. Its window is named as the bar's is, so one
// clock (support/MapClock) times both.
#include <QApplication>
#include <QWidget>

#include <curl/curl.h>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--version"))) std::printf("%s\n", curl_version());
    QWidget window;
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setWindowTitle(QStringLiteral("Meterix"));
    window.resize(300, 74);
    window.show();
    return app.exec();
}
