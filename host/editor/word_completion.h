// Ctrl+Space in the script box: a list of the words that can follow the
// letters before the cursor (the language's keywords, its built-in
// functions, and the names of the engine's variables), and the chosen one
// written out.
#pragma once

#include <QStringList>
#include <functional>

class CodeEditor;

// The words starting with `prefix` (case counts, as in the language),
// sorted and each once.
QStringList CompletionWords(const QString& prefix, const QStringList& variableNames);

// `variableNames` is asked each time the list opens.
void InstallWordCompletion(CodeEditor* box, std::function<QStringList()> variableNames);
