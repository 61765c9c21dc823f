/*
 * Forwards to the log set with SetLog; without an open log, GetOpening answers false and leaves
 * both outputs as they were.
 */
#include "app/station/station_status_log.h"

#include "core/util/status_message_log.h"

bool CStatusMessageLogOfStation::GetOpening(int64_t& openingTime, uint16_t& scanNumber) const
{
    if (!m_log || !m_log->IsOpen())
        return false;
    openingTime = m_log->GetOpeningTime();
    scanNumber = m_log->GetOpeningScanNumber();
    return true;
}

void CStatusMessageLogOfStation::Restart(uint16_t scanNumber)
{
    if (m_log)
        m_log->Open(scanNumber);
}
