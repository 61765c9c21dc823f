#pragma once
// The chemical setup document as the program's windows see it: a CKavApplicationDocument of
// type 4 over CChemicalSetupDocument. It answers the views' accessors, runs its commands (the
// data document's ID_SETUP_PROCESSING_SOURCE, 32884 signal processing information, and the
// display commands of its windows, ID_WINDOW_CHEMICAL_SETUP "&Text", ID_WINDOW_CHEMICAL_REGION_INFO
// "&Graphic" and ID_WINDOW_ADAPTIVE_BACKGROUND_FILTERING_SETUP "&Adaptive Background Filtering",
// which bring the window of that name forward or make it in a CChemicalSetupFrame), and asks to
// save its changes when its last window closes.

#include "view-document/kav_application_document.h"
#include "view-document/window_command_ids.h"
#include "plotting/frame/view_services.h"
#include "app/windows/chemical_setup_documents.h"
#include "processing/chemical-setup-document/chemical_setup_document.h"
#include "platform/regular_file.h"
#include "platform/user_questions.h"
#include "processing/ui/chemical_setup_commands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class CMemoryPool;
class CProgressDisplay;
class CKavFrame;
class CKavView;

class CChemicalSetupApplicationDocument : public QObject, public CKavApplicationDocument {
    Q_OBJECT
public:
    static constexpr int kIdSignalProcessingInformation = 32884;
    static constexpr int kMenuResource = 130;

    // The display commands: window name and view class.
    struct CDisplay {
        int id;
        const char* windowName;
        const char* viewClass;
    };
    static const std::vector<CDisplay>& DisplayCommands();

    // Where this document's new frames go: the program puts them in its document area; without
    // a placer a frame stands alone, shown.
    using FramePlacer = std::function<void(CKavFrame& frame)>;
    void SetFramePlacer(FramePlacer placer) { m_framePlacer = std::move(placer); }
    // What the program gives the views of this document's windows; it outlives them.
    void SetViewServices(const CViewServices* services) { m_viewServices = services; }
    // What edits the processing source parameters ("Processing Source Parameters" sheet with
    // its "Spectral" and "Non Spectral" pages); true on OK. Empty restores the sheet.
    using SourceParametersEditor = std::function<bool(CProcessingSourceParameters& parameters)>;
    void SetSourceParametersEditor(SourceParametersEditor editor);
    // What edits a copy of the set (the signal processing dialog); empty restores the dialog.
    void SetSignalProcessingEditor(ChemicalSetupSignalProcessingEditor editor);
    // What asks this document for a file to save to when it has no path; empty when cancelled.
    // The persistent file dialog unless its owner sets another; empty restores the dialog.
    using SaveAsChooser = std::function<std::string(const std::string& title)>;
    void SetSaveAsChooser(SaveAsChooser chooser);

    // algorithmEditors: what the setup's algorithms open when the user sets them up (kept, not
    // owned; none: each such setup fails).
    explicit CChemicalSetupApplicationDocument(const CUserEditors* algorithmEditors = nullptr);
    ~CChemicalSetupApplicationDocument() override;

    // A path that may hang (shares) is looked at on a worker first, with the shares' time.
    bool OnOpenDocument(const std::string& path, const SNetworkShares& shares = {});
    // An empty, untitled setup (File New); false, after the reason was shown, when its setups
    // cannot be derived.
    bool OnNewDocument();
    // Writes the set; the path and the frame titles change only once it is written.
    bool OnSaveDocument(const std::string& path);
    // The save prompt: true to go on (saved, or not wanted), false on Cancel or a failed save.
    bool SaveModified();
    // Closing a frame: with fewer than two views, the save prompt.
    bool CanCloseFrame();

    CChemicalSetupDocument& GetSetup() { return m_setup; }
    const CChemicalSetupDocument& GetSetup() const { return m_setup; }

