#pragma once
// The progress display of long operations, as the progress meter controller sees it: the
// main frame's progress tool bar implements it and installs itself while it exists. Positions
// run from 0 to the maximum given at the start.

#include <cstdint>
#include <string>

// Colours as 0x00BBGGRR, the layout of the program's stored colours.
using ProgressColor = std::uint32_t;

class IProgressToolBar {
public:
    virtual ~IProgressToolBar() = default;

    // Shows a progress display with the caption; false when one is already active (it stays as
    // it is) or none can be made.
    virtual bool StartProgress(const std::string& caption, unsigned maximum, ProgressColor barColor,
                               ProgressColor backgroundColor) = 0;
    // Moves the display to the position, or by delta, repainting at once; false when no
    // display is active.
    virtual bool SetProgress(float position) = 0;
    virtual bool OffsetProgress(float delta) = 0;
    // The display's position; 0 when none is active.
    virtual float GetProgress() const = 0;
    // Removes the display.
    virtual void EndProgress() = 0;
};

// The installed tool bar, or null while the main frame's tool bar does not exist.
IProgressToolBar* GetProgressToolBar();
void InstallProgressToolBar(IProgressToolBar* toolBar);
