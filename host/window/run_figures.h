// A run's figures beside the script: Run with Profile counts each line's
// statements and samples its time, shown as heat bars in the gutter and as
// a table (View > Profile); Inline Output shows each line's last printed
// value at its end; Live runs the script on a fresh engine state a pause
// after each edit (a run started meanwhile turns it off first).
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "run/run_summary.h"

class CodeEditor;
class CommandList;
class HeatBar;
class InlineValues;
class InspectorColumn;
class LiveIndicator;
class LiveSession;
class OutputView;
class ProfileTable;
class QAction;
class QWidget;
class RunControl;
class RunLines;
class StatusLine;

// The window's parts the figures show in, and the run they come from.
struct FigureParts {
    QWidget* window = nullptr;
    CodeEditor* script = nullptr;
    OutputView* output = nullptr;
    StatusLine* status = nullptr;
    InspectorColumn* inspector = nullptr;
    RunControl* runs = nullptr;
    CommandList* commands = nullptr;  // gets the figures' commands
};

class RunFigures : public QObject {
    Q_OBJECT

public:
    RunFigures(const FigureParts& parts, QObject* parent);
    ~RunFigures() override;

    void RunWithProfile();
    void ShowProfile(bool shown);
    void ShowInlineOutput(bool shown);
    void ToggleLive();
    HeatBar* Heat() const { return heat_; }
    InlineValues* Inline() const { return inline_; }
    ProfileTable* ProfileWindow() const { return profileTable_; }
    LiveSession* Live() const { return live_; }

private:
    // Edits from a run's start on move its figures with their lines.
    void NoteStart(bool profiled);
    // Shows the ended run's notes and profile, and gives the status line's
    // `note` on it; true when the status line is to say nothing (a live
    // run, whose outcome the live badge shows).
    bool ShowEnded(RunSummary& summary, QString& note);

    const FigureParts parts_;
    std::unique_ptr<RunLines> heatLines_;
    std::unique_ptr<RunLines> noteLines_;
    HeatBar* heat_ = nullptr;
    InlineValues* inline_ = nullptr;
    ProfileTable* profileTable_ = nullptr;
    LiveIndicator* liveBadge_ = nullptr;
    LiveSession* live_ = nullptr;
    QAction* profileCommand_ = nullptr;
    QAction* inlineCommand_ = nullptr;
    QAction* liveCommand_ = nullptr;
    int editRevision_ = -1;
};
