#pragma once
// The design tests share the QApplication that their main() makes on the offscreen platform.

#include <QApplication>

namespace quorvel::testing {

inline QApplication& qtApp()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace quorvel::testing
