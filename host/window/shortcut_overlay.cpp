#include "window/shortcut_overlay.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

QString ShortcutText(const QAction* action) {
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) {
        keys << key.toString(QKeySequence::NativeText);
    }
    return keys.join(QStringLiteral(", "));
}

ShortcutOverlay::ShortcutOverlay(QWidget* parent) : QWidget(parent), table_(new QLabel(this)) {
    setObjectName(QStringLiteral("ShortcutOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    table_->setTextFormat(Qt::RichText);
    table_->setAlignment(Qt::AlignCenter);
    QPalette colours = table_->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    table_->setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    parent->installEventFilter(this);
    hide();
}

void ShortcutOverlay::ShowFor(const QList<QAction*>& actions, const QList<KeyRow>& more) {
    QString rows;
    auto row = [&rows](const QString& keys, const QString& meaning) {
        rows += QStringLiteral("<tr><td align=right><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                    .arg(keys.toHtmlEscaped(), meaning.toHtmlEscaped());
    };
    for (const QAction* action : actions) {
        if (!action->shortcuts().isEmpty()) {
            row(ShortcutText(action), action->text().remove(QLatin1Char('&')));
        }
    }
    for (const KeyRow& extra : more) {
        row(extra.keys, extra.meaning);
    }
    table_->setText(
        QStringLiteral("<p><b>Keys</b></p><table align=center cellspacing=2>%1</table><p>Any key closes this.</p>")
            .arg(rows));
    focusBefore_ = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus();
}

QString ShortcutOverlay::Text() const { return table_->text(); }

void ShortcutOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20, 240));
}

void ShortcutOverlay::Dismiss() {
    hide();
    if (focusBefore_ != nullptr) {
        focusBefore_->setFocus();
    }
}

void ShortcutOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Dismiss();
}

void ShortcutOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Dismiss();
}

bool ShortcutOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
