#pragma once
// Nested progress ranges shown on the tool bar of a progress display. The whole range is the
// maximum; each pushed range is a share of the one around it, starting where the bar stood
// when it was pushed. Without a display or its tool bar every operation does nothing; so does a
// controller whose display could not be started because another one was showing, so that it
// never moves or ends a display that is not its own.

#include "core/util/progress_display.h"

#include <string>
#include <vector>

class CProgressMeterController {
public:
    // display: where the bar is shown (kept, not owned; null: nowhere).
    CProgressMeterController(const CProgressDisplay* display, std::string caption, unsigned maximum, ProgressColor color,
                             ProgressColor backgroundColor = 0x00FFFFFF);
    virtual ~CProgressMeterController() = default;
    CProgressMeterController(const CProgressMeterController&) = delete;
    CProgressMeterController& operator=(const CProgressMeterController&) = delete;

    // Starts the display with the caption, maximum and colours and empties the range stacks.
    void Start();
    // A nested range worth percent of the current one; returns the new depth (0 when there is
    // no display).
    int PushRange(float percent);
    // Back to the range and start position the last push saved.
    void PopRange();
    // The bar to the current range's start plus percent of the current range.
    void SetProgress(float percent);
    // The bar to the maximum, then the display ends.
    void Complete();

    int GetDepth() const { return static_cast<int>(m_ranges.size()); }

private:
    // The tool bar when this controller's display is on it.
    IProgressToolBar* Display() const;

    const CProgressDisplay* m_display;
    std::string m_caption;
    unsigned m_maximum;
    ProgressColor m_color;
    ProgressColor m_backgroundColor;
    IProgressToolBar* m_started = nullptr;
    float m_range;
    float m_start = 0.0f;
    std::vector<float> m_ranges;
    std::vector<float> m_starts;
};
