#pragma once
// A QCoreApplication for the lifetime of a test: a QThread's event loop and
// timers need one. One at a time per process.

#include <QCoreApplication>

namespace ZuvTest {

// The application object of a test, of the given Qt application class.
template <typename Application> class TestApplication {
public:
    TestApplication() : m_app(m_argc, m_argv) {}

private:
    int m_argc = 1;
    char m_name[8] = "zuvtest";
    char* m_argv[2] = {m_name, nullptr};
    Application m_app;
};

using CoreApplication = TestApplication<QCoreApplication>;

} // namespace ZuvTest
