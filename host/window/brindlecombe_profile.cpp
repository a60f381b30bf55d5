// The main dialog's views of a run's figures: the profile (heat bars in the
// gutter and a table), each line's printed values at its end, and live mode.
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
#include "window/brindlecombe_dlg.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

// setChecked does not emit triggered, so the first mark is set without running the command's
// handler. The action is returned to let the call wrap AddCommand.
QAction* MakeToggle(QAction* action, bool on) {
    action->setCheckable(true);
    action->setChecked(on);
    return action;
}

}  // namespace

void CBrindlecombeDlg::InstallRunFigures() {
    // There are two line maps because the two views can show different runs: the notes belong to
    // the latest run, the heat bars to the latest profiled one.
    heatLines_ = std::make_unique<RunLines>(ScriptText->document());
    noteLines_ = std::make_unique<RunLines>(ScriptText->document());
    heat_ = new HeatBar(ScriptText, [this](int line) { return heatLines_->RunLineOf(line); });
    inline_ = new InlineValues(ScriptText, [this](int line) { return noteLines_->RunLineOf(line); });
    profileTable_ = new ProfileTable(this);
    liveBadge_ = new LiveIndicator(ScriptText);
    // Live mode and Runs need each other: the live session starts runs through Runs, and Runs is
    // told of the live session once it exists.
    live_ = new LiveSession(Runs->Session(), [this] { return Runs->StartLive(); }, this);
    Runs->SetLive(live_);
    Runs->SetFigures([this](bool profiled) { NoteFiguresStart(profiled); },
                     [this](RunSummary& summary, QString& note) {
                         const bool quiet = ShowRunFigures(summary, note);
                         // A selection's notes are by its own lines, which are not the box's.
                         if (Runs->Span().firstLine != 1) inline_->SetNotes(InlineNotes());
                         return quiet;
                     });

    AddMenuSeparator(CommandMenu::Run);
    AddCommand(CommandMenu::Run, u"Run with &Profile"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
               [this] { RunWithProfile(); });
    liveCommand_ = MakeToggle(
        AddCommand(CommandMenu::Run, u"L&ive"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}, [this] { ToggleLive(); }), false);
    AddMenuSeparator(CommandMenu::View);
    // The new state is worked out from what is shown and not from the check mark, which Qt has
    // already flipped when the handler runs.
    profileCommand_ =
        MakeToggle(AddCommand(CommandMenu::View, u"&Profile"_s, {}, [this] { ShowProfile(!heat_->IsShown()); }), false);
    inlineCommand_ = MakeToggle(AddCommand(CommandMenu::View, u"I&nline Output"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
                                           [this] { ShowInlineOutput(!inline_->IsShown()); }),
                                false);

    // Closing the table also hides the heat bars and clears the command's mark.
    connect(profileTable_, &ProfileTable::Closed, this, [this] { ShowProfile(false); });
    connect(profileTable_, &ProfileTable::LineActivated, this, [this](int line) {
        // The table knows lines by their numbers at the run, and the text may have been edited
        // since. The map gives the present number; 0 or less leaves the cursor where it is.
        const int now = heatLines_->LineNow(line);
        if (now > 0) ScriptText->GoToLine(now);
    });
    // Colouring changes no revision; only true edits make a live run due.
    connect(ScriptText->document(), &QTextDocument::contentsChanged, this, [this] {
        const int revision = ScriptText->document()->revision();
        if (revision != editRevision_) {
            editRevision_ = revision;
            live_->NoteEdit();
        }
    });
    // The text already in the box counts as seen, so colouring it does not pass for an edit.
    editRevision_ = ScriptText->document()->revision();
    connect(live_, &LiveSession::Changed, this, [this](bool on) {
        liveCommand_->setChecked(on);
        if (on) {
            // No live run has ended yet, so the badge shows the limit with an empty outcome;
            // ShowRunFigures fills that in later. Inline output is turned on here and stays on
            // when live mode ends.
            liveBadge_->Show(DescribeLiveLimit(live_->Mode().LimitMs()), QString());
            ShowInlineOutput(true);
        } else {
            liveBadge_->hide();
            // The live runs' output belongs to their throwaway state.
            OutputText->Clear();
            Inspector->RefreshVariables();  // the session's, back again
            Status->ShowMessage(u"Live mode off: the session's variables are back"_s);
        }
    });
    connect(live_, &LiveSession::Problem, this, [this](const QString& message) { Status->ShowMessage(message); });
    // Painting of the output resumes with the first output or error. A run that prints nothing
    // reaches the same call in ShowRunFigures, and repeating it does no harm.
    auto shown = [this] { OutputText->setUpdatesEnabled(true); };
    connect(&Runs->Session(), &RunSession::OutputArrived, this, shown);
    connect(&Runs->Session(), &RunSession::ErrorArrived, this, shown);
}

