#include "TerminationSignals.h"

#include <QMetaObject>

#include <windows.h>

#include <atomic>

namespace okulon {

namespace {

// The console's Ctrl+C, Ctrl+Break and close events arrive on a thread of
// their own; the request is queued to the object's thread.
std::atomic<TerminationSignals*> g_instance{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (TerminationSignals* instance = g_instance.load())
        QMetaObject::invokeMethod(instance, &TerminationSignals::terminationRequested, Qt::QueuedConnection);
    // After these the system ends the process as soon as the handler returns:
    // wait here while the program closes (saving the profile, releasing a held
    // key). Its end ends this wait; the system's own time limit bounds it.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    g_instance.store(this);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_instance.store(nullptr);
}

void TerminationSignals::readSignal() { }

} // namespace okulon
