// The engine's named variables as a table of name, type and value, for a
// view that asks only for the rows it shows: tens of thousands of variables
// cost one copy of their bytes, and the text of the visible rows only.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "fennimarch.hpp"

class VariablesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, ValueColumn, ColumnCount };
    // Values are shown up to their first line end, and at most this many
    // characters; the rest is cut with a mark and shown in the tooltip.
    static constexpr int kShownCharacters = 120;
    // A tooltip holds at most this many bytes of a value (a tooltip of
    // megabytes would stall the window while it is laid out).
    static constexpr std::size_t kTooltipBytes = 64 * 1024;

    explicit VariablesModel(QObject* parent = nullptr);

    void SetVariables(std::vector<fennimarch::NamedVariable> variables);
    const std::vector<fennimarch::NamedVariable>& Variables() const { return variables_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The value as the table's cell shows it.
    static QString ShownValue(const std::string& bytes);
    static QString TooltipValue(const std::string& bytes);

private:
    std::vector<fennimarch::NamedVariable> variables_;
};
