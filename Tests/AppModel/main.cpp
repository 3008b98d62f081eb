#include <gtest/gtest.h>

#include <QCoreApplication>

// Qt must be torn down before the static destructors run, so the application lives on main's stack.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
