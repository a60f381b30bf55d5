/*
 * Keeps the state of a run around the engine's runner: Start turns the box's text into engine
 * bytes, holds them in script_ and hands them to runner_. The runner's signals then feed OnOutput
 * and OnError, which count lines and errors, and OnRunnerFinished, which gathers notes, timings
 * and the summary before it emits Finished. Byte offsets of errors and excerpts are resolved
 * against script_, so it stays unchanged until the next Start. A wish left by StopThen waits in
 * afterStop_ and is carried out after Finished.
 */
#include "run/run_session.h"

#include <algorithm>
#include <utility>

#include "run/engine_script.h"

using namespace Qt::StringLiterals;

RunSession::RunSession(QObject* parent) : QObject(parent) {
    connect(&runner_, &ScriptRunner::OutputArrived, this, &RunSession::OnOutput);
    connect(&runner_, &ScriptRunner::ErrorArrived, this, &RunSession::OnError);
    connect(&runner_, &ScriptRunner::RunFinished, this, &RunSession::OnRunnerFinished);
    connect(&pause_, &PauseController::Paused, this, &RunSession::OnPaused);
}

RunSession::~RunSession() {
    // A paused run waits in the controller; the runner's stop must reach it.
    pause_.Release();
}

bool RunSession::Start(const QString& scriptText, StepMode mode, bool observed, const std::set<int>& breakpoints,
                       bool profiled) {
    // Tested before anything is touched, so a refused start leaves the counts, notes and script of
    // the run in progress as they are.
    if (runner_.IsRunning()) {
        return false;
    }
    if (observed) {
        pause_.SetBreakpoints(breakpoints);
        pause_.PrepareRun(mode);
    } else {
        PauseController::PrepareUnobservedRun();
    }
    fennimarch::RegisterBuiltins();
    fennimarch::SetProfile(profiled);
    observed_ = observed;
    profiled_ = profiled;
    notes_.Clear();
    profile_.clear();
    profiledMs_ = 0.0;
    // Set before the runner starts, because OnError looks up offsets in this copy.
    script_ = ToEngineScript(scriptText);
    lines_ = 0;
    errors_ = 0;
    lastErrorLine_ = 0;
    afterStop_ = AfterStop::None;
    runner_.Start(script_);
    return true;
}

void RunSession::SetBreakpoints(const std::set<int>& lines) { pause_.SetBreakpoints(lines); }

void RunSession::Resume(StepMode mode) { pause_.Resume(mode); }

void RunSession::StopThen(AfterStop then) {
    // The order of the enumerators is their rank: with Close waiting, a later Restart leaves Close
    // in place. Reordering AfterStop would change which request wins.
    afterStop_ = std::max(afterStop_, then);
    if (!runner_.IsRunning()) {
        // The field is emptied before the action, so a slot that calls StopThen again begins from
        // None.
        DoAfterStop(std::exchange(afterStop_, AfterStop::None));
        return;
    }
    // A paused run must go on to its next token read to see the stop.
    pause_.Release();
    runner_.Stop();
}

QString RunSession::ScriptExcerpt(std::size_t start, std::size_t length, int limit) const {
    const std::string_view script = script_;
    // Clamping the start keeps script.size() - from from wrapping below zero; a start past the end
    // gives an empty excerpt.
    const std::size_t from = std::min(start, script.size());
    const std::size_t shown = std::min({length, static_cast<std::size_t>(std::max(0, limit)), script.size() - from});
    QString text = QString::fromUtf8(script.data() + from, static_cast<qsizetype>(shown));
    // Measured against the length asked for, so the mark appears whether the limit or the script's
    // end cut the text: length 50 with limit 20 shows 20 bytes and the mark.
    if (length > shown) {
        text += u"\u2026"_s;
    }
    // The pair goes first; otherwise the carriage return would stay behind beside the space.
    return text.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ');
}

void RunSession::OnOutput(std::string_view bytes) {
    // Output comes in pieces that need not match lines, so line breaks are counted rather than
    // calls.
    lines_ += std::count(bytes.begin(), bytes.end(), '\n');
    emit OutputArrived(bytes);
}

void RunSession::OnError(std::string_view bytes, fennimarch::ErrorPosition position) {
    lines_ += std::count(bytes.begin(), bytes.end(), '\n');
    RunError error;
    const std::optional<ScriptPlace> now = placeNow_ ? placeNow_(position.offset) : std::nullopt;
    error.place = now.value_or(PlaceOfOffset(script_, position.offset));
    // True just when a lookup is set and finds nothing; without a lookup the place in the run's
    // copy is the intended answer.
    error.deleted = placeNow_ && !now;
    error.first = ++errors_ == 1;
    lastErrorLine_ = error.place.line;
    // Notes go by the run's own lines, so this takes the place in script_ even when error.place is
    // one in the edited box.
    notes_.AddError(PlaceOfOffset(script_, position.offset).line, bytes, position.length);
    emit ErrorArrived(bytes, error);
}

void RunSession::OnPaused(const PausePoint& point) {
    // A stop may have released the run between its pause and this delivery.
    if (runner_.IsRunning() && pause_.IsPaused()) {
        emit Paused(point);
    }
}

void RunSession::OnRunnerFinished() {
    RunSummary summary;
    summary.result = runner_.LastResult();
    summary.syntaxErrorLine = summary.result == fennimarch::RunResult::SyntaxError ? lastErrorLine_ : 0;
    summary.lines = lines_;
    summary.errors = errors_;
    // The runner has joined its worker before it signals the end, so the printed lines are no
    // longer being written.
    runner_.Printed().AddTo(notes_);
    if (profiled_) {
        TakeProfile();
        fennimarch::SetProfile(false);
    } else if (!observed_) {
        // Runs that were profiled or observed are left out, so the stored time stays that of an
        // unburdened run. The hash and size stand in for a second copy of the script.
        plainHash_ = std::hash<std::string_view>{}(script_);
        plainSize_ = script_.size();
        plainMs_ = runner_.LastRunMilliseconds();
    }
    // Taken first: a slot of Finished may already start the next run.
    const AfterStop then = std::exchange(afterStop_, AfterStop::None);
    emit Finished(summary);
    DoAfterStop(then);
}

double RunSession::PlainMilliseconds() const {
    const bool same = plainSize_ == script_.size() && plainHash_ == std::hash<std::string_view>{}(script_);
    return same ? plainMs_ : 0.0;
}

void RunSession::TakeProfile() {
    std::vector<fennimarch::ProfileLine> rows;
    fennimarch::ProfileTotals totals{};
    // On failure the rows stay empty and the time 0, as Start left them.
    if (!fennimarch::ListProfile(rows, &totals)) return;
    profile_.reserve(rows.size());
    for (const fennimarch::ProfileLine& row : rows) {
        profile_.push_back({row.line, row.count, row.milliseconds, row.share});
    }
    profiledMs_ = totals.milliseconds;
}

void RunSession::DoAfterStop(AfterStop then) {
    switch (then) {
        case AfterStop::None: break;
        case AfterStop::Restart: emit EngineRestarted(fennimarch::ResetEngine()); break;
        case AfterStop::Close: emit CloseDue(); break;
    }
}
