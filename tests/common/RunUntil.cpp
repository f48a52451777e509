/*
 * Polls a predicate while pumping the Qt event loop, sleeping 2 ms between passes. Idle reuses it
 * with a predicate that never holds.
 */
#include "RunUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

bool RunUntil(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Idle(int milliseconds)
{
    RunUntil([] { return false; }, milliseconds);
}