    // --- CKavApplicationDocument ----------------------------------------------------------
    const CChemicalDefinitions* GetChemicalDefinitions() const override { return m_setup.GetChemicalDefinitions(); }
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override
    {
        return m_setup.GetClsAlgorithmParameters();
    }
    std::optional<std::vector<CFrequencyRange>> GetClsRegionRanges() const override;
    std::vector<std::string> GetClsChemicalNames() const override;
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override
    {
        return m_setup.GetProcessingSourceParameters();
    }
    const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const override
    {
        return m_setup.GetAdaptiveBackgroundFilteringParameters();
    }
    int GetDocumentType() const override { return kChemicalSetupDocument; }
    const CSpectralLibrarySearchAlgorithmParameters* GetSpectralLibrarySearchParameters() const override;

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id) const override;
    bool OnCommand(int id) override;

    // --- IViewDocument ----------------------------------------------------------------------
    std::string GetTitle() const override { return m_setup.GetTitle(); }
    std::string GetPathName() const override { return m_setup.GetPathName(); }
    int GetViewCount() const override { return GetObserverCount(); }

    // A display command's window: brought forward when the document has one, else made.
    CKavFrame* ShowWindow(int commandId);
    // The frame of the document's view of that window name, or null.
    CKavFrame* FindWindow(const QString& windowName) const;
    // A new frame with a view of the class for this document.
    CKavFrame* CreateWindow(const QString& windowName, const QString& viewClass);
    std::vector<CKavFrame*> GetFrames() const;

signals:
    // The last window closed: the document may go.
    void LastWindowClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RetitleFrames();

    // What the setup's algorithms ask in the middle of their work is asked in a box; the editors
    // their setups open come with it.
    CInteractionQuestions m_questions;
    CChemicalSetupDocument m_setup;
    std::vector<QPointer<CKavFrame>> m_frames;
    SaveAsChooser m_saveAsChooser;
    FramePlacer m_framePlacer;
    SourceParametersEditor m_sourceParametersEditor;
    ChemicalSetupSignalProcessingEditor m_signalProcessingEditor;
    const CViewServices* m_viewServices = nullptr;
};

// The factory the document windows open .spi files with. Every document it makes gets the
// frame placer and source parameters editor it holds at that moment.
class CChemicalSetupDocumentFactory : public IChemicalSetupDocumentFactory {
public:
    std::unique_ptr<CKavApplicationDocument> OpenChemicalSetupDocument(const std::string& path) override;
    std::unique_ptr<CKavApplicationDocument> NewChemicalSetupDocument() override;

    // The main frame's document area; none: the documents' frames stand alone.
    void SetFramePlacer(CChemicalSetupApplicationDocument::FramePlacer placer) { m_framePlacer = std::move(placer); }
    void SetViewServices(const CViewServices* services) { m_viewServices = services; }
    // Where the validation of a document's set shows its progress; none: nowhere.
    void ShowProgressOn(const CProgressDisplay* display) { m_progressDisplay = display; }
    // Which paths may hang (network shares) when a setup is opened; none: no path may.
    void SetNetworkShares(SNetworkShares shares) { m_networkShares = std::move(shares); }
    // What the documents' algorithms open when the user sets them up; it outlives them.
    void SetAlgorithmEditors(const CUserEditors* editors) { m_algorithmEditors = editors; }
    // The pool the documents' transforms draw from (their validation); none: each from one of
    // its own.
    void DrawBuffersFrom(CMemoryPool* pool) { m_memoryPool = pool; }
    // None: the documents' own sheet.
    void SetSourceParametersEditor(CChemicalSetupApplicationDocument::SourceParametersEditor editor)
    {
        m_sourceParametersEditor = std::move(editor);
    }

private:
    // A document with what this factory holds now.
    std::unique_ptr<CChemicalSetupApplicationDocument> MakeDocument() const;

    CChemicalSetupApplicationDocument::FramePlacer m_framePlacer;
    CChemicalSetupApplicationDocument::SourceParametersEditor m_sourceParametersEditor;
    const CViewServices* m_viewServices = nullptr;
    const CProgressDisplay* m_progressDisplay = nullptr;
    SNetworkShares m_networkShares;
    const CUserEditors* m_algorithmEditors = nullptr;
    CMemoryPool* m_memoryPool = nullptr;
};
