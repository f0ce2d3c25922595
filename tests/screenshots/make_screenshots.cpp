// Makes the README's screenshots: the real windows on a private system, under a virtual X
// display (scripts/screenshots.sh), photographed from the screen.
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>

#include <filesystem>
#include <iostream>

#include "common/settings.h"
#include "help/form4.h"
#include "mainwindow/form1.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_system.h"
#include "support/scripted_services.h"
#include "support/test_system.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;

class NoProcesses final : public ProcessStarter {
  public:
    ErrorNumber start(const std::string&) override { return ErrorNumber::FileNotFound; }
};

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// The screen around the given windows, with a margin.
void photograph(const std::vector<QWidget*>& windows, const std::string& path) {
    settle();
    QRect area;
    for (QWidget* w : windows) area = area.united(w->frameGeometry());
    area.adjust(-12, -12, 12, 12);
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                area.height());
    if (!shot.save(QString::fromStdString(path))) std::cerr << "cannot write " << path << "\n";
    std::cout << path << "\n";
}

struct Scene {
    explicit Scene(const std::string& settingsText) {
        system.addDrive('z', "/");
        for (const char* name : {"budget.xls", "letter.doc", "notes.txt", "photo.jpg", "plans.odt",
                                 "tax"
                                 "\xC2\xB7"
                                 "pdf.SAFE"}) {
            testing::writeTextFile(system.onC(std::string("Documents/") + name), "x");
        }
        testing::makeFolder(system.onC("Documents/Old letters"));
        testing::makeFolder(system.onC("Music"));
        testing::writeTextFile(system.folders().system + "/Brennik.ini", settingsText);
        form = std::make_unique<Form1>(state, services);
        form->load();
        form->show();
    }

    testing::TestSystem system;
    ProfileStore store{system.fs(), system.folders().system + "/Brennik.ini"};
    Settings settings{store};
    testing::ScriptedMessageBoxes messages;
    testing::RecordingPointer pointer;
    testing::RecordingSoundPlayer sound;
    testing::VirtualClock clock;
    testing::RecordingProgramEnd end;
    NoProcesses processes;
    WindowRegistry windows{system.folders().runtime + "/windows"};
    MainServices services{system.files(), settings, messages,  pointer, sound,
                          clock,          end,      processes, windows, BRENNIK_PROGRAM_FOLDER};
    AppState state;
    std::unique_ptr<Form1> form;
};

const char* const kWithList =
    "[OPTIONS]\nPOS= 1500, 1500\nSIZE= 7815\nPATH=C:\\Documents\n"
    "[FILES]\n1=C:\\Documents\\tax.pdf,tax.pdf\n2=C:\\Music\\demo.wav,demo.wav\n";

int run(const std::string& folder) {
    {
        Scene scene("[OPTIONS]\nPOS= 1500, 1500\nSIZE= 2805\nPATH=C:\\Documents\n");
        photograph({scene.form.get()}, folder + "/main-window.png");
    }
    {
        Scene scene(kWithList);
        photograph({scene.form.get()}, folder + "/both-panels.png");
        scene.form->HelpPGM->trigger();
        Form4* help = scene.form->help().window();
        help->move(scene.form->frameGeometry().right() + 20, scene.form->y());
        photograph({scene.form.get(), help}, folder + "/help-window.png");
    }
    {
        Scene scene(kWithList);
        QPoint at = scene.form->SafeImage->mapToGlobal(QPoint(60, 40));
        scene.form->Menu->popup(at);
        settle();
        photograph({scene.form.get(), scene.form->Menu}, folder + "/pop-up-menu.png");
        scene.form->Menu->close();
    }
    {
        Scene scene(kWithList);
        scene.form->OperationMark = "ZIP";
        scene.form->passwordDialog().load();
        Form2* dialog = scene.form->passwordDialog().window();
        moveInTwips(dialog, leftInTwips(scene.form.get()) + 900,
                    topInTwips(scene.form.get()) + 800);
        for (QChar c : QString("abc")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(dialog->Text1, &key);
        }
        photograph({scene.form.get(), dialog}, folder + "/password-dialog.png");
    }
    return 0;
}

}  // namespace
}  // namespace brennik

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    brennik::useDesignFont();
    // Absolute: the scenes change the working directory.
    std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : "docs/screenshots");
    std::filesystem::create_directories(folder);
    return brennik::run(folder);
}
