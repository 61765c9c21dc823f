/*
 * Shows one scrollable drawing on the screen and sends the same drawing to the clipboard, to SVG,
 * BMP and PNG files and to a printer, with DrawContents as the shared source. An export command
 * runs from HandleCommand to a path question, builds its bytes in memory and then passes them to
 * one checked file writer. Printing goes from OnFilePrint to Print, or through PrintToFile when
 * the output is a file. The scroll position is applied by the caller of DrawContents, so the
 * output paths differ in whether they shift the painter first. A list of live views, kept by the
 * constructor and destructor, lets one call refresh them together.
 */
#include "plotting/frame/kav_view.h"

#include "plotting/frame/kav_frame.h"
#include "view-document/view_document.h"
#include "plotting/widgets/display_element_colors.h"
#include "plotting/widgets/persistent_file_dialog.h"

#include "core/util/output_path_check.h"
#include "platform/atomic_file.h"
#include "platform/file_writer.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QToolTip>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
// Every live view, for the all-views update.
std::vector<CKavView*>& LiveViews()
{
    // A function-local static is built on first use, so a view can register itself however early
    // it is made.
    static std::vector<CKavView*> views;
    return views;
}

// The export's file: from the view's chooser, else the persistent save dialog.
std::string AskExportPath(const CKavView::ExportPathChooser& chooser, const char* title, const char* extension,
                          const char* filter, QWidget* parent)
{
    // A chooser replaces the dialog completely. Both branches return a path or an empty string,
    // and the callers treat the empty string as a cancel. For the extension "svg" the dialog gets
    // the pattern "*.svg".
    if (chooser) return chooser(title, extension, filter);
    const std::string pattern = std::string("*.") + extension;
    CPersistentFileDialog dialog(title, false, false, extension, pattern.c_str(),
                                 OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST,
                                 filter, parent);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

constexpr const char* kBmpBuildError = "ERROR\n  Can not build BMP file.\nPossible unsupported driver.";

// An export or a printed file is no file the station holds (the running macro, the status log,
// a document's files) nor a special file, and replaces data of another kind only on a Yes.
bool MayWriteOver(const std::string& path, const char* label)
{
    // A folder or special file at the path is refused by the writer itself, which names the cause.
    if (!SpecialFileKind(path).empty()) return true;
    CInteractionQuestions questions;
    // The check writes its reasons into this report instead of showing them. They are shown below
    // once it has refused, so a caller that gets false returns without a message of its own.
    CUserReport refusal;
    if (CheckOutputPath({label, path}, {}, {}, "The export", refusal, {.questions = &questions}))
        return true;
    ShowUserReport(refusal);
    return false;
}

// Writes the bytes through a temporary file; a failure names the file and its cause and leaves
// no file behind.
bool WriteExportFile(const std::string& path, const QByteArray& bytes, const char* failureText)
{
    // The question comes before anything is written, so a refusal leaves the target as it was.
    if (!MayWriteOver(path, "export file")) return false;
    // Cleared so that a write that fails without setting errno does not report the cause of some
    // earlier call.
    errno = 0;
    if (WriteFileAtomically(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return true;
    // Taken at once, because the calls that build and show the message may change errno.
    const int error = errno;
    ShowFileIoErrorText(failureText, path, FileExceptionCauseFromErrno(error));
    return false;
}
} // namespace

// The call below names the class because virtual dispatch does not reach a derived override during
// construction. An override of UpdateScrollBars therefore first runs on a later resize or size
// change.
CKavView::CKavView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    CKavView::UpdateScrollBars();
    LiveViews().push_back(this);
}

// Leaving the list here keeps UpdateAllDocumentViews from calling a destroyed view.
CKavView::~CKavView()
{
    auto& views = LiveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

// The parents are walked at each call, so a view moved into another frame answers with the new
// frame's name. The nearest enclosing frame wins over the name stored in m_viewTitle.
QString CKavView::GetViewTitle() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame->GetViewName();
    return m_viewTitle;
}

void CKavView::OnInitialUpdate()
{
    // update() only queues a paint, so with the RefreshView of this class the drawing happens
    // after both calls. A contents size that the drawing sets then replaces the 1 x 1 below.
    RefreshView();
    SetScrollSizes(QSize(1, 1));
}

void CKavView::RefreshView() { viewport()->update(); }

void CKavView::UpdateAllDocumentViews()
{
    // A view may go away while another refreshes; each is looked up again before its turn.
    const std::vector<CKavView*> views = LiveViews();
    // The loop runs over a copy because a refresh may add or remove views, which would invalidate
    // iterators into the live list. With views A, B and C, if refreshing A destroys B, B is no
    // longer found and C still gets its turn. A view made during the loop is not visited.
    for (CKavView* view : views)
        if (std::find(LiveViews().begin(), LiveViews().end(), view) != LiveViews().end()) view->RefreshView();
}

void CKavView::DrawContents(QPainter&) {}

bool CKavView::IsPrinting(const QPainter& painter)
{
    return painter.device() && painter.device()->devType() == QInternal::Printer;
}

QPoint CKavView::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Moves the viewport rectangle into contents coordinates: a 300 x 100 viewport scrolled to (0,
// 200) gives the rectangle at (0, 200) of the same size.
QRect CKavView::GetVisibleClientRect() const { return viewport()->rect().translated(GetScrollPosition()); }

QSize CKavView::GetCharSize(const QFont& font)
{
    const QFontMetrics fm(font);
    return QSize(fm.maxWidth(), fm.height() + fm.leading());
}

void CKavView::SetScrollSizes(const QSize& total, const QSize& page, const QSize& line)
{
    // A default-made QSize has negative sides and counts as invalid, so it becomes 1 x 1, which
    // leaves nothing to scroll. A size with a zero side is valid and is kept.
    m_totalSize = total.isValid() ? total : QSize(1, 1);
    m_pageSize = page;
    m_lineSize = line;
    UpdateScrollBars();
    viewport()->update();
}

// Meant to be called from within a paint, so it does not ask for another one as SetScrollSizes
// does. An update() here would queue a new paint from each paint and the view would never come to
// rest. Empty page and line sizes select the default steps.
void CKavView::SetDrawnContentsSize(const QSize& total)
{
    m_totalSize = total.isValid() ? total : QSize(1, 1);
    m_pageSize = m_lineSize = QSize();
    UpdateScrollBars();
}

// Runs again whenever the contents or the viewport change size, since the range depends on both.
// Contents 1000 wide in a viewport 300 wide give a range of 0 to 700, a page of 100 and a line of
// 10. Contents smaller than the viewport give the range 0 to 0. Each step is kept at 1 or more, so
// tiny contents do not produce a step of zero.
void CKavView::UpdateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_totalSize.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_totalSize.height() - view.height()));
    // Default page and line sizes: a tenth of the total for a page, a tenth of that for a line.
    const int pageX = m_pageSize.width() > 0 ? m_pageSize.width() : std::max(1, m_totalSize.width() / 10);
    const int pageY = m_pageSize.height() > 0 ? m_pageSize.height() : std::max(1, m_totalSize.height() / 10);
    horizontalScrollBar()->setPageStep(pageX);
    verticalScrollBar()->setPageStep(pageY);
    // Without a line size the step follows the page in use, given or default: a given page of 50
    // makes a line of 5.
    horizontalScrollBar()->setSingleStep(m_lineSize.width() > 0 ? m_lineSize.width() : std::max(1, pageX / 10));
    verticalScrollBar()->setSingleStep(m_lineSize.height() > 0 ? m_lineSize.height() : std::max(1, pageY / 10));
}

