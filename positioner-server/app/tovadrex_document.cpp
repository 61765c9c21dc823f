/*
 * Keeps one serial session alive: opens the port, closes it and, after a failure, opens it again
 * with growing waits. m_connected says that a session exists and m_serialPort is set only while
 * its port is open, so connected without a port means an outage. OnLineLost starts the outage,
 * TryReopen ends it or schedules itself again, and DisconnectSerialPort ends the session from
 * either state. Moves and position readings pass through to the view, which may be absent.
 */
#include "positioner-server/app/tovadrex_document.h"

#include "platform/user_interaction.h"
#include "positioner-server/app/tovadrex_view.h"
#include "positioner-server/protocol/positioner_frame.h"

#include <algorithm>

namespace {
const char kAlreadyConnected[] = "Already connected to a serial port communications device.";
constexpr std::uint32_t kBaudRate = 19200;
} // namespace

CTovadrexDocument::CTovadrexDocument(QObject* parent, std::unique_ptr<IReopenClock> clock,
                                     tovadrex::CStatusMessageLog::FailureReporting reportLogFailures)
    : QObject(parent), m_trace({}, {}, std::move(reportLogFailures)),
      m_clock(clock ? std::move(clock) : std::make_unique<CQtReopenClock>())
{
}

void CTovadrexDocument::ScheduleReopen()
{
    m_clock->Schedule(ReopenDelayMs(m_reopenAttempts), [this] { TryReopen(); });
}

int CTovadrexDocument::ReopenDelayMs(int failedAttempts)
{
    // Doubling stops at the cap, so a long outage cannot overflow the int: 0 failures give 500 ms,
    // 1 gives 1000, 4 give 8000 and 50 still give 8000.
    int delay = kFirstReopenDelayMs;
    for (int i = 0; i < failedAttempts && delay < kLastReopenDelayMs; ++i) delay *= 2;
    return std::min(delay, kLastReopenDelayMs);
}

CTovadrexDocument::~CTovadrexDocument()
{
    // The retry callback captures this, so a pending one has to be cancelled before the object
    // goes.
    DisconnectSerialPort();
}

void CTovadrexDocument::SetPortIndex(short index)
{
    // TryReopen builds the port name from this index, so a change during a session would send the
    // retries to another port.
    if (!m_connected) m_portIndex = index;
}

QString CTovadrexDocument::PortName() const
{
    return QString::asprintf("COM%d", static_cast<int>(m_portIndex) + 1);
}

bool CTovadrexDocument::ConnectSerialPort()
{
    if (m_connected) {
        ShowMessage(kAlreadyConnected);
        return false;
    }
    const std::string port = PortName().toStdString();
    m_trace.AddMessage("Connecting via " + port, true);
    UpdateAllViews();
    if (!OpenPort()) {
        ShowMessage("Could not open port " + port);
        return false;
    }
    // Drops the request flags and partial input of an earlier session, and with them a move that
    // was still queued.
    if (m_view) m_view->ResetLine();
    m_connected = true; // before the timer: the view keeps polling only while connected
    m_reopenAttempts = 0;
    if (m_view) m_view->StartPollTimer();
    m_serialPort->Start();
    emit ConnectionChanged();
    return true;
}

bool CTovadrexDocument::OpenPort()
{
    auto port = std::make_unique<CSerialCommHelper>();
    if (port->Init(PortName().toStdString(), kBaudRate, 0, 1, 8) != S_OK) {
        port->UnInit(); // closes whatever it had opened
        return false;
    }
    m_serialPort = std::move(port);
    if (m_view) m_serialPort->SetNotifyWindow(m_view);
    m_serialPort->SetTerminator(positioner::kEtx);
    return true;
}

void CTovadrexDocument::ReleasePort()
{
    if (!m_serialPort) return;
    // The worker is stopped before its notify target is cleared and the port object destroyed;
    // keep this order.
    m_serialPort->Stop();
    m_serialPort->SetNotifyWindow(nullptr);
    m_serialPort->UnInit();
    m_serialPort.reset();
}

void CTovadrexDocument::DisconnectSerialPort()
{
    if (!m_connected) return;
    m_clock->Cancel();
    m_reopenAttempts = 0;
    if (m_view) m_view->StopPollTimer();
    ReleasePort();
    m_connected = false;
    emit ConnectionChanged();
}

void CTovadrexDocument::OnLineLost(const std::string& text)
{
    // Notices come through the event queue, so they can be late: a null port means the outage is
    // already being handled, a running worker means that the notice belongs to an earlier port.
    if (!m_connected || !m_serialPort || m_serialPort->IsWorkerRunning()) return;
    m_trace.AddMessage(text, true);
    // The port goes before the view is told, so IsLineUp is already false and the view does not
    // restart its poll timer.
    ReleasePort();
    if (m_view) m_view->LineLost();
    m_reopenAttempts = 0;
    m_lineDownAtMs = m_clock->NowMs();
    ScheduleReopen();
    UpdateAllViews();
    emit ConnectionChanged();
}

void CTovadrexDocument::TryReopen()
{
    if (!m_connected || m_serialPort) return;
    // Counted before the attempt, so the waits run 500, 1000, 2000 ms: the first failure makes the
    // count 1, which doubles the next wait.
    ++m_reopenAttempts;
    if (!OpenPort()) {
        // Said once for the outage (above); each attempt is in the serial trace file only.
        ScheduleReopen();
        return;
    }
    m_trace.AddMessage(QString::asprintf("Reading from %s again (the line was down %.1f s)", qPrintable(PortName()),
                                         static_cast<double>(m_clock->NowMs() - m_lineDownAtMs) / 1000.0)
                           .toStdString(),
                       true);
    m_reopenAttempts = 0;
    // ResetLine is not called here: LineLost has already reset the poller and queued an unfinished
    // move again, which another reset would drop.
    if (m_view) m_view->StartPollTimer();
    m_serialPort->Start();
    UpdateAllViews();
    emit ConnectionChanged();
}

void CTovadrexDocument::ClearTrace()
{
    m_trace.Clear();
    UpdateAllViews();
}

void CTovadrexDocument::UpdateAllViews()
{
    emit ViewsNeedUpdate();
}

bool CTovadrexDocument::InitializePositioner(short portIndex)
{
    if (m_connected) { // the open port and its index stay as they are
        ShowMessage(kAlreadyConnected);
        return false;
    }
    m_portIndex = portIndex;
    return ConnectSerialPort();
}

bool CTovadrexDocument::MoveToPosition(float azimuth, float elevation, bool flag1, bool flag2)
{
    return m_view && m_view->MoveToPosition(azimuth, elevation, flag1, flag2);
}

float CTovadrexDocument::GetCurrentAzimuth() const
{
    return m_view ? m_view->GetCurrentAzimuth() : CPositionerPoller::kUnknownAngle;
}

float CTovadrexDocument::GetCurrentElevation() const
{
    return m_view ? m_view->GetCurrentElevation() : CPositionerPoller::kUnknownAngle;
}

bool CTovadrexDocument::IsPositionerAtSpecifiedPosition() const
{
    // Without a line there is no positioner to be anywhere.
    return IsLineUp() && m_view && m_view->IsAtRequestedPosition();
}
