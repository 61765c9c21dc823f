#include "plotting/text/font_scroll_view.h"

#include "platform/settings_store.h"
#include "plotting/text/text_lines.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// The dialog opens at the view's font; OK answers the font chosen there.
bool ChooseWithDialog(CLogFont& font, QWidget* parent)
{
    QFontDialog dialog(font.ToDialogFont(), parent);
    dialog.setWindowTitle("Font");
    if (dialog.exec() != QDialog::Accepted) return false;
    font = CLogFont::FromQFont(dialog.selectedFont());
    return true;
}

// The font of a logical font with another height (and width 0).
QFont WithHeight(const CLogFont& font, int height, bool underline)
{
    CLogFont copy = font;
    copy.height = height;
    copy.width = 0;
    copy.underline = underline ? 1 : 0;
    return copy.ToQFont();
}
} // namespace


CFontScrollView::CFontScrollView(QWidget* parent) : CKavView(parent)
{
    // Until the initial update reads the profile the view writes in the default font.
    m_logFont = CFontScrollView::GetDefaultLogFont();
    CFontScrollView::CreateScreenFonts(m_logFont);
}

CFontScrollView::~CFontScrollView() = default;

CLogFont CFontScrollView::GetDefaultLogFont() const
{
    CLogFont font;
    font.height = -12;
    font.weight = 700;
    font.pitchAndFamily = CLogFont::kFamilyModern;
    font.faceName = "Arial";
    return font;
}

bool CFontScrollView::CreateScreenFonts(const CLogFont& font)
{
    if (font.faceName.isEmpty() && font.height == 0) return false;
    m_logFont = font;
    m_screenTextFont = font.ToQFont();
    m_screenHeadingFont = WithHeight(font, -(std::abs(font.height) + 4), true);
    return true;
}

bool CFontScrollView::CreatePrinterFonts(const CLogFont& font, QPainter& printer)
{
    m_printerTextFont = WithHeight(font, ScaleFontHeightForPrinter(-std::abs(font.height), printer), font.underline != 0);
    m_printerHeadingFont = WithHeight(font, ScaleFontHeightForPrinter(-(std::abs(font.height) + 4), printer), true);
    m_printerFontsMade = true;
    return true;
}

void CFontScrollView::DeleteScreenFonts()
{
    m_screenTextFont = QFont();
    m_screenHeadingFont = QFont();
}

void CFontScrollView::DeletePrinterFonts()
{
    m_printerTextFont = QFont();
    m_printerHeadingFont = QFont();
    m_printerFontsMade = false;
}

int CFontScrollView::ScreenDpiY() const { return std::max(1, logicalDpiY()); }

int CFontScrollView::ScaleFontHeightForPrinter(int height, QPainter& printer) const
{
    const int printerDpi = printer.device() ? printer.device()->logicalDpiY() : ScreenDpiY();
    const int scaled = static_cast<int>(std::abs(height) * (static_cast<double>(printerDpi) / ScreenDpiY()) + 0.5);
    return height < 0 ? -scaled : scaled;
}

const QFont& CFontScrollView::GetTextFont(const QPainter& painter) const
{
    return IsPrinting(painter) && m_printerFontsMade ? m_printerTextFont : m_screenTextFont;
}

const QFont& CFontScrollView::GetHeadingFont(const QPainter& painter) const
{
    return IsPrinting(painter) && m_printerFontsMade ? m_printerHeadingFont : m_screenHeadingFont;
}

bool CFontScrollView::IsOnCurrentPage(int y) const
{
    const int offset = y - m_pageTop;
    return offset >= 0 && offset <= m_printPageSize.height() - 1;
}

QSize CFontScrollView::GetPrintPageSize(QPainter& painter, CPrintInfo& info)
{
    const QFontMetrics fm(m_printerFontsMade ? m_printerTextFont : m_screenTextFont, painter.device());
    const int cx = std::max(1, fm.horizontalAdvance(QLatin1Char('H')));
    const int cy = std::max(1, fm.height());
    const int header = DrawPageHeader(painter, info);
    const int pageHeight = painter.device() ? painter.device()->height() : 0;
    const int pageWidth = painter.device() ? painter.device()->width() : 0;
    // A page always holds at least one line: a page height of 0 would put every page at the
    // top of the contents and the job would never end.
    const int lines = std::max(1, (pageHeight - header) / cy - 1);
    const int cells = std::max(1, pageWidth / cx - 1);
    return QSize(cx * cells, cy * lines);
}

