// The main frame's side of the views' commands (see view_commands.h).

#include "app/shell/view_commands.h"
#include "app/shell/print_setup_dialog.h"

#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/option_commands.h"
#include "app/shell/station_device_windows.h"
#include "plotting/widgets/progress_tool_bar.h"

#include "app/chemical-setup/chemical_setup_application_document.h"
#include "app/document/kav_doc.h"
#include "app/shell/command_ids.h"
#include "app/shell/main_frame_status_bar.h"
#include "app/windows/document_windows.h"
#include "core/spectra/scan_header.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/future_scan_time_warning_dialog.h"
#include "platform/status_reporting.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>

#include <cstdlib>
#include <cstring>

namespace {

// Bits for the kinds of document a menu entry belongs to, kBoth being 1 | 2 = 3. An entry
// registered with 0 belongs to no kind, and UpdateViewMenus leaves its visibility alone.
constexpr unsigned kData = 1;
constexpr unsigned kSetup = 2;
constexpr unsigned kBoth = kData | kSetup;

// One item of a popup: a submenu title groups the items that follow with the same title; id 0
// is a separator.
struct CViewMenuItem {
    // Null puts the item directly in the popup. The text is also the key that finds a submenu
    // already made, so items of one submenu must spell it identically, ampersand included.
    const char* submenu;
    unsigned id;
    // Null for a separator, where it is not read; otherwise it goes through tr().
    const char* text;
    // Which documents show the item. A submenu's title collects the bits of its items.
    unsigned kinds;
};

// The View popup of both document menus, before its separator, Toolbar and Status Bar.
const CViewMenuItem kViewItems[] = {
    {"Concentration &Units", ID_UNITS_PPM_METERS, "PPM * ME&TERS", kBoth},
    {"Concentration &Units", ID_UNITS_PPB_METERS, "PPB * M&ETERS", kBoth},
    {"Concentration &Units", ID_UNITS_PPM, "PP&M", kBoth},
    {"Concentration &Units", ID_UNITS_PPB, "PP&B", kBoth},
    {"Concentration &Units", ID_UNITS_MICROGRAMS_PER_CUBIC_METER, "\u00b5&Gram/Meter\u00b3", kBoth},
    {"Concentration &Units", ID_UNITS_MILLIGRAMS_PER_CUBIC_METER, "&mGram/Meter\u00b3", kBoth},
    {"&Weather Units", ID_WEATHER_ENGLISH, "&English", kData},
    {"&Weather Units", ID_WEATHER_METRIC, "&Metric", kData},
    {"St&yle", ID_STYLE_STANDARD, "&Standard", kBoth},
    {"St&yle", ID_STYLE_TO16, "&TO-16", kBoth},
    {nullptr, ID_LOW_CONFIDENCE, "Display &Low Confidence Data", kData},
    {nullptr, ID_SHOW_BDL_AS_ZERO, "Show Below Detection Limit as &Zero", kData},
    {nullptr, ID_USE_GLOBAL_VIEW_OPTIONS, "Use &Global View Options", kBoth},
    {nullptr, ID_FONT, "&Font...", kBoth},
    {nullptr, 0, nullptr, kData},
    {"S&ort", ID_SORT_ALPHABETICAL, "&Alphabetical", kData},
    {"S&ort", ID_SORT_DEFAULT_ORDER, "&Default Order", kData},
    {"S&ort", ID_SORT_SELECTED_CHEMICALS, "&Selected Chemicals...", kData},
    {"S&ort", ID_SORT_BY_CONCENTRATION, "By &Concentration", kData},
    {"S&ort", ID_SORT_BY_ALARM_CLASS, "By Alarm C&lass", kData},
    {"S&ort", ID_SORT_BY_PERCENT_OF_TRIGGER, "By &Percent of Trigger", kData},
    {"S&ort", ID_SORT_BY_CONCENTRATION_AND_GOF, "By Concentration and &GOF", kData},
    {"&Chart", ID_CHART_2D_BARS, "&2-D Bars", kData},
    {"&Chart", ID_CHART_3D_BARS, "&3-D Bars", kData},
    {"&Chart", ID_CHART_ERROR_RANGE, "&Error Range", kData},
    {"&Chart", ID_CHART_PERCENT_OF_TRIGGER, "&Percent of Trigger", kData},
    {"&Chart", ID_CHART_NUMERIC_DISPLAY, "&Numeric Display", kData},
    {nullptr, ID_PREVIOUS_CHEMICAL, "&Previous Chemical", kData},
    {nullptr, ID_NEXT_CHEMICAL, "&Next Chemical", kData},
    {nullptr, ID_PREVIOUS_SELECTED_CHEMICAL, "Previous Selected C&hemical", kData},
    {nullptr, ID_NEXT_SELECTED_CHEMICAL, "Next Selected Ch&emical", kData},
    {"&Rose Scale", ID_ROSE_SCALE_ON_CONCENTRATION, "On Maximum &Concentration", kData},
    {"&Rose Scale", ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL, "On Maximum Concentration or &MDL", kData},
    {nullptr, 0, nullptr, kBoth},
    {nullptr, ID_DETAILED_RESULTS, "&Detailed Results", kData},
    {nullptr, ID_DETAILED_CHEMICAL_SETUP, "Detailed &Chemical Setup", kSetup},
    {nullptr, ID_WINDOW_CHEMICAL_SETUP, "&Text", kSetup},
    {nullptr, ID_WINDOW_CHEMICAL_REGION_INFO, "&Graphic", kSetup},
    {nullptr, ID_WINDOW_ADAPTIVE_BACKGROUND_FILTERING_SETUP, "&Adaptive Background Filtering", kSetup},
    {nullptr, 0, nullptr, kData},
    {nullptr, ID_AUTO_SCALE_ON_FRAME_CHANGE, "Scale &Vertically on Frame Change", kData},
    {nullptr, ID_TOGGLE_MEMO_MENU, "Mem&o", kData},
    {nullptr, ID_RMS, "&RMS", kData},
    {nullptr, ID_ZOOM_TO_COORDINATES, "&Zoom...", kData},
};

// The plots' keys (the frame's accelerator table); Alt+Z is the Zoom item's.
const std::pair<QKeyCombination, unsigned> kAccelerators[] = {
    {QKeyCombination(Qt::Key_Delete), ID_HIDE_CURSOR},
    {QKeyCombination(Qt::Key_Insert), ID_TOGGLE_MEMO},
    {QKeyCombination(Qt::Key_F6), ID_SCROLL_RIGHT},
    {QKeyCombination(Qt::SHIFT, Qt::Key_F6), ID_SCROLL_LEFT},
    {QKeyCombination(Qt::Key_PageDown), ID_SCROLL_DOWN},
    {QKeyCombination(Qt::Key_PageUp), ID_SCROLL_UP},
    {QKeyCombination(Qt::CTRL, Qt::Key_PageDown), ID_PAGE_LEFT},
    {QKeyCombination(Qt::CTRL, Qt::Key_PageUp), ID_PAGE_RIGHT},
    {QKeyCombination(Qt::CTRL, Qt::Key_Left), ID_EXPAND_HORIZONTALLY},
    {QKeyCombination(Qt::CTRL, Qt::Key_Right), ID_CONTRACT_HORIZONTALLY},
    {QKeyCombination(Qt::CTRL, Qt::Key_Up), ID_EXPAND_VERTICALLY},
    {QKeyCombination(Qt::CTRL, Qt::Key_Down), ID_CONTRACT_VERTICALLY},
};

// The keys the menus show. Step and Backstep showed arrows that are no keys: F8 and Shift+F8
// are free in the accelerator table and in every view.
const std::pair<unsigned, QKeyCombination> kMenuKeys[] = {
    {ID_FILE_NEW, QKeyCombination(Qt::CTRL, Qt::Key_N)},
    {ID_FILE_OPEN, QKeyCombination(Qt::CTRL, Qt::Key_O)},
    {ID_DOC_FILE_SAVE, QKeyCombination(Qt::CTRL, Qt::Key_S)},
    {ID_FILE_PRINT, QKeyCombination(Qt::CTRL, Qt::Key_P)},
    {CKavView::kIdEditCopy, QKeyCombination(Qt::CTRL, Qt::Key_C)},
    {ID_ZOOM_TO_COORDINATES, QKeyCombination(Qt::ALT, Qt::Key_Z)},
    {ID_DOC_RUN_STEP, QKeyCombination(Qt::Key_F8)},
    {ID_DOC_RUN_BACKSTEP, QKeyCombination(Qt::SHIFT, Qt::Key_F8)},
    {ID_WINDOW_CLOSE_ACTIVE, QKeyCombination(Qt::CTRL, Qt::Key_F4)},
};

// Tests the widget itself first, then climbs its parents; a null widget or one outside such a
// frame gives null.
CKavFrame* FrameOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame;
    return nullptr;
}

