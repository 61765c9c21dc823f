#pragma once
// A bus call whose caller goes on at once, shared by the device drivers on the bus.

#include "devices/dispatch/bus_document_client.h"
#include "devices/dispatch/device_answer.h"

#include <QDBusMessage>
#include <QList>
#include <QVariant>

// Its answer (one value of the signature) or failure comes to done through the event loop, even
// when the driver has been dropped meanwhile (its caller waits for it).
template <typename T>
void AskLater(CBusDocumentClient& client, const char* method, const QList<QVariant>& args, const char* signature,
              DeviceAnswerHandler<T> done)
{
    client.CallLater(
        method, args,
        [method, signature, done = std::move(done)](const QDBusMessage& reply) {
            CDeviceAnswer<T> answer;
            try {
                answer.value = CBusDocumentClient::Answer(reply, method, signature).template value<T>();
            } catch (const CDispatchException& failure) {
                answer.failure = failure;
            }
            done(answer);
        },
        CBusDocumentClient::EAfterRelease::kDelivered);
}