int CFontScrollView::SetTextAlign(int align)
{
    const int previous = m_textAlign;
    m_textAlign = align;
    return previous;
}

void CFontScrollView::GrowDrawnExtent(int x, int y, const QSize& textSize)
{
    int right = x + textSize.width();
    if (m_textAlign == kAlignRight)
        right = x;
    else if (m_textAlign == kAlignCenter)
        right = x + textSize.width() / 2;
    m_drawnExtent.setWidth(std::max(m_drawnExtent.width(), right));
    m_drawnExtent.setHeight(std::max(m_drawnExtent.height(), y + textSize.height()));
}

void CFontScrollView::Record(const CTextOutputRecord& record, const QPainter& painter)
{
    if (m_copying) m_copiedText.push_back(record);
    if (m_paintingScreen) m_screenPass.push_back(record);
    if (!m_recordText) return;
    m_recordedText.push_back(record);
    m_recordedText.back().page = IsPrinting(painter) ? m_currentPage : 0;
}

CFontScrollView::CShapedText* CFontScrollView::ShapedOnScreen(const QString& text, const QFont& font,
                                                              const QPainter& painter) const
{
    QPaintDevice* device = painter.device();
    if (IsPrinting(painter)) return nullptr;
    return ShapedOn(text, font, device);
}

QPoint CFontScrollView::DeviceDpi(const QPaintDevice* device) const
{
    if (device == viewport() && !m_viewportDpi.isNull()) return m_viewportDpi;
    return QPoint(device->logicalDpiX(), device->logicalDpiY());
}

CFontScrollView::CShapedTexts* CFontScrollView::ShapedTextsOn(const QFont& font, const QPaintDevice* device) const
{
    if (!device || !m_keepShaped || device->devType() == QInternal::Printer) return nullptr;
    const QPoint dpi = DeviceDpi(device);
    const auto matches = [&](const CShapedTexts& entry) {
        return entry.dpiX == dpi.x() && entry.dpiY == dpi.y() && entry.font == font;
    };
    // A view draws mostly in one font: the entry of the last text first.
    if (m_lastShaped >= m_shaped.size() || !matches(m_shaped[m_lastShaped])) {
        auto found = std::find_if(m_shaped.begin(), m_shaped.end(), matches);
        if (found == m_shaped.end()) {
            // Fonts change only at the user's choice: a few entries, none kept for long unused.
            if (m_shaped.size() >= 8) m_shaped.erase(m_shaped.begin());
            m_shaped.push_back(CShapedTexts{font, dpi.x(), dpi.y(), {}, {}, kMinGeneration, 0, {}});
            found = m_shaped.end() - 1;
        }
        m_lastShaped = static_cast<size_t>(found - m_shaped.begin());
    }
    return &m_shaped[m_lastShaped];
}

CFontScrollView::CShapedText* CFontScrollView::ShapedOn(const QString& text, const QFont& font,
                                                        QPaintDevice* device) const
{
    CShapedTexts* entry = ShapedTextsOn(font, device);
    if (!entry) return nullptr;
    ++m_lookUpsThisPaint;
    auto shaped = entry->recent.find(text);
    if (shaped != entry->recent.end()) return &*shaped;
    if (entry->recent.size() >= entry->generation) {
        // The next generation has room for what this one drew again, or what a paint draws,
        // and as many new texts: values that come back (a temperature, a gain) are still kept
        // when they do, and a paint of more texts than a generation makes the next one larger.
        const int drawn = std::max({entry->takenOver, m_lookUpsThisPaint, m_lookUpsLastPaint});
        entry->generation = std::clamp(2 * drawn, kMinGeneration, kMaxGeneration);
        entry->takenOver = 0;
        entry->older = std::move(entry->recent);
        entry->recent.clear();
    }
    auto kept = entry->older.find(text);
    if (kept == entry->older.end()) {
        ++m_shapingsMade;
        return &*entry->recent.insert(text, Shape(text, font, device));
    }
    CShapedText taken = std::move(*kept);
    entry->older.erase(kept);
    ++entry->takenOver;
    return &*entry->recent.insert(text, std::move(taken));
}

