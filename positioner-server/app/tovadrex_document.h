#pragma once
// One positioner on one serial port: the port index, the connection, the trace messages and
// the daily log, and the eight operations the station calls through the bus.

#include "positioner-server/serial/serial_comm_helper.h"
#include "positioner-server/trace/trace_message_buffer.h"

#include <QObject>
#include <QString>

#include <memory>

class CTovadrexView;

class CTovadrexDocument : public QObject {
    Q_OBJECT
public:
    explicit CTovadrexDocument(QObject* parent = nullptr);
    ~CTovadrexDocument() override;

    // The positioner view reports itself here when it is made.
    void SetView(CTovadrexView* view) { m_view = view; }
    CTovadrexView* GetView() const { return m_view; }

    bool ConnectSerialPort();
    void DisconnectSerialPort();
    // The serial worker ended on a failure (the line is gone): disconnects, so that the
    // positioner reads as not initialised, moves are refused and InitializePositioner opens
    // the port again. A notice that outlived its port (a new connection's worker runs) is
    // ignored.
    void OnLineLost();
    bool IsConnected() const { return m_connected; }
    CSerialCommHelper* GetSerialPort() const { return m_serialPort.get(); }

    short GetPortIndex() const { return m_portIndex; }
    // Only while disconnected (the menu items are disabled while connected).
    void SetPortIndex(short index);
    QString PortName() const;

    bool GetAzimuthOnlyWhileLevel() const { return m_azimuthOnlyWhileLevel; }
    void ToggleAzimuthOnlyWhileLevel() { m_azimuthOnlyWhileLevel = !m_azimuthOnlyWhileLevel; }

    CTraceMessageBuffer& GetTraceBuffer() { return m_trace; }
    void ClearTrace();
    void UpdateAllViews();

    // The automation methods.
    bool InitializePositioner(short portIndex);
    bool MoveToPosition(float azimuth, float elevation, bool flag1, bool flag2);
    bool ReadPosition() { return true; } // the view polls continuously while connected
    float GetCurrentAzimuth() const;
    float GetCurrentElevation() const;
    bool IsPositionerAtSpecifiedPosition() const;
    bool IsPositionerInitialized() const { return m_connected; }
    bool IsPositionerCommandComplete() const { return IsPositionerAtSpecifiedPosition(); }

signals:
    void ViewsNeedUpdate();
    void ConnectionChanged();

private:
    std::unique_ptr<CSerialCommHelper> m_serialPort;
    CTovadrexView* m_view = nullptr;
    short m_portIndex = 1;
    bool m_connected = false;
    CTraceMessageBuffer m_trace;
    bool m_azimuthOnlyWhileLevel = true;
};
