#pragma once
// One QApplication for the design tests, made on first use, on the offscreen platform unless told otherwise.

#include <QApplication>

#include <cstdlib>

namespace quorvel::testing {

inline QApplication& qtApp()
{
    static int argc = 1;
    static char name[] = "DesignTests";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: tearing Qt down among the other static destructors at exit crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace quorvel::testing
