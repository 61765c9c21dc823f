/*
 * Opens, shows, arranges and closes documents in the frames of an MDI area, or in frames that are
 * never shown when there is no area. The document manager keeps the data documents and m_setups
 * owns the chemical setups; m_frames pairs the frames of both with their documents. A path goes
 * through OpenDocumentFile and OpenOrActivateDocument to a document, whose windows MakeFrame
 * builds and the arranging methods place. Closing removes the frames before the document. Deferred
 * work compares addresses with the open documents before it uses one, since a document may be gone
 * by then.
 */
#include "app/windows/document_windows.h"

#include "app/document/close_decision.h"

#include "app/document/document_factory.h"
#include "app/document/document_host.h"
#include "app/document/document_opening.h"
#include "app/windows/chemical_setup_documents.h"
#include "app/windows/display_commands.h"
#include "app/windows/view_registry.h"
#include "app/windows/window_arrangement.h"
#include "app/windows/window_names.h"
#include "core/results/automatic_file_names.h"
#include "core/results/result_hdr.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/lower_case.h"
#include "core/util/path_utils.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"
#include "plotting/text/font_scroll_view.h"
#include "view-document/window_command_ids.h"
#include "platform/user_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace {

// The callers here replace %1 with the extensions they accept. The second text must keep its %1:
// std::string::replace throws when find has not found the place.
const CStringTableRegistration kTexts{
    {59215, "Cannot open the document."},
    {59216, "Invalid file extension: A %1 file is required."},
};

// Counts the boxes shown while it is installed (they are shown as usual).
class CCountedBoxes : public IUserInteraction {
public:
    // Keeps only a reference, so the interaction it wraps must outlive it.
    explicit CCountedBoxes(IUserInteraction& shown) : m_shown(shown) {}
    void SetStatusText(const std::string& text) override { m_shown.SetStatusText(text); }
    void SetOutcomeText(const std::string& text) override { m_shown.SetOutcomeText(text); }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption) override
    {
        ++boxes;
        return m_shown.ShowMessageBox(text, buttons, icon, caption);
    }
    void PlaySound(const std::string& name) override { m_shown.PlaySound(name); }
    void PumpMessages() override { m_shown.PumpMessages(); }
    int boxes = 0;

private:
    IUserInteraction& m_shown;
};

// The role marks the frames that the arrangement treats in a special way. The names must equal
// those in the display command table; any other window, such as "Alignment", gets the role Other.
EFrameRole RoleOf(const QString& windowName)
{
    if (windowName == QLatin1String("Status"))
        return EFrameRole::Status;
    if (windowName == QLatin1String("Concentrations"))
        return EFrameRole::Concentrations;
    if (windowName == QLatin1String("Concentration History"))
        return EFrameRole::ConcentrationHistory;
    return EFrameRole::Other;
}

// The view class of a window name (from the display commands; the event view has none).
QString ViewClassOf(const QString& windowName)
{
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (windowName == QLatin1String(command.windowName))
            return QString::fromLatin1(command.viewClass);
    // For a name without an entry the class stays empty; MakeFrame falls back on a placeholder
    // when the registry makes no view.
    return {};
}

} // namespace

CDocumentWindows::CDocumentWindows(CDocumentManager& documents, QMdiArea* area, CViewContext views)
    : m_documents(documents), m_area(area), m_viewContext(views)
{
    RegisterAvailableViews();
    m_recentFiles.ReadList();
    // Remembers the frame activated last. Qt also sends this signal with null when no sub-window
    // is active any more; the cast passes over that and over windows of another class, so
    // m_activeFrame keeps the last real frame.
    if (area)
        m_activation = QObject::connect(area, &QMdiArea::subWindowActivated, area, [this](QMdiSubWindow* window) {
            if (auto* frame = qobject_cast<CKavFrame*>(window))
                m_activeFrame = frame;
        });
}

CDocumentWindows::~CDocumentWindows()
{
    // Goes first: the timers, queued calls and view handlers hold a weak pointer to m_alive and
    // return when it has expired. Deleting the frames below destroys views, whose handlers must no
    // longer use this object.
    m_alive.reset();
    QObject::disconnect(m_activation);
    // Frames inside an area are its children and are deleted by it; only those made without an
    // area are deleted here.
    for (CFrameEntry& entry : m_frames)
        if (entry.frame && !m_area)
            delete entry.frame.data();
}

// --- documents -----------------------------------------------------------------------------------

CKavApplicationDocument* CDocumentWindows::CreateNewDocument(const CNewDocumentRequest& request)
{
    // Creation kind 4 is a chemical setup, which comes from its own factory. With automatic naming
    // the request goes to the data document factory whatever its kind.
    if (!request.automaticNaming && request.creationKind == 4)
        return NewChemicalSetup();
    // The factory is given CloseDocument as its way to close a document, so that the frames go
    // along with it.
    CDocumentFactory factory(m_documents, [this](IDataViewDocument& document) { CloseDocument(document); });
    CKavDoc* document = factory.CreateDocument(request);
    if (!document)
        return nullptr;
    CreateDocumentWindows(*document);
    return &document->Reads();
}

CKavApplicationDocument* CDocumentWindows::OpenDocumentFile(const std::string& path)
{
    // One absolute spelling serves both the search for an open document and the recent file list;
    // a relative path counts from the current directory.
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    if (IsMacroFile(absolute)) {
        ShowMessage(MacroIsNotADocumentText(absolute));
        return nullptr;
    }
    // A .rad file gives no document here: it is handed to the remote opener when there is one.
    // Null therefore does not always mean a failure, and the recent file list is left as it is.
    if (LowerCase(GetPathExtension(absolute)) == "rad") {
        if (m_remoteOpener)
            m_remoteOpener(absolute);
        else
            ShowMessage("Remote viewing is not available yet.");
        return nullptr;
    }
    CKavApplicationDocument* document = OpenOrActivateDocument(absolute, false, {});
    if (document)
        m_recentFiles.Add(absolute);
    else
        m_recentFiles.Remove(absolute);
    return document;
}

