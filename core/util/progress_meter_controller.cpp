/*
 * Turns percentages of nested ranges into absolute bar positions. Start claims the tool bar and
 * resets the ranges, pushes and pops narrow and restore the current range on two parallel stacks,
 * and Complete gives the bar up. Moving the bar or pushing a range looks the tool bar up anew.
 */
#include "core/util/progress_meter_controller.h"

CProgressMeterController::CProgressMeterController(const CProgressDisplay* display, std::string caption,
                                                   unsigned maximum, ProgressColor color, ProgressColor backgroundColor)
    : m_display(display), m_caption(std::move(caption)), m_maximum(maximum), m_color(color), m_backgroundColor(backgroundColor),
      m_range(static_cast<float>(maximum))
{
}

IProgressToolBar* CProgressMeterController::Display() const
{
    IProgressToolBar* bar = m_display ? m_display->ToolBar() : nullptr;
    // A tool bar replaced since Start no longer matches, so the caller gets null and leaves the
    // new one alone.
    return bar && bar == m_started ? bar : nullptr;
}

void CProgressMeterController::Start()
{
    IProgressToolBar* bar = m_display ? m_display->ToolBar() : nullptr;
    if (!bar) return;
    m_started = bar->StartProgress(m_caption, m_maximum, m_color, m_backgroundColor) ? bar : nullptr;
    m_ranges.clear();
    m_starts.clear();
    m_range = static_cast<float>(m_maximum);
    m_start = 0.0f;
}

int CProgressMeterController::PushRange(float percent)
{
    IProgressToolBar* bar = Display();
    if (!bar) return 0;
    m_ranges.push_back(m_range);
    m_starts.push_back(m_start);
    m_start = bar->GetProgress();
    // With a range of 200 and the bar at 50, pushing 25 percent gives start 50 and range 50;
    // SetProgress(50) then moves the bar to 75.
    m_range = m_range * percent / 100.0f;
    return GetDepth();
}

void CProgressMeterController::PopRange()
{
    if (m_ranges.empty()) return;
    m_range = m_ranges.back();
    m_start = m_starts.back();
    m_ranges.pop_back();
    m_starts.pop_back();
}

void CProgressMeterController::SetProgress(float percent)
{
    if (IProgressToolBar* bar = Display()) bar->SetProgress(m_start + percent / 100.0f * m_range);
}

void CProgressMeterController::Complete()
{
    IProgressToolBar* bar = Display();
    if (!bar) return;
    bar->SetProgress(static_cast<float>(m_maximum));
    bar->EndProgress();
    m_started = nullptr;
}
