#include "panels/CardScrollBody.h"

#include "panels/ScrollThumb.h"

#include <QEvent>
#include <QLayout>

namespace meterix {

namespace {

void makeClear(QWidget* w) {
    w->setAttribute(Qt::WA_TranslucentBackground);
    w->setAutoFillBackground(false);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(p);
}

} // namespace

CardScrollBody::CardScrollBody(const Appearance& appearance, QWidget* content, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The keys reach the controls inside, never the area itself.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the thumb shows where it stands
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    makeClear(this);
    makeClear(viewport());
    makeClear(content);
    setWidget(content);
    content->installEventFilter(this);
    thumb_ = new ScrollThumb(appearance, *this);
}

int CardScrollBody::heightForWidth(int width) const {
    QWidget* content = widget();
    if (!content) return 0;
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

QSize CardScrollBody::sizeHint() const {
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return QSize(content.width(), heightForWidth(content.width()));
}

QSize CardScrollBody::minimumSizeHint() const {
    // Shortened to as little as one line of its content: the card keeps its
    // header and its buttons in sight, whatever room it has.
    return QSize(0, int(ScrollThumb::minimumLength + 2 * ScrollThumb::inset));
}


bool CardScrollBody::eventFilter(QObject* watched, QEvent* event) {
    // New content asks for new room: the card lays itself out again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace meterix