// Gives null both for a null view and for a view whose document is of another class, so callers
// need only one test.
CKavApplicationDocument* DocumentOf(const CKavView* view)
{
    return view ? dynamic_cast<CKavApplicationDocument*>(view->GetDocument()) : nullptr;
}

// Shows the warning unless the option suppresses it; OK takes the check box into the option.
class CFutureScanTimeWarningHook : public IFutureScanTimeWarning {
public:
    explicit CFutureScanTimeWarningHook(CMainFrame& frame) : m_frame(frame) {}
    // Read from the options at each call, so a change of the option takes effect at the next
    // warning.
    bool IsSuppressed() override { return m_frame.Options().m_bSuppressFutureScanTimeWarnings != 0; }
    void ShowWarning(int32_t) override
    {
        // Unattended, no box waits: the text goes to the status log.
        const char* unattended = std::getenv("SORVANE_UNATTENDED");
        // Only the exact value "1" counts; a variable set to anything else still brings up the
        // box.
        if (unattended && std::strcmp(unattended, "1") == 0) {
            WriteStatusLog(CFutureScanTimeWarningDialog::kWarningText);
            return;
        }
        CFutureScanTimeWarningDialog dialog;
        if (dialog.DoModal() == IDOK) m_frame.Options().SetSuppressFutureScanTimeWarnings(dialog.GetNeverShowAgain());
    }

private:
    CMainFrame& m_frame;
};

} // namespace

