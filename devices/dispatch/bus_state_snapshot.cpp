/*
 * Serves a device's values by index from one stored reply, calling the server only while nothing
 * is stored.
 */
#include "devices/dispatch/bus_state_snapshot.h"

#include <cstring>

CBusStateSnapshot::CBusStateSnapshot(QString method, const char* signature)
    : m_method(std::move(method)), m_signature(signature)
{
}

QVariant CBusStateSnapshot::Value(CBusDocumentClient& client, int index)
{
    // With "bdddd" the indexes 0 to 4 are valid; others get an invalid QVariant without a call.
    if (m_unsupported || index < 0 || index >= static_cast<int>(std::strlen(m_signature))) return {};
    if (m_values.isEmpty()) {
        const QDBusMessage reply = client.CallMessage(m_method);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == kBusErrorUnknownMethod) {
            m_unsupported = true;
            return {};
        }
        // If Answers throws, m_values stays empty and the next read calls again.
        m_values = CBusDocumentClient::Answers(reply, m_method, m_signature);
    }
    return m_values.value(index);
}
