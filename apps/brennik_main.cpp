#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel placeholder("Brennik: the main window is not built yet.");
    placeholder.setWindowTitle("Brennik");
    placeholder.show();
    return app.exec();
}
