/*
 * Keeps a red notice over its owner that lists each document whose beam is blocked. Reports go
 * through ReportBeamBlock and SetEntry into the collection, which shows the window and requests a
 * repaint; OnDraw then turns the collection into text through EntryLines. Removing the last entry
 * hides the window again, so its visibility follows the collection. Create comes first, as it
 * attaches the owner and sets the position.
 */
#include "devices/diagnostics/ui/beam_block_window.h"

#include "core/util/path_utils.h"
#include "core/util/string_printf.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <ctime>

namespace {

// EntryLines picks labels by index, so the order matters; the first is the optional node line,
// which OnDraw also singles out.
const char* const kLabels[] = {"Node:  ", "Document:  ", "Beam block start time:  ", "ZPD peak to peak amplitude:  ",
                               "Beam block threshold:  "};

QString LocalTime(int64_t seconds)
{
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return text;
}

// Four significant digits without trailing zeros: 1.23456 gives "1.235 volts" and 2 gives "2
// volts".
QString Volts(float value)
{
    return QString::fromStdString(StringPrintf("%.4g volts", static_cast<double>(value)));
}

} // namespace

CBeamBlockWindow::CBeamBlockWindow() : CScrollWindow(nullptr)
{
    // This font is for the title only; the entries use the widget's own font.
    m_font = QFont("Arial");
    m_font.setPixelSize(24);
    m_font.setBold(true);
    m_clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    hide();
}

CBeamBlockWindow::~CBeamBlockWindow() = default;

bool CBeamBlockWindow::Create(QWidget* owner)
{
    m_owner = owner;
    setParent(owner);
    setObjectName("BeamBlockWindow");
    setWindowTitle("Beam Block");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    // Placed after setParent, because giving a widget a new parent resets its position and hides
    // it.
    setGeometry(PlaceOverOwner(owner, QSize(kWidth, kHeight), 2));
    hide();
    return true;
}

void CBeamBlockWindow::SetEntry(const std::string& documentPath, int64_t startTime, float amplitude, float threshold,
                                const std::string& nodeName)
{
    m_collection.SetEntry(documentPath, CBeamBlockInformation(startTime, amplitude, threshold, nodeName));
    // Only a hidden window is shown and raised, so repeated reports just refresh a notice that is
    // already up.
    if (isHidden()) {
        show();
        raise();
    }
    viewport()->update();
}

void CBeamBlockWindow::ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold,
                                       const std::string& nodeName)
{
    const CBeamBlockInformation* existing = m_collection.Lookup(documentPath);
    // A document already listed keeps its first start time: reports at 100 s and 160 s both show
    // 100, with the newer amplitude. Once the entry is cleared, the next report takes a new time
    // from the clock.
    const int64_t start = existing ? existing->GetStartTime() : m_clock();
    SetEntry(documentPath, start, amplitude, threshold, nodeName);
}

// An unknown path returns false and leaves the window untouched.
bool CBeamBlockWindow::ClearEntry(const std::string& documentPath)
{
    if (!m_collection.RemoveEntry(documentPath))
        return false;
    if (m_collection.GetCount() == 0)
        hide();
    viewport()->update();
    return true;
}

QString CBeamBlockWindow::TitleText(int entries)
{
    // A count of 0 would also read "1 FTIR beam is blocked"; the window is hidden when its last
    // entry goes.
    return entries < 2 ? QStringLiteral("1 FTIR beam is blocked") : QStringLiteral("%1 FTIR beams are blocked").arg(entries);
}

std::vector<std::vector<CBeamBlockWindow::Line>> CBeamBlockWindow::EntryLines() const
{
    std::vector<std::vector<Line>> blocks;
    for (const CBeamBlockCollection::Entry* entry : m_collection.GetEntries()) {
        std::vector<Line> lines;
        const CBeamBlockInformation& information = entry->information;
        // The node line needs both a node name and a lookup function that returns something;
        // otherwise the entry has four lines instead of five.
        const std::string computer =
            information.GetNodeName().empty() || !m_node ? std::string() : m_node(information.GetNodeName());
        if (!computer.empty()) {
            // rfind with position 0 tests whether the name starts with "//". Only such names are
            // turned into a display name, and the raw name is used if that comes back empty.
            const std::string shown = computer.rfind("//", 0) == 0 ? GetDriveDisplayName(computer) : computer;
            lines.push_back({kLabels[0], QString::fromStdString(shown.empty() ? computer : shown)});
        }
        const std::string title = m_title ? m_title(entry->path) : GetPathFileName(entry->path);
        lines.push_back({kLabels[1], QString::fromStdString(title)});
        lines.push_back({kLabels[2], LocalTime(information.GetStartTime())});
        lines.push_back({kLabels[3], Volts(information.GetAmplitude())});
        lines.push_back({kLabels[4], Volts(information.GetThreshold())});
        blocks.push_back(std::move(lines));
    }
    return blocks;
}

void CBeamBlockWindow::OnDraw(QPainter& painter)
{
    ++m_paints;
    m_drawn.clear();
    painter.fillRect(GetVisibleClientRect(), QColor(255, 0, 0));
    painter.setPen(Qt::black);
    const QFont textFont = font();
    const QFontMetrics text(textFont);
    const QFontMetrics titleMetrics(m_font);
    int labelWidth = 0;
    // The label column is sized from the four labels that each entry has; the comparison is by
    // address and skips the optional node label.
    for (const char* label : kLabels)
        if (label != kLabels[0]) labelWidth = std::max(labelWidth, text.horizontalAdvance(label));
    const auto blocks = EntryLines();
    int valueWidth = 0;
    for (const auto& block : blocks)
        for (const Line& line : block)
            valueWidth = std::max(valueWidth, text.horizontalAdvance(line.value));

    const auto draw = [&](int x, int y, const QString& s, const QFont& f, const QFontMetrics& m) {
        painter.setFont(f);
        painter.drawText(x, y + m.ascent(), s);
        m_drawn.push_back({x, y, s});
    };
    const QString title = TitleText(m_collection.GetCount());
    const int titleHeight = titleMetrics.height();
    // Centred over both columns but never closer than 10 pixels to the left edge: columns of 300
    // and 100 with a title of 280 give x = 60, a title of 500 gives 10.
    draw(std::max((labelWidth + valueWidth - titleMetrics.horizontalAdvance(title)) / 2, 10), titleHeight / 2, title,
         m_font, titleMetrics);
    const int h = text.height();
    int y = titleHeight / 2 + titleHeight + h;
    for (const auto& block : blocks) {
        for (const Line& line : block) {
            draw(10, y, line.label, textFont, text);
            draw(labelWidth + 10, y, line.value, textFont, text);
            y += h;
        }
        y += h;
    }
    // Each entry ends with a blank line, and subtracting h removes the last one from the scroll
    // height. With a title height of 28 and text lines of 15, one entry of four lines starts at 57
    // and the height is 117.
    SetScrollSizes(QSize(labelWidth + valueWidth + 10, std::max(1, y - h)));
}

void CBeamBlockWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return CScrollWindow::mousePressEvent(event);
    m_dragging = true;
    // The offset mixes global and parent coordinates, but the difference is constant during a
    // drag, so it cancels out: pressed at (500, 400) with the window at (100, 50), a move to (510,
    // 400) puts it at (110, 50).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CBeamBlockWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
}

void CBeamBlockWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag, not just the left one that started it.
    m_dragging = false;
    CScrollWindow::mouseReleaseEvent(event);
}