int CFontScrollView::KeptShapedTextCount() const
{
    qsizetype count = 0;
    for (const CShapedTexts& entry : m_shaped) count += entry.recent.size() + entry.older.size();
    return static_cast<int>(count);
}

QString CFontScrollView::ElidedText(const QString& text, const QFont& font, int width, const QPainter& painter) const
{
    CShapedTexts* entry = IsPrinting(painter) ? nullptr : ShapedTextsOn(font, painter.device());
    if (entry) {
        const auto kept = entry->elided.constFind(text);
        if (kept != entry->elided.constEnd() && kept->first == width) return kept->second;
    }
    const QString shown = QFontMetrics(font, painter.device()).elidedText(text, Qt::ElideRight, width);
    if (entry) {
        // Names and titles: a few dozen at most, unless something shortens numbers.
        if (entry->elided.size() >= 1024) entry->elided.clear();
        entry->elided.insert(text, {width, shown});
    }
    return shown;
}

CFontScrollView::CShapedText CFontScrollView::Shape(const QString& text, const QFont& font, QPaintDevice* device)
{
    // One layout gives both the width and the glyphs: a new text is shaped once, not once
    // to measure it and again to draw it.
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return CShapedText{0, QFontMetrics(font, device).height(), {}, QRect()};
    // Rounded as the font metrics round an advance.
    CShapedText shaped{qRound(line.horizontalAdvance()), QFontMetrics(font, device).height(), layout.glyphRuns(), QRect()};
    // The runs' own bounds are the line's box; a glyph's ink may reach past it (an italic's
    // overhang), so each glyph's box counts.
    QRectF ink(0, 0, shaped.advance, line.height());
    for (const QGlyphRun& run : shaped.glyphs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            ink |= raw.boundingRect(indexes[i]).translated(positions[i]);
    }
    // Antialiasing and hinting may touch a pixel or two past the boxes.
    shaped.ink = ink.toAlignedRect().adjusted(-2, -2, 2, 2);
    return shaped;
}

int CFontScrollView::TextAdvance(const QString& text, const QFont& font, const QPainter& painter) const
{
    if (const CShapedText* shaped = ShapedOnScreen(text, font, painter))
        return shaped->advance;
    return QFontMetrics(font, painter.device()).horizontalAdvance(text);
}

int CFontScrollView::TextAdvanceOnScreen(const QString& text, const QFont& font) const
{
    return TextAdvance(text, font, viewport());
}

int CFontScrollView::TextAdvance(const QString& text, const QFont& font, QPaintDevice* device) const
{
    if (const CShapedText* shaped = ShapedOn(text, font, device))
        return shaped->advance;
    return QFontMetrics(font, device).horizontalAdvance(text);
}

int CFontScrollView::OutputText(int x, int y, const QString& text, const QFont& font, QPainter& painter)
{
    CShapedText* shaped = ShapedOnScreen(text, font, painter);
    std::optional<QFontMetrics> fm;
    if (!shaped) fm.emplace(font, painter.device());
    const QSize size = shaped ? QSize(shaped->advance, shaped->height) : QSize(fm->horizontalAdvance(text), fm->height());
    if (!IsPrinting(painter) || IsOnCurrentPage(y)) {
        int left = x;
        if (m_textAlign == kAlignRight)
            left = x - size.width();
        else if (m_textAlign == kAlignCenter)
            left = x - size.width() / 2;
        bool drawn = true;
        if (shaped) {
            // Laid out once with its top at 0: drawn with its top at y, its baseline where
            // drawText puts it, in the glyphs' own font. A text whose ink lies wholly outside
            // the paint is not drawn (it is still recorded as shown: the screen keeps it from
            // an earlier paint).
            drawn = MeetsPaintOnDevice(shaped->ink.translated(left, y), painter);
            if (drawn)
                for (const QGlyphRun& run : shaped->glyphs) painter.drawGlyphRun(QPointF(left, y), run);
        } else {
            const QFont previous = painter.font();
            painter.setFont(font);
            painter.drawText(left, y + fm->ascent(), text);
            painter.setFont(previous);
        }
        CTextOutputRecord record;
        record.x = x;
        record.y = y;
        record.text = text;
        record.font = font;
        record.left = left;
        record.width = size.width();
        record.height = size.height();
        record.drawn = drawn;
        Record(record, painter);
    }
    GrowDrawnExtent(x, y, size);
    return size.height();
}

