/*
 * Shows the key help as rich text in a label, scrolled inside a panel that covers its parent.
 * ShowFor turns the actions into one HTML table per menu, tries them in fewer and fewer columns
 * until the label fits the width, then takes the focus so that key presses arrive here. Dismiss
 * hides the panel and hands the focus back to the widget ShowFor noted. An event filter on the
 * parent keeps the panel as large as the parent while it shows.
 */
#include "window/shortcut_overlay.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdlib>

#include "window/menu_bar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kMostColumns = 4;

// Both texts go in through one arg() call, so a %2 within the keys is not taken for a placeholder;
// escaping keeps a key such as < from being read as markup.
QString Row(const QString& keys, const QString& meaning) {
    return u"<tr><td align=right><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>"_s.arg(keys.toHtmlEscaped(),
                                                                                   meaning.toHtmlEscaped());
}

QString Group(const QString& title, const QString& rows) {
    return u"<p><b><u>%1</u></b></p><table cellspacing=1>%2</table>"_s.arg(title.toHtmlEscaped(), rows);
}

// The groups in `columns` columns, in order, each about as long: a column
// ends where that comes nearer its share of all rows than going on would.
QString Columns(const QStringList& groups, const QList<int>& lengths, int columns) {
    int total = 0;
    for (int length : lengths) total += length;
    QString cells;
    QString cell;
    int filled = 0;
    int column = 1;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        cell += groups[i];
        filled += lengths[i];
        const int share = total * column / columns;
        const bool last = i + 1 == groups.size();
        // Lengths 10, 6, 8, 4 in two columns: the first share is 14, so 10 goes on (4 away against
        // 2) and 16 ends the column (2 against 10); the last group closes the second. `last` is
        // tested first because lengths[i + 1] does not exist there.
        if (last || (column < columns && std::abs(filled - share) <= std::abs(filled + lengths[i + 1] - share))) {
            cells += u"<td valign=top style='padding: 0 6px'>%1</td>"_s.arg(cell);
            cell.clear();
            ++column;
        }
    }
    return u"<table align=center><tr>%1</tr></table>"_s.arg(cells);
}

}  // namespace

QString ShortcutText(const QAction* action) {
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) {
        keys << key.toString(QKeySequence::NativeText);
    }
    return keys.join(u", "_s);
}

ShortcutOverlay::ShortcutOverlay(QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), table_(new QLabel) {
    setObjectName(u"ShortcutOverlay"_s);
    setFocusPolicy(Qt::StrongFocus);
    table_->setTextFormat(Qt::RichText);
    // A point smaller than the dialog's: two columns fit the template's width.
    QFont small = table_->font();
    // A font set in pixels reports a point size of -1, which the lower bound turns into 6.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1));
    table_->setFont(small);
    table_->setAlignment(Qt::AlignCenter);
    QPalette colours = table_->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    table_->setPalette(colours);
    // The list scrolls when even one column is taller than the window.
    scroll_->setWidget(table_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Keys must reach the overlay's own handler, so the scroll area may not take the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    parent->installEventFilter(this);
    hide();
}

void ShortcutOverlay::ShowFor(const QList<QAction*>& actions, const QList<KeyRow>& more) {
    QStringList groups;  // one table per menu, and one for `more`
    QList<int> lengths;
    for (CommandMenu menu : kCommandMenus) {
        QString rows;
        int count = 0;
        for (const QAction* action : MenuCommands(actions, menu)) {
            if (!action->isSeparator()) {
                rows += Row(action->shortcut().toString(QKeySequence::NativeText), action->text().remove(u'&'));
                ++count;
            }
        }
        if (count > 0) {
            groups << Group(MenuTitle(menu).remove(u'&'), rows);
            lengths << count + 2;
        }
    }
    if (!more.isEmpty()) {
        QString rows;
        for (const KeyRow& extra : more) {
            rows += Row(extra.keys, extra.meaning);
        }
        groups << Group(u"In the boxes"_s, rows);
        lengths << int(more.size()) + 2;
    }
    // As many columns as fit the window's width.
    const int room = parentWidget()->width() - 2 * layout()->contentsMargins().left() -
                     scroll_->verticalScrollBar()->sizeHint().width();
    QString text;
    // Each try is measured with the text really set in the label. One column is kept even when it
    // is too wide, since the loop ends there.
    for (int columns = kMostColumns; columns >= 1; --columns) {
        text = u"<p align=center><b>Keys</b> \u00b7 any key closes this</p>"_s + Columns(groups, lengths, columns);
        table_->setText(text);
        if (table_->sizeHint().width() <= room) {
            break;
        }
    }
    // Read before setFocus() below, which would put the overlay itself here.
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
    // Accepted, so the key that closes the panel does not go on to the parent; a modifier pressed
    // alone closes it too.
    event->accept();
    Dismiss();
}

void ShortcutOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Dismiss();
}

bool ShortcutOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        // Only the size follows; the columns stay as ShowFor chose them.
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