CViewCommands::CViewCommands(CMainFrame& frame) : m_frame(frame) {}

CViewCommands::~CViewCommands() = default;

// Undoes what CreateViewCommands installed outside this object. It has to run while the frame's
// documents and services still exist, and before this object goes, since the frame placer captures
// this and the warning hook is held elsewhere by plain pointer. The warning is taken out only if
// it is still this object's own.
void CViewCommands::RemoveHandlers()
{
    if (DocumentWindows()) DocumentWindows()->SetViewContextMenuHandler(nullptr);
    m_frame.UiServices().ChemicalSetupDocuments().SetFramePlacer(nullptr);
    if (&FutureScanTimeWarning() == m_futureScanTimeWarning.get()) m_frame.UiServices().SetFutureScanTimeWarning(nullptr);
}

// May be null; the callers here test it, and those that look for the active frame then ask the MDI
// area instead.
CDocumentWindows* CViewCommands::DocumentWindows() const { return m_frame.Documents().GetDocumentWindows(); }

std::function<void(CKavView& view, const QPoint& globalPos)> CViewCommands::ContextMenuHandler()
{
    // The views may outlast this object while the frame goes; then they show none.
    return [commands = QPointer<CViewCommands>(this)](CKavView& view, const QPoint& at) {
        if (!commands) return;
        std::unique_ptr<QMenu> menu(commands->BuildContextMenu(view, &commands->m_frame));
        // A view whose document is not an application document has no context menu.
        if (!menu) return;
        // Its commands go to this view, even if another window became active meanwhile.
        commands->m_contextView = &view;
        // Runs an event loop of its own until the menu closes, and the chosen command is triggered
        // within it, while m_contextView still names the view. This object may be destroyed
        // meanwhile, hence the second test of commands.
        menu->exec(at);
        if (commands) commands->m_contextView = nullptr;
    };
}

// Makes an action owned by the frame and registers it in the tables that UpdateViewCommands and
// UpdateViewMenus walk. With a null menu the caller places the action itself. The id is captured
// by the handler, so one function routes them all.
QAction* CViewCommands::AddViewCommand(QMenu* menu, unsigned id, const QString& text, unsigned kinds)
{
    QAction* action = new QAction(text, &m_frame);
    action->setData(id);
    action->setObjectName(QStringLiteral("ViewCommand%1").arg(id));
    // Derived from the menu text: "&Zoom..." gives "Zoom". Callers with a better sentence replace
    // it on the returned action.
    action->setStatusTip(QString(text).remove('&').remove(QStringLiteral("...")));
    connect(action, &QAction::triggered, this, [this, id] {
        RouteViewCommand(id, ECommandSource::Menu);
        emit m_frame.CommandExecuted(id);
    });
    // Any change of an action, such as its enabled state, may alter whether its submenu has
    // something to run, so the next UpdateViewMenus must not skip its pass.
    connect(action, &QAction::changed, this, [this] { m_menusStale = true; });
    // Keyed by id: a second command with the same id would take this one's place, and
    // UpdateViewCommands would no longer reach the first.
    m_viewActions[id] = action;
    m_viewActionKinds[action] = kinds;
    // Macros and tests reach the view commands by id too (the document's own ids stay theirs).
    if (!m_frame.FindAction(id)) m_frame.SetAction(id, action);
    if (menu) menu->addAction(action);
    return action;
}

