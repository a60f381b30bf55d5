/*
 * Connects runs to the displays around the script: heat bar, profile table, inline notes and live
 * badge. The constructor builds these, adds their commands and hands NoteStart and ShowEnded to
 * RunControl, which calls them as a run begins and ends. Edits to the document go to the live
 * session, whose Changed signal brings the command, badge and output into line with the mode.
 */
#include "window/run_figures.h"

#include <QAction>
#include <QScreen>
#include <QTextDocument>
#include <QTime>

#include "live/live_indicator.h"
#include "live/live_session.h"
#include "profile/heat_bar.h"
#include "profile/inline_values.h"
#include "profile/profile_table.h"
#include "profile/run_line_of.h"
#include "editor/code_editor.h"
#include "inspect/inspector_column.h"
#include "output/output_view.h"
#include "window/command_list.h"
#include "window/run_control.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

QAction* MakeToggle(QAction* action, bool on) {
    action->setCheckable(true);
    action->setChecked(on);
    return action;
}

}  // namespace

RunFigures::RunFigures(const FigureParts& parts, QObject* parent) : QObject(parent), parts_(parts) {
    // Both line maps exist before the heat bar and the inline notes, whose callbacks read through
    // them.
    heatLines_ = std::make_unique<RunLines>(parts_.script->document());
    noteLines_ = std::make_unique<RunLines>(parts_.script->document());
    heat_ = new HeatBar(parts_.script, [this](int line) { return heatLines_->RunLineOf(line); });
    inline_ = new InlineValues(parts_.script, [this](int line) { return noteLines_->RunLineOf(line); });
    profileTable_ = new ProfileTable(parts_.window);
    liveBadge_ = new LiveIndicator(parts_.script);
    live_ = new LiveSession(
        parts_.runs->Session(), [this] { return parts_.runs->StartLive(); }, this);
    parts_.runs->SetLive(live_);
    parts_.runs->SetFigures([this](bool profiled) { NoteStart(profiled); },
                            [this](RunSummary& summary, QString& note) { return ShowEnded(summary, note); });

    parts_.commands->AddSeparator(CommandMenu::Run);
    parts_.commands->Add(CommandMenu::Run, u"Run with &Profile"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
                         [this] { RunWithProfile(); });
    liveCommand_ =
        MakeToggle(parts_.commands->Add(CommandMenu::Run, u"L&ive"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
                                        [this] { ToggleLive(); }),
                   false);
    parts_.commands->AddSeparator(CommandMenu::View);
    // The handler asks the heat bar, not the action, whether to show or hide, and ShowProfile then
    // sets the tick, so the tick stays right when the table's Closed signal or a finished run
    // changes the state.
    profileCommand_ = MakeToggle(
        parts_.commands->Add(CommandMenu::View, u"&Profile"_s, {}, [this] { ShowProfile(!heat_->IsShown()); }), false);
    inlineCommand_ = MakeToggle(
        parts_.commands->Add(CommandMenu::View, u"I&nline Output"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
                             [this] { ShowInlineOutput(!inline_->IsShown()); }),
        false);

    connect(profileTable_, &ProfileTable::Closed, this, [this] { ShowProfile(false); });
    connect(profileTable_, &ProfileTable::LineActivated, this, [this](int line) {
        // The table's lines are those of the profiled run, so they are mapped to the edited script
        // first; a result of 0 or less leaves the cursor alone.
        const int now = heatLines_->LineNow(line);
        if (now > 0) parts_.script->GoToLine(now);
    });
    // Colouring changes no revision; only true edits make a live run due.
    connect(parts_.script->document(), &QTextDocument::contentsChanged, this, [this] {
        const int revision = parts_.script->document()->revision();
        if (revision != editRevision_) {
            editRevision_ = revision;
            live_->NoteEdit();
        }
    });
    // Taken from the document as it stands, so that a colouring pass before the first edit is not
    // counted as one.
    editRevision_ = parts_.script->document()->revision();
    connect(live_, &LiveSession::Changed, this, [this](bool on) {
        liveCommand_->setChecked(on);
        if (on) {
            // The outcome stays blank until ShowEnded reports a live run. Inline output is
            // switched on with live mode but is not switched off with it.
            liveBadge_->Show(DescribeLiveLimit(live_->Mode().LimitMs()), QString());
            ShowInlineOutput(true);
        } else {
            liveBadge_->hide();
            // The live runs' output belongs to their throwaway state.
            parts_.output->Clear();
            parts_.inspector->RefreshVariables();  // the session's, back again
            parts_.status->ShowMessage(u"Live mode off: the session's variables are back"_s);
        }
    });
    connect(live_, &LiveSession::Problem, this,
            [this](const QString& message) { parts_.status->ShowMessage(message); });
    // StartLive clears the output box with painting off. RunControl connected to these signals
    // earlier, so the first bytes are already appended when painting resumes here.
    auto shown = [this] { parts_.output->setUpdatesEnabled(true); };
    connect(&parts_.runs->Session(), &RunSession::OutputArrived, this, shown);
    connect(&parts_.runs->Session(), &RunSession::ErrorArrived, this, shown);
}

