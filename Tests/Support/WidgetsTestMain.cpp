#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// Widgets need an application; it lives on main's stack so Qt is torn down before static destructors run.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
