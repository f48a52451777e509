#pragma once

// Where a long load reports its progress: the window's progress bar, and a
// chance to let the event loop run between questions. Every operation has an
// empty default, so a caller without a display passes nothing or overrides
// only what it shows.
class LoadProgress
{
public:
    virtual ~LoadProgress() = default;
    virtual void SetProgressMaximum(int) {}
    virtual void SetProgressPosition(int) {}
    virtual void StepProgress() {}
    virtual void ProcessPendingEvents() {}
};
