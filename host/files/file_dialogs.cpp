/*
 * Chooses where a script's file chooser starts and builds the Save As dialog. The filters travel
 * as one string joined with ";;", which QFileDialog splits into its list, and the suffix given to
 * a bare name follows from comparing the chosen filter with the scripts' filter by its exact text.
 */
#include "files/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kScriptsFilter = QStringLiteral("Fennimarch scripts (*.fm *.txt)");
const QString kAllFilter = QStringLiteral("All files (*)");

}  // namespace

QString ScriptFileFilters() { return kScriptsFilter + QStringLiteral(";;") + kAllFilter; }

QString OpenStartFolder(const QString& currentFile, const QStringList& recentFiles) {
    if (!currentFile.isEmpty()) {
        return QFileInfo(currentFile).absolutePath();
    }
    for (const QString& file : recentFiles) {
        const QString folder = QFileInfo(file).absolutePath();
        // Only the folder is tested, so a deleted file still leads to the folder it was in.
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QFileDialog* NewScriptSaveDialog(QWidget* parent, const QString& start) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Save Script As"), start, ScriptFileFilters());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectNameFilter(kScriptsFilter);
    dialog->setDefaultSuffix(QStringLiteral("fm"));
    // The first suffix is set above by hand; this follows the user's later choices. An empty
    // suffix leaves a bare name as typed.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->setDefaultSuffix(filter == kScriptsFilter ? QStringLiteral("fm") : QString());
    });
    return dialog;
}
