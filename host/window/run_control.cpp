#include "window/run_control.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "editor/code_editor.h"
#include "editor/edit_tracker.h"
#include "files/script_history.h"
#include "inspect/inspector_column.h"
#include "live/live_session.h"
#include "output/output_view.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRunText = u"Run"_s;
const QString kStopText = u"Stop"_s;
constexpr int kTokenTextLimit = 40;

}  // namespace

RunControl::RunControl(const RunParts& parts, QObject* parent)
    : QObject(parent), parts_(parts), runEdits_(new EditTracker(parts.script->document())) {
    connect(&session_, &RunSession::OutputArrived, this, [this](std::string_view bytes) {
        if (ShowsRunOutput()) parts_.output->Append(bytes);
    });
    connect(&session_, &RunSession::ErrorArrived, this, &RunControl::OnErrorArrived);
    connect(&session_, &RunSession::Finished, this, &RunControl::OnFinished);
    connect(&session_, &RunSession::Paused, this, &RunControl::OnPaused);
    connect(&session_, &RunSession::CloseDue, this, &RunControl::CloseDue);
    connect(&session_, &RunSession::EngineRestarted, this, &RunControl::OnEngineRestarted);
    session_.SetPlaceNow([this](std::size_t offset) { return PlaceNow(offset); });
    connect(parts_.script, &CodeEditor::BreakpointsChanged, this,
            [this] { session_.SetBreakpoints(RunBreakpoints()); });
}

void RunControl::SetFigures(std::function<void(bool)> started, std::function<bool(RunSummary&, QString&)> ended) {
    figuresStarted_ = std::move(started);
    figuresEnded_ = std::move(ended);
}

bool RunControl::ShowsRunOutput() const { return live_ == nullptr || !live_->DropsOutput(); }

bool RunControl::WaitForLiveOff(std::function<void()> again) {
    if (live_ == nullptr || !live_->IsOn()) {
        return false;
    }
    live_->TurnOff(std::move(again));
    return true;
}

void RunControl::RunOrStop() {
    // The Run button and its keys are no commands; a run reads the whole
    // script, breakpoints included.
    parts_.script->FinishLoading();
    if (WaitForLiveOff([this] { RunOrStop(); })) {
        return;
    }
    if (session_.IsRunning()) {
        session_.StopThen(AfterStop::None);
        return;
    }
    // Observed (slower: no loop replay) only when it may have to pause.
    Start(StepMode::Continue, !parts_.script->Breakpoints().empty());
}

void RunControl::RunSelection() {
    if (session_.IsRunning()) {
        parts_.status->ShowMessage(u"A script is running: Stop it before running the selection"_s);
        return;
    }
    std::optional<RunText> selected = SelectedLines(parts_.script->textCursor());
    if (!selected) {
        parts_.status->ShowMessage(u"Run Selection runs the selected lines: no text is selected"_s);
        return;
    }
    parts_.script->MoveBreakpointsToTokens();
    const std::set<int> breakpoints = parts_.script->Breakpoints();
    const bool observed = std::any_of(breakpoints.begin(), breakpoints.end(),
                                      [&](int line) { return SpanLineOf(selected->lines, line).has_value(); });
    Start(StepMode::Continue, observed, false, std::move(selected));
}

void RunControl::Start(StepMode mode, bool observed, bool profiled, std::optional<RunText> selected) {
    if (WaitForLiveOff([this, mode, observed, profiled, selected] { Start(mode, observed, profiled, selected); })) {
        return;
    }
    if (session_.IsRunning()) {
        return;
    }
    if (observed) {
        parts_.script->MoveBreakpointsToTokens();  // edits may have emptied a line
    }
    RunText run = selected ? std::move(*selected) : WholeText(*parts_.script->document());
    // First: the breakpoints become lines of the run's copy through it.
    NoteRunStart(std::move(run.lines));
    session_.Start(run.text, mode, observed, RunBreakpoints(), profiled);
    if (figuresStarted_) figuresStarted_(profiled);
    parts_.script->ClearErrorMark();
    parts_.output->BeginRun();
    parts_.status->ShowRunStarted();
    parts_.runButton->setText(kStopText);
    emit StateChanged();
}

bool RunControl::StartLive() {
    // Its pause may end between the slices of a load: the rest goes in, and
    // that last change makes the live run due again, of the whole script.
    if (parts_.script->Loading()) {
        parts_.script->FinishLoading();
        return false;
    }
    RunText run = WholeText(*parts_.script->document());
    if (!session_.Start(run.text, StepMode::Continue, false)) return false;
    NoteRunStart(std::move(run.lines));
    if (figuresStarted_) figuresStarted_(false);
    parts_.script->ClearErrorMark();
    // The box keeps showing the last live run's output until this run's
    // first output arrives, so it changes in place instead of flickering.
    parts_.output->setUpdatesEnabled(false);
    parts_.output->Clear();
    return true;
}

void RunControl::Step(StepMode mode) {
    if (!session_.IsRunning() || (live_ != nullptr && live_->LastRunWasLive())) {
        // A run that pauses at its first statement or reduction (a live
        // run is turned off for it, as Run does).
        Start(mode, true);
        return;
    }
    // A run without an observer cannot be paused; an observed one that is
    // not paused pauses at the next such step.
    ClearPause();
    session_.Resume(mode);
}

void RunControl::ContinueOrRun() {
    if (session_.IsPaused()) {
        ClearPause();
        session_.Resume(StepMode::Continue);
        return;
    }
    parts_.runButton->click();
}

