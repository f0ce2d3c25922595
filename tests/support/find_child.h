#pragma once

#include <gtest/gtest.h>

#include <QObject>

namespace brennik::testing {

// The widget or action named objectName below root, as the window names its parts; a test
// that asks for a part the window lacks fails.
template <class T>
T* child(const QObject& root, const char* objectName) {
    T* found = root.findChild<T*>(objectName);
    if (!found) ADD_FAILURE() << "no " << objectName << " in " << root.objectName().toStdString();
    return found;
}

}  // namespace brennik::testing
