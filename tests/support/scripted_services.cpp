/*
 * Records each box, then runs a queued action, and only then looks for an answer, so an action can
 * still script its own box's answer.
 */
#include "support/scripted_services.h"

namespace brennik::testing {

int ScriptedMessageBoxes::show(const std::string& text, int style, const std::string& title) {
    shown.push_back({text, style, title});
    if (!during_.empty()) {
        // Taken off the queue before it runs, so a box opened inside the action gets the next one.
        auto action = std::move(during_.front());
        during_.pop_front();
        ++showing_;
        action();
        --showing_;
    }
    if (!answers_.empty()) {
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return (style & 0x0F) == 4 ? AnswerYes : AnswerOk;
}

}  // namespace brennik::testing
