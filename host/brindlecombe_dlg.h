// The main dialog: a script box, a read-only output box, Run and Clean.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QSettings>

#include "dialog_units.h"
#include "output_cap.h"
#include "script_keeper.h"
#include "script_runner.h"

class QPlainTextEdit;
class QPushButton;

class CBrindlecombeDlg : public QDialog {
    Q_OBJECT

public:
    explicit CBrindlecombeDlg(QWidget* parent = nullptr);
    ~CBrindlecombeDlg() override;

    bool IsRunning() const { return runner_.IsRunning(); }

    // Closing while a script runs stops the run first and closes once it has
    // ended, so the engine is never left running behind a closed window.
    void done(int result) override;

    // Runs the script box's text, or stops the run in progress.
    void OnRun();
    // Empties both boxes, output still on its way included; the engine's
    // variables stay as they are. Ctrl+Z in the script box brings its text back.
    void OnClean();

    // Lays the controls out for the new size.
    void resizeEvent(QResizeEvent* event) override;
    // Fits the window to the screen once its frame is known.
    void showEvent(QShowEvent* event) override;

    // Tells the user about a problem of the dialog's own (not of a script).
    void ShowStatus(const QString& message);

    // How much output the box keeps; its line limit is the setting
    // "Output/MaxLines".
    OutputCap& OutputLimit() { return outputCap_; }

    QPlainTextEdit* const ScriptText;
    QPlainTextEdit* const OutputText;
    QPushButton* const RunButton;
    QPushButton* const CleanButton;
    const QIcon AppIcon;

signals:
    // A run has ended and all its output is in the output box.
    void RunEnded();

private:
    void OnRunFinished();
    DialogBaseUnits BaseUnits() const;
    void PlaceControls();
    void InstallRunShortcuts();

    QSettings settings_;
    OutputCap outputCap_;
    ScriptKeeper scriptKeeper_;
    ScriptRunner runner_;
    bool shownBefore_ = false;
    bool closeWhenStopped_ = false;
    int closeResult_ = Rejected;
};
