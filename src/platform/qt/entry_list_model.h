#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The entries of a list box as one run of UTF-8 text and where each begins: a list of 100,000
// names takes little more memory than their letters, and a row's text is made only when the
// view draws it.
namespace brennik {

class EntryListModel final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    std::string_view text(int row) const;
    // The first row is a heading over the entries, and a screen reader is told so.
    void setFirstRowHeading(bool heading) { firstRowHeading_ = heading; }
    void setToolTips(std::function<std::string(int row)> toolTips) {
        toolTips_ = std::move(toolTips);
    }
    void append(std::string_view entry);
    void remove(int row);
    void clear();

    // Entries added many at once: the views learn of them all when it ends.
    class Batch {
      public:
        explicit Batch(EntryListModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void add(std::string_view entry) { model_.store(entry); }

      private:
        EntryListModel& model_;
    };

  private:
    void store(std::string_view entry);

    std::string text_;
    std::vector<std::uint32_t> starts_;
    bool firstRowHeading_ = false;
    std::function<std::string(int row)> toolTips_;
};

}  // namespace brennik
