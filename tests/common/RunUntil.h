#pragma once

#include <functional>

// Lets the event loop run (posted hand-overs from workers, timers) until
// done() holds or the limit passes; false when it never held.
bool RunUntil(const std::function<bool()> &done, int milliseconds = 10000);
// Lets the event loop run for a while.
void Idle(int milliseconds);
