/*
 * Offers completions for the word being typed in the script box and writes in the chosen one.
 * Ctrl+Space, caught by an event filter, fetches the variable names once and opens the list; each
 * cursor move while it is open filters those same names again by the letters now before the
 * cursor. A pick from the list and a sole match on opening both end in the same insertion, which
 * adds only the missing letters.
 */
#include "editor/word_completion.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <algorithm>

#include "editor/code_editor.h"

namespace {

// What a script can call or write besides its own names; a test checks
// these against the engine's tokenizer.
const QStringList kLanguageWords = {
    QStringLiteral("break"), QStringLiteral("continue"), QStringLiteral("else"),  QStringLiteral("if"),
    QStringLiteral("while"), QStringLiteral("cos"),      QStringLiteral("print"), QStringLiteral("sin"),
};

// The ASCII bound is needed because isLetterOrNumber() also accepts letters of other scripts.
bool IsWordCharacter(QChar c) { return c == u'_' || (c.unicode() < 0x80 && c.isLetterOrNumber()); }

// The letters of the word the cursor ends, as far as it has been typed.
QString PrefixBefore(const QTextCursor& cursor) {
    const QString line = cursor.block().text();
    // Walks back from the cursor and ignores what follows it: with the cursor after "pri" in "x =
    // print", the result is "pri".
    int start = cursor.positionInBlock();
    while (start > 0 && IsWordCharacter(line.at(start - 1))) --start;
    return line.mid(start, cursor.positionInBlock() - start);
}

class WordCompletion : public QObject {
public:
    WordCompletion(CodeEditor* box, std::function<QStringList()> variableNames)
        : QObject(box), box_(box), variableNames_(std::move(variableNames)), completer_(new QCompleter(this)) {
        completer_->setModel(new QStringListModel(completer_));
        completer_->setCaseSensitivity(Qt::CaseSensitive);
        // The model is given words that are already filtered, so the completer must show them all;
        // its own prefix stays empty.
        completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer_->setWidget(box);
        box->SetCompleter(completer_);
        connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &WordCompletion::Insert);
        // Letters typed while the list is open narrow it.
        connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this] {
            if (completer_->popup()->isVisible()) Show(false);
        });
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !box_->isReadOnly()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
                Show(true);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Show(bool opening) {
        const QString prefix = PrefixBefore(box_->textCursor());
        if (opening) names_ = variableNames_();
        const QStringList words = CompletionWords(prefix, names_);
        // An empty prefix lists every word on opening, but closes a list already open, as when the
        // last letter is deleted.
        if (words.isEmpty() || (!opening && prefix.isEmpty())) {
            completer_->popup()->hide();
            return;
        }
        // Only on opening: while letters are typed, a sole match stays in the list instead of
        // being written unasked.
        if (opening && words.size() == 1) {
            Insert(words.first());
            return;
        }
        static_cast<QStringListModel*>(completer_->model())->setStringList(words);
        completer_->setCompletionPrefix(QString());
        completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
        QRect at = box_->cursorRect();
        at.setWidth(completer_->popup()->sizeHintForColumn(0) +
                    completer_->popup()->verticalScrollBar()->sizeHint().width());
        completer_->complete(at);
    }

    void Insert(const QString& word) {
        QTextCursor cursor = box_->textCursor();
        const QString prefix = PrefixBefore(cursor);
        // The prefix is read afresh, so a word that no longer fits the text is dropped. With "pr"
        // typed, "print" adds "int".
        if (!word.startsWith(prefix)) return;
        cursor.insertText(word.mid(prefix.size()));
        box_->setTextCursor(cursor);
    }

    CodeEditor* const box_;
    const std::function<QStringList()> variableNames_;
    QCompleter* const completer_;
    QStringList names_;
};

}  // namespace

QStringList CompletionWords(const QString& prefix, const QStringList& variableNames) {
    QStringList words;
    for (const QStringList* list : {&kLanguageWords, &variableNames}) {
        for (const QString& word : *list) {
            if (word.startsWith(prefix) && word != prefix) words << word;
        }
    }
    std::sort(words.begin(), words.end());
    // unique() drops only adjacent repeats, hence the sort first; a variable named like a language
    // word is listed once.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

void InstallWordCompletion(CodeEditor* box, std::function<QStringList()> variableNames) {
    // The box, as QObject parent, owns and deletes the object.
    new WordCompletion(box, std::move(variableNames));
}