CKavApplicationDocument* CDocumentWindows::OpenOrActivateDocument(const std::string& path, bool remote,
                                                                  const std::string& definitionPath)
{
    if (CKavApplicationDocument* found = FindOpenDocument(path)) {
        // An open chemical setup is returned as it is.
        CKavDoc* open = m_documents.FindDocument(path);
        if (!open)
            return found;
        // Opening an open file again does not read it twice: its first frame becomes the active
        // one and its windows are arranged anew. A document without frames is still returned.
        const std::vector<CKavFrame*> frames = GetFrames(&open->Reads());
        if (!frames.empty()) {
            SetActiveFrame(frames.front());
            if (m_area)
                m_area->setActiveSubWindow(frames.front());
        }
        ArrangeDocumentWindows(&open->Reads());
        return &open->Reads();
    }
    // Tested after the search above, so that a setup which is already open is not opened a second
    // time.
    if (LowerCase(GetPathExtension(path)) == "spi")
        return OpenChemicalSetupFile(path);
    CKavDoc* document = m_documents.CreateDocument();
    // Wraps the interaction in use at this moment, so it must be made before the scope below puts
    // it in place. It is declared outside that block because its count is read after the reading
    // has ended.
    CCountedBoxes said(UserInteraction());
    bool opened = false;
    if (document) {
        CScopedUserInteraction counting(said);
        opened = document->Opening().OnOpenDocument(path);
    }
    // The manager has held the document since CreateDocument, so a failed opening must take it out
    // again.
    if (!opened) {
        if (document)
            CloseDocument(document->Reads());
        // The reading has said what was wrong where it knew, naming the file: one box is
        // enough. Where it said nothing, this box names the file.
        if (said.boxes == 0)
            ShowMessage(LoadStringResource(59215) + "\n\n" + path);
        return nullptr;
    }
    // The path and the remote state are set before the source files are located and the windows
    // are made.
    document->State().pathName = path;
    if (remote) {
        document->SetRemoteViewer(true, definitionPath);
        document->Opening().UpdateTitle();
    }
    // Nothing has been shown for the document yet, so giving up here only has to remove it from
    // the manager.
    if (!document->Opening().LocateSourceFiles()) {
        CloseDocument(document->Reads());
        return nullptr;
    }
    CreateDocumentWindows(*document);
    // Started last, when the document has its windows.
    if (remote)
        document->RunControl().StartRemoteRefreshTimer();
    return &document->Reads();
}

CKavApplicationDocument* CDocumentWindows::FindOpenDocument(const std::string& path) const
{
    if (CKavDoc* document = m_documents.FindDocument(path))
        return &document->Reads();
    // A setup's path is compared exactly, with upper and lower case distinct. An empty path finds
    // no setup, so one without a path is not mistaken for the file asked for.
    for (const auto& setup : m_setups)
        if (!path.empty() && setup->GetPathName() == path)
            return setup.get();
    return nullptr;
}

// Accepts a file in three steps: its extension is dat or spc in either case, it can be read, and
// it holds interferogram, single beam or absorbance data. The kind is judged from the parameters
// read, not from the extension.
bool CDocumentWindows::ValidateProcessingSourceFile(const std::string& path)
{
    const std::string extension = LowerCase(GetPathExtension(path));
    if (extension != "dat" && extension != "spc") {
        std::string text = LoadStringResource(59216);
        text.replace(text.find("%1"), 2, "dat or spc");
        ShowMessage(text);
        return false;
    }
    // The reader says why a file does not open or is not a data file.
    CProcessingSourceParameters parameters;
    CUserReport report;
    const bool read = ReadProcessingSourceParameters(path, parameters, report);
    // Shown before the result is tested, so that what the reader has to report also reaches the
    // user when the reading succeeded.
    ShowUserReport(report);
    if (!read) return false;
    const int kind = parameters.Acquisition().GetDataKind();
    if (kind == kKindInterferogram || kind == kKindSingleBeam || kind == kKindAbsorbance) return true;
    // Values beyond the last kind count as unknown too, so a kind name is asked for only up to
    // kKindArbitrarySpectrum.
    if (kind == kKindUnknown || kind > kKindArbitrarySpectrum)
        ShowMessage("Could not determine the kind of data in file " + path + ".");
    else
        ShowMessage("File " + path + " contains " + GetProcessingSourceKindName(kind) +
                    " data. The processing source file must contain interferogram, single beam or absorbance data.");
    return false;
}

// --- chemical setups -----------------------------------------------------------------------------

CKavApplicationDocument* CDocumentWindows::OpenChemicalSetupFile(const std::string& path)
{
    return AddChemicalSetup([&](IChemicalSetupDocumentFactory& f) { return f.OpenChemicalSetupDocument(path); });
}

CKavApplicationDocument* CDocumentWindows::NewChemicalSetup()
{
    return AddChemicalSetup([](IChemicalSetupDocumentFactory& f) { return f.NewChemicalSetupDocument(); });
}

// The common path of opening and making a setup; `make` picks the factory method to call. When it
// gives null, the general "Cannot open the document." box follows whatever the factory has already
// shown, and nothing is added.
CKavApplicationDocument* CDocumentWindows::AddChemicalSetup(
    const std::function<std::unique_ptr<CKavApplicationDocument>(IChemicalSetupDocumentFactory&)>& make)
{
    IChemicalSetupDocumentFactory* factory = m_chemicalSetups;
    if (!factory) {
        ShowMessage("Chemical setup documents are not available in this version.");
        return nullptr;
    }
    std::unique_ptr<CKavApplicationDocument> setup = make(*factory);
    if (!setup) {
        ShowMessage(LoadStringResource(59215));
        return nullptr;
    }
    // The setup must be in the list before its windows are made: the arrangement counts it among
    // the open documents and the handler for its last view looks for it there. The list holds
    // pointers, so the setup's address does not change when the vector grows.
    m_setups.push_back(std::move(setup));
    CKavApplicationDocument* document = m_setups.back().get();
    CreateChemicalSetupWindows(*document);
    return document;
}