RunFigures::~RunFigures() = default;

void RunFigures::RunWithProfile() {
    // Live mode is dealt with before the running check, so a live run is turned off and this call
    // repeated, instead of being refused as a run in progress.
    if (live_->IsOn()) {
        live_->TurnOff([this] { RunWithProfile(); });
        return;
    }
    if (parts_.runs->IsRunning()) {
        parts_.status->ShowMessage(u"A run is in progress: stop it before running with the profile"_s);
        return;
    }
    parts_.runs->Start(StepMode::Continue, !parts_.script->Breakpoints().empty(), true);
}

void RunFigures::NoteStart(bool profiled) {
    noteLines_->Start();
    // A profile stays on show through later plain runs, so its line map restarts only with a
    // profiled run, while the notes are replaced at every run's end.
    if (profiled) heatLines_->Start();
}

void RunFigures::ShowProfile(bool shown) {
    heat_->SetShown(shown);
    profileCommand_->setChecked(shown);
    if (!shown) {
        profileTable_->hide();
        return;
    }
    if (heat_->Profile().empty()) {
        // Only a message: the table still opens, empty.
        parts_.status->ShowMessage(u"No profile yet: Run with Profile (Ctrl+Shift+P) makes one"_s);
    }
    if (!profileTable_->isVisible()) {
        // Beside the window, or at the screen's right edge when there is no room.
        const QRect screen = parts_.window->screen()->availableGeometry();
        // If the window's right edge plus the gap is at x 908, the screen's right is 1279 and the
        // table is 400 wide, the table goes to 879, overlapping the window. The inner qMax keeps
        // the lower limit from passing the upper one when the table is taller than the screen; its
        // top then stays at the screen's top.
        const QPoint beside = parts_.window->mapToGlobal(QPoint(parts_.window->width() + 8, 0));
        profileTable_->move(
            qMin(beside.x(), screen.right() - profileTable_->width()),
            qBound(screen.top(), beside.y(), qMax(screen.top(), screen.bottom() - profileTable_->height())));
        profileTable_->show();
    }
}

void RunFigures::ShowInlineOutput(bool shown) {
    inline_->SetShown(shown);
    inlineCommand_->setChecked(shown);
}

void RunFigures::ToggleLive() {
    if (live_->IsOn()) {
        live_->TurnOff();
    } else {
        live_->TurnOn();
    }
}

bool RunFigures::ShowEnded(RunSummary& summary, QString& note) {
    // A selection's notes are by its own lines, which are not the box's.
    inline_->SetNotes(parts_.runs->Span().firstLine != 1 ? InlineNotes() : parts_.runs->Session().Notes());
    // A live run that printed nothing has not turned painting back on, so it is done here too.
    parts_.output->setUpdatesEnabled(true);
    if (parts_.runs->Session().WasProfiled()) {
        heat_->SetProfile(parts_.runs->Session().Profile());
        const QString slowdown =
            DescribeSlowdown(parts_.runs->Session().RunMilliseconds(), parts_.runs->Session().PlainMilliseconds());
        note = slowdown.isEmpty() ? u"profiled (no plain run of this script to compare with)"_s : slowdown;
        QStringList about{u"Run at %1"_s.arg(QTime::currentTime().toString(u"HH:mm:ss"_s)),
                          u"%1 ms profiled"_s.arg(parts_.runs->Session().ProfiledMilliseconds(), 0, 'f', 1)};
        if (!slowdown.isEmpty()) about << slowdown;
        profileTable_->SetProfile(parts_.runs->Session().Profile(), about.join(u" \u00b7 "_s));
        // Comes after SetProfile, because ShowProfile announces a missing profile when the heat
        // bar holds none.
        ShowProfile(true);
    }
    // False leaves the report to RunControl's status line; a live run returns true and reports on
    // the badge instead.
    if (!live_->LastRunWasLive()) return false;
    // Rounded to whole milliseconds but never below 1: 0.3 becomes 1 and 12.6 becomes 13.
    summary.milliseconds = qMax<qint64>(1, qRound64(parts_.runs->Session().RunMilliseconds()));
    // The limit's timer has run out before the run was stopped for it.
    const QString outcome =
        live_->Mode().LimitReached() ? DescribeLiveStop(live_->Mode().LimitMs()) : DescribeRunEnd(summary);
    // Skipped once live mode is off, since Show would bring back the badge that the Changed
    // handler hides.
    if (live_->IsOn()) liveBadge_->Show(DescribeLiveLimit(live_->Mode().LimitMs()), outcome);
    return true;
}
