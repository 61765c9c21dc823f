/*
 * Puts windows, prompts and commands around a CChemicalSetupDocument, which holds the data and
 * does the reading and writing. A menu command reaches OnCommand, which either runs an editor and
 * updates the views or shows a window through the DisplayCommands table. CreateWindow ties each
 * new view to the document as an observer and watches its frame, so that closing the last one can
 * ask to save and then emit LastWindowClosed. The factory configures a document before it loads or
 * starts a setup.
 */
#include "app/chemical-setup/chemical_setup_application_document.h"

#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/library-search/spectral_library_search_parameters.h"
#include "app/document/kav_doc.h"
#include "app/windows/chemical_setup_documents.h"
#include "core/spectra/spectrum.h"
#include "platform/regular_file.h"
#include "platform/user_interaction.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "processing/execution/analysis_setup_dialog.h"
#include "processing/ui/analysis_setup_dialog.h"
#include "processing/ui/chemical_setup_commands.h"
#include "setup/chemical-setup-views/adaptive_background_filtering_setup_view.h"
#include "setup/chemical-setup-views/molecule_setup_view.h"
#include "setup/configuration-dialogs/processing_source_parameters_pages.h"
#include "setup/name-selection/adaptive_background_filtering_dialog.h"
#include "setup/region-map/molecule_graphical_setup_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>

