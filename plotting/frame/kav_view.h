#pragma once
// The base view of every document window. A derived view draws everything through one
// operation, DrawContents, which serves the screen, the printer, SVG and BMP export and the
// clipboard. The view scrolls over a contents area whose size derived views set; a view that
// sets none does not scroll.

#include "plotting/frame/view_command_ids.h"
#include "plotting/frame/view_services.h"
#include "plotting/widgets/color_ref.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class IViewDocument;
class QPrinter;

// Where a command came from: the scroll commands of the plots step faster while the user keeps
// clicking a tool-bar button, and by one point from a menu, a key or the auto-repeat timer.
enum class ECommandSource { Menu, Key, ToolBar, AutoRepeat };

// What a menu item or tool-bar button shows for a command.
struct CCommandUi {
    bool enabled = false;
    bool checked = false;
};

// One print job as the view sees it: the pages asked for, the page being printed and whether
// another page follows. A view that does not know its page count leaves the maximum page at
// kUnknownMaxPage and stops the job from OnPrepareDC.
struct CPrintInfo {
    static constexpr int kUnknownMaxPage = 0xFFFF;
    int minPage = 1;
    int maxPage = kUnknownMaxPage;
    int currentPage = 1;
    bool continuePrinting = true;
    bool preview = false;
};