void CDocumentWindows::CreateChemicalSetupWindows(CKavApplicationDocument& setup)
{
    CKavFrame* frame = MakeFrame("Chemical Setup", ViewClassOf("Chemical Setup"), &setup, true);
    // With no data document open this returns at once, and the setup keeps the place MakeFrame
    // gave it.
    ArrangeAllDocumentWindows();
    ScrollIntoView({frame});
    // The arrangement brings the data documents' windows to the top; the setup just opened
    // goes in front of them, active.
    if (frame && m_area) {
        frame->raise();
        m_area->setActiveSubWindow(frame);
    }
}

bool CDocumentWindows::IsOpenSetup(const CKavApplicationDocument* document) const
{
    // Only addresses are compared, so this may be asked about a setup that is already gone.
    return std::any_of(m_setups.begin(), m_setups.end(), [document](const auto& s) { return s.get() == document; });
}

std::vector<CKavApplicationDocument*> CDocumentWindows::GetChemicalSetups() const
{
    std::vector<CKavApplicationDocument*> setups;
    // The caller gets borrowed pointers: each is good until its setup is closed.
    for (const auto& setup : m_setups)
        setups.push_back(setup.get());
    return setups;
}

void CDocumentWindows::CloseChemicalSetup(CKavApplicationDocument& setup)
{
    auto found = std::find_if(m_setups.begin(), m_setups.end(), [&](const auto& s) { return s.get() == &setup; });
    if (found == m_setups.end())
        return;
    // While the mark is set, the handler for destroyed views knows that the program itself is
    // closing this document and does not queue a second closing. The earlier value is put back, so
    // a closing that runs inside another one leaves the outer mark intact.
    const CKavApplicationDocument* previous = m_closingDocument;
    m_closingDocument = &setup;
    ForgetFramesOf(&setup);
    m_closingDocument = previous;
    // Taken out of the list before it is destroyed at the end of the method, so the list never
    // offers a setup whose destructor is running.
    std::unique_ptr<CKavApplicationDocument> closing = std::move(*found);
    m_setups.erase(found);
}

int CDocumentWindows::CountOpenDocuments() const
{
    return m_documents.CountOpenDocuments() + static_cast<int>(m_setups.size());
}

void CDocumentWindows::OpenDocumentFiles(const std::vector<std::string>& paths)
{
    // Compared in lower case, so "A.DAT" is accepted. Each path is judged by itself: an unsuitable
    // one gets its box and the loop goes on with the next.
    static const char* const known[] = {"bgd", "dat", "rlt", "spc", "spi", "rad"};
    for (const std::string& path : paths) {
        const std::string extension = LowerCase(GetPathExtension(path));
        // Tested before the list of extensions, so that a macro gets its own explanation instead
        // of the text about an invalid extension.
        if (IsMacroFile(path)) {
            ShowMessage(MacroIsNotADocumentText(path));
            continue;
        }
        if (std::find(std::begin(known), std::end(known), extension) == std::end(known)) {
            std::string text = LoadStringResource(59216);
            text.replace(text.find("%1"), 2, "bgd, dat, rlt, spc, spi, or rad");
            ShowMessage(text);
            continue;
        }
        OpenDocumentFile(path);
    }
}

void CDocumentWindows::CreateDocumentWindows(CKavDoc& document)
{
    CreateDocumentView("Status", ViewClassOf("Status"), &document.Reads(), true);
    // Makes the window directly, without the enabling rule and the document's own command that
    // OpenWindow goes through.
    const auto show = [&](const char* name) { CreateDocumentView(name, ViewClassOf(name), &document.Reads(), true); };
    switch (document.Reads().GetDocumentKind()) {
    case kBackgroundDocument:
    case kCollectionDocument: show("Signal Interferogram"); break;
    case kAbsorbanceSourceDocument: show("Absorbance Spectrum"); break;
    case kTransmittanceSourceDocument: show("Transmittance Spectrum"); break;
    case kSingleBeamSourceDocument: show("Signal Single Beam Spectrum"); break;
    case kOtherSpectrumDocument: show("Arbitrary Spectrum"); break;
    case kProcessingDocument: {
        // The sub-headers in the result header decide which windows a processing document opens.
        // Without a header each test is false and only Status opens.
        const CResultHdr* header = document.Reads().GetResultHdr();
        const auto has = [header](EResultsSubHeader kind) { return header && header->IsSubHeaderFlagged(kind); };
        const bool cls = has(EResultsSubHeader::Cls);
        // A results file with NEA noise but no Cls part opens on the noise window; when both are
        // flagged, the Cls windows win.
        if (document.Reads().IsOpenedFromFile() && !cls && has(EResultsSubHeader::NeaNoise)) {
            OpenWindow(ID_WINDOW_NEA_NOISE, &document.Reads());
        } else if (cls) {
            OpenWindow(ID_WINDOW_CONCENTRATIONS, &document.Reads());
            OpenWindow(ID_WINDOW_HISTORY_GRAPHIC, &document.Reads());
            // Makes no second window: OpenWindow finds the one opened above and activates it, so
            // that Concentrations ends up in front of the history.
            OpenWindow(ID_WINDOW_CONCENTRATIONS, &document.Reads());
        }
        if (has(EResultsSubHeader::SpectralLibrarySearch)) {
            OpenWindow(ID_WINDOW_LIBRARY_SEARCH, &document.Reads());
            OpenWindow(ID_WINDOW_LIBRARY_SEARCH_HISTORY, &document.Reads());
            // The text window joins the search windows only when no concentration windows were
            // opened.
            if (!cls)
                OpenWindow(ID_WINDOW_LIBRARY_SEARCH_TEXT, &document.Reads());
        }
        break;
    }
    default: break;
    }
    ArrangeAllDocumentWindows();
    // Bands that leave the area's height put the last document's below its visible part.
    ScrollIntoView(GetFrames(&document.Reads()));
}