void RunControl::Clean() {
    parts_.script->FinishLoading();  // the Clean button is no command
    // The text goes to the history first; when it cannot, the script stays
    // in the box, so that Clean never leaves it nowhere but in the undo.
    QString error;
    if (!AddToScriptHistory(parts_.script->toPlainText(), HistoryReason::Clean, &error)) {
        parts_.status->ShowMessage(
            u"Clean emptied the output only: the script could not be put in the history (%1)"_s.arg(error));
        ClearOutput();
        return;
    }
    // Removed as an edit, unlike clear(), so that it can be undone.
    QTextCursor all(parts_.script->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    ClearOutput();
}

void RunControl::ClearOutput() {
    session_.DiscardWaitingOutput();
    parts_.output->Clear();
    emit StateChanged();
}

void RunControl::OnFinished(const RunSummary& summary) {
    parts_.runButton->setText(kRunText);
    ClearPause();
    parts_.inspector->RefreshVariables();
    RunSummary shown = summary;
    QString note;
    if (!figuresEnded_ || !figuresEnded_(shown, note)) parts_.status->ShowRunEnded(shown, note);
    emit StateChanged();
    emit Ended();
}

void RunControl::OnErrorArrived(std::string_view bytes, const RunError& error) {
    if (!ShowsRunOutput()) {
        return;
    }
    if (error.first) {
        if (!error.deleted) {
            parts_.script->MarkErrorLine(error.place.line);
        } else {
            parts_.status->ShowMessage(u"The first error's token was deleted since the run began"_s);
        }
    }
    parts_.output->AppendError(bytes, error.place);
    if (error.first) {
        emit StateChanged();  // Next Error has an error to go to
    }
}

void RunControl::GoToNextError(bool forward) {
    const std::optional<ScriptPlace> place = parts_.output->SelectNextError(forward);
    if (!place) {
        parts_.status->ShowMessage(u"No error lines in the output"_s);
        return;
    }
    parts_.script->GoToLine(place->line, place->column);
}

void RunControl::Restart() {
    // The session's engine is the one to restart, not the live one.
    if (WaitForLiveOff([this] { Restart(); })) {
        return;
    }
    if (IsRunning() && !IsPaused()) {
        OnEngineRestarted(false);
        return;
    }
    if (IsRunning()) {
        // A paused run ends first; the engine is reset once it has.
        parts_.status->ShowMessage(u"Stopping the paused run to restart the engine"_s);
    }
    session_.StopThen(AfterStop::Restart);
}

void RunControl::OnEngineRestarted(bool ok) {
    if (!ok) {
        parts_.status->ShowMessage(u"Restart refused: a script is running (Stop it first)"_s);
        return;
    }
    parts_.status->ShowMessage(
        u"Engine restarted: no variables, temporaries numbered from 1, functions registered afresh"_s);
    parts_.inspector->RefreshVariables();
}

void RunControl::OnPaused(const PausePoint& point) {
    // Where the token is now: the box may have been edited since the run began.
    const std::optional<int> first = PositionNow(point.start);
    const std::optional<int> last = point.length == 0 ? first : PositionNow(point.start + point.length - 1);
    PausePoint mapped = point;
    QString where;
    if (first && last) {
        parts_.script->MarkStep(*first, *last + (point.length == 0 ? 0 : 1));
        mapped.line = parts_.script->document()->findBlock(*first).blockNumber() + 1;
        where = u"Paused at line %1"_s.arg(mapped.line);
    } else {
        parts_.script->ClearStepMark();
        where = u"Paused at a token deleted since the run began (line %1 of the run's copy)"_s.arg(point.line);
    }
    parts_.inspector->ShowPause(mapped, session_.ScriptExcerpt(point.start, point.length, kTokenTextLimit));
    parts_.status->ShowMessage(where + u" \u00b7 F10 statement \u00b7 F11 reduction \u00b7 F5 continue"_s);
    emit StateChanged();
    emit Paused();
}

void RunControl::ClearPause() {
    parts_.script->ClearStepMark();
    parts_.inspector->ClearPause();
}

void RunControl::NoteRunStart(RunSpan lines) {
    runEdits_->Start();
    runSpan_ = std::move(lines);
}

std::optional<int> RunControl::PositionNow(std::size_t offset) const {
    const ScriptPlace place = PlaceOfOffset(session_.Script(), offset);
    const std::optional<int> then = SpanPositionOf(runSpan_, place.line, place.column);
    return then ? runEdits_->Map(*then) : std::nullopt;
}

std::optional<ScriptPlace> RunControl::PlaceNow(std::size_t offset) const {
    const std::optional<int> position = PositionNow(offset);
    if (!position) {
        return std::nullopt;
    }
    const QTextBlock block = parts_.script->document()->findBlock(*position);
    return ScriptPlace{block.blockNumber() + 1, *position - block.position() + 1};
}

std::set<int> RunControl::RunBreakpoints() const {
    // Lines outside the run's (inserted since it began, or not selected)
    // are not in the run's copy.
    std::set<int> lines;
    for (int line : parts_.script->Breakpoints()) {
        std::optional<int> inRun;
        if (!runEdits_->Edited()) {
            inRun = SpanLineOf(runSpan_, line);
        } else if (const std::optional<int> then =
                       runEdits_->MapBack(parts_.script->document()->findBlockByNumber(line - 1).position())) {
            inRun = SpanLineAt(runSpan_, *then);
        }
        if (inRun) {
            lines.insert(*inRun);
        }
    }
    return lines;
}