namespace {

// The library search parameters of a set's search algorithm, as the chemical sets its
// definitions load from; none for another algorithm.
std::unique_ptr<IClsChemicalSets> CopyLibrarySearchParameters(const CAlgorithm& algorithm)
{
    const auto* search = dynamic_cast<const CSpectralLibrarySearchAlgorithm*>(&algorithm);
    if (!search) return nullptr;
    return std::make_unique<CSpectralLibrarySearchAlgorithmParameters>(search->GetParameters());
}

bool RunSourceParametersSheet(CProcessingSourceParameters& parameters)
{
    CProcessingSourceParametersSheet sheet(parameters, true, QApplication::activeWindow());
    return sheet.exec() == QDialog::Accepted;
}

std::string AskSaveAsPath(const std::string& title)
{
    CPersistentFileDialog dialog(title.c_str(), true, false, "spi", "*.spi", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                                 "Signal Processing Info (*.spi)|*.spi|All Files (*.*)|*.*||",
                                 QApplication::activeWindow());
    // An empty result stands for cancel, and SaveModified then treats the save as not done.
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

// The names have to agree with the viewClass column of DisplayCommands; an unknown one gives null,
// and CreateWindow then makes nothing.
CKavView* MakeView(const QString& viewClass)
{
    if (viewClass == "CMoleculeSetupView") return MakeMoleculeSetupView();
    if (viewClass == "CMoleculeGraphicalSetupView") return MakeMoleculeGraphicalSetupView();
    if (viewClass == "CAdaptiveBackgroundFilteringSetupView") return MakeAdaptiveBackgroundFilteringSetupView();
    return nullptr;
}

CKavFrame* FrameOf(QWidget* view)
{
    // The search starts at the view itself and climbs, since a view may sit several widgets deep
    // in its frame.
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame;
    return nullptr;
}
} // namespace

const std::vector<CChemicalSetupApplicationDocument::CDisplay>& CChemicalSetupApplicationDocument::DisplayCommands()
{
    // HandlesCommand and ShowWindow both read this table. The window name is also the key
    // FindWindow compares with a view's GetViewName, so the two must be equal or each command
    // would make another window. A new row also needs its class in MakeView.
    static const std::vector<CDisplay> commands = {
        {ID_WINDOW_CHEMICAL_SETUP, CMoleculeSetupView::kViewName, "CMoleculeSetupView"},
        {ID_WINDOW_CHEMICAL_REGION_INFO, CMoleculeGraphicalSetupView::kWindowName, "CMoleculeGraphicalSetupView"},
        {ID_WINDOW_ADAPTIVE_BACKGROUND_FILTERING_SETUP, CAdaptiveBackgroundFilteringSetupView::kViewName,
         "CAdaptiveBackgroundFilteringSetupView"},
    };
    return commands;
}

std::optional<std::vector<CFrequencyRange>> CChemicalSetupApplicationDocument::GetClsRegionRanges() const
{
    const CClsAlgorithmParameters* cls = m_setup.GetClsAlgorithmParameters();
    // No value means there are no CLS parameters, which differs from parameters with an empty list
    // of ranges.
    return cls ? std::optional(cls->GetRegionRanges()) : std::nullopt;
}

std::vector<std::string> CChemicalSetupApplicationDocument::GetClsChemicalNames() const
{
    const CClsAlgorithmParameters* cls = m_setup.GetClsAlgorithmParameters();
    // Here the two cases look alike: no parameters and no names both give an empty list.
    return cls ? cls->GetNames() : std::vector<std::string>{};
}

void CChemicalSetupApplicationDocument::SetSourceParametersEditor(SourceParametersEditor editor)
{
    // The member is never left empty, so OnCommand can call it without a test.
    m_sourceParametersEditor = editor ? std::move(editor) : SourceParametersEditor(RunSourceParametersSheet);
}

void CChemicalSetupApplicationDocument::SetSignalProcessingEditor(ChemicalSetupSignalProcessingEditor editor)
{
    m_signalProcessingEditor =
        editor ? std::move(editor) : ChemicalSetupSignalProcessingEditor(RunChemicalSetupSignalProcessingDialog);
}

void CChemicalSetupApplicationDocument::SetSaveAsChooser(SaveAsChooser chooser)
{
    m_saveAsChooser = chooser ? std::move(chooser) : SaveAsChooser(AskSaveAsPath);
}

CChemicalSetupApplicationDocument::CChemicalSetupApplicationDocument(const CUserEditors* algorithmEditors)
    : m_questions(algorithmEditors),
      m_setup(CopyLibrarySearchParameters),
      m_saveAsChooser(AskSaveAsPath),
      m_sourceParametersEditor(RunSourceParametersSheet),
      m_signalProcessingEditor(RunChemicalSetupSignalProcessingDialog)
{
    // The set is given the address of m_questions, which is declared before m_setup and so is
    // built earlier and destroyed later.
    m_setup.GetSet().AskThrough(&m_questions);
}

CChemicalSetupApplicationDocument::~CChemicalSetupApplicationDocument()
{
    // Frames go while m_setup and the observer list still exist, because their views may read the
    // document to the end. Entries of frames that were closed earlier have turned null.
    for (const QPointer<CKavFrame>& frame : m_frames) {
        if (!frame) continue;
        frame->removeEventFilter(this);
        delete frame.data();
    }
}

bool CChemicalSetupApplicationDocument::OnOpenDocument(const std::string& path, const SNetworkShares& shares)
{
    // A FIFO would block the read for good, a device never ends, a share may not answer.
    if (const std::string notAFile = CheckRegularFile(path, shares); !notAFile.empty()) {
        ShowMessage("Failed to open document: " + notAFile);
        return false;
    }
    const bool opened = m_setup.OnOpenDocument(path);
    // The report is shown on success as well, so remarks about a file that did open are not lost.
    ShowUserReport(m_setup.GetReport());
    return opened;
}

bool CChemicalSetupApplicationDocument::OnNewDocument()
{
    const bool made = m_setup.OnNewDocument();
    ShowUserReport(m_setup.GetReport());
    return made;
}

bool CChemicalSetupApplicationDocument::OnSaveDocument(const std::string& path)
{
    CUserReport report;
    const bool saved = m_setup.OnSaveDocument(path, report);
    ShowUserReport(report);
    if (!saved) return false;
    // Titles are refreshed after a successful write alone, as the document's title and path may
    // have changed with it.
    RetitleFrames();
    return true;
}

bool CChemicalSetupApplicationDocument::SaveModified()
{
    if (!m_setup.IsModified()) return true;
    const MessageAnswer answer =
        UserInteraction().ShowMessageBox("Save changes to " + GetTitle() + "?", MessageButtons::YesNoCancel,
                                         MessageIcon::Exclamation);
    if (answer == MessageAnswer::Cancel) return false;
    // The changes are dropped by going on; the document itself stays marked as modified.
    if (answer == MessageAnswer::No) return true;
    std::string path = GetPathName();
    if (path.empty()) path = m_saveAsChooser("Save As");
    // An untitled setup has asked for a path above. Cancelling there leaves it empty and returns
    // false, just like Cancel in the prompt.
    return !path.empty() && OnSaveDocument(path);
}

// The closing frame's view is still counted. With two views one remains, so nothing is asked; with
// one, the prompt decides.
bool CChemicalSetupApplicationDocument::CanCloseFrame() { return GetViewCount() >= 2 || SaveModified(); }

const CSpectralLibrarySearchAlgorithmParameters* CChemicalSetupApplicationDocument::GetSpectralLibrarySearchParameters() const
{
    // The cast gives null both when there are no library search sets and when they are of another
    // kind.
    return dynamic_cast<const CSpectralLibrarySearchAlgorithmParameters*>(m_setup.GetLibrarySearchChemicalSets());
}

bool CChemicalSetupApplicationDocument::HandlesCommand(int id) const
{
    if (id == ID_SETUP_PROCESSING_SOURCE || id == kIdSignalProcessingInformation) return true;
    for (const CDisplay& display : DisplayCommands())
        if (display.id == id) return true;
    return false;
}

bool CChemicalSetupApplicationDocument::IsCommandEnabled(int id) const { return HandlesCommand(id); }

bool CChemicalSetupApplicationDocument::OnCommand(int id)
{
    switch (id) {
    // Without a processing source the editor is not called. The command counts as handled in that
    // case and after a cancel, too.
    case ID_SETUP_PROCESSING_SOURCE:
        // The processing source is not part of the file: the document stays unmodified.
        if (m_setup.GetProcessingSource() && m_sourceParametersEditor(m_setup.GetProcessingSource()->GetSourceParameters()))
            UpdateAllViews(nullptr, EUpdateHint::kSetup);
        return true;
    case kIdSignalProcessingInformation:
        if (EditChemicalSetupSignalProcessingInformation(m_setup, m_signalProcessingEditor)) UpdateAllViews(nullptr, EUpdateHint::kSetup);
        return true;
    default:
        // The two editing commands are dealt with above, so an id that passes this test belongs to
        // a window in the table.
        if (!HandlesCommand(id)) return false;
        ShowWindow(id);
        return true;
    }
}

CKavFrame* CChemicalSetupApplicationDocument::FindWindow(const QString& windowName) const
{
    for (IDocumentObserver* observer : GetObservers()) {
        if (QString::fromStdString(observer->GetViewName()) != windowName) continue;
        // A matching view that is no widget or has no frame does not end the search; a later
        // observer may still fit.
        if (CKavFrame* frame = FrameOf(dynamic_cast<QWidget*>(observer))) return frame;
    }
    return nullptr;
}

CKavFrame* CChemicalSetupApplicationDocument::ShowWindow(int commandId)
{
    for (const CDisplay& display : DisplayCommands()) {
        if (display.id != commandId) continue;
        if (CKavFrame* frame = FindWindow(display.windowName)) {
            // Raising alone would leave a minimized frame as an icon.
            if (frame->isMinimized()) frame->showNormal();
            frame->raise();
            // A frame placed without a document area has no mdiArea to activate it in.
            if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
            return frame;
        }
        return CreateWindow(display.windowName, display.viewClass);
    }
    return nullptr;
}

CKavFrame* CChemicalSetupApplicationDocument::CreateWindow(const QString& windowName, const QString& viewClass)
{
    CKavView* view = MakeView(viewClass);
    if (!view) return nullptr;
    auto* frame = new CChemicalSetupFrame;
    // Closing deletes the frame, which is why m_frames holds QPointers.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->SetViewName(windowName);
    frame->SetView(view);
    // Services, title and document are set before OnInitialUpdate, so the view can already use
    // them there.
    view->SetServices(m_viewServices);
    view->SetViewTitle(windowName);
    view->SetDocument(this);
    if (auto* observer = dynamic_cast<IDocumentObserver*>(view)) {
        AddObserver(observer);
        // When destroyed is emitted the object is no more than a QObject and could not be cast, so
        // the observer pointer is taken beforehand. The removal comes before the count, so the
        // last view to go brings it to 0 and emits the signal.
        connect(view, &QObject::destroyed, this, [this, observer] {
            RemoveObserver(observer);
            if (GetObserverCount() == 0) emit LastWindowClosed();
        });
    }
    // Without the filter a close would not reach CanCloseFrame and changes could go unasked.
    frame->installEventFilter(this);
    m_frames.emplace_back(frame);
    // A placer takes over both position and showing; the defaults below are for a frame standing
    // alone.
    if (m_framePlacer) {
        m_framePlacer(*frame);
    } else {
        frame->PlaceInClient(QRect(0, 0, 900, 600));
        frame->show();
    }
    view->OnInitialUpdate();
    if (auto* observer = dynamic_cast<IDocumentObserver*>(view)) observer->OnUpdate(nullptr, EUpdateHint::kFullRefresh);
    frame->SetViewTitle();
    return frame;
}

std::vector<CKavFrame*> CChemicalSetupApplicationDocument::GetFrames() const
{
    std::vector<CKavFrame*> frames;
    // Closed frames stay in the list as null entries and are skipped here.
    for (const QPointer<CKavFrame>& frame : m_frames)
        if (frame) frames.push_back(frame.data());
    return frames;
}

void CChemicalSetupApplicationDocument::RetitleFrames()
{
    for (CKavFrame* frame : GetFrames()) frame->SetViewTitle();
}

bool CChemicalSetupApplicationDocument::eventFilter(QObject* watched, QEvent* event)
{
    // CanCloseFrame comes last because it may open the save prompt, which must appear for a
    // frame's close and no other event. On refusal, ignore() tells the closing code that the frame
    // stays, and true keeps the event from the frame. For example, Cancel at the last window
    // leaves it open.
    if (event->type() == QEvent::Close && qobject_cast<CKavFrame*>(watched) && !CanCloseFrame()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<CChemicalSetupApplicationDocument> CChemicalSetupDocumentFactory::MakeDocument() const
{
    // The order matters: all settings are in place before the callers load or create the setup.
    // Later changes to the factory do not reach documents already made.
    auto document = std::make_unique<CChemicalSetupApplicationDocument>(m_algorithmEditors);
    document->SetFramePlacer(m_framePlacer);
    document->SetViewServices(m_viewServices);
    // An editor never set on the factory is empty, and the document then falls back to its own
    // sheet.
    document->SetSourceParametersEditor(m_sourceParametersEditor);
    document->GetSetup().GetSet().ShowProgressOn(m_progressDisplay);
    document->GetSetup().GetSet().DrawBuffersFrom(m_memoryPool);
    return document;
}

std::unique_ptr<CKavApplicationDocument> CChemicalSetupDocumentFactory::OpenChemicalSetupDocument(const std::string& path)
{
    auto document = MakeDocument();
    // OnOpenDocument has already shown the reason, so null needs no further message from the
    // caller; the half-made document is destroyed here.
    if (!document->OnOpenDocument(path, m_networkShares)) return nullptr;
    return document;
}

std::unique_ptr<CKavApplicationDocument> CChemicalSetupDocumentFactory::NewChemicalSetupDocument()
{
    auto document = MakeDocument();
    // As with opening, the report has been shown by the time null is returned.
    if (!document->OnNewDocument()) return nullptr;
    return document;
}
