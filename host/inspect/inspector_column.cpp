/*
 * Stacks the step panel above the variables table and decides when the column as a whole is
 * visible. ShowPause fills both parts from one pause point, ClearPause takes the panel away, and
 * ToggleVariables flips the pane and stores the choice. All three end in ShowWhenWanted, which
 * emits Shown only when the column's visibility really changes.
 */
#include "inspect/inspector_column.h"

#include <QSettings>
#include <QVBoxLayout>

#include "inspect/step_panel.h"
#include "inspect/variables_model.h"
#include "inspect/variables_table.h"

using namespace Qt::StringLiterals;

namespace {

const QString kVariablesShownKey = u"Inspect/VariablesShown"_s;
const QString kColumnWidthKey = u"Inspect/ColumnWidth"_s;
// The column's first width, in average characters.
constexpr int kFirstWidthChars = 36;

}  // namespace

InspectorColumn::InspectorColumn(QSettings& settings, QWidget* parent)
    : QWidget(parent),
      Steps(new StepPanel(this)),
      Variables(new VariablesModel(this)),
      VariablesView(new VariablesTable(Variables, this)),
      settings_(settings) {
    setObjectName(u"Inspector"_s);
    // The panel keeps its own height (at most half the column's); the
    // variables take the rest, and empty space stays below a lone panel.
    Steps->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Steps);
    layout->addWidget(VariablesView, 1);
    layout->addStretch(0);

    Steps->hide();
    variablesShown_ = settings_.value(kVariablesShownKey, false).toBool();
    VariablesView->setVisible(variablesShown_);
    // Set without Shown, as nothing can be connected to the signal before the constructor returns.
    setVisible(variablesShown_);
    RefreshVariables();
}

void InspectorColumn::ToggleVariables() {
    variablesShown_ = !variablesShown_;
    settings_.setValue(kVariablesShownKey, variablesShown_);
    VariablesView->setVisible(variablesShown_);
    ShowWhenWanted();
}

void InspectorColumn::RefreshVariables() {
    std::vector<fennimarch::NamedVariable> variables;
    // When the engine gives no list, the table keeps the rows it has.
    if (fennimarch::ListVariables(variables)) {
        Variables->SetVariables(std::move(variables));
    }
}

void InspectorColumn::ShowPause(const PausePoint& point, const QString& tokenText) {
    Steps->ShowPoint(point, tokenText);
    Steps->show();
    Variables->SetVariables(point.variables);
    ShowWhenWanted();
}

// The table goes on showing the pause's variables until RefreshVariables or the next pause
// replaces them.
void InspectorColumn::ClearPause() {
    Steps->Clear();
    Steps->hide();
    ShowWhenWanted();
}

int InspectorColumn::PreferredWidth() const {
    const int remembered = settings_.value(kColumnWidthKey, 0).toInt();
    // With nothing stored the value is 0 and the first width is used; a stored 150 under a minimum
    // of 200 gives 200.
    return remembered > 0 ? qMax(remembered, minimumWidth()) : fontMetrics().horizontalAdvance(u'x') * kFirstWidthChars;
}

void InspectorColumn::RememberWidth(int width) { settings_.setValue(kColumnWidthKey, width); }

void InspectorColumn::resizeEvent(QResizeEvent* event) {
    Steps->setMaximumHeight(qMax(0, height() / 2));
    QWidget::resizeEvent(event);
}

void InspectorColumn::ShowWhenWanted() {
    // isHidden tells the widget's own flag, not whether it is on screen. Inside a hidden column
    // isVisible would be false even for a shown panel, and a pause could not open the column.
    const bool wanted = variablesShown_ || !Steps->isHidden();
    if (wanted != !isHidden()) {
        setVisible(wanted);
        emit Shown(wanted);
    }
}