QChar CFontScrollView::SymbolCharacter(QChar c)
{
    // The Greek letters the symbol face puts on the Latin letters.
    static const char16_t lower[26] = {u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'ϕ', u'κ', u'λ', u'µ',
                                       u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
    static const char16_t upper[26] = {u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ', u'Λ', u'Μ',
                                       u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'ϒ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(lower[u - u'a']);
    if (u >= u'A' && u <= u'Z') return QChar(upper[u - u'A']);
    return c;
}

void CFontScrollView::CreateSymbolFont(const QFont& font)
{
    // The symbol characters are drawn as the Greek letters of the view's own font, so the
    // symbol font is that font.
    m_symbolFont = font;
}

int CFontScrollView::GetSymbolAscentOffset(const QFont& font, QPainter& painter, bool symbolFontReady)
{
    if (!symbolFontReady) CreateSymbolFont(font);
    return QFontMetrics(m_symbolFont, painter.device()).ascent() - QFontMetrics(font, painter.device()).ascent();
}

int CFontScrollView::OutputFormattedText(int x, int y, const QString& text, const QString& format, const QFont& font,
                                         QPainter& painter)
{
    CreateSymbolFont(font);
    const int d = GetSymbolAscentOffset(font, painter, true);
    const QFontMetrics textMetrics(font, painter.device());
    const QFontMetrics symbolMetrics(m_symbolFont, painter.device());
    int height = 0;
    // Runs of characters of one kind are drawn (and recorded) together.
    int i = 0;
    while (i < text.size()) {
        const bool symbol = i < format.size() && format[i] != QLatin1Char(' ');
        QString run;
        int j = i;
        while (j < text.size() && (j < format.size() && format[j] != QLatin1Char(' ')) == symbol) {
            run += symbol ? SymbolCharacter(text[j]) : text[j];
            ++j;
        }
        const size_t recorded = m_recordedText.size();
        if (symbol) {
            height = std::max(height, OutputText(x, y - d, run, m_symbolFont, painter) - d);
            x += TextAdvance(run, m_symbolFont, painter);
        } else {
            height = std::max(height, OutputText(x, y, run, font, painter));
            x += TextAdvance(run, font, painter);
        }
        if (symbol && m_recordedText.size() > recorded) m_recordedText.back().symbol = true;
        i = j;
    }
    return height;
}

void CFontScrollView::MeasureFormattedText(QSize& size, const QString& text, const QString& format, const QFont& font,
                                           QPainter& painter)
{
    CreateSymbolFont(font);
    const int d = GetSymbolAscentOffset(font, painter, true);
    const QFontMetrics textMetrics(font, painter.device());
    const QFontMetrics symbolMetrics(m_symbolFont, painter.device());
    int width = 0;
    int height = 0;
    for (int i = 0; i < text.size(); ++i) {
        const bool symbol = i < format.size() && format[i] != QLatin1Char(' ');
        if (symbol) {
            width += symbolMetrics.horizontalAdvance(SymbolCharacter(text[i]));
            height = std::max(height, symbolMetrics.height() - d);
        } else {
            width += textMetrics.horizontalAdvance(text[i]);
            height = std::max(height, textMetrics.height());
        }
    }
    size = QSize(width, height);
}

bool CFontScrollView::DrawLine(int testY, int y, int x1, int x2, QPainter& painter)
{
    if (IsPrinting(painter) && !IsOnCurrentPage(testY)) return false;
    painter.drawLine(x1, y, x2, y);
    return true;
}

void CFontScrollView::Unbound()
{
    m_paintBounded = false;
    m_paintRegion = m_paintDeviceRegion = QRegion();
    m_paintArea = QRect();
}

void CFontScrollView::BoundPaint(const QPainter& painter)
{
    Unbound();
    const QTransform& t = painter.transform();
    if (IsPrinting(painter) || !painter.device() || t.type() > QTransform::TxTranslate) return;
    QRect device(0, 0, painter.device()->width(), painter.device()->height());
    if (painter.hasClipping()) device &= t.mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (device.isEmpty()) return;
    QRegion region(device);
    // The painter's clip is the bounding rectangle of the lines asked for; the event has them.
    if (painter.device() == viewport() && !ViewportPaintRegion().isEmpty()) region &= ViewportPaintRegion();
    if (region.isEmpty()) return;
    m_paintBounded = true;
    m_paintDeviceRegion = region;
    m_paintRegion = region.translated(-qRound(t.dx()), -qRound(t.dy()));
    m_paintArea = m_paintRegion.boundingRect();
}

bool CFontScrollView::MeetsPaintOnDevice(const QRect& rect, const QPainter& painter) const
{
    if (!m_paintBounded) return true;
    // Views draw some texts turned (a vertical axis title): those are always drawn.
    const QTransform& t = painter.transform();
    if (t.type() > QTransform::TxTranslate) return true;
    return m_paintDeviceRegion.intersects(rect.translated(qRound(t.dx()), qRound(t.dy())));
}

void CFontScrollView::DrawContents(QPainter& painter)
{
    if (painter.device() == viewport()) m_viewportDpi = QPoint(viewport()->logicalDpiX(), viewport()->logicalDpiY());
    BoundPaint(painter);
    m_lookUpsLastPaint = std::exchange(m_lookUpsThisPaint, 0);
    m_previousDrawnExtent = m_drawnExtent;
    const QPoint before = GetScrollPosition();
    m_drawnExtent = QSize(0, 0);
    if (!IsPrinting(painter)) m_recordedText.clear(); // a print job keeps every page's text
    // A paint of the view itself (not a copy, export or page): its text is what the user sees.
    const bool screen = !m_copying && !IsPrinting(painter) && painter.device() == viewport();
    if (screen) {
        m_screenPass.clear();
        m_paintingScreen = true;
    }
    DrawView(painter);
    // Outside a paint nothing is bounded.
    Unbound();
    if (screen) {
        m_paintingScreen = false;
        m_shownText.swap(m_screenPass);
        m_screenPainted = true;
        // What the screen shows is now laid out from the document: a notice lays out anew.
        m_paintAskedThisPass = false;
    }
    if (IsPrinting(painter)) {
        m_printedExtent = m_drawnExtent;
        return;
    }
    m_drawnExtent = m_drawnExtent.expandedTo(QSize(1, 1));
    // A frame's partial paint may widen or narrow the text by a digit: the bars follow, the
    // rest of the view is as the screen shows it.
    if (m_drawnExtent != m_previousDrawnExtent) {
        SetDrawnContentsSize(m_drawnExtent);
        if (GetScrollPosition() != before) viewport()->update();
    }
}

QImage CFontScrollView::RenderForCopy(QString& text)
{
    m_copiedText.clear();
    m_copying = true;
    const QImage image = RenderToImage();
    m_copying = false;
    text = LineUpText(m_copiedText);
    std::vector<CTextOutputRecord> drawnNow;
    drawnNow.swap(m_copiedText);
    if (!m_screenPainted) return image;
    // The document may be part way through a frame (the frame number moved on, the count not
    // yet) while the screen still shows the last whole one: the copy is what the screen shows.
    const auto sameWords = [](const std::vector<CTextOutputRecord>& a, const std::vector<CTextOutputRecord>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const CTextOutputRecord& x, const CTextOutputRecord& y) { return x.text == y.text; });
    };
    if (sameWords(drawnNow, m_shownText)) return image;
    text = LineUpText(m_shownText);
    return QImage();
}