void CDocumentWindows::CloseAfterFrame(IDataViewDocument& document, std::function<void(CKavDoc&)> close)
{
    // Pointers are compared only: the document may be gone by the time the frame is done.
    const IDataViewDocument* wanted = &document;
    std::weak_ptr<bool> alive = m_alive;
    // Looks again after 100 ms and, while a frame is still being processed, sets the next timer
    // with the same `close`. The timer is bound to the application and can fire after this object
    // is gone, hence the weak pointer.
    QTimer::singleShot(100, QCoreApplication::instance(), [this, alive, wanted, close = std::move(close)]() mutable {
        if (alive.expired())
            return;
        // The cast only suits Resolve's parameter; the address is compared with the open documents
        // and not read through.
        CKavDoc* open = Resolve(const_cast<IDataViewDocument*>(wanted));
        if (!open || &open->Reads() != wanted)
            return;
        if (open->State().run.IsProcessingFrame())
            CloseAfterFrame(open->Reads(), std::move(close));
        else
            close(*open);
    });
}

void CDocumentWindows::CloseDocument(IDataViewDocument& document)
{
    // Marked as closing for the same reason as a chemical setup.
    const CKavApplicationDocument* previous = m_closingDocument;
    m_closingDocument = &document;
    ForgetFramesOf(&document);
    m_closingDocument = previous;
    // Comes last, because the views leave the document's observers while their frames are deleted
    // and need the document for that. Stopping the processing and telling the output files is not
    // done here; callers that need it do it first.
    m_documents.RemoveDocument(&document);
}

bool CDocumentWindows::CloseAllDocuments()
{
    CCloseDecision decision;
    // Ask goes through the data documents before any of them is closed; when it returns false,
    // nothing has been closed yet.
    return decision.Ask(m_documents.GetDocuments(), kStopForFrameClose) && CloseAllDocuments(decision);
}

bool CDocumentWindows::CloseAllDocuments(CCloseDecision& decision)
{
    if (!decision.CarryOut([this](CKavDoc& document) { CloseDocument(document.Reads()); }))
        return false;
    // The setups follow only when the decision about the data documents was carried out. Each call
    // removes the front entry, which ends the loop.
    while (!m_setups.empty())
        CloseChemicalSetup(*m_setups.front());
    return true;
}

// --- windows -------------------------------------------------------------------------------------

CKavDoc* CDocumentWindows::Resolve(IDataViewDocument* document) const
{
    // Null stands for the document of the active frame. Any other pointer is only compared, so a
    // document that is no longer open gives null.
    if (!document)
        return GetActiveDocument();
    for (CKavDoc* open : m_documents.GetDocuments())
        if (&open->Reads() == document)
            return open;
    return nullptr;
}

bool CDocumentWindows::IsOpen(const IDataViewDocument* document) const
{
    // Null is simply not open here; it does not stand for the active document as it does in
    // Resolve.
    const std::vector<CKavDoc*> documents = m_documents.GetDocuments();
    return std::any_of(documents.begin(), documents.end(),
                       [document](const CKavDoc* open) { return &open->Reads() == document; });
}

void CDocumentWindows::Prune()
{
    // A frame pointer turns null by itself when Qt deletes the frame. The remaining entries keep
    // their order, on which the numbers in the window titles depend.
    m_frames.erase(std::remove_if(m_frames.begin(), m_frames.end(),
                                  [](const CFrameEntry& entry) { return entry.frame.isNull(); }),
                   m_frames.end());
}

std::vector<CKavFrame*> CDocumentWindows::GetFrames(const CKavApplicationDocument* document) const
{
    std::vector<CKavFrame*> frames;
    // Null asks for the frames of all documents. Frames that are gone or have no view are left
    // out; the rest come in the order they were made.
    for (const CFrameEntry& entry : m_frames)
        if (entry.frame && (!document || entry.document == document) && entry.frame->GetView())
            frames.push_back(entry.frame);
    return frames;
}

CKavDoc* CDocumentWindows::GetFrameDocument(const CKavFrame* frame) const
{
    // A frame that belongs to a chemical setup gives null, since DataDocumentOf answers for data
    // documents only.
    for (const CFrameEntry& entry : m_frames)
        if (entry.frame == frame)
            return DataDocumentOf(entry.document);
    return nullptr;
}

CKavFrame* CDocumentWindows::GetFirstShownFrame(const CKavApplicationDocument* document) const
{
    // Without an area no frame is ever shown, so being enabled stands for being visible, as
    // MakeFrame sets it.
    for (CKavFrame* frame : GetFrames(document))
        if (m_area ? frame->isVisible() : frame->isEnabled())
            return frame;
    return nullptr;
}

CKavDoc* CDocumentWindows::GetActiveDocument() const { return GetFrameDocument(GetActiveFrame()); }

void CDocumentWindows::SetActiveFrame(CKavFrame* frame) { m_activeFrame = frame; }

CKavFrame* CDocumentWindows::GetActiveFrame() const
{
    // The area's own active window has precedence. When it has none, or one that is not a
    // CKavFrame, the frame remembered last is the answer.
    if (m_area)
        if (auto* frame = qobject_cast<CKavFrame*>(m_area->activeSubWindow()))
            return frame;
    return m_activeFrame;
}

