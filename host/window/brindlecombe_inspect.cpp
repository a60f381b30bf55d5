// The main dialog inside a run: the inspector column, breakpoints in
// the script box's gutter, stepping through the parse, and the step panel.
#include <QAction>
#include <QPushButton>
#include <QTextBlock>

#include "editor/edit_tracker.h"
#include "live/live_session.h"

#include "window/brindlecombe_dlg.h"
#include "run/script_place.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTokenTextLimit = 40;

}  // namespace

void CBrindlecombeDlg::InstallInspector() {
    AddMenuSeparator(CommandMenu::Run);
    AddCommand(CommandMenu::Run, u"&Continue (or Run)"_s, {QKeySequence(Qt::Key_F5)}, [this] { ContinueOrRun(); });
    AddCommand(CommandMenu::Run, u"Step to Next S&tatement"_s, {QKeySequence(Qt::Key_F10)},
               [this] { StepRun(StepMode::NextStatement); });
    AddCommand(CommandMenu::Run, u"Step to Next Re&duction"_s, {QKeySequence(Qt::Key_F11)},
               [this] { StepRun(StepMode::NextReduction); });
    QAction* variables = AddCommand(CommandMenu::View, u"&Variables"_s, {QKeySequence(Qt::Key_F9)},
                                    [this] {
                                        Inspector->ToggleVariables();
                                        UpdateCommands();
                                    });
    variables->setCheckable(true);
    FollowState(variables, [this](QAction* command) { command->setChecked(Inspector->VariablesShown()); });

    connect(&session_, &RunSession::Paused, this, &CBrindlecombeDlg::OnPaused);
    connect(ScriptText, &CodeEditor::BreakpointsChanged, this,
            [this] { session_.SetBreakpoints(RunBreakpoints()); });
    connect(ScriptText, &CodeEditor::BreakpointMoved, this, [this](int from, int to) {
        Status->ShowMessage(to == 0 ? u"No breakpoint: no token starts at line %1 or below it, so a run cannot stop there"_s.arg(from)
                                    : u"Breakpoint set at line %2: no token starts at line %1, so a run cannot stop there"_s.arg(from).arg(to));
    });
    connect(Inspector, &InspectorColumn::Shown, this, &CBrindlecombeDlg::OnInspectorShown);
    PlaceControls();
}

void CBrindlecombeDlg::StepRun(StepMode mode) {
    if (!session_.IsRunning() || live_->LastRunWasLive()) {
        // A run that pauses at its first statement or reduction.
        StartRun(mode, true);
        return;
    }
    // A run without an observer cannot be paused; an observed one that is
    // not paused pauses at the next such step.
    ClearPause();
    session_.Resume(mode);
}

void CBrindlecombeDlg::ContinueOrRun() {
    if (session_.IsPaused()) {
        ClearPause();
        session_.Resume(StepMode::Continue);
        return;
    }
    RunButton->click();
}

void CBrindlecombeDlg::OnPaused(const PausePoint& point) {
    // Where the token is now: the box may have been edited since the run began.
    const std::optional<int> first = PositionNow(point.start);
    const std::optional<int> last = point.length == 0 ? first : PositionNow(point.start + point.length - 1);
    PausePoint mapped = point;
    QString where;
    if (first && last) {
        ScriptText->MarkStep(*first, *last + (point.length == 0 ? 0 : 1));
        mapped.line = ScriptText->document()->findBlock(*first).blockNumber() + 1;
        where = u"Paused at line %1"_s.arg(mapped.line);
    } else {
        ScriptText->ClearStepMark();
        where = u"Paused at a token deleted since the run began (line %1 of the run's copy)"_s.arg(point.line);
    }
    Inspector->ShowPause(mapped, session_.ScriptExcerpt(point.start, point.length, kTokenTextLimit));
    Status->ShowMessage(where + u" \u00b7 F10 statement \u00b7 F11 reduction \u00b7 F5 continue"_s);
    UpdateCommands();
    emit RunPaused();
}

void CBrindlecombeDlg::NoteRunStart(RunSpan lines) {
    runEdits_->Start();
    runSpan_ = std::move(lines);
}

std::optional<int> CBrindlecombeDlg::PositionNow(std::size_t offset) const {
    const ScriptPlace place = PlaceOfOffset(session_.Script(), offset);
    const std::optional<int> then = SpanPositionOf(runSpan_, place.line, place.column);
    return then ? runEdits_->Map(*then) : std::nullopt;
}

std::optional<ScriptPlace> CBrindlecombeDlg::PlaceNow(std::size_t offset) const {
    const std::optional<int> position = PositionNow(offset);
    if (!position) {
        return std::nullopt;
    }
    const QTextBlock block = ScriptText->document()->findBlock(*position);
    return ScriptPlace{block.blockNumber() + 1, *position - block.position() + 1};
}

std::set<int> CBrindlecombeDlg::RunBreakpoints() const {
    // Lines outside the run's (inserted since it began, or not selected)
    // are not in the run's copy.
    std::set<int> lines;
    for (int line : ScriptText->Breakpoints()) {
        std::optional<int> inRun;
        if (!runEdits_->Edited()) {
            inRun = SpanLineOf(runSpan_, line);
        } else if (const std::optional<int> then =
                       runEdits_->MapBack(ScriptText->document()->findBlockByNumber(line - 1).position())) {
            inRun = SpanLineAt(runSpan_, *then);
        }
        if (inRun) {
            lines.insert(*inRun);
        }
    }
    return lines;
}

void CBrindlecombeDlg::ClearPause() {
    ScriptText->ClearStepMark();
    Inspector->ClearPause();
}
