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

// The one part of type T below root: the main window's parts are child objects of it.
template <class T>
T& part(const QObject& root) {
    T* found = root.findChild<T*>();
    if (!found) ADD_FAILURE() << "no part of that type in " << root.objectName().toStdString();
    return *found;
}

}  // namespace brennik::testing
