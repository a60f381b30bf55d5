// The Open and Save As dialogs of scripts: where they start, and the ".fm"
// a script's name gets when it is typed without an extension.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The folder of `currentFile`, else of the most recent file whose folder
// still exists, else the home folder.
QString OpenStartFolder(const QString& currentFile, const QStringList& recentFiles);

// A Save As dialog over `parent` starting at `start`, with the scripts'
// filter chosen: a name typed without an extension gets ".fm" while that
// filter is chosen, and none under "All files".
QFileDialog* NewScriptSaveDialog(QWidget* parent, const QString& start);

// The name filters both dialogs offer, the scripts' first.
QString ScriptFileFilters();
