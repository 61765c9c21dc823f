/*
 * Forwards the phases and progress of a computation to a progress bar controller, which exists
 * only between BeginProgress and EndProgress. Outside that span the phase calls do nothing, while
 * Progress still runs the base class's part.
 */
#include "core/util/toolbar_progress_meter_callback.h"

bool CToolBarProgressMeterCallback::BeginProgress(const std::string& caption, ProgressColor color)
{
    m_caption = caption;
    RestartInterval();
    ClearCancel();
    // Destroys the old controller before the new one is built; assignment alone would do it
    // afterwards.
    m_controller.reset();
    m_controller = std::make_unique<CProgressMeterController>(Display(), caption, 100, color);
    m_controller->Start();
    return m_controller != nullptr;
}

void CToolBarProgressMeterCallback::EndProgress()
{
    if (!m_controller) return;
    m_controller->Complete();
    m_controller.reset();
}

void CToolBarProgressMeterCallback::BeginPhase(float percent)
{
    if (m_controller) m_controller->PushRange(percent);
}

void CToolBarProgressMeterCallback::EndPhase()
{
    if (m_controller) m_controller->PopRange();
}

bool CToolBarProgressMeterCallback::Progress(uint32_t done, uint32_t total)
{
    if (m_controller && total != 0)
        m_controller->SetProgress(static_cast<float>(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
    return CCallback::Progress(done, total);
}
