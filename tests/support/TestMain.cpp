#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include <cstdlib>

// Window tests need a platform even where gtest_discover_tests runs the program without the test's environment.
int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("LANG"))
        setenv("LANG", "en_US.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
