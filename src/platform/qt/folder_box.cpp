/*
 * Shows the way from a drive's root to the open folder, followed by that folder's subfolders, and
 * opens whichever entry is chosen. setPath() is the one way in: it resolves the text, reads the
 * folder once, rebuilds the entries through fill() and holds the files of the same reading for
 * another list to take. Each entry carries its depth, which the delegate turns into an indent, and
 * its full path, which openEntry() hands back to setPath().
 */
#include "platform/qt/folder_box.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/files/path_mapper.h"

namespace brennik {

namespace {

constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kPathRole = Qt::UserRole + 2;
constexpr int kIndentPixels = 8;

// Draws each entry moved right by its depth, as the platform's folder box indents.
class IndentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so an entry at depth 2 starts 16 pixels in and still ends at
        // the list's right edge.
        indented.rect.adjust(index.data(kDepthRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

// True for "d:" and "d: [label]", false for "d:\Docs", whose third character is a separator. The
// letter itself is not checked; setPath() leaves that to hostRoot().
bool isBareDrive(const std::string& text) {
    return text.size() >= 2 && text[1] == ':' && (text.size() == 2 || text[2] == ' ');
}

// Gives the folder names below the root: "C:\Docs\A" yields "Docs" and "A", and a root yields
// none. The path must have at least the three characters of a root, or substr() throws. Empty
// parts between doubled separators are dropped.
std::vector<std::string> splitFolders(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path.substr(3)) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// "C:\\Docs\\" names the folder "C:\\Docs"; a root keeps its separator.
std::string withoutTrailingSeparator(const std::string& folder) {
    // The size is tested first, which spares the root and keeps back() off an empty string.
    return folder.size() > 3 && folder.back() == '\\' ? folder.substr(0, folder.size() - 1)
                                                      : folder;
}

}  // namespace

FolderBox::FolderBox(FileServices& files, QWidget* parent) : QListWidget(parent), files_(files) {
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderBox::openEntry);
}

// Everything that can fail comes before fill(), so an error leaves path_ and the entries alone.
// The held files are given up in any case, even on an error or when a bare drive is already the
// one shown.
ErrorNumber FolderBox::setPath(const std::string& text) {
    // Files of an earlier reading are never handed out for this one.
    openFolderFiles_.reset();
    openFolderHiddenFiles_.clear();
    std::string wanted = text;
    if (isBareDrive(text)) {
        auto root = files_.drives().hostRoot(text[0]);
        if (!root.ok()) return root.error;
        // For the drive it shows, the box's own open folder is that drive's current folder.
        if (!path_.empty() && lowerAscii(path_[0]) == lowerAscii(text[0])) return ErrorNumber::None;
        wanted = files_.currentFolderOf(text[0]);
    }
    auto folder = files_.canonicalFolder(wanted);
    if (!folder.ok()) return folder.error;
    auto contents = files_.listContents(folder.value);
    if (!contents.ok()) return contents.error;
    // Compared now because fill() overwrites path_. Reading the same folder again renews the
    // entries without raising changed().
    bool differs = !equalsIgnoringCase(folder.value, path_);
    fill(folder.value, contents.value.folders);
    // Stored before changed() is raised, so that a slot connected to it can already take the files
    // of the new folder.
    openFolderFiles_ = std::move(contents.value.files);
    openFolderHiddenFiles_ = std::move(contents.value.hiddenFiles);
    if (differs) emit changed();
    return ErrorNumber::None;
}

std::optional<std::vector<std::string>> FolderBox::takeOpenFolderFiles(const std::string& folder) {
    std::optional<std::vector<std::string>> files;
    // The swap leaves openFolderFiles_ empty, so a second call returns nothing. A call for another
    // folder also ends the hold, since both lists are cleared below whatever the outcome.
    // "C:\Docs\" matches an open "C:\Docs".
    if (equalsIgnoringCase(withoutTrailingSeparator(folder), path_)) files.swap(openFolderFiles_);
    openFolderFiles_.reset();
    openFolderHiddenFiles_.clear();
    return files;
}

std::optional<std::vector<std::string>> FolderBox::openFolderAllFiles(
    const std::string& folder) const {
    // Copies without taking, so it has to be called before takeOpenFolderFiles(). An open folder
    // without files gives an empty list, not nullopt.
    if (!openFolderFiles_ || !equalsIgnoringCase(withoutTrailingSeparator(folder), path_)) {
        return std::nullopt;
    }
    std::vector<std::string> files;
    files.reserve(openFolderFiles_->size() + openFolderHiddenFiles_.size());
    files.insert(files.end(), openFolderFiles_->begin(), openFolderFiles_->end());
    files.insert(files.end(), openFolderHiddenFiles_.begin(), openFolderHiddenFiles_.end());
    return files;
}

std::string FolderBox::currentEntryPath() const {
    QListWidgetItem* entry = currentItem();
    // With no current entry the open folder stands in.
    return entry ? entry->data(kPathRole).toString().toStdString() : path_;
}

void FolderBox::fill(const std::string& folder, const std::vector<std::string>& subfolders) {
    path_ = folder;
    clear();
    QStyle* style = QApplication::style();
    auto add = [&](const QString& text, const std::string& full, int depth, bool open) {
        // Giving the list as parent both appends the entry and makes the list its owner, so the
        // order of the add() calls is the order shown. Depth 0 gets the drive icon whether open or
        // not.
        auto* entry = new QListWidgetItem(style->standardIcon(depth == 0 ? QStyle::SP_DriveHDIcon
                                                              : open     ? QStyle::SP_DirOpenIcon
                                                                     : QStyle::SP_DirClosedIcon),
                                          text, this);
        entry->setData(kDepthRole, depth);
        entry->setData(kPathRole, QString::fromStdString(full));
        return entry;
    };
    std::string root = folder.substr(0, 3);
    QListWidgetItem* open = add(QString::fromStdString(root), root, 0, true);
    std::string walked = root;
    int depth = 0;
    for (const auto& part : splitFolders(folder)) {
        // The root already ends in a separator, so one is added only from the second folder on:
        // "C:\" becomes "C:\Docs", then "C:\Docs\A".
        walked += (walked.size() > 3 ? "\\" : "") + part;
        open = add(QString::fromStdString(part), walked, ++depth, true);
    }
    QStringList names;
    for (const auto& name : subfolders) names << QString::fromStdString(name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    std::string prefix = folder.size() > 3 ? folder + "\\" : folder;
    for (const QString& name : names) {
        // The loop above left depth at the open folder's own, so for "C:\Docs\A" at depth 2 the
        // subfolders stand at 3.
        add(name, prefix + name.toStdString(), depth + 1, false);
    }
    setCurrentItem(open);
}

// The path is copied out of the entry before setPath() runs, because fill() deletes every entry,
// this one included.
void FolderBox::openEntry(QListWidgetItem* entry) {
    if (!entry) return;
    // A folder that went away meanwhile leaves the box as it was.
    setPath(entry->data(kPathRole).toString().toStdString());
}

void FolderBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With no current entry this passes null, which openEntry() ignores. The key counts as
        // handled either way and does not go on to the parent widget.
        openEntry(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Without focus only the list view's step is skipped; the base view's must still run, as it
// repaints the entries and scrolls to the new current one.
void FolderBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (hasFocus()) {
        QListWidget::currentChanged(current, previous);
        return;
    }
    // The list view's own step is the one that tells the accessibility bus.
    QAbstractItemView::currentChanged(current, previous);
}

}  // namespace brennik
