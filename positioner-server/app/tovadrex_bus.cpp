/*
 * Turns calls arriving over D-Bus into calls on the application and its documents. The factory
 * slot has the application make a document in the caller's name and answers with its object path.
 * Slots at that path forward to the document through a QPointer, which turns null once the
 * document is deleted, so each slot also handles that case.
 */
#include "positioner-server/app/tovadrex_bus.h"

#include "positioner-server/app/tovadrex_app.h"
#include "positioner-server/app/tovadrex_document.h"

#include <QDBusMessage>

QDBusObjectPath CTovadrexFactoryBus::CreateDocument()
{
    // The caller's unique bus name becomes the owner, by which the application counts, watches and
    // releases documents. A direct call yields an empty owner, which has no limit.
    const QString owner = calledFromDBus() ? message().service() : QString();
    const QString path = m_app->CreateBusDocument(owner);
    if (path.isEmpty() && calledFromDBus()) {
        // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the empty path
        // below never reaches the client.
        sendErrorReply(QStringLiteral("Tovadrex.Error.TooManyDocuments"),
                       QStringLiteral("%1 already holds %2 positioner documents; release one (Release) before making "
                                      "another.")
                           .arg(owner)
                           .arg(CTovadrexApp::kMostDocumentsPerClient));
        return {};
    }
    return QDBusObjectPath(path);
}

CTovadrexDocumentBus::CTovadrexDocumentBus(CTovadrexApp* app, CTovadrexDocument* document, QString owner)
    : QObject(nullptr), m_app(app), m_document(document), m_owner(std::move(owner))
{
}

bool CTovadrexDocumentBus::InitializePositioner(short portIndex)
{
    return m_document && m_document->InitializePositioner(portIndex);
}

bool CTovadrexDocumentBus::MoveToPosition(double azimuth, double elevation, bool flag1, bool flag2)
{
    return m_document &&
           m_document->MoveToPosition(static_cast<float>(azimuth), static_cast<float>(elevation), flag1, flag2);
}

bool CTovadrexDocumentBus::ReadPosition()
{
    // With the document gone this answers true, unlike the other bool slots.
    return m_document ? m_document->ReadPosition() : true;
}

double CTovadrexDocumentBus::GetCurrentAzimuth()
{
    return m_document ? m_document->GetCurrentAzimuth() : 400.0;
}

double CTovadrexDocumentBus::GetCurrentElevation()
{
    return m_document ? m_document->GetCurrentElevation() : 400.0;
}

bool CTovadrexDocumentBus::IsPositionerAtSpecifiedPosition()
{
    return m_document && m_document->IsPositionerAtSpecifiedPosition();
}

bool CTovadrexDocumentBus::IsPositionerInitialized()
{
    return m_document && m_document->IsPositionerInitialized();
}

bool CTovadrexDocumentBus::IsPositionerCommandComplete()
{
    return m_document && m_document->IsPositionerCommandComplete();
}

void CTovadrexDocumentBus::Release()
{
    // The document is deleted during this call, but this object only through deleteLater, so the
    // slot can still return.
    if (m_document) m_app->ReleaseBusDocument(m_document);
}