void CKavView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// The whole viewport is painted anew instead of moving its pixels, because paintEvent reads the
// scroll position and shifts the drawing itself.
void CKavView::scrollContentsBy(int, int) { viewport()->update(); }

void CKavView::paintEvent(QPaintEvent* event)
{
    // Qt buffers the widget, so one pass of DrawContents paints without flicker.
    const QRect clip = event->rect();
    if (clip.width() == 0 || clip.height() == 0) return;
    QPainter painter(viewport());
    // The clip is set before the translation because the event's rectangle is in viewport
    // coordinates. Set afterwards, it would be shifted by the scroll position. With the view
    // scrolled to y 200, contents at y 250 are then drawn at viewport y 50.
    painter.setClipRect(clip);
    painter.translate(-GetScrollPosition());
    // Valid only while DrawContents runs. It is emptied afterwards so that a drawing into an
    // image, an SVG or a printer does not take the region of an old paint for its own.
    m_viewportPaintRegion = event->region();
    DrawContents(painter);
    m_viewportPaintRegion = QRegion();
}

const CViewServices& CKavView::Services() const
{
    // One default object serves the views that were given no services, so the reference returned
    // stays valid after the call.
    static const CViewServices kDefaults;
    return m_services ? *m_services : kDefaults;
}

COLORREF CKavView::DisplayColor(int index) const
{
    const CDisplayElementColors* colors = Services().displayColors;
    return colors ? colors->GetColor(index) : CDisplayElementColors::GetDefaultColor(index);
}

