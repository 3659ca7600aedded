#pragma once
// The QApplication of a widgets test program: made once, before the first
// test, and destroyed after the last. Include it in one file of the program.
// What a test changes of the application is put back after it
// (ApplicationState.h).

#include "support/ApplicationState.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace ZuvTest {

class GuiTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QApplication::instance())
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
        ApplicationStateGuard::remember();
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "zuvtest";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const kGuiTestApplication =
    ::testing::AddGlobalTestEnvironment(new GuiTestApplication);

} // namespace ZuvTest
