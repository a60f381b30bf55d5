/*
 * Holds one copy of the engine's variables and makes text from their UTF-8 bytes only when a view
 * asks for a cell. SetVariables swaps the whole list; data then serves the short form for the cell
 * and a wrapped rich-text form for the tooltip, both cut in bytes before decoding so that their
 * cost does not grow with the value. WholeValue is the one conversion without a limit.
 */
#include "inspect/variables_model.h"

#include <QStringList>
#include <algorithm>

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
    // The reset makes views drop their indexes and selection; without it they would go on using
    // rows of the old list.
    beginResetModel();
    variables_ = std::move(variables);
    endResetModel();
}

int VariablesModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent, which is a cell, has no rows.
    return parent.isValid() ? 0 : static_cast<int>(variables_.size());
}

int VariablesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString VariablesModel::ShownValue(const std::string& bytes) {
    // Cut in bytes first, so that a value of megabytes is never decoded whole.
    std::size_t end = bytes.find_first_of("\r\n");
    // A line end counts as a cut even when little follows: "ab\ncd" shows as "ab" and the mark.
    bool cut = end != std::string::npos;
    if (!cut) end = bytes.size();
    // A UTF-8 character takes at most 4 bytes, so 120 * 4 = 480 bytes always hold enough to fill
    // the cell. A character split at byte 480 decodes wrongly, but it lies past the 120th and is
    // truncated below.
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

bool VariablesModel::IsCut(const QString& shown) { return shown.endsWith(kCutMark); }

QString VariablesModel::WholeValue(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString VariablesModel::TooltipValue(const std::string& bytes) {
    // Cut in bytes first, at the start of a character.
    std::size_t end = std::min(bytes.size(), kTooltipBytes);
    while (end < bytes.size() && end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(end));
    // Each of the value's lines wrapped at kTooltipColumns, at a space where
    // there is one; CR LF, LF and CR all end a line.
    QStringList rows;
    bool cut = end < bytes.size();
    qsizetype at = 0;
    // The end itself is let in, so an empty value gives one empty row and "a\n" gives two, the
    // second empty.
    while (at <= text.size()) {
        // Tested before a row is added: text that ends exactly with row 40 has already left the
        // loop and is not marked as cut.
        if (rows.size() == kTooltipRows) {
            cut = true;
            break;
        }
        qsizetype lineEnd = at;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r') ++lineEnd;
        qsizetype rowEnd = std::min(lineEnd, at + kTooltipColumns);
        if (rowEnd < lineEnd) {
            // After the row's last space, when that leaves it at least half full.
            const qsizetype space = text.lastIndexOf(u' ', rowEnd - 1);
            // For a row from 0, a last space at 50 ends the row after it, at 51; one at 30 is
            // below 40, so the row is cut at 80. Either way the row is not empty and the loop
            // moves on.
            if (space >= at + kTooltipColumns / 2) rowEnd = space + 1;
        }
        // Escaped after cutting, so that an entity such as "&lt;" counts as one character and is
        // never split between rows.
        rows << text.mid(at, rowEnd - at).toHtmlEscaped();
        if (rowEnd < lineEnd) {
            at = rowEnd;
            continue;
        }
        if (lineEnd == text.size()) break;
        at = lineEnd + (text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n' ? 2 : 1);
    }
    QString tip = u"<p style=\"white-space:pre\">"_s + rows.join(u"<br>"_s) + u"</p>"_s;
    if (cut) {
        // The size is the whole value's: of 5000 bytes the first 4096 are read, and the tip says
        // 5000.
        tip += u"<p>\u2026 (%1 bytes in all)</p>"_s.arg(bytes.size());
    }
    return tip;
}

QVariant VariablesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const fennimarch::NamedVariable& variable = variables_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case NameColumn:
                return QString::fromUtf8(variable.name.data(), static_cast<qsizetype>(variable.name.size()));
            case TypeColumn: return TypeName(variable.type);
            case ValueColumn: return ShownValue(variable.value);
            default: return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == ValueColumn) {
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