CKavFrame* CDocumentWindows::ActivateDocumentView(const QString& windowName, IDataViewDocument* document)
{
    CKavDoc* doc = Resolve(document);
    if (!doc)
        return nullptr;
    for (CKavFrame* frame : GetFrames(&doc->Reads())) {
        if (frame->GetViewName() != windowName)
            continue;
        // A hidden frame is returned below without being shown or activated; a result other than
        // null says that the window exists, not that it is in front.
        if (frame->isVisible() || (!m_area && frame->isEnabled())) {
            if (frame->isMinimized())
                frame->showNormal();
            frame->raise();
            if (m_area) {
                m_area->setActiveSubWindow(frame);
                ScrollAreaToShow(*m_area, *frame);
            }
            SetActiveFrame(frame);
        }
        return frame;
    }
    return nullptr;
}

CKavFrame* CDocumentWindows::CreateDocumentView(const QString& windowName, const QString& viewClass,
                                                IDataViewDocument* document, bool activate)
{
    CKavDoc* doc = Resolve(document);
    if (!doc)
        return nullptr;
    return MakeFrame(windowName, viewClass, &doc->Reads(), activate);
}

CKavDoc* CDocumentWindows::FindDataDocument(const CKavApplicationDocument* document) const
{
    // Pointers are compared only: the document may be gone already.
    for (CKavDoc* open : m_documents.GetDocuments())
        if (&open->Reads() == document)
            return open;
    return nullptr;
}

void CDocumentWindows::WatchLastView(CKavView* view, CKavApplicationDocument* document)
{
    // Resolved now and kept for the handler: when `destroyed` is sent, the view has been reduced
    // to its QObject part and a dynamic_cast to the observer would fail.
    auto* observer = dynamic_cast<IDocumentObserver*>(view);
    if (observer)
        document->AddObserver(observer);
    std::weak_ptr<bool> alive = m_alive;
    // Runs for each view that is destroyed, however that came about. The window object or the
    // document may already be gone, so both are checked before the document is used.
    QObject::connect(view, &QObject::destroyed, [this, alive, document, observer] {
        if (alive.expired() || (!FindDataDocument(document) && !IsOpenSetup(document)))
            return;
        if (observer)
            document->RemoveObserver(observer);
        // The program is closing this document already; its views must not ask for another
        // closing.
        if (document == m_closingDocument)
            return;
        // The user closed the last window: the document closes with it, once the frame that
        // held the view is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, document] {
                // This part runs later from the event loop. Whatever was found when it was queued
                // may have changed, so this object and the document are looked up once more.
                if (alive.expired())
                    return;
                Prune();
                if (CKavDoc* doc = FindDataDocument(document)) {
                    // Asked again when it runs: a window of it may have opened while a frame was
                    // being processed.
                    const auto close = [this](CKavDoc& closing) {
                        if (closing.Reads().GetViewCount() > 1)
                            return;
                        // Processing is stopped first, then the output files are told, and only
                        // then does the document go.
                        closing.RunControl().StopProcessing("Stop since closing a frame window", true);
                        closing.OutputFiles().OnCloseDocument();
                        CloseDocument(closing.Reads());
                    };
                    // A document cannot go while one of its frames is being processed;
                    // CloseAfterFrame waits for the end and calls the same function.
                    if (doc->State().run.IsProcessingFrame())
                        CloseAfterFrame(doc->Reads(), close);
                    else
                        close(*doc);
                } else if (IsOpenSetup(document) && GetFrames(document).empty()) {
                    // A setup closes only when none of its frames is left.
                    CloseChemicalSetup(*const_cast<CKavApplicationDocument*>(document));
                }
            },
            Qt::QueuedConnection);
    });
}

namespace {

void KeepInside(QMdiSubWindow& frame, const QRect& visible)
{
    // With no visible size the limits below would shrink the frame to nothing.
    if (visible.isEmpty())
        return;
    QRect place = frame.geometry();
    // Shrunk before it is moved: std::clamp needs a lower limit that does not exceed the upper
    // one, which holds only once the frame is no larger than the visible part.
    place.setWidth(std::min(place.width(), visible.width()));
    place.setHeight(std::min(place.height(), visible.height()));
    // QRect::right() is the last pixel inside, hence the + 1. With 1000 pixels visible from 0, a
    // frame 300 wide at 900 may start at 999 + 1 - 300 = 700 at most and moves there.
    place.moveLeft(std::clamp(place.left(), visible.left(), visible.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), visible.top(), visible.bottom() + 1 - place.height()));
    if (place != frame.geometry())
        frame.setGeometry(place);
}

} // namespace

