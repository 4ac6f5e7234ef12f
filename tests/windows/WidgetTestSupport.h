// Widgets need a QApplication. A test program that includes this header has
// one from before its first test to after its last (Qt supports one per
// process); the tests run with QT_QPA_PLATFORM=offscreen.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace okulon::test {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance())
            m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }

    // Destroyed here, not among the static destructors, so that Qt releases
    // its font and platform resources while it still can.
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[21] = "okulon_windows_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

// Registered once per program, whichever test files include this header.
inline ::testing::Environment* const TheApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace okulon::test
