#pragma once
// The base of every text and report view: text in a font of the user's choice, kept per view
// kind in the per-user profile, a scroll range that follows the extent of what was drawn, and
// printing on as many pages as the text needs with fonts scaled to the printer. Derived views
// write their lines with OutputText, OutputFormattedText and DrawLine from DrawView.

#include "view-document/kav_application_document.h"
#include "plotting/frame/kav_view.h"
#include "plotting/text/log_font.h"

#include <QFont>
#include <QHash>
#include <QSize>
#include <QGlyphRun>
#include <QList>
#include <QRegion>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// One text a view drew: where (contents coordinates), what, in which font, and on which page
// (0 on the screen).
struct CTextOutputRecord {
    int page = 0;
    int x = 0;
    int y = 0;
    QString text;
    QFont font;
    bool symbol = false;
    // Where the text starts once aligned, and its extent.
    int left = 0;
    int width = 0;
    int height = 0;
    // Whether the paint put its glyphs down: a paint of part of the view leaves out a text
    // wholly outside that part (the screen keeps it from an earlier paint).
    bool drawn = true;
};

// Over 60 members: the base of every text window: font, scrolling, line layout, printing, copy and export,
// which each text view would otherwise repeat.
class CFontScrollView : public CKavView, public IDocumentObserver {
    Q_OBJECT
public:
    static constexpr const char* kFontKey = "Font";

    // Text alignment of OutputText, as a device context keeps it.
    enum ETextAlign { kAlignLeft = 0, kAlignRight = 2, kAlignCenter = 6 };

    // What chooses a font for this view's Font command: true on OK with the chosen font. The
    // font dialog unless the view's owner sets another (tests); empty puts the dialog back.
    using FontChooser = std::function<bool(CLogFont& font, QWidget* parent)>;
    void SetFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }

    explicit CFontScrollView(QWidget* parent = nullptr);
    ~CFontScrollView() override;

    // --- what derived views supply ------------------------------------------------------------
    virtual void DrawView(QPainter& painter) {}
    virtual void OnFontChanged() {}
    virtual bool CreateScreenFonts(const CLogFont& font);
    virtual bool CreatePrinterFonts(const CLogFont& font, QPainter& printer);
    virtual void DeleteScreenFonts();
    virtual void DeletePrinterFonts();
    // Bold Arial of height -12.
    virtual CLogFont GetDefaultLogFont() const;
    // |height| x printer resolution / screen resolution, rounded, with the height's sign.
    virtual int ScaleFontHeightForPrinter(int height, QPainter& printer) const;
    // The height a derived view reserves for its own header on each printed page; 0 here.
    virtual int DrawPageHeader(QPainter& painter, CPrintInfo& info) { return 0; }
    virtual bool IsOnCurrentPage(int y) const;
    // Whole lines and whole character cells of the printer text font, less one of each; at
    // least one line and one cell.
    virtual QSize GetPrintPageSize(QPainter& painter, CPrintInfo& info);

    // --- output -----------------------------------------------------------------------------
    // Draws the text with its top at y (skipped on a printed page it is not on), grows the drawn
    // extent and returns the text's height.
    int OutputText(int x, int y, const QString& text, const QFont& font, QPainter& painter);
    // Character i in the font when format[i] is a blank, else the Greek letter the symbol face
    // shows for it (m as µ, s as σ ...), raised to the text's baseline. Returns the largest
    // character height.
    int OutputFormattedText(int x, int y, const QString& text, const QString& format, const QFont& font,
                            QPainter& painter);
    void MeasureFormattedText(QSize& size, const QString& text, const QString& format, const QFont& font,
                              QPainter& painter);
    // The text's advance in the font on the painter's device. On the screen the views draw
    // mostly the same texts every frame: each is shaped once, not at every measure and paint.
    int TextAdvance(const QString& text, const QFont& font, const QPainter& painter) const;
    // The same on the screen the view shows on, outside a paint: an update that lays the view
    // out measures from the shaping its next paint draws, and shapes a new text only once.
    int TextAdvanceOnScreen(const QString& text, const QFont& font) const;
    // The same on a device (a printer's measured anew each time).
    int TextAdvance(const QString& text, const QFont& font, QPaintDevice* device) const;
    // The text shortened with an ellipsis at its right to fit the width, as the font metrics
    // shorten it; on the screen kept for the next paints.
    QString ElidedText(const QString& text, const QFont& font, int width, const QPainter& painter) const;
    // Whether the screen's texts are drawn from their kept shaping (the default) or shaped at
    // every paint as on a printer (tests compare the two).
    void SetKeepShapedText(bool keep) { m_keepShaped = keep; }
    // How many shaped texts the view keeps, all fonts together, and how many texts it has
    // shaped for keeping.
    int KeptShapedTextCount() const;
    int ShapingsMade() const { return m_shapingsMade; }
    // Whether a rectangle (contents coordinates) meets the part of the view the paint in progress
    // changes: a view leaves out what lies wholly outside it. Always true on a printed page.
    // A frame's update may ask for a few lines far apart: what lies between them is outside.
    bool MeetsPaintArea(const QRect& rect) const { return !m_paintBounded || m_paintRegion.intersects(rect); }
    // The bounds of that part (null: all of it, as on a printed page or a paint without bounds).
    QRect GetPaintArea() const { return m_paintArea; }
    // A horizontal line with the painter's pen; on a printer only when testY is on the page.
    bool DrawLine(int testY, int y, int x1, int x2, QPainter& painter);
    // The symbol font made from a font, and how far symbol characters are raised.
    void CreateSymbolFont(const QFont& font);
    int GetSymbolAscentOffset(const QFont& font, QPainter& painter, bool symbolFontReady);
    // The character the symbol face shows for a character.
    static QChar SymbolCharacter(QChar c);

    int SetTextAlign(int align);
    int GetTextAlign() const { return m_textAlign; }

    // The fonts in use: the printer's while printing, else the screen's.
    const QFont& GetTextFont(const QPainter& painter) const;
    const QFont& GetHeadingFont(const QPainter& painter) const;
    const QFont& GetScreenTextFont() const { return m_screenTextFont; }
    const QFont& GetScreenHeadingFont() const { return m_screenHeadingFont; }
    const CLogFont& GetLogFont() const { return m_logFont; }

    QSize GetDrawnExtent() const { return m_drawnExtent; }
    QSize GetPrintedExtent() const { return m_printedExtent; }
    QSize GetPrintPageSize() const { return m_printPageSize; }
    int GetCurrentPage() const { return m_currentPage; }
    int GetPageTop() const { return m_pageTop; }

    // Reads "Font" of the view name's section over the default font and makes the fonts.
    void LoadFontSetting();

    // --- recorded output, for tests -----------------------------------------------------------
    void SetRecordTextOutput(bool on) { m_recordText = on; }
    const std::vector<CTextOutputRecord>& GetRecordedText() const { return m_recordedText; }
    void ClearRecordedText() { m_recordedText.clear(); }

    // --- view ---------------------------------------------------------------------------------
    void DrawContents(QPainter& painter) override;
    // The text the screen shows (from its last paint), lined up, and the picture drawn now when
    // it shows the same; while the document is part way through a change the screen does not
    // show yet, the copy is the shown text alone rather than a picture of another frame.
    QImage RenderForCopy(QString& text) override;
    void OnInitialUpdate() override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;
    void OnPreparePrinting(CPrintInfo& info) override;
    void OnBeginPrinting(QPainter& painter, CPrintInfo& info) override;
    void OnPrepareDC(QPainter& painter, CPrintInfo* info) override;
    void OnPrint(QPainter& painter, CPrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, CPrintInfo& info) override;

    // The document's update notice: the view is drawn again when the change concerns it.
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    // Whether a change of this kind can alter what the view shows (every kind, by default).
    virtual bool IsConcernedBy(EUpdateHint /*hint*/) const { return true; }
    std::string GetViewName() const override { return GetViewTitle().toStdString(); }

    void OnFont();
    void OnScrollDown();
    void OnScrollUp();