CKavFrame* CDocumentWindows::MakeFrame(const QString& windowName, const QString& viewClass,
                                       CKavApplicationDocument* doc, bool activate)
{
    // A class for which no view is made still gets a frame, with a placeholder that bears the
    // window's name.
    std::unique_ptr<CKavView> view = CViewRegistry::Instance().Create(viewClass, m_viewContext);
    if (!view)
        view = std::make_unique<CPlaceholderView>(windowName);
    CKavView* rawView = view.get();
    rawView->SetViewTitle(windowName);
    rawView->SetDocument(doc);
    rawView->SetContextMenuHandler(m_viewContextMenu);
    WatchLastView(rawView, doc);

    auto* frame = new CKavFrame;
    // Closing the frame deletes it and its view with it. That is what starts the handler set up by
    // WatchLastView and empties the frame's entry in m_frames.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->SetViewName(windowName);
    // The frame owns the view from here on; rawView stays good as long as the frame lives.
    frame->SetView(view.release());
    m_frames.push_back({frame, doc});
    frame->setWindowTitle(windowName);
    if (m_area) {
        m_area->addSubWindow(frame);
        const QRect area = ClientRect({});
        frame->PlaceInClient(area);
        // A new window opens clear of the corner the floating device status boxes keep.
        if (const QRect corner = KeptCorner(area); !corner.isEmpty() && frame->geometry().intersects(corner)) {
            std::vector<QRect> places{frame->geometry()};
            if (!MakeRoomForCorner(places, corner)) {
                // The failed try may have changed the place, so the second one starts again from
                // the frame's own geometry.
                places = {frame->geometry()};
                PressLeftOf(places, area, corner);
            }
            frame->setGeometry(places.front());
        }
    } else {
        // The same fixed rectangle that ClientRect gives when there is no area.
        frame->PlaceInClient(QRect(0, 0, 1000, 600));
    }
    // Called when the view has its document, its frame and a place.
    rawView->OnInitialUpdate();
    // The view may have placed its frame itself (the Status panel): a new window opens where
    // it can be seen, inside the area's visible part and whole when it fits.
    if (m_area)
        KeepInside(*frame, ClientRect({}));
    if (activate) {
        // Enabled stands for shown when there is no area, so it is set in both cases.
        frame->setEnabled(true);
        if (m_area) {
            frame->show();
            m_area->setActiveSubWindow(frame);
        }
        SetActiveFrame(frame);
    } else {
        frame->setEnabled(false);
        frame->hide();
    }
    // A further window of the same name changes the title of the first one too, so all of that
    // name are titled together.
    RetitleViewFrames(windowName, doc);
    return frame;
}

bool CDocumentWindows::IsDisplayCommandEnabled(unsigned commandId, const IDataViewDocument* document) const
{
    const CDisplayCommand* command = FindDisplayCommand(commandId);
    if (!command)
        return false;
    // With neither a given nor an active document the facts stay at their defaults, and only the
    // commands with the rule Always are enabled.
    const CKavDoc* active = document ? nullptr : GetActiveDocument();
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    return ::IsDisplayCommandEnabled(*command, GetDisplayFacts(active ? &active->Reads() : document));
}

bool CDocumentWindows::OpenWindow(unsigned commandId, IDataViewDocument* document)
{
    CKavDoc* doc = Resolve(document);
    const CDisplayCommand* command = FindDisplayCommand(commandId);
    if (!command || !doc || !::IsDisplayCommandEnabled(*command, GetDisplayFacts(&doc->Reads())))
        return false;
    // The document's own window commands load what the window shows (in playback) first.
    if (doc->HandlesCommand(static_cast<int>(commandId)) && !m_inDocumentCommand) {
        // The document's command may itself call OpenWindow with this id. The flag makes that
        // inner call skip the command and go straight to the window, which prevents an endless
        // round.
        m_inDocumentCommand = true;
        doc->OnCommand(static_cast<int>(commandId));
        m_inDocumentCommand = false;
    }
    const QString name = QString::fromLatin1(command->windowName);
    // Also finds a window that the document's command has just opened, so no second one is made.
    if (!ActivateDocumentView(name, &doc->Reads()))
        CreateDocumentView(name, QString::fromLatin1(command->viewClass), &doc->Reads(), true);
    return true;
}

void CDocumentWindows::CloseWindow(const QString& windowName, IDataViewDocument* document)
{
    CKavDoc* doc = Resolve(document);
    if (!doc)
        return;
    // Only the first window of the name is closed. The loop runs over a copy of the list, so
    // changes to m_frames do not disturb it. The close goes the same way as one by the user, and
    // the document may follow its last view.
    for (CKavFrame* frame : GetFrames(&doc->Reads()))
        if (frame->GetViewName() == windowName) {
            frame->close();
            Prune();
            return;
        }
}

QRect CDocumentWindows::ClientRect(QRect client) const
{
    // A null rectangle means that none was given. Sub-windows are placed in the coordinates of the
    // area's viewport, so its rectangle starts at 0, 0.
    if (!client.isNull())
        return client;
    if (m_area)
        return QRect(QPoint(0, 0), m_area->viewport()->size());
    return QRect(0, 0, 1000, 600);
}

namespace {

// The frame width that shows the status text whole: the text's drawn width (drawn once now
// when the view has not painted yet) and what the frame takes around its view.
int WantedStatusWidth(CKavFrame& frame)
{
    auto* view = dynamic_cast<CFontScrollView*>(frame.GetKavView());
    if (!view) return 0;
    if (view->GetDrawnExtent().width() <= 0) view->viewport()->grab();
    const int text = view->GetDrawnExtent().width();
    if (text <= 0) return 0;
    const int around = frame.width() - view->viewport()->width();
    // A text 300 wide in a frame of 260 with a viewport of 240 and a scroll bar of 16 gives 300 +
    // 20 + 16 + 4 = 340. The scroll bar is counted even when it is not showing.
    return text + std::max(around, 0) + view->verticalScrollBar()->sizeHint().width() + 4;
}

std::vector<CArrangedFrame> Describe(const std::vector<CKavFrame*>& frames, bool headless)
{
    std::vector<CArrangedFrame> described;
    // One entry for each frame in the same order, because Apply matches the two lists by index.
    for (CKavFrame* frame : frames) {
        CArrangedFrame entry;
        entry.role = RoleOf(frame->GetViewName());
        const CKavView* view = frame->GetKavView();
        entry.arrangeable = !view || view->IsArrangeable();
        entry.visible = headless ? frame->isEnabled() : frame->isVisible();
        entry.minimised = frame->isMinimized();
        // Measured only with an area, as it may have to paint the view.
        if (entry.role == EFrameRole::Status && !headless)
            entry.wantedWidth = WantedStatusWidth(*frame);
        described.push_back(entry);
    }
    return described;
}

void Apply(const std::vector<CKavFrame*>& frames, const std::vector<CArrangedFrame>& described)
{
    // Frames that the arrangement did not move keep both their place and their stacking. The moved
    // ones are raised in turn, so the last of them ends on top.
    for (size_t i = 0; i < frames.size(); ++i)
        if (described[i].moved) {
            frames[i]->setGeometry(described[i].place);
            frames[i]->raise();
        }
}

} // namespace

