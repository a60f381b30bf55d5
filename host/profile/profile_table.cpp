/*
 * Shows a profile in a window of its own: ProfileModel holds the rows sorted by time and formats
 * the cells, and ProfileTable puts a view of it under a descriptive label. SetProfile on the table
 * refills the model first and then fits the columns to the new contents. The window reports back
 * through signals, one for an activated row and one for closing.
 */
#include "profile/profile_table.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void ProfileModel::SetProfile(const LineProfile& rows) {
    beginResetModel();
    // ByTime sorts a copy, so the caller's rows stay in the line order that lookups need. The
    // reset around it tells views to drop their old indexes.
    rows_ = ByTime(rows);
    endResetModel();
}

int ProfileModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProfileModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ProfileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const LineFigures& row = Row(index.row());
    // Alignment and tooltip are the same for all columns of a row, so they are answered before the
    // column is looked at.
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) return DescribeLineFigures(row);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kLine: return row.line;
        case kCount: return QString::number(row.count);
        case kTime: return QString::number(row.milliseconds, 'f', 2);
        case kShare: return ShareText(row.share);
        default: return {};
    }
}

QVariant ProfileModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kLine: return u"Line"_s;
        case kCount: return u"Count"_s;
        case kTime: return u"Time (ms)"_s;
        case kShare: return u"Share"_s;
        default: return {};
    }
}

ProfileTable::ProfileTable(QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(new ProfileModel(this)), about_(new QLabel(this)), view_(new QTableView(this)) {
    setObjectName(u"ProfileTable"_s);
    setWindowTitle(u"Profile"_s);
    view_->setObjectName(u"ProfileView"_s);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    about_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about_);
    layout->addWidget(view_);
    connect(view_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit LineActivated(model_->Row(index.row()).line); });
    resize(360, 420);
}

void ProfileTable::SetProfile(const LineProfile& rows, const QString& about) {
    model_->SetProfile(rows);
    about_->setText(about);
    view_->resizeColumnsToContents();
}

QString ProfileTable::About() const { return about_->text(); }

void ProfileTable::closeEvent(QCloseEvent* event) {
    // Reached by a close from code as well as from the window's frame; merely hiding the window
    // doesn't emit Closed.
    QWidget::closeEvent(event);
    emit Closed();
}
