#include "inspect/inspector_column.h"

#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

#include "inspect/step_panel.h"
#include "inspect/variables_model.h"

using namespace Qt::StringLiterals;

namespace {

const QString kVariablesShownKey = u"Inspect/VariablesShown"_s;
// The column's least width, in average characters; else a third of the window.
constexpr int kLeastWidthChars = 36;

void SetUpVariablesView(QTableView* view, VariablesModel* model) {
    view->setObjectName(u"VariablesView"_s);
    view->setModel(model);
    view->verticalHeader()->hide();
    // Fixed row heights: the view then never measures rows it does not show.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setColumnWidth(VariablesModel::NameColumn, view->fontMetrics().horizontalAdvance(u"name_of_some"_s));
    view->setColumnWidth(VariablesModel::TypeColumn, view->fontMetrics().horizontalAdvance(u"String__"_s));
}

}  // namespace

InspectorColumn::InspectorColumn(QSettings& settings, QWidget* parent)
    : QWidget(parent),
      Steps(new StepPanel(this)),
      Variables(new VariablesModel(this)),
      VariablesView(new QTableView(this)),
      settings_(settings) {
    setObjectName(u"Inspector"_s);
    SetUpVariablesView(VariablesView, Variables);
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

void InspectorColumn::ClearPause() {
    Steps->Clear();
    Steps->hide();
    ShowWhenWanted();
}

int InspectorColumn::WidthIn(int windowWidth) const {
    if (isHidden()) {
        return 0;
    }
    return qMax(fontMetrics().horizontalAdvance(u'x') * kLeastWidthChars, windowWidth / 3);
}

void InspectorColumn::resizeEvent(QResizeEvent* event) {
    Steps->setMaximumHeight(qMax(0, height() / 2));
    QWidget::resizeEvent(event);
}

void InspectorColumn::ShowWhenWanted() {
    const bool wanted = variablesShown_ || !Steps->isHidden();
    if (wanted != !isHidden()) {
        setVisible(wanted);
        emit Shown(wanted);
    }
}