QString CKavView::TextTipAt(const QPoint& viewportPoint) const
{
    // The mouse point is in viewport coordinates and the places are in contents coordinates: with
    // the view scrolled to (0, 200), the point (10, 30) is looked up as (10, 230). Where places
    // overlap, the one added first is found.
    const QPoint at = viewportPoint + GetScrollPosition();
    for (const auto& [place, whole] : m_textTips)
        if (place.contains(at)) return whole;
    return {};
}

bool CKavView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString whole = TextTipAt(help->pos());
        if (whole.isEmpty()) {
            // A tip still showing from a neighbouring text would otherwise stay while the mouse
            // rests on a place without one.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), whole, viewport());
        }
        return true;
    }
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    // Once per burst of repaints (whichever view paints), after the view has settled: plots
    // apply a pending zoom while they draw.
    if (event->type() == QEvent::Paint && !m_statesPending) {
        // The flag lets one queued signal stand for several paints: three paints before the event
        // loop gets to the call give one CommandStatesChanged. It is cleared before the signal is
        // sent, so that a paint caused by a slot can queue the next one. With this view as the
        // context object, Qt drops the queued call if the view is destroyed first.
        m_statesPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_statesPending = false;
                emit CommandStatesChanged();
            },
            Qt::QueuedConnection);
    }
    return handled;
}

void CKavView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_contextMenuHandler) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    // Accepted before the handler runs, because the event must not go on to the parent and nothing
    // of the view should be touched once the handler returns.
    event->accept();
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(QPoint(5, 5))
                                                                     : event->globalPos();
    // A copy: the view, and the handler with it, may go while the menu is open.
    const ContextMenuHandler handler = m_contextMenuHandler;
    handler(*this, at);
}

