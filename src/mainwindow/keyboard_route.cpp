/*
 * Connects keys, list signals and accessibility texts to controls it only refers to. The
 * constructor sets everything up once: the names, the Tab round, then the connections; afterwards
 * control comes in through signals and the tooltip callback. The menu keys go through
 * openMenuOfFocus, which chooses between the entry's menu and the safe's. Delete and the entry
 * menu both end in takeEntryOff.
 */
#include "mainwindow/keyboard_route.h"

#include <QMenu>
#include <QShortcut>

#include "platform/qt/list_scroll_bar_quiet.h"
#include "safe/entry_places.h"
#include "safe/entry_removal.h"

namespace brennik {

KeyboardRoute::KeyboardRoute(QWidget& window, SafeContext& context, const Controls& controls)
    : QObject(&window), window_(window), context_(context), controls_(controls) {
    setObjectName("keyboardRoute");
    quietListScrollBars();
    nameControls();
    setTabRound();

    SafePicture& safe = controls_.safePicture;
    connect(&safe, &SafePicture::menuRequested, this,
            [this] { controls_.menu.openBelow(controls_.safePicture); });
    // Both shortcuts are children of the window, so Qt deletes them with it, and they work
    // wherever the focus is inside it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, &window);
        connect(shortcut, &QShortcut::activated, this, &KeyboardRoute::openMenuOfFocus);
    }
    auto* reread = new QShortcut(QKeySequence(Qt::Key_F5), &window);
    connect(reread, &QShortcut::activated, this, [this] { controls_.browser.reread(); });
    PressListBox& list = controls_.safeList;
    connect(&list, &PressListBox::deletePressed, this,
            [this] { takeEntryOff(controls_.safeList.currentRow()); });
    connect(&list, &PressListBox::entryMenuRequested, this, &KeyboardRoute::openEntryMenu);
    // Said by the tooltip, and to a screen reader as the entry's description.
    list.setToolTips([this](int row) { return entryPlace(row); });
}

void KeyboardRoute::nameControls() {
    SafePicture& safe = controls_.safePicture;
    safe.setAccessibleName("Safe");
    safe.setAccessibleDescription(
        "Drop a file here to lock it, or a safe-list entry to unlock it. Enter opens the menu.");
    controls_.panels.safeListButton().setAccessibleName("Safe list");
    controls_.panels.browserButton().setAccessibleName("Browser");
    controls_.safeList.setAccessibleName("Safe list");
    controls_.safeList.setAccessibleDescription("Locked files. Enter unlocks the selected one.");
    Browser& browser = controls_.browser;
    browser.files().setAccessibleName("Files");
    browser.files().setAccessibleDescription("Files of the folder. Enter locks the selected one.");
    browser.folders().setAccessibleName("Folders");
    browser.drives().setAccessibleName("Drive");
    controls_.progress.setAccessibleName("Archiver progress");
}

void KeyboardRoute::setTabRound() {
    Browser& browser = controls_.browser;
    // Qt leaves a control that takes no focus out of setTabOrder: the round is set with the
    // browser's controls taking it, and then they follow their panel.
    browser.showControls(true);
    // Left to right, as the window stands; hidden panels drop out of the round by themselves.
    QWidget* const round[] = {&controls_.safeList,
                              &controls_.safePicture,
                              &controls_.panels.safeListButton(),
                              &controls_.panels.browserButton(),
                              &browser.files(),
                              &browser.folders(),
                              &browser.drives()};
    // Each call links one control to the next, so seven controls take six calls, made from first
    // to last because each extends the chain before it.
    for (std::size_t i = 1; i < std::size(round); ++i) {
        QWidget::setTabOrder(round[i - 1], round[i]);
    }
    browser.showControls(controls_.panels.browserOpen());
    // The keyboard starts on the safe, although the list stands first in the round.
    controls_.safePicture.setFocus();
}

std::string KeyboardRoute::entryPlace(int row) {
    // The row is checked before its folder is looked up. A row without an entry and an entry with
    // an empty folder both give "", and openEntryMenu then leaves the line out.
    std::string folder = context_.safeList.isEntry(row) ? entryFolder(context_, row) : "";
    return folder.empty() ? std::string() : "Locked in " + folder;
}

void KeyboardRoute::openEntryMenu(int row, QPoint globalAt) {
    if (!context_.safeList.isEntry(row)) return;
    QMenu menu(&window_);
    menu.setObjectName("EntryMenu");
    // Where it was locked, for the keyboard too; it does nothing.
    std::string place = entryPlace(row);
    if (!place.empty()) menu.addAction(QString::fromStdString(place))->setEnabled(false);
    QAction* takeOff = menu.addAction("Take Off the Safe List...");
    // With the item already active, Enter picks it without an arrow key first.
    menu.setActiveAction(takeOff);
    // exec blocks until the menu closes and returns null when it is dismissed, so nothing is taken
    // off then.
    if (menu.exec(globalAt) == takeOff) takeEntryOff(row);
}

void KeyboardRoute::openMenuOfFocus() {
    PressListBox& list = controls_.safeList;
    const int row = list.currentRow();
    // Both tests are needed: the list keeps its current row when the focus moves on, and that row
    // may hold no entry.
    if (window_.focusWidget() == &list && context_.safeList.isEntry(row)) {
        // exec wants a screen position, so the entry's lower left corner is mapped from the
        // viewport.
        openEntryMenu(row, list.viewport()->mapToGlobal(list.entryPlace(row).bottomLeft()));
        return;
    }
    controls_.menu.openBelow(controls_.safePicture);
}

void KeyboardRoute::takeEntryOff(int row) { takeEntryOffByHand(context_, row); }

}  // namespace brennik
