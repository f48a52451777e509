#pragma once

// Where a long load reports its progress (a window's progress bar). The load
// only reports: it never runs the event loop, so a caller that wants to
// repaint while it works does so itself. Every operation has an empty
// default, so a caller without a display passes nothing or overrides only
// what it shows.
class LoadProgress
{
public:
    virtual ~LoadProgress() = default;
    virtual void SetProgressMaximum(int) {}
    virtual void SetProgressPosition(int) {}
    virtual void StepProgress() {}
};
