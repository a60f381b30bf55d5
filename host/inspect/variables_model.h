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
    // characters; the rest is cut with a mark.
    static constexpr int kShownCharacters = 120;
    // A value's tooltip shows it wrapped at this many characters, on at
    // most this many rows, from at most its first bytes, with its size when
    // that is not all: it fits the screen, and a value of megabytes never
    // stalls the window while it is laid out.
    static constexpr int kTooltipColumns = 80;
    static constexpr int kTooltipRows = 40;
    static constexpr std::size_t kTooltipBytes = 4 * 1024;

    explicit VariablesModel(QObject* parent = nullptr);

    void SetVariables(std::vector<fennimarch::NamedVariable> variables);
    const std::vector<fennimarch::NamedVariable>& Variables() const { return variables_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The value as the table's cell shows it, and whether that is cut.
    static QString ShownValue(const std::string& bytes);
    static bool IsCut(const QString& shown);
    // The value's tooltip, as rich text (see kTooltipColumns).
    static QString TooltipValue(const std::string& bytes);
    // The value as text, whole.
    static QString WholeValue(const std::string& bytes);

private:
    std::vector<fennimarch::NamedVariable> variables_;
};