// Builds the view menus around those the frame already has, then connects the keys and the
// handlers. The frame must have registered its Print and Print Setup actions before, because both
// are used without a test. RemoveHandlers is the counterpart for what is installed outside this
// object.
void CViewCommands::CreateViewCommands(QMenuBar* bar, QMenu* file, QMenu* view, QMenu* window)
{
    // UpdateViewCommands returns at once while this is null, so a refresh asked for before the
    // menus exist does nothing.
    m_viewMenu = view;
    // Connects a menu so that its items are brought up to date just before it shows, and so that
    // the frame knows that a menu is open.
    const auto menuLoop = [this](QMenu* menu) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            m_frame.m_bInMenuLoop = 1;
            m_frame.GetStatusBar()->CancelTip();
            UpdateViewCommands();
        });
        connect(menu, &QMenu::aboutToHide, this, [this] { m_frame.m_bInMenuLoop = 0; });
    };

    // Edit, before View.
    m_editMenu = new QMenu(tr("&Edit"), &m_frame);
    bar->insertMenu(view->menuAction(), m_editMenu);
    AddViewCommand(m_editMenu, CKavView::kIdEditCopy, tr("&Copy"), kBoth)->setStatusTip(tr("Copy the picture of the view to the clipboard"));
    menuLoop(m_editMenu);

    // View: the view commands before Toolbar and Status Bar.
    QAction* first = view->actions().value(0);
    std::map<QString, QMenu*> submenus;
    for (const CViewMenuItem& item : kViewItems) {
        if (item.id == 0) {
            QAction* separator = new QAction(&m_frame);
            separator->setSeparator(true);
            view->insertAction(first, separator);
            // Separators get kinds too; otherwise those around hidden items would remain as stray
            // lines.
            m_viewActionKinds[separator] = item.kinds;
            continue;
        }
        QMenu* target = view;
        if (item.submenu) {
            // A reference into the map, so assigning the new menu below also stores it for the
            // following items with the same title.
            QMenu*& submenu = submenus[QString::fromUtf8(item.submenu)];
            if (!submenu) {
                submenu = new QMenu(tr(item.submenu), &m_frame);
                view->insertMenu(first, submenu);
                m_viewActionKinds[submenu->menuAction()] = item.kinds;
                menuLoop(submenu);
            } else {
                // The title has to show whenever one of its items does: an item of kind 1 and
                // another of kind 2 in one submenu would make its title 3.
                m_viewActionKinds[submenu->menuAction()] |= item.kinds;
            }
            target = submenu;
        }
        // Made without a menu because AddViewCommand would append it after Toolbar and Status Bar;
        // the lines below put it where it belongs.
        QAction* action = AddViewCommand(nullptr, item.id, tr(item.text), item.kinds);
        if (target == view) view->insertAction(first, action);
        else target->addAction(action);
    }
    // Together with Toolbar and Status Bar this separator forms the last three entries of the View
    // menu, which BuildContextMenu leaves out by count. An entry added after it changes what the
    // context menu shows.
    QAction* beforeBars = new QAction(&m_frame);
    beforeBars->setSeparator(true);
    view->insertAction(first, beforeBars);
    m_viewActionKinds[beforeBars] = kBoth;
    menuLoop(view);

    // Spectrum, after View (data documents).
    QAction* afterView = nullptr;
    const QList<QAction*> barActions = bar->actions();
    // Finds the menu that follows View. If View is the last one, afterView stays null and
    // insertMenu appends at the end of the bar.
    for (int i = 0; i + 1 < barActions.size(); ++i)
        if (barActions[i] == view->menuAction()) afterView = barActions[i + 1];
    m_spectrumMenu = new QMenu(tr("S&pectrum"), &m_frame);
    bar->insertMenu(afterView, m_spectrumMenu);
    AddViewCommand(m_spectrumMenu, ID_TRUNCATE, tr("&Truncate..."), kData)->setStatusTip(tr("Truncate the spectrum"));
    menuLoop(m_spectrumMenu);

    // The chemical setup's own Setup popup: its commands go to the document.
    m_setupDocumentMenu = new QMenu(tr("&Setup"), &m_frame);
    // Inserted before the same entry as Spectrum and so standing just after it. UpdateViewMenus
    // shows one or the other, never both.
    bar->insertMenu(afterView, m_setupDocumentMenu);
    AddViewCommand(m_setupDocumentMenu, ID_SETUP_PROCESSING_SOURCE, tr("&Processing Source Parameters..."), kSetup);
    AddViewCommand(m_setupDocumentMenu, CChemicalSetupApplicationDocument::kIdSignalProcessingInformation,
                   tr("&Signal Processing Information..."), kSetup);
    menuLoop(m_setupDocumentMenu);

    // File: the graphic export of the active view, Print and Print Setup.
    QAction* print = m_frame.FindAction(ID_FILE_PRINT);
    m_exportMenu = new QMenu(tr("Export &Graphic"), &m_frame);
    file->insertMenu(print, m_exportMenu);
    AddViewCommand(m_exportMenu, CKavView::kIdExportMetafile, tr("Export To &SVG..."), kBoth);
    AddViewCommand(m_exportMenu, CKavView::kIdExportBitmap, tr("Export To &BMP..."), kBoth);
    AddViewCommand(m_exportMenu, CKavView::kIdExportPng, tr("Export To &PNG..."), kBoth);
    // AddViewCommand registers the items but not the title. Registered here, the title hides
    // without a document and turns grey when none of the exports can run.
    m_viewActionKinds[m_exportMenu->menuAction()] = kBoth;
    menuLoop(m_exportMenu);
    // The frame made this action; what it does is connected here, and CommandExecuted is sent once
    // printing has returned.
    connect(print, &QAction::triggered, this, [this] {
        OnFilePrint();
        emit m_frame.CommandExecuted(ID_FILE_PRINT);
    });
    QAction* printSetup = m_frame.FindAction(ID_FILE_PRINT_SETUP);
    // Needs no view, so UpdateViewCommands, which greys Print without one, does not touch it.
    printSetup->setEnabled(true);
    connect(printSetup, &QAction::triggered, this, [this] {
        OnFilePrintSetup();
        emit m_frame.CommandExecuted(ID_FILE_PRINT_SETUP);
    });
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateViewCommands(); });

    // The plots' keys: commands of no menu, enabled while the active view takes them, so that
    // a key no view takes goes on to the focused widget.
    for (const auto& [key, id] : kAccelerators) {
        // Kinds 0 keeps these actions out of the showing and hiding by document; only their
        // enabled state follows the view.
        QAction* action = AddViewCommand(nullptr, id, QString(), 0);
        action->setShortcut(QKeySequence(key));
        // Removes the menu handler that AddViewCommand connected; left in place, one key press
        // would run the command twice. This has to precede the connection below, which it would
        // otherwise remove as well. The connection to changed stays.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, id = id] {
            RouteViewCommand(id, ECommandSource::Key);
            emit m_frame.CommandExecuted(id);
        });
        // A shortcut works only while its action belongs to a widget, and these are in no menu.
        m_frame.addAction(action);
    }

    // Window: Close (Ctrl+F4) and the list of open windows.
    QAction* closeWindow = m_frame.AddCommand(nullptr, tr("C&lose Window"), ID_WINDOW_CLOSE_ACTIVE, tr("Close the active window"),
                                      [this] {
                                          // Goes through close(), so the window receives its close
                                          // event and may refuse.
                                          if (QMdiSubWindow* active = m_frame.GetMdiArea()->currentSubWindow()) active->close();
                                      });
    window->insertAction(window->actions().value(0), closeWindow);
    // Rebuilt each time the menu opens, so titles, order and the check mark are those of that
    // moment.
    connect(window, &QMenu::aboutToShow, this, [this, window] { UpdateWindowList(window); });

    // The keys the menus show become real keys; the texts lose their written-in key.
    for (const auto& [id, key] : kMenuKeys)
        if (QAction* action = m_frame.FindAction(id)) {
            // Keeps what stands before the tab: "&Save\tCtrl+S" becomes "&Save". Qt shows the real
            // shortcut itself, so the written one would appear as well. A text without a tab is
            // unchanged.
            action->setText(action->text().section('\t', 0, 0));
            action->setShortcut(QKeySequence(key));
            // On the frame itself the key does not depend on a menu holding the action; the test
            // avoids adding it again.
            if (!action->associatedObjects().contains(&m_frame)) m_frame.addAction(action);
        }

    // Also sent when the last window closes, in which case there is no view to follow and the
    // commands turn grey.
    connect(m_frame.GetMdiArea(), &QMdiArea::subWindowActivated, this, [this] { FollowActiveView(); });
    // Covers the views of the document windows; AddViewFrame sets the same kind of handler on the
    // frames it places.
    if (DocumentWindows()) DocumentWindows()->SetViewContextMenuHandler(ContextMenuHandler());
    // The chemical setup's further windows go into the document area, as every document's do.
    m_frame.UiServices().ChemicalSetupDocuments().SetFramePlacer([this](CKavFrame& setupFrame) {
        AddViewFrame(&setupFrame, setupFrame.GetViewName(), true);
        m_frame.GetMdiArea()->setActiveSubWindow(&setupFrame);
    });
    m_futureScanTimeWarning = std::make_unique<CFutureScanTimeWarningHook>(m_frame);
    // The services get a plain pointer while m_futureScanTimeWarning keeps the ownership.
    m_frame.UiServices().SetFutureScanTimeWarning(m_futureScanTimeWarning.get());
    UpdateViewCommands();
}

