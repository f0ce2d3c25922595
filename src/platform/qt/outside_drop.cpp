#include "platform/qt/outside_drop.h"

#include <QMimeData>
#include <QUrl>

namespace brennik {

bool offersUris(const QMimeData& data) { return data.hasUrls(); }

OutsideDrop readOutsideDrop(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty()) return {};
    if (urls.size() > 1) return {OutsideDropKind::SeveralFiles, "", ""};
    const QUrl& url = urls.front();
    // A file URI of another host is no path here, though it has the form of one.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost")) {
        return {OutsideDropKind::RemoteFile, "",
                url.toDisplayString(QUrl::RemovePassword).toStdString()};
    }
    QString path = url.toLocalFile();
    // A decoded %00 would cut the path short where the system reads it: another file.
    if (path.contains(QChar(0))) return {};
    return {OutsideDropKind::OneLocalFile, path.toStdString(), ""};
}

}  // namespace brennik