QRect CDocumentWindows::KeptCorner(const QRect& area) const
{
    // Clipped to the area; empty when no corner is kept, when there is no area or when the two do
    // not meet.
    return m_keptCorner && m_area ? m_keptCorner() & area : QRect();
}

namespace {

// Arranges with the whole area, then makes room for the kept corner; when a frame would get
// too small for that, arranges again left of the corner, its full column kept free.
void ArrangeAroundCorner(std::vector<CArrangedFrame>& frames, const QRect& area, const QRect& corner,
                         const std::function<void(std::vector<CArrangedFrame>&, const QRect&)>& arrange)
{
    // Tried on a copy, so that the second arrangement starts from the untouched descriptions.
    std::vector<CArrangedFrame> placed = frames;
    arrange(placed, area);
    if (!MakeRoomForCorner(placed, corner)) {
        placed = frames;
        // This constructor takes the last pixel inside: a corner starting at 800 makes the area
        // end at 799, just left of it.
        arrange(placed, QRect(area.topLeft(), QPoint(corner.left() - 1, area.bottom())));
    }
    frames = placed;
}

} // namespace

void CDocumentWindows::ArrangeDocumentWindows(IDataViewDocument* document, QRect client)
{
    CKavDoc* doc = Resolve(document);
    if (!doc)
        return;
    const std::vector<CKavFrame*> frames = GetFrames(&doc->Reads());
    std::vector<CArrangedFrame> described = Describe(frames, !m_area);
    const QRect area = ClientRect(client);
    // Only the descriptions change here; the frames themselves move in Apply.
    ArrangeAroundCorner(described, area, KeptCorner(area), ArrangeDocumentFrames);
    ScrollToOrigin();
    Apply(frames, described);
}

void CDocumentWindows::ArrangeOriginalDocumentWindows(IDataViewDocument* document, QRect client)
{
    CKavDoc* doc = Resolve(document);
    if (!doc)
        return;
    const std::vector<CKavFrame*> frames = GetFrames(&doc->Reads());
    std::vector<CArrangedFrame> described = Describe(frames, !m_area);
    const QRect area = ClientRect(client);
    // Differs from ArrangeDocumentWindows only in the arranging function handed over.
    ArrangeAroundCorner(described, area, KeptCorner(area), ArrangeOriginalFrames);
    ScrollToOrigin();
    Apply(frames, described);
}

std::vector<std::vector<CArrangedFrame>> CDocumentWindows::ArrangeAllIn(const std::vector<std::vector<CArrangedFrame>>& described,
                                                                        QRect area, int bands, bool viewport) const
{
    // A band whose windows need more height than its share grows; the ones below move down.
    const auto arrange = [&](std::vector<std::vector<CArrangedFrame>>& placed) {
        // Each band starts where the one before it ended, and the result is the end of the last.
        // In 600 pixels three bands have 200 each; if the first takes 260, the others start at 260
        // and 460 and the last ends at 660, which overflows. `bands` must be at least 1.
        int top = area.top();
        for (std::vector<CArrangedFrame>& band : placed)
            top += ArrangeDocumentBandAt(band, area, top, area.height() / bands);
        return top;
    };
    std::vector<std::vector<CArrangedFrame>> placed = described;
    const bool overflows = arrange(placed) > area.top() + area.height();
    if (overflows && bands > 1) {
        // Bands too low for the charts: the documents side by side instead, each in a column
        // of the area's full height, when their charts keep their least size there.
        std::vector<std::vector<CArrangedFrame>> columns = described;
        bool fit = true;
        for (size_t k = 0; k < columns.size() && fit; ++k) {
            // Both edges come from the index instead of adding up a rounded width, so no pixel is
            // lost: 1000 pixels in three columns give the edges 0, 333, 666 and 1000.
            const int x = area.left() + static_cast<int>(k) * area.width() / bands;
            const int next = area.left() + static_cast<int>(k + 1) * area.width() / bands;
            fit = ArrangeDocumentColumnAt(columns[k], x, area.top(), next - x, area.height());
        }
        // When even one column is too narrow, the columns are dropped and the bands computed above
        // are used.
        if (fit) return columns;
    }
    // Bands that leave the area bring the area's scroll bar: the windows keep clear of it.
    if (overflows && m_area && viewport && !m_area->verticalScrollBar()->isVisible()) {
        area.setWidth(area.width() - m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area));
        placed = described;
        arrange(placed);
    }
    return placed;
}

void CDocumentWindows::ArrangeAllDocumentWindows(QRect client)
{
    // The data documents take the first bands; a chemical setup's band stays empty.
    const std::vector<CKavDoc*> documents = m_documents.GetDocuments();
    // Setups alone are not arranged, and the number of bands below cannot be zero.
    if (documents.empty())
        return;
    const QRect area = ClientRect(client);
    std::vector<std::vector<CKavFrame*>> frames;
    std::vector<std::vector<CArrangedFrame>> described;
    for (CKavDoc* document : documents) {
        frames.push_back(GetFrames(&document->Reads()));
        described.push_back(Describe(frames.back(), !m_area));
    }
    // Never less than the number of data documents, so each of them has a band or column of its
    // own.
    const int bands = CountOpenDocuments();
    std::vector<std::vector<CArrangedFrame>> placed = ArrangeAllIn(described, area, bands, client.isNull());
    const QRect corner = KeptCorner(area);
    bool roomy = true;
    // Stops at the first band that cannot make room, since the whole placing is then discarded and
    // made again left of the corner.
    for (std::vector<CArrangedFrame>& band : placed)
        roomy = roomy && MakeRoomForCorner(band, corner);
    if (!roomy)
        placed = ArrangeAllIn(described, QRect(area.topLeft(), QPoint(corner.left() - 1, area.bottom())), bands, client.isNull());
    // Up to here only descriptions were changed; the frames move from this point on, when the area
    // stands at its origin.
    ScrollToOrigin();
    for (size_t k = 0; k < frames.size(); ++k)
        Apply(frames[k], placed[k]);
}

