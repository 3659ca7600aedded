#pragma once
// A QCoreApplication for the lifetime of a test: a QThread's event loop and
// timers need one. One at a time per process.

#include <QCoreApplication>

namespace ZuvTest {

class CoreApplication {
public:
    CoreApplication() : m_app(m_argc, m_argv) {}

private:
    int m_argc = 1;
    char m_name[8] = "zuvtest";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;
};

} // namespace ZuvTest
