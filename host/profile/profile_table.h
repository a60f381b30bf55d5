// The profile as a table, the lines with the most time first: line, count,
// time and share. A tool window of its own beside the dialog, so it takes
// no room from the boxes; activating a row asks to show that line.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include "profile/line_profile.h"

class QLabel;
class QTableView;

class ProfileModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kLine, kCount, kTime, kShare, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows `rows` sorted by time.
    void SetProfile(const LineProfile& rows);
    const LineFigures& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    LineProfile rows_;
};

class ProfileTable : public QWidget {
    Q_OBJECT

public:
    explicit ProfileTable(QWidget* parent);

    // The rows, and a line above them that says what run they are of.
    void SetProfile(const LineProfile& rows, const QString& about);
    ProfileModel* Model() const { return model_; }
    QTableView* View() const { return view_; }
    QString About() const;

signals:
    // A row was activated: the run's line it stands for.
    void LineActivated(int line);
    // The window's close box was used.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProfileModel* const model_;
    QLabel* const about_;
    QTableView* const view_;
};
