// Everything the dialog kept that is not in the script box now: unnamed
// scripts of windows closed earlier, unsaved changes to named files, and the
// history of scripts taken out of the box. The list shows each with its
// first line and time, and brings one back.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;

struct RestoreItem {
    enum class Kind { OtherWindow, Recovery, History };
    Kind kind = Kind::History;
    QString path;  // the kept file
    QString file;  // Recovery: the named file the changes belong to
    QString text;
    QDateTime written;
    QString what;  // "unsaved changes to k9.fm", "removed by Clean", ...
};

// Newest first within each kind: other windows', recoveries, then history.
// `ownKeptFile` (this window's) is left out.
QList<RestoreItem> GatherRestoreItems(const QString& keptDirectory, const QString& ownKeptFile);

// "print(1);  —  removed by Clean  —  Today 14:03:22"
QString DescribeRestoreItem(const RestoreItem& item);

class RestoreListDialog : public QDialog {
    Q_OBJECT

public:
    RestoreListDialog(const QList<RestoreItem>& items, QWidget* parent);

    // The chosen item, once accepted.
    const RestoreItem* Chosen() const;
    // Clear History was pressed.
    bool HistoryCleared() const { return historyCleared_; }
    QListWidget* List() const { return list_; }

private:
    QList<RestoreItem> items_;
    QListWidget* list_;
    bool historyCleared_ = false;
};
