#pragma once

#include <string>

class QMimeData;

namespace brennik {

// What another program (a file manager) dropped on a window, as a list of URIs.
enum class OutsideDropKind {
    OneLocalFile,  // one path on this machine; whether it is a file is for the caller to see
    SeveralFiles,
    RemoteFile,  // a URI that is no local path
    NoFile,      // text or anything else that names no file
};

struct OutsideDrop {
    OutsideDropKind kind = OutsideDropKind::NoFile;
    std::string hostPath;  // for OneLocalFile
    std::string shown;     // for RemoteFile: the URI as the user would read it
};

// Whether data carries a list of URIs at all: such a drag is taken, and refused or done at the
// drop.
bool offersUris(const QMimeData& data);
OutsideDrop readOutsideDrop(const QMimeData& data);

}  // namespace brennik
