#include "panels/UnavailableNoticeSection.h"

#include "design/InsetSection.h"
#include "design/MeterixFont.h"
#include "design/Surface.h"
#include "design/TextView.h"
#include "panels/SymbolLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace meterix {

namespace {

const QColor kFaultOrange(255, 159, 10);

// A text that wraps onto as many lines as its width needs, inside nested layouts
// too (a fixed height would hold it to one line there).
TextView* wrappingText(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent) {
    auto* view = new TextView(text, font, std::move(color), true, parent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    view->setSizePolicy(policy);
    return view;
}

} // namespace

QWidget* unavailableNoticeSection(const Appearance& appearance, const UsageUnavailableNotice& n,
                                  QWidget* parent) {
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    const bool fault = n.isFault;
    h->addWidget(new SymbolLabel(SymbolLabel::Look{fault ? QStringLiteral("exclamationmark.triangle.fill")
                                                         : QStringLiteral("info.circle.fill"),
                                                   15, SymbolWeight::semibold, MeterixFont::caption(),
                                                   [fault, &appearance] {
                                                       return fault ? kFaultOrange
                                                                    : LabelColor::secondary(
                                                                          appearance.scheme());
                                                   },
                                                   0, false},
                                 QString(), row),
                 0, Qt::AlignVCenter);
    auto* v = new QVBoxLayout();
    v->setSpacing(2);
    v->addWidget(wrappingText(
        n.title, MeterixFont::rounded(11, QFont::DemiBold),
        [&appearance] { return LabelColor::primary(appearance.scheme()); }, row));
    v->addWidget(wrappingText(
        n.detail, MeterixFont::rounded(9.5, QFont::Medium),
        [&appearance] { return LabelColor::secondary(appearance.scheme()); }, row));
    h->addLayout(v, 1);
    return new InsetSection(appearance, n.header, std::nullopt, false, {row}, parent);
}

} // namespace meterix
