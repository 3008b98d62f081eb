#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// Qt must be torn down before the static destructors run, so the application lives on main's stack.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