protected:
    // Grows the drawn extent for a text of the given size drawn at (x, y).
    void GrowDrawnExtent(int x, int y, const QSize& textSize);
    void SetDrawnExtent(const QSize& extent) { m_drawnExtent = extent; }
    void SetPrintPageSize(const QSize& size) { m_printPageSize = size; }
    void SetCurrentPage(int page) { m_currentPage = page; }
    // The document updates all its views (or this view refreshes when it has no such document).
    void UpdateDocumentViews();
    // Is the painter's device a printer page being printed by this view.
    bool IsPrintingPage(const QPainter& painter) const { return IsPrinting(painter); }
    // The screen's text window: the visible part filled with its background colour, text drawn
    // transparently in its text colour. Printed pages keep the paper's white and black.
    void PaintTextWindowBackground(QPainter& painter) const;
    // The visible part filled with a colour but for a rectangle the view fills itself right
    // after (a plot's own fill): each pixel of a frame's paint is filled once.
    void FillBackgroundAround(QPainter& painter, const QColor& color, const QRect& coveredAfter) const;
    // The document tells its views of a frame more than once in a row (processed, then saved).
    // A view that lays itself out at each notice to paint only what changed may leave a notice
    // to the paint another one asked for in the same pass of the event loop: that paint lays
    // the view out again and asks for what it finds changed since (RepaintMissed).
    // AskPaint asks for a paint of a region of the viewport (all of it: none given) and notes
    // it; PaintAskedThisPass tells whether such a paint is still to come.
    void AskPaint(const std::optional<QRegion>& region = std::nullopt);
    bool PaintAskedThisPass() const { return m_paintAskedThisPass; }
    // Inside a paint of the screen that finds the view laid out otherwise than the update that
    // asked for it compared (something changed in between): asks for a paint of where the two
    // differ (contents coordinates; none: all of the view) outside what this paint covers.
    void RepaintMissed(const std::optional<QRegion>& differs);