QImage CKavView::RenderToImage()
{
    const QSize size = viewport()->size();
    // An empty viewport gives a null image, as does a failed allocation below. Callers have to
    // test for it before they save or copy.
    if (size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return image;
    // A new QImage holds undefined pixels, so the background has to be filled wherever
    // DrawContents leaves it bare. The painter is not shifted, so the picture starts at the top
    // left of the contents even when the view is scrolled.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawContents(painter);
    return image;
}

// Measures the file block and, if asked, draws it. The height is worked out the same way in both
// cases, so a view can call it with draw false to learn how much room to leave and later with draw
// true to print.
int CKavView::DrawPrintHeader(QPainter& painter, unsigned lines, bool withFrameNumber, const QFont* font,
                              bool draw)
{
    if (!m_document || !painter.device()) return 0;
    const auto source = m_document->GetSourceFile();
    const auto background = m_document->GetBackgroundFile();

    QPaintDevice* device = painter.device();
    QFont blockFont;
    if (font) {
        blockFont = *font;
    } else {
        blockFont = QFont("Arial");
        blockFont.setStyleHint(QFont::SansSerif);
        blockFont.setWeight(QFont::Normal);
    }
    // Set in pixels from the device's own resolution, so the text has the same size on paper at
    // any resolution: 600 dots per inch give 83 pixels and 96 give 13. This also overrides the
    // size of a font passed in.
    blockFont.setPixelSize(static_cast<int>(device->logicalDpiY() * 10 / 72.0 + 0.5)); // 10 points
    const QFontMetrics fm(blockFont, device);
    const int h = fm.height();

    // Counts the lines asked for, not those that have a value, so the band keeps its height when
    // the document has no source or background file.
    int n = 0;
    for (unsigned flag : {SourceFileLine, BackgroundFileLine, DocumentFileLine})
        if (lines & flag) ++n;
    const int pageHeight = device->height();
    // One line height more than the text needs is left at the bottom. With a page height of 1000,
    // a line height of 20 and two lines, the block starts at 940.
    const int y0 = pageHeight - (n + 1) * h;

    struct Line {
        const char* label;
        QString value;
    };
    std::vector<Line> drawn;
    if ((lines & SourceFileLine) && source) {
        QString value = QString::fromStdString(source->path);
        if (!source->timeText.empty()) value += ",  " + QString::fromStdString(source->timeText);
        if (withFrameNumber) value += QString::asprintf(",  Frame: %d", m_document->GetCurrentFrame());
        drawn.push_back({"Source file:  ", value});
    }
    if ((lines & BackgroundFileLine) && background) {
        QString value = QString::fromStdString(background->path);
        if (!background->timeText.empty()) value += ",  " + QString::fromStdString(background->timeText);
        drawn.push_back({"Background file:  ", value});
    }
    if (lines & DocumentFileLine)
        drawn.push_back({"Document file:  ", QString::fromStdString(m_document->GetPathName())});

    if (draw) {
        int labelWidth = 0;
        for (const Line& l : drawn) labelWidth = std::max(labelWidth, fm.horizontalAdvance(l.label));
        painter.save();
        // The block is placed in device coordinates at the page's bottom, so a mapping or clip set
        // for the plot must not move or cut it. The save and restore around it give the caller its
        // own state back.
        painter.resetTransform();
        painter.setClipping(false);
        painter.setFont(blockFont);
        painter.setPen(Qt::black);
        painter.setBackground(Qt::white);
        int y = y0;
        for (const Line& l : drawn) {
            painter.drawText(0, y + fm.ascent(), l.label);
            painter.drawText(labelWidth, y + fm.ascent(), l.value);
            y += h;
        }
        painter.restore();
    }
    // The band includes a gap of a quarter line above the text. In the example of 1000, 20 and two
    // lines this is 1000 - (940 - 5) = 65.
    return pageHeight - (y0 - h / 4);
}

bool CKavView::UpdateCommandUi(int id, CCommandUi& ui)
{
    switch (id) {
    case kIdExportMetafile:
    case kIdExportBitmap:
    case kIdExportPng:
    case kIdEditCopy:
        ui.enabled = true;
        ui.checked = false;
        return true;
    default: return false;
    }
}

// True means that the command is known here, not that it succeeded: a cancelled or failed export
// also returns true. A derived view can try its own ids and pass the rest on to this method.
bool CKavView::HandleCommand(int id, ECommandSource)
{
    switch (id) {
    case kIdExportMetafile: OnExportMetafile(); return true;
    case kIdExportBitmap: OnExportBitmap(); return true;
    case kIdExportPng: OnExportPng(); return true;
    case kIdEditCopy: OnEditCopy(); return true;
    default: return false;
    }
}

QImage CKavView::RenderForCopy(QString& text)
{
    text.clear();
    return RenderToImage();
}

void CKavView::OnEditCopy()
{
    QString text;
    const QImage image = RenderForCopy(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // Made only after the clipboard is known to exist, because setMimeData takes ownership and an
    // earlier return would leak the object. Picture and text go into the same object, so the
    // receiving program can choose between them.
    auto* data = new QMimeData;
    if (!image.isNull()) data->setImageData(image);
    if (!text.isEmpty()) data->setText(text);
    clipboard->setMimeData(data);
}

void CKavView::OnExportMetafile()
{
    const std::string path = AskExportPath(m_exportPathChooser, kExportMetafileText, "svg", "SVG Files (*.svg)|*.svg|All Files (*.*)|*.*||", this);
    if (!path.empty()) ExportSvg(path);
}

void CKavView::OnExportBitmap()
{
    const std::string path = AskExportPath(m_exportPathChooser, kExportBitmapText, "bmp", "Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||", this);
    if (!path.empty()) ExportBitmap(path);
}

void CKavView::OnExportPng()
{
    const std::string path = AskExportPath(m_exportPathChooser, kExportPngText, "png", "PNG Image (*.png)|*.png|All Files (*.*)|*.*||", this);
    if (!path.empty()) ExportPng(path);
}

bool CKavView::ExportSvg(const std::string& path)
{
    const QSize size = viewport()->size();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and destroys the generator before the buffer is read,
        // so the SVG is complete by then. The painter is declared after the generator and so goes
        // first, also on the early return.
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&generator)) {
            ShowFileIoErrorText("Cannot Create SVG File", path, kFileGeneric);
            return false;
        }
        // From the current scroll position, as the view shows it.
        painter.translate(-GetScrollPosition());
        DrawContents(painter);
        painter.end();
    }
    return WriteExportFile(path, buffer.data(), "Cannot Create SVG File");
}

