#include "mainwindow/form1.h"

namespace brennik {

void Form1::Drive1Change() {
    ErrorNumber pointed = Dir1->setPath(Drive1->drive());
    if (pointed == ErrorNumber::DeviceUnavailable || pointed == ErrorNumber::DiskNotReady) {
        services_.messages.show("Drive not available.", MessageExclamation, caption());
        if (Drive1->drive() == LastDrive) LastDrive = "C:\\";
        // Before any drive change has succeeded there is nothing to go back to but C:.
        Drive1->setDrive(LastDrive.empty() ? "C:" : LastDrive);
        return;
    }
    LastDrive = Drive1->drive();
}

void Form1::Dir1Change() {
    if (OperationMark != "n") {
        state_.CurrentFolder = Dir1->currentEntryPath();
        File1->setPath(state_.CurrentFolder);
        services_.settings.WriteSetting(kOptions, "PATH", state_.CurrentFolder);
    }
    OperationMark = "";
}

}  // namespace brennik
