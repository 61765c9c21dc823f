#pragma once
// The progress display of long operations: the tool bar that shows a bar (the main frame's
// progress tool bar implements it) and the pump that lets the user interface handle what is
// waiting while the work goes on. The program makes one CProgressDisplay (the UI services) and
// hands it to whatever makes a progress object or draws a bar; work given none shows nothing
// and pumps nothing. Positions run from 0 to the maximum given at the start.

#include <atomic>
#include <cstdint>
#include <functional>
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

class CProgressDisplay {
public:
    // pump: lets the user interface handle what is waiting (empty: nothing is pumped).
    explicit CProgressDisplay(std::function<void()> pump = {}) : m_pump(std::move(pump)) {}
    CProgressDisplay(const CProgressDisplay&) = delete;
    CProgressDisplay& operator=(const CProgressDisplay&) = delete;

    void PumpEvents() const
    {
        if (m_pump) m_pump();
    }
    // The tool bar the bars go to, or null while there is none (the main frame's tool bar does
    // not exist yet or has gone). Asked at each step, so a bar never outlives its tool bar.
    IProgressToolBar* ToolBar() const { return m_toolBar.load(); }
    void ShowOn(IProgressToolBar* toolBar) { m_toolBar.store(toolBar); }

private:
    std::function<void()> m_pump;
    // A device's worker may draw while the main window's thread replaces the tool bar.
    std::atomic<IProgressToolBar*> m_toolBar{nullptr};
};