// Judges by the active frame's document, whether or not the frame has a view. No active frame, or
// a document that is neither data nor chemical setup, gives None.
CViewCommands::EMenuKind CViewCommands::GetMenuKind() const
{
    CKavFrame* frame = DocumentWindows() ? DocumentWindows()->GetActiveFrame()
                                         : qobject_cast<CKavFrame*>(m_frame.GetMdiArea()->currentSubWindow());
    if (!frame) return EMenuKind::None;
    IViewDocument* document = frame->GetDocument();
    if (!document) {
        // A frame without a document of its own is judged by the one its view shows.
        if (CKavView* view = frame->GetKavView()) document = view->GetDocument();
    }
    if (DataDocumentOf(document)) return EMenuKind::DataDocument;
    if (auto* application = dynamic_cast<CKavApplicationDocument*>(document))
        if (application->GetDocumentType() == CKavApplicationDocument::kChemicalSetupDocument)
            return EMenuKind::ChemicalSetup;
    return EMenuKind::None;
}

// Null when no frame is active or the active frame has no view. It takes no account of a context
// menu's view; callers that care test m_contextView first.
CKavView* CViewCommands::GetActiveView() const
{
    CKavFrame* frame = DocumentWindows() ? DocumentWindows()->GetActiveFrame()
                                         : qobject_cast<CKavFrame*>(m_frame.GetMdiArea()->currentSubWindow());
    return frame ? frame->GetKavView() : nullptr;
}

