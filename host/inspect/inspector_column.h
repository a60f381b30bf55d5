// The column beside the boxes that shows inside a run: the step panel,
// while a run is paused, above the variables pane (F9, remembered). The
// column is hidden while neither is shown.
#pragma once

#include <QWidget>

#include "run/pause_controller.h"

class QSettings;
class StepPanel;
class VariablesModel;
class VariablesTable;

class InspectorColumn : public QWidget {
    Q_OBJECT

public:
    InspectorColumn(QSettings& settings, QWidget* parent);

    StepPanel* const Steps;
    VariablesModel* const Variables;
    VariablesTable* const VariablesView;

    bool VariablesShown() const { return variablesShown_; }
    void ToggleVariables();
    // Fills the variables pane from the engine (between runs).
    void RefreshVariables();

    // A paused run: where it is (`tokenText` is the token as the script has
    // it) and its variables at that moment.
    void ShowPause(const PausePoint& point, const QString& tokenText);
    void ClearPause();

    // The width the user last gave the column, else one for 36 characters.
    int PreferredWidth() const;
    void RememberWidth(int width);

signals:
    // The column was shown or hidden: the window lays itself out again.
    void Shown(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowWhenWanted();

    QSettings& settings_;
    bool variablesShown_ = false;
};
