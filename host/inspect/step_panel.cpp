/*
 * Turns a pause point into lines of text in a single selectable label. ShowPoint keeps the same
 * lines in summary_, while Clear empties summary_ and puts a key hint in the label, so an empty
 * summary means that no pause is shown although the label has text.
 */
#include "inspect/step_panel.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StepPanel::StepPanel(QWidget* parent) : QFrame(parent), text_(new QLabel(this)) {
    setObjectName(u"StepPanel"_s);
    setFrameShape(QFrame::StyledPanel);
    // Token text comes from the script, so a "<b>" in it must show as typed and not as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(text_);
    Clear();
}

QString StepPanel::StateName(fennimarch::ExecutionState state) {
    switch (state) {
        case fennimarch::ExecutionState::Run: return u"Run"_s;
        case fennimarch::ExecutionState::Skip: return u"Skip (read without effect)"_s;
        case fennimarch::ExecutionState::Break: return u"Break (leaving the loop)"_s;
        case fennimarch::ExecutionState::Continue: return u"Continue (to the loop's end)"_s;
    }
    // Reached only by a value outside the four states; the State line then ends after its colon.
    return {};
}

void StepPanel::ShowPoint(const PausePoint& point, const QString& tokenText) {
    QStringList lines;
    lines << u"Paused at line %1"_s.arg(point.line);
    // Both parts go in with one arg call, so a "%1" or "%2" inside the symbol or the token is not
    // filled in again.
    const QString token =
        point.symbol == u"$"_s ? u"end of the script"_s : u"%1 \u201c%2\u201d"_s.arg(point.symbol, tokenText);
    if (point.kind == fennimarch::Step::Kind::TokenRead) {
        lines << u"Reading: "_s + token;
    } else {
        lines << u"Reduced: "_s + point.rule << u"Last read: "_s + token;
    }
    lines << u"State: "_s + StateName(point.state);
    lines << (point.loopPass > 0 ? u"Loop pass: %1"_s.arg(point.loopPass) : u"Loop pass: not in a loop"_s);
    lines << u"Stack depth: %1"_s.arg(point.stackDepth);
    summary_ = lines.join(u'\n');
    text_->setText(summary_);
}

void StepPanel::Clear() {
    summary_.clear();
    text_->setText(
        u"Not paused.\nF9 variables \u00b7 click a line number for a breakpoint \u00b7 "
        u"F10 statement \u00b7 F11 reduction \u00b7 F5 continue"_s);
}
