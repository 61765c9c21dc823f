#pragma once
// The views' commands in the main window: the Edit, View and Spectrum popups of the data
// document's and the chemical setup's menu bars, the graphic export and print items of File, the
// keys of the plots, the list of open windows, every view's context menu, the future scan time
// warning, and the placement of document windows in the document area. A view command goes to
// the active view first and then to its document; its item is enabled and checked as they
// answer, and grey when neither handles it.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CDocumentWindows;
class CKavFrame;
class CKavView;
class CMainFrame;
class IFutureScanTimeWarning;
class QAction;
class QMenu;
class QMenuBar;
class QPrinter;
class QWidget;
enum class ECommandSource;

class CViewCommands : public QObject {
public:
    explicit CViewCommands(CMainFrame& frame);
    ~CViewCommands() override;

    // Builds the view commands into the menu bar and the File, View and Window popups, and
    // gives the document windows the views' context menu, the chemical setup documents their
    // window placer and installs the future scan time warning; RemoveHandlers takes those three
    // out again.
    void CreateViewCommands(QMenuBar* bar, QMenu* file, QMenu* view, QMenu* window);
    void RemoveHandlers();

    // The document kind whose menu bar shows: none (the frame's own), a data document or a
    // chemical setup, by the active window.
    enum class EMenuKind { None, DataDocument, ChemicalSetup };
    EMenuKind GetMenuKind() const;
    // The view of the active window.
    CKavView* GetActiveView() const;
    // A view command to the active view (or the view whose context menu is open), then to its
    // document: false when neither handles it or it is disabled.
    bool RouteViewCommand(unsigned id, ECommandSource source);
    // The enabled and checked states of the view commands and the menus' contents follow the
    // active view (or the view given).
    void UpdateViewCommands(CKavView* view = nullptr);
    // The context menu of a view: the View popup of its document's menu without its last three
    // items (separator, Toolbar, Status Bar); none for a view of no document.
    QMenu* BuildContextMenu(CKavView& view, QWidget* parent);
    QMenu* GetViewMenu() const { return m_viewMenu; }
    // The printer of File > Print..., with the choices of Print Setup... kept.
    QPrinter& GetPrinter();
    void OnFilePrint();
    void OnFilePrintSetup();

    // Puts a document window into the document area under its view name, placed by that name
    // and titled, its view with the context menu; shown unless it is a hidden one.
    void AddViewFrame(CKavFrame* frame, const QString& viewName, bool show);
    // The frame's client area less the tool bar, the status bar and the hardware states band
    // while they are shown.
    QRect GetUncoveredClientRect() const;

private:
    QAction* AddViewCommand(QMenu* menu, unsigned id, const QString& text, unsigned kinds);
    void UpdateViewMenus(EMenuKind kind);
    void UpdateWindowList(QMenu* window);
    void FollowActiveView();
    CDocumentWindows* DocumentWindows() const;
    // What shows a view's context menu: BuildContextMenu's menu, its commands to that view.
    std::function<void(CKavView& view, const QPoint& globalPos)> ContextMenuHandler();

    CMainFrame& m_frame;
    // The view commands with the document kinds that show each (bit 0 data, bit 1 setup).
    std::map<unsigned, QAction*> m_viewActions;
    std::map<QAction*, unsigned> m_viewActionKinds;
    QMenu* m_editMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_spectrumMenu = nullptr;
    QMenu* m_setupDocumentMenu = nullptr;
    QMenu* m_exportMenu = nullptr;
    std::vector<QAction*> m_windowListActions;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<CKavView> m_contextView;
    QMetaObject::Connection m_activeViewStates;
    // The menus' visibility and the submenus' grey state follow the menu kind and the view
    // commands' states: computed again only when one of them changed since (the states are
    // updated several times a frame in a live run, mostly to the same).
    std::optional<EMenuKind> m_menusKind;
    bool m_menusStale = true;
    // File > Print and Window > Close, as the frame's command table had them at its version.
    struct SFrameActions {
        unsigned version;
        QAction* print;
        QAction* close;
    };
    std::optional<SFrameActions> m_frameActions;
    std::unique_ptr<IFutureScanTimeWarning> m_futureScanTimeWarning;
};
