#include "inspect/variables_model.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCutMark = u"\u2026"_s;

QString TypeName(fennimarch::VariableType type) {
    switch (type) {
        case fennimarch::VariableType::Number: return u"Number"_s;
        case fennimarch::VariableType::String: return u"String"_s;
        case fennimarch::VariableType::None: break;
    }
    return u"None"_s;
}

}  // namespace

VariablesModel::VariablesModel(QObject* parent) : QAbstractTableModel(parent) {}

void VariablesModel::SetVariables(std::vector<fennimarch::NamedVariable> variables) {
    beginResetModel();
    variables_ = std::move(variables);
    endResetModel();
}

int VariablesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(variables_.size());
}

int VariablesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString VariablesModel::ShownValue(const std::string& bytes) {
    // Cut in bytes first, so that a value of megabytes is never decoded whole.
    std::size_t end = bytes.find_first_of("\r\n");
    bool cut = end != std::string::npos;
    if (!cut) end = bytes.size();
    const std::size_t byteLimit = static_cast<std::size_t>(kShownCharacters) * 4;
    if (end > byteLimit) {
        end = byteLimit;
        cut = true;
    }
    QString shown = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(end));
    if (shown.size() > kShownCharacters) {
        shown.truncate(kShownCharacters);
        cut = true;
    }
    return cut ? shown + kCutMark : shown;
}

QString VariablesModel::TooltipValue(const std::string& bytes) {
    if (bytes.size() <= kTooltipBytes) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(kTooltipBytes)) + kCutMark +
           u"\n(%1 bytes in all)"_s.arg(bytes.size());
}

QVariant VariablesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const fennimarch::NamedVariable& variable = variables_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case NameColumn: return QString::fromUtf8(variable.name.data(), static_cast<qsizetype>(variable.name.size()));
            case TypeColumn: return TypeName(variable.type);
            case ValueColumn: return ShownValue(variable.value);
            default: return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == ValueColumn && ShownValue(variable.value).endsWith(kCutMark)) {
        return TooltipValue(variable.value);
    }
    return {};
}

QVariant VariablesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case NameColumn: return u"Name"_s;
        case TypeColumn: return u"Type"_s;
        case ValueColumn: return u"Value"_s;
        default: return {};
    }
}
