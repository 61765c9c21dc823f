#pragma once
// The positioner server on the session bus, name "Tovadrex.Document":
//   /Tovadrex             CreateDocument() -> o
//   /Tovadrex/Document<n> the eight positioner methods and Release()
// Angles travel as doubles (the bus has no 4-byte float) and are narrowed to float on arrival.
// MoveToPosition takes exactly four arguments; any other signature is refused by the bus
// layer with UnknownMethod before anything runs, and the client retries with four.

#include "positioner-server/app/tovadrex_document.h" // QPointer needs the whole class

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>

class CTovadrexApp;

class CTovadrexFactoryBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tovadrex.Document")
public:
    explicit CTovadrexFactoryBus(CTovadrexApp* app) : QObject(nullptr), m_app(app) {}

public slots:
    QDBusObjectPath CreateDocument();

private:
    CTovadrexApp* m_app;
};

class CTovadrexDocumentBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tovadrex.Document")
public:
    CTovadrexDocumentBus(CTovadrexApp* app, CTovadrexDocument* document, QString owner);
    CTovadrexDocument* Document() const { return m_document; }
    const QString& Owner() const { return m_owner; }

public slots:
    bool InitializePositioner(short portIndex);
    bool MoveToPosition(double azimuth, double elevation, bool flag1, bool flag2);
    bool ReadPosition();
    double GetCurrentAzimuth();
    double GetCurrentElevation();
    bool IsPositionerAtSpecifiedPosition();
    bool IsPositionerInitialized();
    bool IsPositionerCommandComplete();
    void Release();

private:
    CTovadrexApp* m_app;
    QPointer<CTovadrexDocument> m_document;
    QString m_owner;
};
