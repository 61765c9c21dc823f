#pragma once
// The window that receives the FTIR server's data and event messages for one document: the
// calibration block (id 1) and raw scans (id 2) as copied blocks, and the server's events
// (type, cause). CFtirEventHandler holds the rules and the last calibration block; on the bus,
// CFtirEventsBusObject serves it at "/Sorvane/FtirEvents/<handle>" (interface
// "Sorvane.FtirEvents": CopyData(i id, ay block) -> b, DllMessage(i type, i cause) -> i). The
// server calls it at the unique name that registered the handle with SetNotifyWindow.

#include "core/interferogram/interferogram.h"
#include "platform/user_report.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CRawData;

// What the handler calls on the document.
class IFtirEventSink {
public:
    virtual ~IFtirEventSink() = default;
    // A raw scan with the calibration block last received.
    virtual void OnFtirProgress(const CRawData& raw, const CCalibrationBlock& calibration) = 0;
    virtual void OnCollectionComplete() = 0;
    virtual void StopProcessing(const std::string& reason) = 0;
    virtual void EndWaitCursor() = 0;
    // A collection of the document runs: blocks and events that come at another time belong to
    // no frame.
    virtual bool IsCollecting() const = 0;
};

class CFtirEventHandler {
public:
    static constexpr int kCalibrationBlockId = 1;
    static constexpr int kRawScanId = 2;
    static constexpr size_t kCalibrationBlockSize = 16;
    enum EventType : int { kScanDone = 0, kCollectionComplete = 1, kTransferEnabled = 2, kTransferDisabled = 3,
                           kDmaLock = 4, kDmaUnlock = 5 };

    // A positive handle no other live handler has. tell: where the boxes and status lines of the
    // events go as they arise, before the sink hears of the event (the owner that faces the user
    // shows them); without it they are kept in Report().
    explicit CFtirEventHandler(IFtirEventSink* sink = nullptr, CUserReport::Listener tell = {});

    void SetSink(IFtirEventSink* sink) { m_sink = sink; }
    int32_t GetHandle() const { return m_handle; }

    // A data block; always answers TRUE.
    bool CopyData(int id, const uint8_t* data, size_t size);
    // A server event; always answers 0.
    int DllMessage(int type, int cause);

    const uint8_t* GetCalibrationBytes() const { return m_calibration; }
    CCalibrationBlock GetCalibrationBlock() const { return CCalibrationBlock::FromBytes(m_calibration); }

    CUserReport& Report() { return m_report; }

private:
    // Boxes of the event window: OK, no icon.
    void Box(const std::string& text) { m_report.Box(text, MessageIcon::None); }
    void ErrorEnd();

    IFtirEventSink* m_sink = nullptr;
    int32_t m_handle;
    CUserReport m_report;
    uint8_t m_calibration[kCalibrationBlockSize] = {};
};

// The handler on the bus. The reply goes out at once; the handler runs afterwards from the
// event loop, so a box it raises never holds the server's call open.
class CFtirEventsBusObject : public QDBusVirtualObject {
public:
    static constexpr const char* kInterface = "Sorvane.FtirEvents";
    static QString PathOf(int32_t handle);

    // Registers the object; IsRegistered tells whether the bus took it.
    CFtirEventsBusObject(CFtirEventHandler& handler, const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~CFtirEventsBusObject() override;

    bool IsRegistered() const { return m_registered; }
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    CFtirEventHandler& m_handler;
    QDBusConnection m_bus;
    QString m_path;
    bool m_registered = false;
};
