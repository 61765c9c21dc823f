#pragma once
// A device's values of one poll read in one call of its server's whole-state method (a method
// answering, in order, what several one-value methods answer) and handed out from that answer
// until the driver calls anything else: the station asks a device for its state once a frame,
// value by value, and each value would otherwise cost a round trip through the bus. A server
// that answers the method with UnknownMethod (an older peer) is asked one value per call from
// then on. A failure of the whole-state call is that of the value being read.

#include "devices/dispatch/bus_document_client.h"

#include <QList>
#include <QString>
#include <QVariant>

class CBusStateSnapshot {
public:
    CBusStateSnapshot(QString method, const char* signature);

    // Value index of the snapshot, read now when there is none; an invalid QVariant when the
    // server has no whole-state method (the caller then asks the value's own method).
    QVariant Value(CBusDocumentClient& client, int index);
    // The driver asked something else: the next value read takes a new snapshot.
    void Forget() { m_values.clear(); }
    // The server answers the whole-state method (as far as is known yet).
    bool IsSupported() const { return !m_unsupported; }
    // An answer read elsewhere said the server has no whole-state method.
    void MarkUnsupported() { m_unsupported = true; }

private:
    QString m_method;
    const char* m_signature;
    bool m_unsupported = false;
    QList<QVariant> m_values;
};