bool CKavView::ExportBitmap(const std::string& path)
{
    const QImage image = RenderToImage();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means that a picture that cannot be built is reported before the
    // target file is touched.
    if (image.isNull() || !image.save(&buffer, "BMP")) {
        ShowMessage(kBmpBuildError, MessageIcon::Exclamation);
        return false;
    }
    return WriteExportFile(path, buffer.data(), "Cannot Create BMP File");
}

bool CKavView::ExportPng(const std::string& path)
{
    const QImage image = RenderToImage();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        ShowMessage("Cannot build the PNG image of the view.", MessageIcon::Exclamation);
        return false;
    }
    return WriteExportFile(path, buffer.data(), "Cannot Create PNG File");
}

void CKavView::OnPreparePrinting(CPrintInfo& info) { info.maxPage = 1; }

void CKavView::OnPrepareDC(QPainter&, CPrintInfo* info)
{
    // A view with an unknown page count has to override this to print more than its first page.
    // With a known count the flag is left alone and the loop in Print ends by the count.
    if (info && info->maxPage == CPrintInfo::kUnknownMaxPage) info->continuePrinting = info->currentPage == 1;
}

void CKavView::OnPrint(QPainter& painter, CPrintInfo&) { DrawContents(painter); }

// Runs one job through the view's printing methods. OnPreparePrinting is called again here on a
// fresh CPrintInfo, after OnFilePrint has already called it for the dialog, so an override must
// give the same answer when repeated.
bool CKavView::Print(QPrinter& printer)
{
    CPrintInfo info;
    OnPreparePrinting(info);
    // A range chosen in the print dialog narrows the pages; the view may learn its page count
    // only once printing has begun.
    const int first = std::max(info.minPage, printer.fromPage());
    const int last = printer.toPage() > 0 ? printer.toPage() : CPrintInfo::kUnknownMaxPage;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    OnBeginPrinting(painter, info);
    bool started = false;
    // info.maxPage is read anew on each round, so a view may set it in OnBeginPrinting or while it
    // prints. OnEndPrinting is reached even if no page falls within the range.
    for (int page = first; page <= std::min(last, info.maxPage); ++page) {
        info.currentPage = page;
        info.continuePrinting = true;
        painter.save();
        OnPrepareDC(painter, &info);
        if (!info.continuePrinting) {
            painter.restore();
            break;
        }
        // The new page is asked for only between pages and only after OnPrepareDC has agreed to go
        // on. Asked for earlier, a job ended by the view would leave a blank sheet at the end.
        if (started && !printer.newPage()) {
            painter.restore();
            break;
        }
        started = true;
        OnPrint(painter, info);
        painter.restore();
    }
    OnEndPrinting(painter, info);
    return painter.end();
}