// The view has the first say: if it knows the id, its answer is final, and a command it has
// disabled is not passed on to the document. Only an id unknown to the view goes to the document.
// Returns whether the command was carried out, false when there is no view.
bool CViewCommands::RouteViewCommand(unsigned id, ECommandSource source)
{
    CKavView* view = m_contextView ? m_contextView.data() : GetActiveView();
    if (!view) return false;
    bool handled = false;
    CCommandUi ui;
    if (view->UpdateCommandUi(static_cast<int>(id), ui)) {
        handled = ui.enabled && view->HandleCommand(static_cast<int>(id), source);
    } else if (CKavApplicationDocument* document = DocumentOf(view)) {
        if (document->HandlesCommand(static_cast<int>(id)) && document->IsCommandEnabled(static_cast<int>(id)))
            handled = document->OnCommand(static_cast<int>(id));
    }
    // The view may be gone (a command that closes its window).
    UpdateViewCommands();
    return handled;
}

// The old connection is dropped first; otherwise every view that was ever active would go on
// causing refreshes. On the first call there is none yet, and disconnecting an empty connection
// does nothing.
void CViewCommands::FollowActiveView()
{
    disconnect(m_activeViewStates);
    if (CKavView* view = GetActiveView())
        m_activeViewStates = connect(view, &CKavView::CommandStatesChanged, this, [this] { UpdateViewCommands(); });
    UpdateViewCommands();
}

