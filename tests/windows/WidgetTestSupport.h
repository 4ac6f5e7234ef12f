// Widgets need a QApplication; tests that show windows create one on first use.
#pragma once

#include <QApplication>

namespace okulon::test {

// The one application of the test program, created on first use and kept to
// the end of the process (Qt does not support a second one, and destroying
// it among the static destructors is unsafe). The tests run with
// QT_QPA_PLATFORM=offscreen.
inline void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "okulon_windows_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept on purpose: qApp points at it
}

} // namespace okulon::test