bool CKavView::PrintToPdf(const std::string& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return PrintToFile(printer, path);
}

bool CKavView::PrintToFile(QPrinter& printer, const std::string& path)
{
    if (!MayWriteOver(path, "PDF file")) return false;
    // The PDF goes to a temporary file of its own beside the target (a name nobody could have
    // planted anything at) and replaces it only when complete.
    // Its descriptor stays open until the rename, so that what the printer wrote by the name can
    // be checked to be in this very file.
    std::string temporary;
    errno = 0;
    const int fd = CreateTemporaryFor(path, false, 0666, temporary);
    if (fd < 0) {
        const int error = errno;
        ShowFileIoErrorText("Cannot Create PDF File", path, FileExceptionCauseFromErrno(error));
        return false;
    }
    const SFileIdentity identity = GetFileIdentity(fd);
    // The printer writes by name while fd holds the file open, so the name has to be switched
    // before Print begins.
    printer.setOutputFileName(QString::fromStdString(temporary));
    printer.setDocName(windowTitle());
    const bool printed = Print(printer);
    // The printer names the file the user chose again, for the next print.
    printer.setOutputFileName(QString::fromStdString(path));
    if (!printed) {
        // The target has not been touched at this point, so a failed print leaves an existing file
        // with its old contents.
        RemoveOwnTemporary(temporary, identity);
        ::close(fd);
        ShowFileIoErrorText("Cannot Create PDF File", path, kFileGeneric);
        return false;
    }
    errno = 0;
    // The rename runs only if the check succeeds. Output that did not land in the temporary file
    // therefore never replaces the target.
    const bool placed = WroteIntoOwnTemporary(fd, temporary) && RenameTemporary(temporary, path, identity, false);
    // Saved before the clean-up, since removing the temporary file and closing the descriptor may
    // change errno.
    const int error = errno;
    if (!placed) RemoveOwnTemporary(temporary, identity);
    ::close(fd);
    if (!placed) {
        ShowFileIoErrorText("Cannot Create PDF File", path, FileExceptionCauseFromErrno(error));
        return false;
    }
    return true;
}

void CKavView::OnFilePrint(QPrinter* given)
{
    QPrinter own(QPrinter::HighResolution);
    // A reference, so that what the user picks in the dialog stays in the caller's printer for the
    // next print. Without one, the local printer and its choices end with this call.
    QPrinter& printer = given ? *given : own;
    printer.setDocName(windowTitle());
    CPrintInfo info;
    OnPreparePrinting(info);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // A view that learns its page count only while printing offers every page.
    dialog.setMinMax(info.minPage, std::max(info.minPage, info.maxPage));
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted) return;
    // Printed to a file: that file is written as every other output of the station is.
    if (const QString file = printer.outputFileName(); !file.isEmpty()) {
        // PrintToFile shows its own failures, so its result is not reported again. Print shows
        // none, which is why the branch below adds a message.
        PrintToFile(printer, file.toStdString());
        return;
    }
    if (!Print(printer)) ShowMessage("Cannot print the view.", MessageIcon::Exclamation);
}
