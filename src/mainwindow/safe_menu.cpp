#include "mainwindow/safe_menu.h"

#include <QCursor>

#include "common/help_page_table.h"
#include "platform/qt/check_item_accessible.h"

namespace brennik {

SafeMenu::SafeMenu(QWidget& window, ProgramServices& services, WindowFrame& frame)
    : QObject(&window), services_(services), frame_(frame) {
    setObjectName("safeMenu");
    menu_ = new QMenu("Menu", &window);
    menu_->setObjectName("Menu");
    QAction* contest = addEntry(menu_, "Contest", "WIN CONTEST!");
    addEntry(menu_, "CloseMenu", "Close This Menu");
    QAction* minimize = addEntry(menu_, "MinForm", "Minimize");
    installCheckItemAccessibility();
    playSoundsAction_ = addEntry(menu_, "DoSounds", "Play Sounds");
    playSoundsAction_->setCheckable(true);
    playSoundsAction_->setChecked(true);
    QAction* desktopIcon = addEntry(menu_, "GoIcon", "Desktop Icon");
    alwaysOnTopAction_ = addEntry(menu_, "Form1TOP", "Always on Top");
    alwaysOnTopAction_->setCheckable(true);
    addHelpEntries();
    QAction* exit = addEntry(menu_, "DoExit", "Exit");

    connect(contest, &QAction::triggered, this,
            [this] { frame_.help().ShowHelpPage(helpPage(HelpPageId::Contest)); });
    // Qt moves a checkable entry's mark before the handler runs.
    connect(alwaysOnTopAction_, &QAction::triggered, this,
            [this] { frame_.setStayOnTop(alwaysOnTopAction_->isChecked()); });
    connect(playSoundsAction_, &QAction::triggered, this, [this] {
        services_.settings.WriteSetting(kOptions, "SOUND",
                                        playSoundsAction_->isChecked() ? "True" : "False");
    });
    connect(minimize, &QAction::triggered, &window, [&window] { window.showMinimized(); });
    connect(exit, &QAction::triggered, &window, [&window] { window.close(); });
    connect(desktopIcon, &QAction::triggered, this, [this] { frame_.icon().ShowDesktopIcon(); });
}

QAction* SafeMenu::addEntry(QMenu* menu, const char* objectName, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

void SafeMenu::addHelpEntries() {
    QMenu* help = menu_->addMenu("Help");
    help->setObjectName("IsHelp");
    const struct {
        const char* objectName;
        const char* caption;
        HelpPageId page;
    } entries[] = {
        {"HAbout", "About", HelpPageId::About},
        {"HelpPGM", "Getting Started", HelpPageId::GettingStarted},
        {"HOptions", "User Options", HelpPageId::UserOptions},
        {"HelpIcon", "Using the Desktop Icon", HelpPageId::UsingTheIcon},
        {"HPassword", "I forgot my Password!", HelpPageId::UsingPasswords},
        {"HTech", "Technical Support", HelpPageId::TechnicalSupport},
        {"HLegal", "Legal", HelpPageId::Legal},
    };
    for (const auto& e : entries) {
        QAction* entry = addEntry(help, e.objectName, e.caption);
        HelpPageId page = e.page;
        connect(entry, &QAction::triggered, this,
                [this, page] { frame_.help().ShowHelpPage(helpPage(page)); });
    }
}

void SafeMenu::openBelow(QWidget& picture) {
    picture.setFocus(Qt::ShortcutFocusReason);
    QRect area = picture.rect();
    menu_->exec(picture.mapToGlobal(QPoint(area.center().x(), area.bottom())));
}

void SafeMenu::openAtPointer() { menu_->exec(QCursor::pos()); }

void SafeMenu::setSwitches(bool alwaysOnTop, bool playSounds) {
    alwaysOnTopAction_->setChecked(alwaysOnTop);
    playSoundsAction_->setChecked(playSounds);
}

void SafeMenu::playCue(const std::string& bareName) {
    if (playSoundsAction_->isChecked()) services_.sound.play(bareName, PlayMode::ReturnAtOnce);
}

}  // namespace brennik
