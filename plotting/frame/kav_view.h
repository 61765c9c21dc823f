#pragma once
// The base view of every document window. A derived view draws everything through one
// operation, DrawContents, which serves the screen, the printer, SVG and BMP export and the
// clipboard. The view scrolls over a contents area whose size derived views set; a view that
// sets none does not scroll.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <string>

class IViewDocument;
class QPrinter;

class CKavView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Command ids of the view's commands.
    static constexpr int kIdExportMetafile = 32851; // kept for macros: exports SVG
    static constexpr int kIdExportBitmap = 32852;
    static constexpr int kIdEditCopy = 57634;
    static constexpr int kIdCancelEditSrvr = 32931;
    // Their menu texts (File, Export, Graphic; Edit).
    static constexpr const char* kExportMetafileText = "Export To SVG";
    static constexpr const char* kExportBitmapText = "Export To BMP";
    static constexpr const char* kEditCopyText = "&Copy\tCtrl+C";

    // Lines of the printed file block.
    enum PrintLines { SourceFileLine = 1, BackgroundFileLine = 2, DocumentFileLine = 4 };

    explicit CKavView(QWidget* parent = nullptr);
    ~CKavView() override;

    void SetDocument(IViewDocument* document) { m_document = document; }
    IViewDocument* GetDocument() const { return m_document; }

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
    QRect GetVisibleClientRect() const;
    // Widest character and line height (height + leading) of a font.
    static QSize GetCharSize(const QFont& font);

    // Scrolling: the size of the contents (1 x 1: no scrolling) and the current position.
    void SetScrollSizes(const QSize& total, const QSize& page = {}, const QSize& line = {});
    QSize GetTotalSize() const { return m_totalSize; }
    QPoint GetScrollPosition() const;

    // The first client-sized area of the contents (scroll position not applied).
    QImage RenderToImage();

    // Commands. Each export reports its own failures and returns whether a file was written.
    virtual bool HandleCommand(int id);
    void OnEditCopy();
    void OnExportMetafile();
    void OnExportBitmap();
    // The print dialog (one page) and printing.
    void OnFilePrint();

    // The work of the commands without their dialogs.
    // SVG of the client area from the current scroll position.
    bool ExportSvg(const std::string& path);
    // BMP of the client area from the top of the contents.
    bool ExportBitmap(const std::string& path);
    // The view on one page; the printer may write a PDF file.
    bool Print(QPrinter& printer);
    bool PrintToPdf(const std::string& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();

    IViewDocument* m_document = nullptr;
    QSize m_totalSize{1, 1};
    QSize m_pageSize;
    QSize m_lineSize;
};
