// The variables pane's table: name, type and value in rows of one line,
// a tooltip for every value the cell does not show whole (cut by the model
// or by the column's width), and Copy Value (Ctrl+C, context menu), which
// copies the selected rows' whole values.
#pragma once

#include <QTableView>

class VariablesModel;

class VariablesTable : public QTableView {
    Q_OBJECT

public:
    VariablesTable(VariablesModel* model, QWidget* parent);

    // The selected rows' whole values, one after another on lines of their own.
    QString SelectedValues() const;
    void CopyValues() const;

protected:
    // Ctrl+C is the pane's own while it has the focus, ahead of the
    // window's Copy command.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Whether the cell at `index` shows less than its whole text.
    bool IsCut(const QModelIndex& index) const;

    VariablesModel* const model_;
};
