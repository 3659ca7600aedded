#pragma once
// A QApplication for the lifetime of a widget test; the widget tests run
// under a virtual X server. One at a time per process.

#include "support/CoreApplication.h"

#include <QApplication>

namespace ZuvTest {

using GuiApplication = TestApplication<QApplication>;

} // namespace ZuvTest
