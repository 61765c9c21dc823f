/*
 * Turns work long at most once, either in the constructor by its step count or in Continue by its
 * age; from then on Continue feeds the box and reads its Cancel button.
 */
#include "platform/long_work.h"

#include "platform/status_reporting.h"
#include "platform/stop_request.h"

namespace {
// The box follows the work this often at most: a repaint per record would slow a long load.
constexpr std::chrono::milliseconds kShowInterval{50};
} // namespace

CLongWork::CLongWork(const SLongWorkDisplay& display, std::string caption, int total, std::string unit, ELongWorkBox kind)
    : m_display(display), m_caption(std::move(caption)), m_total(total), m_unit(std::move(unit)), m_kind(kind),
      m_start(std::chrono::steady_clock::now())
{
    if (m_total >= m_display.thresholds.steps) BecomeLong();
}

CLongWork::~CLongWork()
{
    if (m_box) m_box->Close();
}

void CLongWork::BecomeLong()
{
    m_long = true;
    m_box = m_display.box;
    if (m_box)
        m_box->Open(m_caption, m_total, m_kind);
    else
        WriteStatusLog(m_caption + ": " + std::to_string(m_total) + " " + m_unit);
}

bool CLongWork::Continue(int done)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_long && now - m_start >= m_display.thresholds.delay) BecomeLong();
    if (m_box) {
        // Only the repaint is throttled: with calls every 10 ms, about one in five reaches Show,
        // while Cancel is read on each.
        if (now - m_lastShown >= kShowInterval) {
            m_lastShown = now;
            m_box->Show(done);
        }
        if (!m_cancelled && m_box->WasCancelled()) m_cancelled = true;
    }
    // The two outside stops end the work without setting m_cancelled, so WasCancelled stays false
    // for them.
    return !m_cancelled && !IsProgramStopRequested() && !IsLongWorkCancelled();
}
