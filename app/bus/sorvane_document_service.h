#pragma once
// The running Sorvane on the session bus: the bus name "Sorvane.Document", the object
// "/Sorvane" with the interface "Sorvane.Document" and its one method
//
//   Execute(s command) -> b
//
// taking the desktop's texts [open("%1")], [print("%1")] and [printto("%1","%2","%3","%4")].
// A text of 520 characters or more gets an error reply and nothing is done. While the main
// window takes no commands (a modal dialog is up) the answer is true and nothing is done. An
// open is answered at once (true) and carried out after the reply, so a message box it shows
// never holds the caller; a text of another form is answered false.

#include "app/bus/dde_command.h"
#include "app/shell/service_seams.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class CKavApp;

extern const char* const kSorvaneBusName;        // "Sorvane.Document"
extern const char* const kSorvaneBusPath;        // "/Sorvane"
extern const char* const kSorvaneBusInterface;   // "Sorvane.Document"

// What the desktop's commands do in the station.
class IDesktopCommands {
public:
    virtual ~IDesktopCommands() = default;
    // The main window is enabled and no modal dialog is up.
    virtual bool IsMainWindowEnabled() const = 0;
    // Opens the file as File Open does (an open one is brought forward); a hidden main window
    // is shown first, its services connected as a normal start connects them.
    virtual void OpenDocumentFile(const std::string& path) = 0;
    // False with the reason.
    virtual bool PrintDocumentFile(const CDdeCommand& command, std::string& reason) = 0;
};

// The commands carried out by the application and its main frame.
class CApplicationDesktopCommands : public IDesktopCommands {
public:
    explicit CApplicationDesktopCommands(CKavApp& app) : m_app(app) {}
    bool IsMainWindowEnabled() const override;
    void OpenDocumentFile(const std::string& path) override;
    bool PrintDocumentFile(const CDdeCommand& command, std::string& reason) override;

private:
    CKavApp& m_app;
};

class CSorvaneDocumentService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Sorvane.Document")
public:
    explicit CSorvaneDocumentService(IDesktopCommands& commands, QObject* parent = nullptr);

public slots:
    bool Execute(const QString& command);

private:
    IDesktopCommands& m_commands;
};

// The station's bus seam: the hand-over at start and the publication of the service.
class CStationDesktopBus : public IDesktopBus {
public:
    CStationDesktopBus();
    ~CStationDesktopBus() override;
    EHandOver HandOverOpen(const std::string& path, std::string& reason) override;
    // Publishes the service of the running application (CKavApp::Instance()).
    bool Publish(std::string& reason) override;
    void Release() override;

    // Publishes a service over the given commands (tests give their own).
    bool Publish(IDesktopCommands& commands, std::string& reason);

private:
    std::unique_ptr<IDesktopCommands> m_ownCommands;
    std::unique_ptr<CSorvaneDocumentService> m_service;
    bool m_objectRegistered = false;
    bool m_nameOwned = false;
};
