#include "platform/qt/file_box.h"

#include <QCollator>

#include <algorithm>

namespace brennik {

FileBox::FileBox(FileServices& files, QWidget* parent) : PressListBox(parent), files_(files) {}

ErrorNumber FileBox::setPath(const std::string& folder) { return fill(folder); }

ErrorNumber FileBox::refresh() { return fill(path_); }

ErrorNumber FileBox::fill(const std::string& folder) {
    auto listed = files_.listFiles(folder);
    if (!listed.ok()) return listed.error;
    QStringList names;
    for (const auto& name : listed.value) names << QString::fromStdString(name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    bool anotherFolder = folder != path_;
    path_ = folder;
    clear();
    addItems(names);
    // Another folder starts at its top, whatever the last one was scrolled to.
    if (anotherFolder) scrollToTop();
    return ErrorNumber::None;
}

}  // namespace brennik
