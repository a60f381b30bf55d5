/*
 * Searches a text box or the output view, and drives the bar that asks for the text or for a line
 * number. One input field serves both uses, and goToLine_ tells which one it holds at the moment.
 * Opening the bar sets the box and the mode; Submit and FindAgain then act on them and write the
 * outcome into the note. The searching itself keeps no state of its own: it starts from the box's
 * cursor and leaves the match selected there, so repeated calls step through the matches.
 */
#include "editor/find_bar.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include "editor/code_editor.h"
#include "output/output_view.h"

namespace {

// Any widget that is neither the output view nor a plain text edit gives an empty string, as does
// a null one.
QString SelectedTextOf(QWidget* box) {
    if (auto* output = qobject_cast<OutputView*>(box)) {
        return output->SelectedText();
    }
    auto* edit = qobject_cast<QPlainTextEdit*>(box);
    return edit != nullptr ? edit->textCursor().selectedText() : QString();
}

}  // namespace

bool FindInBox(QWidget* widget, const QString& text, bool forward) {
    if (auto* editor = qobject_cast<CodeEditor*>(widget)) {
        editor->FinishLoading();  // a match may lie past the part that is in
    }
    if (auto* output = qobject_cast<OutputView*>(widget)) {
        return output->Find(text, forward);
    }
    auto* box = qobject_cast<QPlainTextEdit*>(widget);
    if (box == nullptr || text.isEmpty()) {
        return false;
    }
    QTextDocument::FindFlags flags;
    if (!forward) {
        flags |= QTextDocument::FindBackward;
    }
    // Lowering the text shows whether it holds a capital: "foo" also finds "Foo", but "Foo" finds
    // just "Foo".
    if (text != text.toLower()) {
        flags |= QTextDocument::FindCaseSensitively;
    }
    const QTextCursor from = box->textCursor();
    QTextCursor found = box->document()->find(text, from, flags);
    if (found.isNull()) {
        // A new cursor stands at the document's start, which is right for wrapping forward; a
        // backward search has to wrap from the end. The second search covers the whole document,
        // so a sole match that is already selected is found again.
        QTextCursor wrapped(box->document());
        if (!forward) {
            wrapped.movePosition(QTextCursor::End);
        }
        found = box->document()->find(text, wrapped, flags);
    }
    if (found.isNull()) {
        return false;
    }
    box->setTextCursor(found);
    box->ensureCursorVisible();
    return true;
}

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      input_(new QLineEdit(this)),
      next_(new QPushButton(QStringLiteral("Next"), this)),
      previous_(new QPushButton(QStringLiteral("Previous"), this)),
      note_(new QLabel(this)) {
    setObjectName(QStringLiteral("FindBar"));
    input_->setObjectName(QStringLiteral("FindInput"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(label_);
    layout->addWidget(input_, 1);
    layout->addWidget(next_);
    layout->addWidget(previous_);
    layout->addWidget(note_);
    layout->addWidget(close);
    // In a dialog push buttons are auto-default, and Enter in the input could then click one of
    // them.
    next_->setAutoDefault(false);
    previous_->setAutoDefault(false);
    next_->setToolTip(QStringLiteral("Find next (F3)"));
    previous_->setToolTip(QStringLiteral("Find previous (Shift+F3)"));
    connect(next_, &QPushButton::clicked, this, [this] { Submit(true); });
    connect(previous_, &QPushButton::clicked, this, [this] { Submit(false); });
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    connect(input_, &QLineEdit::returnPressed, this, [this] { Submit(true); });
    hide();
}

QString FindBar::Note() const { return note_->text(); }

void FindBar::OpenFind(QWidget* box) {
    box_ = box;
    // Read before the flag is reset: the input still holds a line number then, which must not stay
    // as the text to find.
    const bool wasGoToLine = goToLine_;
    goToLine_ = false;
    label_->setText(QStringLiteral("Find:"));
    // The line number validator would otherwise go on refusing letters.
    input_->setValidator(nullptr);
    const QString selected = SelectedTextOf(box);
    // A selection over several lines is not taken over, as the input holds a single line.
    // QTextCursor gives line breaks as paragraph separators, hence that check beside the usual
    // two.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) && !selected.contains(u'\n') &&
        !selected.contains(u'\r')) {
        input_->setText(selected);
    } else if (wasGoToLine) {
        input_->clear();
    }
    next_->show();
    previous_->show();
    note_->clear();
    show();
    input_->setFocus();
    input_->selectAll();
}

void FindBar::OpenGoToLine(CodeEditor* editor) {
    box_ = editor;
    goToLine_ = true;
    label_->setText(QStringLiteral("Go to line (1 to %1):").arg(editor->blockCount()));
    input_->setText(QString::number(editor->CursorLine()));
    // With a validator set, QLineEdit emits returnPressed just for acceptable input, so Enter on 0
    // or on an empty field does nothing.
    input_->setValidator(new QIntValidator(1, editor->blockCount(), input_));
    next_->hide();
    previous_->hide();
    note_->clear();
    show();
    input_->setFocus();
    input_->selectAll();
}

bool FindBar::FindAgain(QWidget* box, bool forward) {
    if (box != nullptr) {
        box_ = box;
    }
    // A line number is no text to search for, so in that mode, as with an empty input, the bar
    // opens for finding and this call reports no match.
    if (goToLine_ || input_->text().isEmpty()) {
        if (box_ != nullptr) {
            OpenFind(box_);
        }
        return false;
    }
    const bool found = FindInBox(box_, input_->text(), forward);
    note_->setText(found ? QString() : QStringLiteral("Not found"));
    return found;
}

void FindBar::Submit(bool forward) {
    if (box_ == nullptr) {
        return;
    }
    if (goToLine_) {
        auto* editor = qobject_cast<CodeEditor*>(box_.data());
        bool ok = false;
        const int line = input_->text().toInt(&ok);
        // Input that is not a number, or a box that is not the script box, leaves the bar open and
        // the cursor where it was.
        if (editor != nullptr && ok) {
            Close();
            editor->GoToLine(line);
        }
        return;
    }
    const bool found = FindInBox(box_, input_->text(), forward);
    note_->setText(found ? QString() : QStringLiteral("Not found"));
}

void FindBar::Close() {
    hide();
    // box_ is a QPointer and turns null when the box is destroyed, so the bar may outlive it.
    if (box_ != nullptr) {
        box_->setFocus();
    }
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        event->accept();
        return;
    }
    // Enter belongs to the bar, not to the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