void CFontScrollView::LoadFontSetting()
{
    CLogFont font = GetDefaultLogFont();
    font.Parse(QString::fromStdString(GetProfileString(GetViewTitle().toStdString(), kFontKey)));
    CreateScreenFonts(font);
}

void CFontScrollView::OnInitialUpdate()
{
    CKavView::OnInitialUpdate();
    LoadFontSetting();
}

void CFontScrollView::OnFont()
{
    CLogFont font = m_logFont;
    const bool chosen = m_fontChooser ? m_fontChooser(font, this) : ChooseWithDialog(font, this);
    if (!chosen) return;
    font.SetFaceName(font.faceName);
    DeleteScreenFonts();
    CreateScreenFonts(font);
    WriteProfileString(GetViewTitle().toStdString(), kFontKey, font.Format().toStdString());
    viewport()->update();
    OnFontChanged();
}

void CFontScrollView::OnScrollDown() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }
void CFontScrollView::OnScrollUp() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); }

bool CFontScrollView::HandleCommand(int id, ECommandSource source)
{
    switch (id) {
    case ID_FONT: OnFont(); return true;
    case ID_SCROLL_DOWN: OnScrollDown(); return true;
    case ID_SCROLL_UP: OnScrollUp(); return true;
    default: return CKavView::HandleCommand(id, source);
    }
}

