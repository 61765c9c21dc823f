#pragma once
// The positioner server application: command line, registration of its bus service, the
// documents (one per positioner), the bus objects that clients create, and the program's
// message boxes.

#include "platform/user_interaction.h"
#include "positioner-server/trace/status_message_log.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace tovadrex {
class CMainFrame;
}
class CTovadrexDocument;
class CTovadrexDocumentBus;
class CTovadrexFactoryBus;
class QDBusServiceWatcher;

struct CTovadrexCommandLine {
    bool startedByBus = false;       // "Automation" or "Embedding" after a slash or dash
    bool registrationSwitch = false; // one of the six registration switches
    bool unregister = false;         // "/UNREGSERVER" or "-UNREGSERVER"
    static CTovadrexCommandLine Parse(const QStringList& arguments); // without the program name
};

// The icon a box gets when its caller named none: exclamation for OK and OK-Cancel boxes,
// question for Yes-No and Yes-No-Cancel boxes.
MessageIcon EffectiveMessageIcon(MessageButtons buttons, MessageIcon icon);

class CTovadrexApp : public QObject, public IUserInteraction {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "Tovadrex.Document";
    static constexpr const char* kTitle = "Tovadrex Windows Application";
    static constexpr int kIdleExitMs = 30000;

    explicit CTovadrexApp(const QStringList& arguments, QObject* parent = nullptr);
    ~CTovadrexApp() override;

    // Start-up. True: run the event loop. False: end at once with exitCode.
    bool InitInstance(int& exitCode);
    // Tests run without the session bus.
    void SetUseBus(bool use) { m_useBus = use; }
    // Tests keep their recording interaction installed.
    void SetInstallInteraction(bool install) { m_installInteraction = install; }

    bool IsStartedByCom() const { return m_commandLine.startedByBus; }
    tovadrex::CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    const QList<CTovadrexDocument*>& Documents() const { return m_documents; }

    CTovadrexDocument* NewDocument();
    // Closes a document (disconnecting its port) unless a bus client holds it.
    bool CloseDocument(CTovadrexDocument* document);

    // Bus side: a new document for a client (returns its object path; empty when the client
    // already holds kMostDocumentsPerClient), its release, and the release of everything a client
    // held when it leaves the bus.
    static constexpr int kMostDocumentsPerClient = 16;
    static constexpr int kClientCheckMs = 1000;
    QString CreateBusDocument(const QString& owner);
    int DocumentsHeldBy(const QString& owner) const;
    void ReleaseBusDocument(CTovadrexDocument* document);
    void ReleaseClient(const QString& owner);

    // The service file that lets the bus start this program: written on each hand start,
    // removed by the unregister switches.
    static QString ServiceFilePath();
    static bool WriteServiceFile(const QString& executable);
    static bool RemoveServiceFile();

    // The application's message box (every box of the program goes through it).
    MessageAnswer DoMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon);
    // Whether boxes may be shown: not while hidden after a start by the bus.
    bool CanShowBoxes() const;

    // IUserInteraction
    void SetStatusText(const std::string& text) override;
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption = {}) override;
    void PlaySound(const std::string&) override {}

private:
    bool RegisterOnBus();
    void DestroyDocument(CTovadrexDocument* document);
    // Puts a document on the bus; an empty owner means a document opened by hand.
    QString ExportDocument(CTovadrexDocument* document, const QString& owner);

    CTovadrexCommandLine m_commandLine;
    bool m_useBus = true;
    bool m_busRegistered = false;
    std::unique_ptr<tovadrex::CMainFrame> m_mainFrame;
    QList<CTovadrexDocument*> m_documents;
    std::unique_ptr<CTovadrexFactoryBus> m_factory;
    QHash<CTovadrexDocument*, CTovadrexDocumentBus*> m_busDocuments;
    QHash<CTovadrexDocument*, QString> m_busPaths;
    QDBusServiceWatcher* m_watcher = nullptr;
    int m_nextDocument = 1;
    tovadrex::CStatusMessageLog m_boxLog; // texts of boxes that a hidden program cannot show
    bool m_installInteraction = true;
    std::unique_ptr<CScopedUserInteraction> m_interaction;
};
