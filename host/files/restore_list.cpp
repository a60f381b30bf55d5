/*
 * Collects kept scripts from three stores into one list and lets the user pick one in a dialog.
 * GatherRestoreItems loads each text up front, so the dialog can show and return an item without
 * reading it again. Rows are added in the order of items_, and Chosen uses the row number as the
 * index, so the list widget must not be sorted or filtered on its own. The dialog changes nothing
 * on disk: it reports a choice or a request to clear the history, and acting on that is left to
 * its caller.
 */
#include "files/restore_list.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/kept_script.h"
#include "files/kept_slots.h"
#include "files/recovery_file.h"
#include "files/script_history.h"

using namespace Qt::StringLiterals;

QList<RestoreItem> GatherRestoreItems(const QString& keptDirectory, const QString& ownKeptFile) {
    QList<RestoreItem> items;
    for (const QString& path : UnclaimedKeptFiles(keptDirectory, ownKeptFile)) {
        const KeptScriptLoad load = LoadKeptScript(path);
        if (load.outcome == KeptScriptLoad::Outcome::Loaded && !load.script.text.trimmed().isEmpty()) {
            items << RestoreItem{
                RestoreItem::Kind::OtherWindow,       path, {}, load.script.text, QFileInfo(path).lastModified(),
                u"unnamed script of another window"_s};
        }
    }
    for (const Recovery& recovery : AllRecoveries()) {
        items << RestoreItem{RestoreItem::Kind::Recovery,
                             RecoveryPathFor(recovery.file),
                             recovery.file,
                             recovery.script.text,
                             recovery.written,
                             u"unsaved changes to %1"_s.arg(QFileInfo(recovery.file).fileName())};
    }
    for (const HistoryEntry& entry : ScriptHistory()) {
        QString text;
        if (LoadHistoryEntry(entry.path, &text)) {
            items << RestoreItem{RestoreItem::Kind::History,  entry.path, {}, text, entry.written,
                                 DescribeReason(entry.reason)};
        }
    }
    return items;
}

QString DescribeRestoreItem(const RestoreItem& item) {
    const QString first = FirstLineOf(item.text);
    const QString when = item.written.date() == QDate::currentDate()
                             ? u"today "_s + item.written.toString(u"HH:mm:ss"_s)
                             : item.written.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // One arg call fills all three places at once, so a script whose first line holds "%2" is
    // shown as it is and not filled in again.
    return u"%1  \u2014  %2  \u2014  %3"_s.arg(first.isEmpty() ? u"(blank)"_s : first, item.what, when);
}

RestoreListDialog::RestoreListDialog(const QList<RestoreItem>& items, QWidget* parent)
    : QDialog(parent), items_(items), list_(new QListWidget(this)) {
    setObjectName(u"RestoreList"_s);
    setWindowTitle(u"Restore a Script"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(items.isEmpty() ? u"Nothing is kept apart from the script box."_s
                                   : u"Restoring puts the script into the box; the box's script goes to the history."_s,
                   this));
    for (const RestoreItem& item : items_) {
        auto* row = new QListWidgetItem(DescribeRestoreItem(item), list_);
        row->setToolTip(item.text.left(2000));
    }
    list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restore = buttons->addButton(u"Restore"_s, QDialogButtonBox::AcceptRole);
    QPushButton* clear = buttons->addButton(u"Clear History"_s, QDialogButtonBox::DestructiveRole);
    buttons->addButton(QDialogButtonBox::Close);
    restore->setEnabled(!items_.isEmpty());
    // Asks the history itself, as `items` may hold only recoveries or other windows' scripts.
    clear->setEnabled(!ScriptHistory().isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Closing by reject leaves result() other than Accepted, so Chosen returns null and the caller
    // sees only the flag.
    connect(clear, &QPushButton::clicked, this, [this] {
        historyCleared_ = true;
        reject();
    });
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(fontMetrics().horizontalAdvance(u'x') * 90, fontMetrics().height() * 20);
}

const RestoreItem* RestoreListDialog::Chosen() const {
    const int row = list_->currentRow();
    // An empty list has row -1, which the range check turns into null. The pointer goes into
    // items_, so it is valid only while the dialog lives.
    return result() == Accepted && row >= 0 && row < items_.size() ? &items_[row] : nullptr;
}
