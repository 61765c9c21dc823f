#include "positioner-server/app/tovadrex_document.h"

#include "platform/user_interaction.h"
#include "positioner-server/app/tovadrex_view.h"
#include "positioner-server/protocol/positioner_frame.h"

namespace {
const char kAlreadyConnected[] = "Already connected to a serial port communications device.";
constexpr std::uint32_t kBaudRate = 19200;
} // namespace

CTovadrexDocument::CTovadrexDocument(QObject* parent) : QObject(parent) {}

CTovadrexDocument::~CTovadrexDocument()
{
    DisconnectSerialPort();
}

void CTovadrexDocument::SetPortIndex(short index)
{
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
    m_serialPort = std::make_unique<CSerialCommHelper>();
    if (m_serialPort->Init(port, kBaudRate, 0, 1, 8) != S_OK) {
        m_serialPort->UnInit();
        m_serialPort.reset();
        ShowMessage("Could not open port " + port);
        return false;
    }
    if (m_view) {
        m_serialPort->SetNotifyWindow(m_view);
        m_view->ResetLine();
    }
    m_serialPort->SetTerminator(positioner::kEtx);
    m_connected = true; // before the timer: the view keeps polling only while connected
    if (m_view) m_view->StartPollTimer();
    m_serialPort->Start();
    emit ConnectionChanged();
    return true;
}

void CTovadrexDocument::DisconnectSerialPort()
{
    if (!m_connected) return;
    if (m_view) m_view->StopPollTimer();
    m_serialPort->Stop();
    m_serialPort->SetNotifyWindow(nullptr);
    m_serialPort->UnInit();
    m_serialPort.reset();
    m_connected = false;
    emit ConnectionChanged();
}

void CTovadrexDocument::OnLineLost()
{
    if (!m_connected || !m_serialPort || m_serialPort->IsWorkerRunning()) return;
    DisconnectSerialPort();
    if (m_view) m_view->ForgetPosition();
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
    return m_connected && m_view && m_view->IsAtRequestedPosition();
}
