#pragma once
// The positioner view: the one object that speaks the positioner's protocol. It runs the poll
// machine on its 200 ms timer, takes replies when the serial worker announces them, queues
// moves, and draws the last position read.

#include "positioner-server/protocol/positioner_poller.h"
#include "positioner-server/serial/serial_comm_helper.h"

#include <QTimer>
#include <QWidget>

class CTovadrexDocument;

class CTovadrexView : public QWidget, public ISerialNotify, private IPositionerLine {
    Q_OBJECT
public:
    explicit CTovadrexView(CTovadrexDocument* document, QWidget* parent = nullptr);
    ~CTovadrexView() override;

    CTovadrexDocument* GetDocument() const { return m_document; }

    // Range check and queueing; a refused move shows its message and returns false. A move
    // while the document is not connected is refused (traced and logged): it could never go
    // out. The two flags are accepted and not used.
    bool MoveToPosition(float azimuth, float elevation, bool flag1, bool azimuthOnlyWhileLevel);
    bool IsAtRequestedPosition() const { return m_poller.IsAtRequestedPosition(); }
    float GetCurrentAzimuth() const { return m_poller.CurrentAzimuth(); }
    float GetCurrentElevation() const { return m_poller.CurrentElevation(); }
    // The command dialog's text: the positioner has no free-form commands, so nothing is sent.
    void SendCommandString(const QString&) {}

    void StartPollTimer();
    void StopPollTimer();
    bool IsPollTimerActive() const { return m_timer.isActive(); }
    // A new connection starts with no request outstanding.
    void ResetLine() { m_poller.ResetLine(); }
    // The line is gone and is being opened again: nothing outstanding, the angles unknown, an
    // unfinished move queued again.
    void LineLost();

    // One poll tick and one reply, as the timer and the worker's notice run them. Only a
    // reply that was taken restarts the poll timer, so line noise never holds requests back.
    void OnTimer();
    void OnSerialReply();
    // The worker's failure: the document lets the line go and opens it again (it traces and
    // logs the text, once for the outage).
    void OnLineFailure(const std::string& text);

    const CPositionerPoller& Poller() const { return m_poller; }

    // ISerialNotify: called on the worker thread; each posts to this view's thread.
    void OnSerialData() override {}
    void OnSerialTerminator() override;
    void OnSerialFailure(const std::string& text) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool WriteToPositioner(const ByteVector& bytes) override;
    void AddTrace(const std::string& text, bool log);
    bool IsLineUp() const;

    CTovadrexDocument* m_document;
    CPositionerPoller m_poller;
    QTimer m_timer;
};
