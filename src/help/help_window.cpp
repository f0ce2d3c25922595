#include "help/help_window.h"

namespace brennik {

HelpWindow::~HelpWindow() = default;

Form4& HelpWindow::form() {
    if (!form_) {
        form_ = std::make_unique<Form4>(context_);
        QObject::connect(form_.get(), &Form4::closed, [this] {
            // Destroyed once the event that closed it is done with it.
            form_.release()->deleteLater();
        });
    }
    return *form_;
}

void HelpWindow::ShowHelpPage(const std::string& page, const std::string& caption,
                              bool captionFirst) {
    context_.state.HelpPage = page;
    if (captionFirst) {
        form().setFrameCaption(caption);
        form().showActivated();
        return;
    }
    form().showActivated();
    if (form_) form_->setFrameCaption(caption);
}

void HelpWindow::setMark(const std::string& mark) { form().HelpWindowMark = mark; }

void HelpWindow::unload() {
    if (form_) form_->close();
}

}  // namespace brennik
