// Makes the README's screenshots: the real windows on a private system, under a virtual X
// display (scripts/screenshots.sh), photographed from the screen.
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>

#include <filesystem>
#include <iostream>

#include "common/settings.h"
#include "help/help_page_window.h"
#include "mainwindow/main_window.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_system.h"
#include "support/fake_services.h"
#include "support/find_child.h"

namespace brennik {
namespace {

using testing::child;

namespace fs = std::filesystem;

// Twenty rounds of events and 20 ms pauses take at least 400 ms of real time. One pass would
// handle only what is already queued, while the X server's replies and the repaints they cause
// arrive later.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// The screen around the given windows, with a margin.
void photograph(const std::vector<QWidget*>& windows, const std::string& path) {
    // The grab below reads the screen and not the widgets, so a window that is not yet painted
    // would be missing from the picture.
    settle();
    // A default QRect is null, and united() with a null rectangle gives the other one, so the
    // first window alone sets the starting area.
    QRect area;
    for (QWidget* w : windows) area = area.united(w->frameGeometry());
    area.adjust(-12, -12, 12, 12);
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                area.height());
    if (!shot.save(QString::fromStdString(path))) std::cerr << "cannot write " << path << "\n";
    std::cout << path << "\n";
}

// One picture's private system with its main window. The drive, the files and the settings text
// are put in place before the window is built and loaded.
struct Scene : testing::FakeServices {
    explicit Scene(const std::string& settingsText) {
        system.addDrive('z', "/");
        // The adjacent literals join into one name; the bytes C2 B7 are the UTF-8 form of a middle
        // dot, between "tax" and "pdf.SAFE".
        for (const char* name : {"budget.xls", "letter.doc", "notes.txt", "photo.jpg", "plans.odt",
                                 "tax"
                                 "\xC2\xB7"
                                 "pdf.SAFE"}) {
            testing::writeTextFile(system.onC(std::string("Documents/") + name), "x");
        }
        testing::makeFolder(system.onC("Documents/Old letters"));
        testing::makeFolder(system.onC("Music"));
        testing::writeTextFile(settingsPath(), settingsText);
        form = std::make_unique<MainWindow>(state, services);
        form->load(facts);
        form->show();
    }

    LaunchFacts facts{BRENNIK_PROGRAM_FOLDER, false, "", {}};
    AppState state;
    // Declared last, so the window is destroyed first, while the state and the base's services
    // handed to it still exist.
    std::unique_ptr<MainWindow> form;
};

const char* const kWithList =
    "[OPTIONS]\nPOS= 1500, 1500\nSIZE= 7815\nPATH=C:\\Documents\n"
    "[FILES]\n1=C:\\Documents\\tax.pdf,tax.pdf\n2=C:\\Music\\demo.wav,demo.wav\n";

// Each block has its own Scene, so one window and its private system are gone before the next are
// built.
int run(const std::string& folder) {
    {
        Scene scene("[OPTIONS]\nPOS= 1500, 1500\nSIZE= 2805\nPATH=C:\\Documents\n");
        photograph({scene.form.get()}, folder + "/main-window.png");
    }
    {
        Scene scene(kWithList);
        photograph({scene.form.get()}, folder + "/both-panels.png");
        child<QAction>(*scene.form, "HelpPGM")->trigger();
        HelpPageWindow* help = testing::part<WindowFrame>(*scene.form).help().window();
        // right() is the last column inside the frame: a frame at 100 that is 400 wide gives 499,
        // so the help window starts at 519 and does not cover it.
        help->move(scene.form->frameGeometry().right() + 20, scene.form->y());
        photograph({scene.form.get(), help}, folder + "/help-window.png");
    }
    {
        Scene scene(kWithList);
        QPoint at = child<SafePicture>(*scene.form, "SafeImage")->mapToGlobal(QPoint(60, 40));
        // popup() returns at once, where exec() would wait here for a choice and the picture would
        // never be taken.
        child<QMenu>(*scene.form, "Menu")->popup(at);
        settle();
        photograph({scene.form.get(), child<QMenu>(*scene.form, "Menu")},
                   folder + "/pop-up-menu.png");
        child<QMenu>(*scene.form, "Menu")->close();
    }
    {
        Scene scene(kWithList);
        testing::part<SafeOperations>(*scene.form).dialog().load(Pick::PlainFile);
        PasswordForm* dialog = testing::part<SafeOperations>(*scene.form).dialog().window();
        // A twip is 1/1440 inch, so 900 twips set the dialog 0.625 inch to the right of the main
        // window's left edge.
        moveInTwips(dialog, leftInTwips(scene.form.get()) + 900,
                    topInTwips(scene.form.get()) + 800);
        for (QChar c : QString("abc")) {
            // The key code is 0 and the character travels as the event's text. sendEvent()
            // delivers it straight to the box before returning, so the box needs no keyboard
            // focus.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(child<PasswordBox>(*dialog, "Text1"), &key);
        }
        photograph({scene.form.get(), dialog}, folder + "/password-dialog.png");
    }
    {
        // A long lock, as the archiver reports it.
        Scene scene(kWithList);
        auto archiver = scene.windows.hold("pkzip25");
        archiver->publishProgress(40, 100);
        child<ArchiverProgressBar>(*scene.form, "ArchiverProgress")->begin();
        // The virtual clock adds 1500 ms to its time and returns at once; settle() then gives Qt
        // the real time it needs to paint.
        scene.clock.sleep(1500);
        settle();
        photograph({scene.form.get()}, folder + "/lock-in-progress.png");
        child<ArchiverProgressBar>(*scene.form, "ArchiverProgress")->end();
    }
    return 0;
}

}  // namespace
}  // namespace brennik

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Windows come and go between scenes, and the last one closing must not ask the application to
    // quit.
    app.setQuitOnLastWindowClosed(false);
    brennik::useDesignFont();
    // Absolute: the scenes change the working directory.
    std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : "docs/screenshots");
    std::filesystem::create_directories(folder);
    return brennik::run(folder);
}
