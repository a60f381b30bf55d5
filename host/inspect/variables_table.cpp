/*
 * Shows the variables model as a table of whole rows, copies the selected values, and gives a
 * tooltip just to cells whose text does not fit. Copying and value tooltips read the model's
 * stored bytes by row number, not the cell's shortened text, so the view's rows must stay in the
 * model's order, with no sorting proxy between them. The menu and the copy key both end in
 * CopyValues.
 */
#include "inspect/variables_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>
#include <algorithm>

#include "inspect/variables_model.h"

using namespace Qt::StringLiterals;

VariablesTable::VariablesTable(VariablesModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setObjectName(u"VariablesView"_s);
    // The stretched value column shrinks no further than this, set before
    // the columns are made: a narrow pane cuts values (they show in
    // tooltips) rather than scroll sideways.
    horizontalHeader()->setDefaultSectionSize(fontMetrics().horizontalAdvance(u"value"_s));
    setModel(model);
    verticalHeader()->hide();
    // Fixed row heights: the view then never measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths can be set only once setModel has given the header its columns; the sample words just
    // measure room in the current font.
    setColumnWidth(VariablesModel::NameColumn, fontMetrics().horizontalAdvance(u"name_of_some"_s));
    setColumnWidth(VariablesModel::TypeColumn, fontMetrics().horizontalAdvance(u"String__"_s));

    // The key is shown in the menu; keyPressEvent answers it.
    auto* copy = new QAction(u"Copy Value"_s, this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &VariablesTable::CopyValues);
    addAction(copy);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this, copy](const QPoint& at) {
        // The row under the pointer is the one copied, as in other tables.
        const QModelIndex under = indexAt(at);
        // A right click inside a selection of several rows keeps it, so that all of them can be
        // copied.
        if (under.isValid() && !selectionModel()->isRowSelected(under.row(), QModelIndex())) {
            selectRow(under.row());
        }
        copy->setEnabled(selectionModel()->hasSelection());
        auto* menu = new QMenu(this);
        menu->addAction(copy);
        // popup returns at once, so the menu must outlive this function and delete itself on
        // closing. The action belongs to the table and survives it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(at));
    });
}

QString VariablesTable::SelectedValues() const {
    QModelIndexList rows = selectionModel()->selectedRows(VariablesModel::ValueColumn);
    // selectedRows promises no order; sorted by row, the values are copied from top to bottom as
    // seen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList values;
    for (const QModelIndex& row : rows) {
        values << VariablesModel::WholeValue(model_->Variables()[static_cast<std::size_t>(row.row())].value);
    }
    return values.join(u'\n');
}

void VariablesTable::CopyValues() const {
    // Without a selection the clipboard keeps what it holds.
    if (selectionModel()->hasSelection()) {
        QApplication::clipboard()->setText(SelectedValues());
    }
}

bool VariablesTable::IsCut(const QModelIndex& index) const {
    const QString shown = index.data().toString();
    if (index.column() == VariablesModel::ValueColumn && VariablesModel::IsCut(shown)) {
        return true;
    }
    // The cell's room for text: its width less the style's margins on both sides.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Catches names, types and short values that the column is too narrow for: with a margin of 3,
    // a cell 100 pixels wide has room for 94.
    return fontMetrics().horizontalAdvance(shown) > visualRect(index).width() - 2 * margin;
}

bool VariablesTable::event(QEvent* event) {
    // Accepting the override makes Qt send the key on as a normal key press, which keyPressEvent
    // answers. Otherwise a shortcut for the same key, this table's own or the window's, would take
    // it first.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event) == QKeySequence::Copy) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void VariablesTable::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopyValues();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool VariablesTable::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTableView::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid() || !IsCut(index)) {
        // Takes away the tip of a cell the pointer has just left. Returning true keeps the base
        // class from showing a tip of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QString tip =
        index.column() == VariablesModel::ValueColumn
            ? VariablesModel::TooltipValue(model_->Variables()[static_cast<std::size_t>(index.row())].value)
            : index.data().toString();
    // With the cell's rectangle given, the tip goes as soon as the pointer leaves that cell.
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
}