private:
    int ScreenDpiY() const;
    // Takes the bounds of the paint starting on the painter: its clip and device, and on the
    // viewport the region the paint event asks for, when the painter is only moved (a printed
    // page or a turned painter is not bounded).
    void BoundPaint(const QPainter& painter);
    void Unbound();
    // Whether a rectangle (the painter's coordinates now) meets the paint's bounds.
    bool MeetsPaintOnDevice(const QRect& rect, const QPainter& painter) const;
    void Record(const CTextOutputRecord& record, const QPainter& painter);

    // The texts drawn on the screen as shaped once, per font and device resolution: their
    // advances, and the glyphs laid out for drawing, both from the one shaping.
    struct CShapedText {
        int advance = 0;
        // The font's line height on the device, as the font metrics give it.
        int height = 0;
        QList<QGlyphRun> glyphs;
        // Where the glyphs put ink, from the text's top left (a paint outside it skips the text).
        QRect ink;
    };
    static CShapedText Shape(const QString& text, const QFont& font, QPaintDevice* device);
    // The texts drawn lately and those drawn before them: a text not drawn again for a
    // generation is let go, so that the numbers of a live run do not pile up while the texts
    // drawn every frame stay shaped, and every look-up stays in a small table. A generation
    // holds twice the texts it took over from the one before (those drawn in both) or twice
    // the look-ups of a paint, between kMinGeneration and kMaxGeneration: a pane whose numbers
    // change every frame keeps a few hundred shapings, not thousands, and a table that draws
    // a thousand texts at every paint keeps them all.
    static constexpr int kMinGeneration = 256;
    static constexpr int kMaxGeneration = 2048;
    struct CShapedTexts {
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        QHash<QString, CShapedText> recent;
        QHash<QString, CShapedText> older;
        // How many texts recent holds before it becomes older, and how many of them it took
        // from older.
        int generation = kMinGeneration;
        int takenOver = 0;
        // Texts shortened to a width: the width and what is shown.
        QHash<QString, std::pair<int, QString>> elided;
    };
    // The kept texts of the font on the device; none on a printer or while none are kept.
    CShapedTexts* ShapedTextsOn(const QFont& font, const QPaintDevice* device) const;
    // The text as shaped in the font on the painter's screen device; none on a printer.
    CShapedText* ShapedOnScreen(const QString& text, const QFont& font, const QPainter& painter) const;
    CShapedText* ShapedOn(const QString& text, const QFont& font, QPaintDevice* device) const;
    // The resolution of a device; the viewport's as its last paint read it (reading a widget's
    // goes through its screen, and the views measure hundreds of texts a frame).
    QPoint DeviceDpi(const QPaintDevice* device) const;
    mutable std::vector<CShapedTexts> m_shaped;
    mutable size_t m_lastShaped = 0;
    QPoint m_viewportDpi;
    bool m_keepShaped = true;
    // The texts looked up since the paint in progress or the last one began (with the updates
    // measured after it), and in the paint before.
    mutable int m_lookUpsThisPaint = 0;
    mutable int m_lookUpsLastPaint = 0;
    mutable int m_shapingsMade = 0;

    CLogFont m_logFont;
    FontChooser m_fontChooser;
    QFont m_screenTextFont;
    QFont m_printerTextFont;
    QFont m_screenHeadingFont;
    QFont m_printerHeadingFont;
    QFont m_symbolFont;
    bool m_printerFontsMade = false;
    QSize m_drawnExtent{0, 0};
    QSize m_previousDrawnExtent{0, 0};
    int m_currentPage = 0;
    QSize m_printPageSize{0, 0};
    int m_pageTop = 0;
    QSize m_printedExtent{0, 0};
    int m_textAlign = kAlignLeft;
    bool m_recordText = false;
    std::vector<CTextOutputRecord> m_recordedText;
    // The text of the drawing that Copy makes, whether or not a test records.
    bool m_copying = false;
    std::vector<CTextOutputRecord> m_copiedText;
    // The text of the last paint on the screen: what Copy gives, so that it is the frame shown.
    bool m_paintingScreen = false;
    // The paint in progress's bounds, in contents and in device coordinates, and the bounding
    // rectangle of the first (none of them while unbounded).
    bool m_paintBounded = false;
    QRegion m_paintRegion;
    QRegion m_paintDeviceRegion;
    QRect m_paintArea;
    bool m_screenPainted = false;
    bool m_paintAskedThisPass = false;
    std::vector<CTextOutputRecord> m_screenPass;
    std::vector<CTextOutputRecord> m_shownText;
};
