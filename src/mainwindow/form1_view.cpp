/*
 * Passes calls made through the view on to the form's controls, so the calling code needs to know
 * no widget.
 */
#include "mainwindow/form1_view.h"

#include "mainwindow/form1.h"

namespace brennik {

std::string Form1View::caption() const { return form_.caption(); }

void Form1View::setCaption(const std::string& caption) {
    form_.setCaption(caption);
    // The busy caption must reach the screen before the thread waits.
    form_.repaint();
}

int Form1View::safeListCount() const { return form_.List1->count(); }

void Form1View::appendSafeListEntry(const std::string& name) {
    form_.List1->addItem(QString::fromStdString(name));
}

void Form1View::removeSafeListEntry(int position) {
    // Row 0 is never removed, and a row outside the list is ignored. takeItem hands the item over
    // to the caller, so it has to be deleted here.
    if (position > 0 && position < form_.List1->count()) delete form_.List1->takeItem(position);
}

void Form1View::refreshFileList() { form_.File1->refresh(); }

void Form1View::moveBrowserTo(const std::string& drive, const std::string& folder) {
    // The refresh comes last, when the file box already has its new folder.
    form_.Drive1->setDrive(drive);
    form_.Dir1->setPath(folder);
    form_.File1->setPath(folder);
    form_.File1->refresh();
}

void Form1View::unloadPasswordDialog() { form_.passwordDialog().unload(); }

void Form1View::ShowHelpPage(const std::string& page, const std::string& caption,
                             bool captionFirst) {
    form_.ShowHelpPage(page, caption, captionFirst);
}

}  // namespace brennik
