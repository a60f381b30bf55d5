#include "live/live_indicator.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include "look/workbench_colours.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kCornerMargin = 4;

}  // namespace

LiveIndicator::LiveIndicator(QAbstractScrollArea* box) : QLabel(box->viewport()), box_(box) {
    setObjectName(u"LiveIndicator"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setMargin(3);
    box_->viewport()->installEventFilter(this);
    hide();
}

void LiveIndicator::Show(const QString& limit, const QString& outcome) {
    // White on the error colour stands out on light and dark palettes alike.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ErrorColour(box_->palette()));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setText(u"\u25cf "_s + limit + (outcome.isEmpty() ? QString() : u" \u00b7 "_s + outcome));
    adjustSize();
    Place();
    show();
    raise();
}

bool LiveIndicator::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the viewport also has events while the box is destroyed.
    if (event->type() == QEvent::Resize && watched == parentWidget()) Place();
    return QLabel::eventFilter(watched, event);
}

void LiveIndicator::Place() {
    const QRect area = parentWidget()->rect();
    move(area.right() + 1 - width() - kCornerMargin, area.top() + kCornerMargin);
}
