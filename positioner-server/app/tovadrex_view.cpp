/*
 * Connects the poll machine to the timer, the serial port and the screen. Each timer tick lets the
 * poller write through WriteToPositioner, and each terminator notice leads to OnSerialReply, which
 * feeds the received bytes back to the poller. The worker's notices are queued to this object's
 * thread first, so the poller needs no lock as long as its other callers stay on that thread too.
 * The port is fetched from the document at each use, since it is replaced after an outage.
 */
#include "positioner-server/app/tovadrex_view.h"

#include "platform/user_interaction.h"
#include "positioner-server/app/tovadrex_document.h"

#include <QPainter>

CTovadrexView::CTovadrexView(CTovadrexDocument* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    m_timer.setInterval(CPositionerPoller::kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &CTovadrexView::OnTimer);
    m_poller.onNote = [this](const std::string& text, bool log) { AddTrace(text, log); };
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

CTovadrexView::~CTovadrexView() = default;

bool CTovadrexView::MoveToPosition(float azimuth, float elevation, bool, bool)
{
    // Tested before queueing, so a move refused here leaves the poller's target as it was. This
    // refusal is only traced, while an out-of-range move brings up a message box.
    if (!IsLineUp()) {
        const char* why = m_document && m_document->IsConnected() ? "the line to the positioner is down"
                                                                   : "not connected to the positioner";
        AddTrace(QString::asprintf("Move to %.3f, %.3f refused: %s.", static_cast<double>(azimuth),
                                   static_cast<double>(elevation), why)
                     .toStdString(),
                 true);
        return false;
    }
    const auto check = m_poller.QueueMove(azimuth, elevation);
    if (check == CPositionerPoller::MoveCheck::Accepted) return true;
    ShowMessage(CPositionerPoller::RangeMessage(check, azimuth, elevation));
    return false;
}

void CTovadrexView::StartPollTimer()
{
    m_timer.start();
}

void CTovadrexView::StopPollTimer()
{
    m_timer.stop();
}

void CTovadrexView::OnTimer()
{
    m_timer.stop(); // a box or a slow write must not let ticks pile up
    m_poller.OnTick(*this);
    // Tested again after the tick, because the session may have ended while a message or a write
    // was being handled.
    if (IsLineUp()) m_timer.start();
}

void CTovadrexView::OnSerialReply()
{
    CSerialCommHelper* port = m_document ? m_document->GetSerialPort() : nullptr;
    if (!port) return;
    std::string bytes;
    port->ReadAvailable(bytes);
    // Noise, damaged replies and replies to nothing asked leave the timer running: the next
    // tick comes on time and the outstanding request runs into its tick limit.
    if (!m_poller.OnReceived(bytes)) return;
    // Restarting gives a full interval after the reply: one taken 150 ms after a tick puts the
    // next tick 200 ms after the reply, not 50.
    m_timer.stop();
    if (IsLineUp()) m_timer.start();
    m_document->UpdateAllViews();
}

void CTovadrexView::OnLineFailure(const std::string& text)
{
    if (m_document) m_document->OnLineLost(text);
}

void CTovadrexView::LineLost()
{
    // Polling pauses for the outage; the document starts the timer again once the port is open.
    m_timer.stop();
    m_poller.LineLost();
    if (m_document) m_document->UpdateAllViews();
}

bool CTovadrexView::IsLineUp() const
{
    return m_document && m_document->IsLineUp();
}

void CTovadrexView::OnSerialTerminator()
{
    // With this view as the context object, Qt drops a queued call whose view has been destroyed.
    QMetaObject::invokeMethod(this, [this] { OnSerialReply(); }, Qt::QueuedConnection);
}

void CTovadrexView::OnSerialFailure(const std::string& text)
{
    // The text is captured by value, since the worker's string may be gone when the call runs.
    QMetaObject::invokeMethod(this, [this, text] { OnLineFailure(text); }, Qt::QueuedConnection);
}

bool CTovadrexView::WriteToPositioner(const ByteVector& bytes)
{
    CSerialCommHelper* port = m_document ? m_document->GetSerialPort() : nullptr;
    // A missing port counts as a failed write, so the poller keeps its move queued and does not
    // wait for a reply.
    return port && port->Write(bytes.data(), bytes.size()) == S_OK;
}

void CTovadrexView::AddTrace(const std::string& text, bool log)
{
    if (!m_document) return;
    m_document->GetTraceBuffer().AddMessage(text, log);
    m_document->UpdateAllViews();
}

QSize CTovadrexView::sizeHint() const
{
    const QFontMetrics fm(font());
    const int h = fm.height();
    // The wider label sets the column where both values start; paintEvent computes the same
    // offset, so the two must change together.
    const int x = std::max(fm.horizontalAdvance("Azimuth: "), fm.horizontalAdvance("Elevation: "));
    const int values = std::max(fm.horizontalAdvance(QString::asprintf("%.3f", GetCurrentAzimuth())),
                                fm.horizontalAdvance(QString::asprintf("%.3f", GetCurrentElevation())));
    // Four rows: the heading, an empty row and the two angles.
    return {std::max(1, x + values), std::max(1, 4 * h)};
}

void CTovadrexView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int a = fm.ascent();
    const int x = std::max(fm.horizontalAdvance("Azimuth: "), fm.horizontalAdvance("Elevation: "));
    // drawText takes the baseline, hence the ascent added to each row's top. Row 1 stays empty.
    painter.drawText(0, a, "Positioner Data:");
    painter.drawText(0, 2 * h + a, "Azimuth: ");
    painter.drawText(x, 2 * h + a, QString::asprintf("%.3f", GetCurrentAzimuth()));
    painter.drawText(0, 3 * h + a, "Elevation: ");
    painter.drawText(x, 3 * h + a, QString::asprintf("%.3f", GetCurrentElevation()));
}
