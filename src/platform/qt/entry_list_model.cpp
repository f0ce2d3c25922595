/*
 * Serves list rows out of one string, text_, with starts_ holding the offset at which each row
 * begins; a row ends where the next begins, or at the end of the text. Changes keep both in step
 * and are bracketed by the model's begin and end calls, singly in append() and remove(), or for
 * many entries by a Batch.
 */
#include "platform/qt/entry_list_model.h"

namespace brennik {

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(starts_.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Tested before the tool tips, so a heading's description is "heading" even if it has a tip.
    if (firstRowHeading_ && index.row() == 0 && role == Qt::AccessibleDescriptionRole) {
        return QStringLiteral("heading");
    }
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        if (!toolTips_) return {};
        std::string tip = toolTips_(index.row());
        return tip.empty() ? QVariant() : QVariant(QString::fromStdString(tip));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    std::string_view entry = text(index.row());
    return QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
}

// The view points into text_ and holds only until the entries next change. A row out of range
// gives an empty view, as an empty entry does.
std::string_view EntryListModel::text(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    auto at = static_cast<std::size_t>(row);
    std::size_t begin = starts_[at];
    std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] : text_.size();
    return std::string_view(text_).substr(begin, end - begin);
}

// The old length of text_ is the new entry's start, so it is recorded before the text grows. No
// view is told here; the callers do that.
void EntryListModel::store(std::string_view entry) {
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_ += entry;
}

void EntryListModel::append(std::string_view entry) {
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    store(entry);
    endInsertRows();
}

void EntryListModel::remove(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    auto at = static_cast<std::size_t>(row);
    std::size_t size = text(row).size();
    text_.erase(starts_[at], size);
    starts_.erase(starts_.begin() + row);
    // Later rows move down by the bytes removed: with "ab", "c", "def" the starts are 0, 2, 3, and
    // removing row 1 leaves 0, 2.
    for (std::size_t i = at; i < starts_.size(); ++i)
        starts_[i] -= static_cast<std::uint32_t>(size);
    endRemoveRows();
}

void EntryListModel::clear() {
    beginResetModel();
    text_.clear();
    starts_.clear();
    endResetModel();
}

// Adds to the entries already there. The model must outlive the batch, whose destructor ends the
// reset.
EntryListModel::Batch::Batch(EntryListModel& model) : model_(model) { model_.beginResetModel(); }

EntryListModel::Batch::~Batch() { model_.endResetModel(); }

}  // namespace brennik
