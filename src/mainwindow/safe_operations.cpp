#include "mainwindow/safe_operations.h"

#include "safe/lock_file.h"
#include "safe/operation_outcomes.h"
#include "safe/unlock_file.h"

namespace brennik {

SafeOperations::SafeOperations(QWidget& window, AppState& state, ProgramServices& services,
                               SafeContext& context, ArchiverProgressBar& progress)
    : QObject(&window), context_(context), progress_(progress), password_(state, services, window) {
    setObjectName("safeOperations");
    connect(&password_, &PasswordDialog::lockRequested, this, &SafeOperations::lockDropped);
    connect(&password_, &PasswordDialog::unlockRequested, this, &SafeOperations::unlockDropped);
}

void SafeOperations::askPasswordFor(const Picked& picked) {
    if (password_.window()) return;
    dropped_ = picked;
    password_.load(picked.pick);
}

void SafeOperations::lockDropped(const std::string& password) {
    const LockRequest request{dropped_.folder, dropped_.name, Secret(password)};
    run([&] { runLock(request, context_); });
}

void SafeOperations::unlockDropped(const std::string& password) {
    const UnlockRequest request{dropped_.name, Secret(password)};
    run([&] { runUnlock(request, context_); });
}

void SafeOperations::run(const std::function<void()>& operation) {
    running_ = true;
    progress_.begin();
    operation();
    progress_.end();
    running_ = false;
    emit ended();
}

}  // namespace brennik