void CDocumentWindows::ScrollToOrigin()
{
    // The places count from the area's top-left: an area scrolled down would put the first
    // band below the top and leave an empty stretch above it.
    if (!m_area)
        return;
    m_area->verticalScrollBar()->setValue(0);
    m_area->horizontalScrollBar()->setValue(0);
}

namespace {

// How far to scroll for a span from `start` of `length` to show in a view of `visible`: none
// when it is in sight; else as little as brings it in, its start first when it is the longer.
int ScrollToShow(int start, int length, int visible)
{
    if (start < 0)
        return start;
    // With 600 visible, a span from 500 of length 200 ends at 700 and scrolls by 100. One from 100
    // of length 800 counts as 600 long, also ends at 700 and scrolls by 100, which puts its start
    // at the top edge.
    const int end = start + std::min(length, visible);
    return end > visible ? end - visible : 0;
}

} // namespace

namespace {

void ScrollAreaToShow(QMdiArea& area, const QRect& shown)
{
    // Empty when there was no window to show; the area then stays where it is.
    if (shown.isEmpty())
        return;
    const QSize view = area.viewport()->size();
    QScrollBar* vertical = area.verticalScrollBar();
    // The rectangle counts from the visible top-left corner, so the distance is added to the
    // present value. The scroll bar limits the sum to its own range.
    vertical->setValue(vertical->value() + ScrollToShow(shown.top(), shown.height(), view.height()));
    QScrollBar* horizontal = area.horizontalScrollBar();
    horizontal->setValue(horizontal->value() + ScrollToShow(shown.left(), shown.width(), view.width()));
}

} // namespace

void ScrollAreaToShow(QMdiArea& area, const QMdiSubWindow& window)
{
    // The geometry of a sub-window is relative to the viewport, as the rectangle version expects.
    if (window.isVisible())
        ScrollAreaToShow(area, window.geometry());
}

void CDocumentWindows::ScrollIntoView(const std::vector<CKavFrame*>& frames)
{
    if (!m_area)
        return;
    // Grows to the rectangle around all windows on show, leaving out hidden and minimized ones. If
    // it is larger than the view, its top-left part is what comes into sight.
    QRect shown;
    for (CKavFrame* frame : frames)
        if (frame && frame->isVisible() && !frame->isMinimized())
            shown |= frame->geometry();
    ScrollAreaToShow(*m_area, shown);
}

void CDocumentWindows::RetitleViewFrames(const QString& windowName, CKavApplicationDocument* document)
{
    std::vector<CKavFrame*> named;
    for (CKavFrame* frame : GetFrames(document))
        if (frame->GetViewName() == windowName)
            named.push_back(frame);
    // A window that is the only one of its name has a plain title; two or more are numbered from 1
    // in the order they were made. When one of two is gone, the next call gives the other its
    // plain title back.
    if (named.size() == 1) {
        named.front()->SetViewTitle();
        return;
    }
    for (size_t i = 0; i < named.size(); ++i)
        named[i]->SetNumberedViewTitle(static_cast<int>(i + 1));
}

void CDocumentWindows::UpdateAllViewTitles()
{
    std::vector<CKavApplicationDocument*> all;
    for (CKavDoc* document : m_documents.GetDocuments()) {
        document->Opening().UpdateTitle();
        all.push_back(&document->Reads());
    }
    for (const auto& setup : m_setups)
        all.push_back(setup.get());
    for (CKavApplicationDocument* document : all) {
        // Each name is collected once, because RetitleViewFrames deals with all frames of a name
        // in one call.
        std::vector<QString> names;
        for (CKavFrame* frame : GetFrames(document))
            if (std::find(names.begin(), names.end(), frame->GetViewName()) == names.end())
                names.push_back(frame->GetViewName());
        for (const QString& name : names)
            RetitleViewFrames(name, document);
    }
}

void CDocumentWindows::UpdateAllDocumentViews()
{
    for (CKavDoc* document : m_documents.GetDocuments())
        document->Reads().UpdateAllViews(nullptr);
    for (const auto& setup : m_setups)
        setup->UpdateAllViews(nullptr);
}

std::string CDocumentWindows::GetDocumentLocationName(const std::string& path) const
{
    for (CKavDoc* document : m_documents.GetDocuments()) {
        // The first document with this path decides, upper and lower case being equal. If it has
        // no processing source the result is empty and the search ends.
        if (LowerCase(document->Reads().GetPathName()) != LowerCase(path))
            continue;
        const CSpectrum* source = document->Reads().GetProcessingSource();
        return source ? source->GetSourceParameters().Acquisition().Site().GetRetroLocationName() : std::string();
    }
    return {};
}

void CDocumentWindows::ForgetFramesOf(const CKavApplicationDocument* document)
{
    // Deleting a frame destroys its view and runs the handler from WatchLastView. The callers set
    // m_closingDocument beforehand, so that handler queues no closing, and the list is pruned only
    // after the loop, which keeps its iteration valid.
    for (CFrameEntry& entry : m_frames) {
        if (entry.document != document || !entry.frame)
            continue;
        CKavFrame* frame = entry.frame;
        // Emptied before the frame is deleted, so that nothing which looks through m_frames
        // meanwhile finds a frame that is being destroyed.
        entry.frame = nullptr;
        frame->hide();
        delete frame; // its view goes with it and leaves the document's observers
    }
    Prune();
}