// Brings the enabled and checked states of the commands into line with one view, then the menus
// with its document. Without an argument it picks the view as RouteViewCommand does, so what is
// shown enabled is what a click would reach.
void CViewCommands::UpdateViewCommands(CKavView* view)
{
    if (!m_viewMenu) return;
    if (!view) view = m_contextView ? m_contextView.data() : GetActiveView();
    CKavApplicationDocument* document = DocumentOf(view);
    for (const auto& [id, action] : m_viewActions) {
        CCommandUi ui;
        bool known = view && view->UpdateCommandUi(static_cast<int>(id), ui);
        // Same order as in RouteViewCommand: the document is asked only about ids the view does
        // not know.
        if (!known && document && document->HandlesCommand(static_cast<int>(id))) {
            known = true;
            ui.enabled = document->IsCommandEnabled(static_cast<int>(id));
            ui.checked = document->IsCommandChecked(static_cast<int>(id));
        }
        // A command that neither the view nor the document knows is grey.
        action->setEnabled(known && ui.enabled);
        // An action becomes checkable the first time it is reported checked and stays so; Qt
        // ignores setChecked on one that is not. Qt also toggles a checkable action when it is
        // clicked, and the next line puts back the state the view or document reports.
        if (known && ui.checked) action->setCheckable(true);
        if (action->isCheckable()) action->setChecked(known && ui.checked);
    }
    // Looked up once per change of the command table.
    if (!m_frameActions || m_frameActions->version != m_frame.CommandTableVersion())
        m_frameActions = SFrameActions{m_frame.CommandTableVersion(), m_frame.FindAction(ID_FILE_PRINT),
                                       m_frame.FindAction(ID_WINDOW_CLOSE_ACTIVE)};
    // Any view can be printed as far as this test goes, while Close asks only for a current
    // window, with or without a view.
    if (QAction* print = m_frameActions->print) print->setEnabled(view != nullptr);
    if (QAction* close = m_frameActions->close) close->setEnabled(m_frame.GetMdiArea()->currentSubWindow() != nullptr);
    // With a view, its own document decides, which may differ from the active frame's while a
    // context menu is being built. Without one, GetMenuKind can still find a frame's document.
    const EMenuKind kind = view ? (DataDocumentOf(document) ? EMenuKind::DataDocument
                                   : document && document->GetDocumentType() == CKavApplicationDocument::kChemicalSetupDocument
                                       ? EMenuKind::ChemicalSetup
                                       : EMenuKind::None)
                                : GetMenuKind();
    UpdateViewMenus(kind);
}

// Shows the entries that belong to the kind of document and greys submenus with nothing to run.
// The pass is skipped when the kind is the same and no action has changed since the last one, as
// this is reached on every refresh.
void CViewCommands::UpdateViewMenus(EMenuKind kind)
{
    if (!m_menusStale && m_menusKind == kind) return;
    // For a data document shown is 1: an entry with kinds 3 gives 3 & 1 = 1 and shows, one with
    // kinds 2 gives 0 and hides. With None shown is 0, which hides every entry that has a kind.
    const unsigned shown = kind == EMenuKind::DataDocument ? kData : kind == EMenuKind::ChemicalSetup ? kSetup : 0;
    for (const auto& [action, kinds] : m_viewActionKinds)
        if (kinds != 0) action->setVisible((kinds & shown) != 0);
    // A submenu none of whose items can run is grey as a whole.
    for (const auto& [action, kinds] : m_viewActionKinds)
        if (QMenu* submenu = action->menu()) {
            // Needs the loop above to have finished, since it reads the visibility set there.
            // Separators do not count as something to run.
            bool any = false;
            for (QAction* item : submenu->actions()) any |= item->isVisible() && item->isEnabled() && !item->isSeparator();
            action->setEnabled(any);
        }
    // The titles of these three menus are not in m_viewActionKinds, so they are set here. Edit
    // appears for either kind of document, the other two for one kind each.
    m_editMenu->menuAction()->setVisible(shown != 0);
    m_spectrumMenu->menuAction()->setVisible(shown == kData);
    m_setupDocumentMenu->menuAction()->setVisible(shown == kSetup);
    // What this pass changed is shown by now.
    m_menusKind = kind;
    // Has to come last: setVisible and setEnabled above make the actions send changed, whose
    // handler sets the flag again. Cleared earlier, it would cause a needless pass on the next
    // call.
    m_menusStale = false;
}

// Replaces the entries of the previous opening with one for each visible window, numbered in the
// area's order, with the current window checked.
void CViewCommands::UpdateWindowList(QMenu* window)
{
    for (QAction* action : m_windowListActions) {
        window->removeAction(action);
        // Deleted once control is back in the event loop, not at once, in case a signal of the
        // action is still being handled.
        action->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_frame.GetMdiArea()->subWindowList();
    QMdiSubWindow* current = m_frame.GetMdiArea()->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        // Skipped before counting, so hidden windows leave no gaps in the numbers.
        if (!sub->isVisible()) continue;
        // The separator comes with the first visible window, so an empty list leaves no line at
        // the end of the menu.
        if (n == 0) {
            QAction* separator = window->addSeparator();
            m_windowListActions.push_back(separator);
        }
        ++n;
        // The first nine get a key, "&1 " to "&9 "; the tenth reads "10 " without one, as its
        // first digit is already taken by the first window.
        const QString number = n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n);
        QAction* action = window->addAction(number + sub->windowTitle());
        action->setObjectName(QStringLiteral("WindowListEntry%1").arg(n));
        action->setCheckable(true);
        action->setChecked(sub == current);
        // The entry outlives the menu's closing, and its window may be closed before the entry is
        // triggered; the guarded pointer is then null.
        QPointer<QMdiSubWindow> target(sub);
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target) return;
            m_frame.GetMdiArea()->setActiveSubWindow(target);
            ScrollAreaToShow(*m_frame.GetMdiArea(), *target);
        });
        m_windowListActions.push_back(action);
    }
}