bool CFontScrollView::UpdateCommandUi(int id, CCommandUi& ui)
{
    switch (id) {
    case ID_FONT:
    case ID_SCROLL_DOWN:
    case ID_SCROLL_UP:
        ui.enabled = true;
        ui.checked = false;
        return true;
    default: return CKavView::UpdateCommandUi(id, ui);
    }
}

void CFontScrollView::OnPreparePrinting(CPrintInfo& info)
{
    // No page limit: the pages follow from the text.
    m_currentPage = info.currentPage;
}

void CFontScrollView::OnBeginPrinting(QPainter& painter, CPrintInfo& info)
{
    m_recordedText.clear();
    CreatePrinterFonts(m_logFont, painter);
    m_printPageSize = GetPrintPageSize(painter, info);
}

void CFontScrollView::OnPrepareDC(QPainter& painter, CPrintInfo* info)
{
    if (!info) return;
    m_currentPage = info->currentPage;
    m_pageTop = (m_currentPage - 1) * m_printPageSize.height();
    // The first page always prints; a later one only when the text reaches below its top (the
    // extent of the previous page's drawing tells).
    if (m_currentPage > 1 && m_pageTop >= m_printedExtent.height()) {
        info->maxPage = m_currentPage;
        info->continuePrinting = false;
        return;
    }
    info->continuePrinting = true;
    painter.translate(0, -m_pageTop);
}

void CFontScrollView::OnPrint(QPainter& painter, CPrintInfo& info)
{
    m_printPageSize = GetPrintPageSize(painter, info);
    DrawContents(painter);
}

void CFontScrollView::OnEndPrinting(QPainter&, CPrintInfo&)
{
    DeletePrinterFonts();
    m_pageTop = 0;
    UpdateDocumentViews();
}

void CFontScrollView::UpdateDocumentViews()
{
    if (auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument()))
        document->UpdateAllViews(nullptr);
    else
        RefreshView();
}

void CFontScrollView::OnUpdate(IDocumentObserver*, EUpdateHint hint)
{
    if (IsConcernedBy(hint))
        RefreshView();
}

void CFontScrollView::AskPaint(const std::optional<QRegion>& region)
{
    if (region) viewport()->update(*region);
    else viewport()->update();
    // Only a paint that will come counts: the region on the viewport of a window that shows.
    if (m_paintAskedThisPass || !viewport()->isVisible() || (region && !region->intersects(viewport()->rect())))
        return;
    m_paintAskedThisPass = true;
    // The next pass lays out at its first notice again, whether or not the paint came.
    QMetaObject::invokeMethod(this, [this] { m_paintAskedThisPass = false; }, Qt::QueuedConnection);
}

void CFontScrollView::RepaintMissed(const std::optional<QRegion>& differs)
{
    if (!differs) {
        viewport()->update();
        return;
    }
    if (!m_paintBounded) return;  // this paint draws all of the view
    // One rectangle, as a frame's update asks.
    const QRegion missed = *differs - m_paintRegion;
    if (!missed.isEmpty()) viewport()->update(missed.boundingRect().translated(-GetScrollPosition()));
}

void CFontScrollView::FillBackgroundAround(QPainter& painter, const QColor& color, const QRect& coveredAfter) const
{
    const QRegion around = QRegion(GetVisibleClientRect()) - QRegion(coveredAfter.isValid() ? coveredAfter : QRect());
    for (const QRect& part : around)
        if (MeetsPaintArea(part)) painter.fillRect(part, color);
}

void CFontScrollView::PaintTextWindowBackground(QPainter& painter) const
{
    painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(CDisplayElementColors::TextWindowBackground)));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QPen(ToQColor(DisplayColor(CDisplayElementColors::TextWindowText)), 1));
}
