#include "platform/qt/file_box.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace brennik {

FileBox::FileBox(FileServices& files, QWidget* parent) : PressListBox(parent), files_(files) {}

ErrorNumber FileBox::setPath(const std::string& folder) { return fill(folder); }

ErrorNumber FileBox::refresh() { return fill(path_); }

std::vector<std::size_t> FileBox::sortedOrder(const std::vector<std::string>& listed) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One collation key per name, made once: comparing keys is far cheaper than collating, and
    // sorting positions moves nothing but numbers.
    std::vector<QString> names;
    std::vector<QCollatorSortKey> keys;
    names.reserve(listed.size());
    keys.reserve(listed.size());
    for (const auto& name : listed) {
        names.push_back(QString::fromStdString(name));
        // Folded first: without a locale of its own the collator tells case apart, which the
        // desktop's file managers do not.
        keys.push_back(collator.sortKey(names.back().toCaseFolded()));
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : names[a] < names[b];
    });
    return order;
}

ErrorNumber FileBox::fill(const std::string& folder) {
    auto listed = files_.listFiles(folder);
    if (!listed.ok()) return listed.error;
    showListed(folder, listed.value);
    return ErrorNumber::None;
}

void FileBox::showListed(const std::string& folder, const std::vector<std::string>& listed) {
    std::vector<std::size_t> order = sortedOrder(listed);
    bool anotherFolder = folder != path_;
    path_ = folder;
    clearEntries();
    {
        auto entries = batch();
        for (std::size_t at : order) entries.add(listed[at]);
    }
    // Another folder starts at its top, whatever the last one was scrolled to.
    if (anotherFolder) scrollToTop();
}

}  // namespace brennik
