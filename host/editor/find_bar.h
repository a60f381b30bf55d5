// A bar below the boxes for finding text in either box (Ctrl+F, F3,
// Shift+F3) and for going to a line of the script box (Ctrl+G).
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class CodeEditor;

// Finds `text` in `box` (a text box or the output view) after (or before)
// its cursor, wrapping around at the end, and selects it; false when the
// box does not hold it. Case is ignored unless `text` holds a capital letter.
bool FindInBox(QWidget* box, const QString& text, bool forward);

class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    // Shows the bar for finding in `box`, with its selection as the text.
    void OpenFind(QWidget* box);
    // Shows the bar for a line number of `editor`.
    void OpenGoToLine(CodeEditor* editor);
    // Finds the bar's text again in `box` (the box it was opened for when
    // null); opens the bar when it holds no text yet.
    bool FindAgain(QWidget* box, bool forward);
    void Close();

    bool IsGoToLine() const { return goToLine_; }
    // The box the bar works on.
    QWidget* Target() const { return box_; }
    QLineEdit* Input() const { return input_; }
    QString Note() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Submit(bool forward);

    QLabel* label_;
    QLineEdit* input_;
    QPushButton* next_;
    QPushButton* previous_;
    QLabel* note_;
    QPointer<QWidget> box_;
    bool goToLine_ = false;
};