// Over 60 members: the base of every document window: document, scrolling, printing, exports,
// copy, the context menu and the tool tips of shortened texts, which each view would otherwise
// repeat.
class CKavView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Command ids of the view's commands.
    static constexpr int kIdExportMetafile = 32851; // kept for macros: exports SVG
    static constexpr int kIdExportBitmap = 32852;
    static constexpr int kIdExportPng = 33001;
    static constexpr int kIdEditCopy = 57634;
    static constexpr int kIdCancelEditSrvr = 32931;
    // Their menu texts (File, Export, Graphic; Edit).
    static constexpr const char* kExportMetafileText = "Export To SVG";
    static constexpr const char* kExportBitmapText = "Export To BMP";
    static constexpr const char* kExportPngText = "Export To PNG";
    static constexpr const char* kEditCopyText = "&Copy\tCtrl+C";

    // Lines of the printed file block.
    enum PrintLines { SourceFileLine = 1, BackgroundFileLine = 2, DocumentFileLine = 4 };

    explicit CKavView(QWidget* parent = nullptr);
    ~CKavView() override;

    void SetDocument(IViewDocument* document) { m_document = document; }
    IViewDocument* GetDocument() const { return m_document; }

    // The view name of the frame that holds the view ("Concentrations Text", ...): the section
    // of the per-user profile that keeps the settings of this kind of view. A view outside a
    // frame answers the name given with SetViewTitle.
    QString GetViewTitle() const;
    void SetViewTitle(const QString& viewName) { m_viewTitle = viewName; }

    // Once the view is made for its document: scroll sizes 1 x 1 (views that set none do not
    // scroll), then the view shows the document's state.
    virtual void OnInitialUpdate();
    // The view shows the document's current state again; a repaint here.
    virtual void RefreshView();
    // Every live view refreshes itself.
    static void UpdateAllDocumentViews();

    // Draws the file block at the bottom of a printed page (any painter: its device's height is
    // the page height); returns the height of the band it takes. Nothing is drawn when draw is
    // false or the view has no document (then 0 is returned).
    virtual int DrawPrintHeader(QPainter& painter, unsigned lines, bool withFrameNumber,
                                const QFont* font, bool draw);
    // False for views that the arrange commands leave alone (status views, the event view).
    virtual bool IsArrangeable() const { return true; }
    // Draws the view's contents in contents coordinates; empty here.
    virtual void DrawContents(QPainter& painter);

    // True when the painter draws onto a printer (or a PDF through one).
    static bool IsPrinting(const QPainter& painter);

    // The visible area in contents coordinates.
    virtual QRect GetVisibleClientRect() const;
    // Widest character and line height (height + leading) of a font.
    static QSize GetCharSize(const QFont& font);

    // Scrolling: the size of the contents (1 x 1: no scrolling) and the current position.
    void SetScrollSizes(const QSize& total, const QSize& page = {}, const QSize& line = {});
    // The same for the contents a paint has just drawn, with the default steps: the bars follow,
    // and the picture stays the paint's own (the view is painted again only when the position
    // moves or the bars take room from the viewport).
    void SetDrawnContentsSize(const QSize& total);
    QSize GetTotalSize() const { return m_totalSize; }
    virtual QPoint GetScrollPosition() const;

    // The first client-sized area of the contents (scroll position not applied).
    QImage RenderToImage();
    // What Copy puts on the clipboard: that picture and, for a view that writes text, the text
    // it wrote in the same drawing (empty here).
    virtual QImage RenderForCopy(QString& text);

    // Commands by id with their source; false when the view has no such command. Each export
    // reports its own failures.
    virtual bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu);
    // The state a menu or tool bar shows for a command; false when the view has none for it.
    virtual bool UpdateCommandUi(int id, CCommandUi& ui);
    void OnEditCopy();
    void OnExportMetafile();
    void OnExportBitmap();
    void OnExportPng();
    // The print dialog (the pages the view asks for) and printing, on the printer given (the
    // main frame's, which keeps the choices of Print Setup) or a new one.
    void OnFilePrint(QPrinter* printer = nullptr);

    // The context menu: whoever puts the view in a window gives it who shows the menu (the main
    // frame's View popup); without one the view shows none and passes the event on. The
    // position is global: the mouse's, or client (5, 5) for the keyboard's menu key.
    using ContextMenuHandler = std::function<void(CKavView& view, const QPoint& globalPos)>;
    void SetContextMenuHandler(ContextMenuHandler handler) { m_contextMenuHandler = std::move(handler); }
    // What the program gives its views (view_services.h), from whoever makes the view; it must
    // outlive the view. Without any, the defaults.
    void SetServices(const CViewServices* services) { m_services = services; }
    const CViewServices& Services() const;
    // Display element colour 0..4 (CDisplayElementColors::Element) of the services' colours.
    COLORREF DisplayColor(int index) const;
    // Texts a drawing shortened with an ellipsis: the mouse resting on one shows it whole in a
    // tool tip. Places are in contents coordinates, as drawn; each screen drawing sets them anew.
    void ClearTextTips() { m_textTips.clear(); }
    void AddTextTip(const QRect& place, const QString& whole) { m_textTips.emplace_back(place, whole); }
    // The whole text of a shortened one under a viewport point; empty when there is none.
    QString TextTipAt(const QPoint& viewportPoint) const;
    // Where this view's exports ask for their file (title, default extension, filter in the
    // classic "Name (*.x)|*.x||" form); an empty answer cancels. Without one (the program), the
    // persistent file dialog asks.
    using ExportPathChooser =
        std::function<std::string(const std::string& title, const std::string& extension, const std::string& filter)>;
    void SetExportPathChooser(ExportPathChooser chooser) { m_exportPathChooser = std::move(chooser); }

    // Printing asks the view for its pages: OnPreparePrinting before the dialog (one page
    // here), OnBeginPrinting once, then for each page OnPrepareDC (which may end the job) and
    // OnPrint, and OnEndPrinting at the end.
    virtual void OnPreparePrinting(CPrintInfo& info);
    virtual void OnBeginPrinting(QPainter& painter, CPrintInfo& info) {}
    // Sets the painter up for the screen (info null) or for a page. On a page whose count is
    // unknown only the first page is printed here.
    virtual void OnPrepareDC(QPainter& painter, CPrintInfo* info);
    virtual void OnPrint(QPainter& painter, CPrintInfo& info);
    virtual void OnEndPrinting(QPainter& painter, CPrintInfo& info) {}

    // The work of the commands without their dialogs.
    // SVG of the client area from the current scroll position.
    bool ExportSvg(const std::string& path);
    // BMP of the client area from the top of the contents.
    bool ExportBitmap(const std::string& path);
    // PNG of the same picture.
    bool ExportPng(const std::string& path);
    // The view on the pages it asks for; the printer may write a PDF file.
    bool Print(QPrinter& printer);
    bool PrintToPdf(const std::string& path);
    // The view printed by the printer into the file (its output format kept): through a
    // temporary file of the writer's own, renamed over the path once whole, after the output
    // check; the printer names the path again afterwards. Failures are shown.
    bool PrintToFile(QPrinter& printer, const std::string& path);

signals:
    // What the view's commands show may have changed (sent once after a repaint, which follows
    // every zoom, scroll, frame and option change): tool bars and menus ask UpdateCommandUi again.
    void CommandStatesChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Sets the bars from the total size and the viewport.
    virtual void UpdateScrollBars();
    // The part of the viewport the paint event in progress asks for, in viewport coordinates
    // (the rectangles of a partial update, not their bounds); empty outside such a paint.
    const QRegion& ViewportPaintRegion() const { return m_viewportPaintRegion; }

private:
    IViewDocument* m_document = nullptr;
    ContextMenuHandler m_contextMenuHandler;
    const CViewServices* m_services = nullptr;
    std::vector<std::pair<QRect, QString>> m_textTips;
    ExportPathChooser m_exportPathChooser;
    QString m_viewTitle;
    QSize m_totalSize{1, 1};
    QSize m_pageSize;
    QSize m_lineSize;
    bool m_statesPending = false;
    QRegion m_viewportPaintRegion;
};