// Makes a menu from the View menu's own actions, not copies, so states and handlers are shared
// with the menu bar. The caller owns the result. Null when the view has no application document or
// the View menu holds nothing besides its last three entries.
QMenu* CViewCommands::BuildContextMenu(CKavView& view, QWidget* parent)
{
    // Makes the view's window the active one first, so that the rest of the frame follows the view
    // clicked on. A frame outside the MDI area is left alone.
    if (CKavFrame* frame = FrameOf(&view))
        if (m_frame.GetMdiArea()->currentSubWindow() != frame && m_frame.GetMdiArea()->subWindowList().contains(frame))
            m_frame.GetMdiArea()->setActiveSubWindow(frame);
    CKavApplicationDocument* document = DocumentOf(&view);
    if (!document) return nullptr;
    QPointer<CKavView> previous = m_contextView;
    // Set for the length of the refresh, so that a nested refresh without an argument also takes
    // this view; then the earlier value returns. That value is held in a guarded pointer, as its
    // view may go meanwhile.
    m_contextView = &view;
    UpdateViewCommands(&view);
    m_contextView = previous;
    const QList<QAction*> items = m_viewMenu->actions();
    // The last three entries are left out below, so four are needed for one to remain: with 4,
    // only i = 0 satisfies i + 3 < 4.
    if (items.size() < 4) return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ViewContextMenu"));
    m_frame.WatchGreyItems(menu);
    for (int i = 0; i + 3 < items.size(); ++i) {
        QAction* item = items[i];
        // addMenu does not take ownership, so deleting the context menu leaves the View menu's
        // submenus intact.
        if (item->menu()) menu->addMenu(item->menu());
        else menu->addAction(item);
    }
    return menu;
}

// Made at first use and then kept, so the choices made in Print Setup hold for the prints that
// follow.
QPrinter& CViewCommands::GetPrinter()
{
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CViewCommands::OnFilePrint()
{
    // Does nothing without an active view.
    if (CKavView* view = GetActiveView()) view->OnFilePrint(&GetPrinter());
}

void CViewCommands::OnFilePrintSetup()
{
    // Only the choices for later prints: nothing is printed here.
    CPrintSetupDialog(GetPrinter(), &m_frame).exec();
}

// The frame's area in its own coordinates, less the visible bars and the hardware states band. It
// takes the tool bar to be at the top, the status bar at the bottom and the band at the left.
// Hidden ones take nothing away.
QRect CViewCommands::GetUncoveredClientRect() const
{
    QRect rect(QPoint(0, 0), m_frame.size());
    // QRect's bottom() is the last row inside, hence the + 1: a tool bar over rows 0 to 29 makes
    // the area start at row 30. The status bar's - 1 and the band's + 1 follow from the same rule.
    if (m_frame.GetToolBar() && m_frame.GetToolBar()->isVisible()) rect.setTop(m_frame.GetToolBar()->geometry().bottom() + 1);
    if (m_frame.GetStatusBar() && m_frame.GetStatusBar()->isVisible()) rect.setBottom(m_frame.GetStatusBar()->geometry().top() - 1);
    QDockWidget* band = m_frame.DeviceWindows().GetHardwareStatesDock();
    // The band is null until the device windows have made it.
    if (band && band->isVisible()) rect.setLeft(band->geometry().right() + 1);
    return rect;
}

// Places a document's frame in the MDI area. Its position and title are set before it shows, so it
// does not appear first at another place. With show false the frame stays hidden, and
// UpdateWindowList then does not list it.
void CViewCommands::AddViewFrame(CKavFrame* frame, const QString& viewName, bool show)
{
    // The frame is itself an MDI subwindow, so the area takes it as it is, without wrapping it in
    // another, and becomes its parent.
    m_frame.GetMdiArea()->addSubWindow(frame);
    if (CKavView* view = frame->GetKavView()) view->SetContextMenuHandler(ContextMenuHandler());
    frame->SetViewName(viewName);
    frame->PlaceInClient(m_frame.GetMdiClientRect());
    frame->SetViewTitle();
    if (show) frame->show();
    else frame->hide();
}
