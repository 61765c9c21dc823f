#include "platform/long_work.h"

#include "platform/status_reporting.h"
#include "platform/stop_request.h"

#include <mutex>

namespace {

struct SLongWorkSettings {
    std::mutex mutex;
    ILongWorkBox* box = nullptr;
    SLongWorkThresholds thresholds;
};
SLongWorkSettings& LongWorkSettings()
{
    static SLongWorkSettings settings;
    return settings;
}

// The box follows the work this often at most: a repaint per record would slow a long load.
constexpr std::chrono::milliseconds kShowInterval{50};

} // namespace

void InstallLongWorkBox(ILongWorkBox* box)
{
    std::lock_guard<std::mutex> lock(LongWorkSettings().mutex);
    LongWorkSettings().box = box;
}

ILongWorkBox* GetLongWorkBox()
{
    std::lock_guard<std::mutex> lock(LongWorkSettings().mutex);
    return LongWorkSettings().box;
}

void SetLongWorkThresholds(const SLongWorkThresholds& thresholds)
{
    std::lock_guard<std::mutex> lock(LongWorkSettings().mutex);
    LongWorkSettings().thresholds = thresholds;
}

SLongWorkThresholds GetLongWorkThresholds()
{
    std::lock_guard<std::mutex> lock(LongWorkSettings().mutex);
    return LongWorkSettings().thresholds;
}

CLongWork::CLongWork(std::string caption, int total, std::string unit, ELongWorkBox kind)
    : m_caption(std::move(caption)), m_total(total), m_unit(std::move(unit)), m_kind(kind), m_start(std::chrono::steady_clock::now())
{
    if (m_total >= GetLongWorkThresholds().steps) BecomeLong();
}

CLongWork::~CLongWork()
{
    if (m_box) m_box->Close();
}

void CLongWork::BecomeLong()
{
    m_long = true;
    m_box = GetLongWorkBox();
    if (m_box)
        m_box->Open(m_caption, m_total, m_kind);
    else
        WriteStatusLog(m_caption + ": " + std::to_string(m_total) + " " + m_unit);
}

bool CLongWork::Continue(int done)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_long && now - m_start >= GetLongWorkThresholds().delay) BecomeLong();
    if (m_box) {
        if (now - m_lastShown >= kShowInterval) {
            m_lastShown = now;
            m_box->Show(done);
        }
        if (!m_cancelled && m_box->WasCancelled()) m_cancelled = true;
    }
    return !m_cancelled && !IsProgramStopRequested() && !IsLongWorkCancelled();
}
