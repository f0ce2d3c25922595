// A stand-in for a file manager: a window that, pressed with the mouse, drags the URIs of its
// arguments (as text/uri-list) and prints how the drop ended. For the window-manager suite.
//   uri_drag_source <left> <top> <path or URI>...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
  public:
    explicit DragSource(QList<QUrl> uris) : uris_(std::move(uris)) {
        setWindowTitle("uri drag source");
        setFixedSize(120, 120);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* offered = new QMimeData;
        offered->setUrls(uris_);
        drag->setMimeData(offered);
        Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        std::printf("%s\n", done == Qt::CopyAction   ? "copy"
                            : done == Qt::MoveAction ? "move"
                                                     : "ignored");
        std::fflush(stdout);
    }

  private:
    QList<QUrl> uris_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    QList<QUrl> uris;
    for (int i = 3; i < argc; ++i) {
        QString given = QString::fromLocal8Bit(argv[i]);
        uris.push_back(given.startsWith('/') ? QUrl::fromLocalFile(given) : QUrl(given));
    }
    DragSource source(uris);
    source.move(std::atoi(argv[1]), std::atoi(argv[2]));
    source.show();
    return app.exec();
}