void CBrindlecombeDlg::RunWithProfile() {
    if (live_->IsOn()) {
        // Live mode has to end first, so the method hands itself to TurnOff as the next step and
        // returns. The second pass then goes on to the tests below.
        live_->TurnOff([this] { RunWithProfile(); });
        return;
    }
    // Asked after live mode, so a live run in progress takes the branch above and does not lead to
    // this message.
    if (Runs->IsRunning()) {
        Status->ShowMessage(u"A run is in progress: stop it before running with the profile"_s);
        return;
    }
    Runs->Start(StepMode::Continue, !ScriptText->Breakpoints().empty(), true);
}

void CBrindlecombeDlg::NoteFiguresStart(bool profiled) {
    noteLines_->Start();
    // A plain run leaves this map alone: after a profiled run and then a plain one, the bars still
    // match the lines of the profiled run.
    if (profiled) heatLines_->Start();
}

// Keeps the bars, the command's mark and the table in one state. Calling it again with the same
// value is harmless, as setting the mark triggers nothing.
void CBrindlecombeDlg::ShowProfile(bool shown) {
    heat_->SetShown(shown);
    profileCommand_->setChecked(shown);
    if (!shown) {
        profileTable_->hide();
        return;
    }
    if (heat_->Profile().empty()) {
        Status->ShowMessage(u"No profile yet: Run with Profile (Ctrl+Shift+P) makes one"_s);
    }
    // A table already open is not placed again, so it stays where the user moved it.
    if (!profileTable_->isVisible()) {
        // Beside the window, or at the screen's right edge when there is no room.
        const QRect screen = this->screen()->availableGeometry();
        const QPoint beside = mapToGlobal(QPoint(width() + 8, 0));
        // On a screen whose right edge is 1919, a table 400 wide may start at 1519 at most; a
        // window at 1000 that is 700 wide would put it at 1708, so it goes to 1519. The inner qMax
        // keeps the upper bound from falling below the lower one when the table is taller than the
        // screen; its top then stays in view.
        profileTable_->move(qMin(beside.x(), screen.right() - profileTable_->width()),
                            qBound(screen.top(), beside.y(), qMax(screen.top(), screen.bottom() - profileTable_->height())));
        profileTable_->show();
    }
}

void CBrindlecombeDlg::ShowInlineOutput(bool shown) {
    inline_->SetShown(shown);
    inlineCommand_->setChecked(shown);
}

// The command's mark is left to the Changed handler, which sets it from the session's answer.
void CBrindlecombeDlg::ToggleLive() {
    if (live_->IsOn()) {
        live_->TurnOff();
    } else {
        live_->TurnOn();
    }
}

// Returns true for a live run, which the caller passes on as quiet. The note changes only for a
// profiled run, and the summary's time only for a live one.
bool CBrindlecombeDlg::ShowRunFigures(RunSummary& summary, QString& note) {
    inline_->SetNotes(Runs->Session().Notes());
    OutputText->setUpdatesEnabled(true);
    if (Runs->Session().WasProfiled()) {
        heat_->SetProfile(Runs->Session().Profile());
        const QString slowdown = DescribeSlowdown(Runs->Session().RunMilliseconds(), Runs->Session().PlainMilliseconds());
        // An empty slowdown means there is no plain time to compare with, so the note says that
        // instead.
        note = slowdown.isEmpty() ? u"profiled (no plain run of this script to compare with)"_s : slowdown;
        QStringList about{u"Run at %1"_s.arg(QTime::currentTime().toString(u"HH:mm:ss"_s)),
                          u"%1 ms profiled"_s.arg(Runs->Session().ProfiledMilliseconds(), 0, 'f', 1)};
        if (!slowdown.isEmpty()) about << slowdown;
        profileTable_->SetProfile(Runs->Session().Profile(), about.join(u" \u00b7 "_s));
        ShowProfile(true);
    }
    // Asks about the run and not the mode, because the mode may have been turned off before its
    // last run ended. The badge below is updated only if it is still on.
    if (!live_->LastRunWasLive()) return false;
    // Rounded to whole milliseconds but at least 1: 12.6 becomes 13, and 0.3 becomes 1 and not 0.
    // It must be set before DescribeRunEnd reads the summary.
    summary.milliseconds = qMax<qint64>(1, qRound64(Runs->Session().RunMilliseconds()));
    // The limit's timer has run out before the run was stopped for it.
    const QString outcome =
        live_->Mode().LimitReached() ? DescribeLiveStop(live_->Mode().LimitMs()) : DescribeRunEnd(summary);
    if (live_->IsOn()) liveBadge_->Show(DescribeLiveLimit(live_->Mode().LimitMs()), outcome);
    return true;
}
