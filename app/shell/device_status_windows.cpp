/*
 * Shows the positioner and liquid nitrogen states in two floating windows and stacks them in a
 * corner of the watched area. Refresh creates a window when first needed, fills its label and
 * value columns from the hardware state and calls Place when the window appears or changes size.
 * Place is also run by the event filter when the area, its viewport or the main window moves or
 * resizes. In a main window with an area set, the stack hangs from the top right and Place records
 * the corner it covers, announcing size changes through CornerResized; otherwise the stack grows
 * from the bottom right.
 */
#include "app/shell/device_status_windows.h"

#include "core/util/string_printf.h"
#include "devices/site/device_clock.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "plotting/widgets/data_tip_window.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>

namespace {

// Indexed by EWindow. The title is also what GetVisibleSetting is asked with, so a new wording
// changes that lookup too.
const char* const kTitles[2] = {"Positioner", "LN2 Status"};
// Apart from each other and from the area's edges (and the frames' scroll bars there).
constexpr int kMargin = 20;
// Apart from each other and from the document area's top and right edges, and the document
// windows from them.
constexpr int kCornerMargin = 6;

} // namespace

CDeviceStatusWindows::CDeviceStatusWindows(QWidget& owner, std::function<CHardwareState&()> machine,
                                           std::function<int64_t()> clock)
    : m_owner(owner), m_machine(std::move(machine)), m_clock(std::move(clock))
{
}

CDeviceStatusWindows::~CDeviceStatusWindows() = default;

void CDeviceStatusWindows::SetArea(QWidget* area)
{
    // The old filters go before m_area changes, because Viewport() works from m_area and would
    // otherwise name the new viewport.
    if (m_area) {
        m_area->removeEventFilter(this);
        if (QWidget* viewport = Viewport()) viewport->removeEventFilter(this);
    }
    m_area = area;
    m_inMainWindow = qobject_cast<QMainWindow*>(&m_owner) != nullptr;
    if (m_area) {
        m_area->installEventFilter(this);
        // The viewport narrows when the area's scroll bar comes.
        if (QWidget* viewport = Viewport()) viewport->installEventFilter(this);
    }
    // The windows float over the area: a move of the main window moves their place too.
    if (m_inMainWindow) m_owner.installEventFilter(this);
}

QWidget* CDeviceStatusWindows::Viewport() const
{
    auto* scrolled = qobject_cast<QAbstractScrollArea*>(m_area);
    // An area that does not scroll is its own viewport; without an area the result is null.
    return scrolled ? scrolled->viewport() : m_area;
}

void CDeviceStatusWindows::GetPositionerStatusTexts(const CPositioner& positioner, std::string& labels, std::string& values)
{
    // Labels and values are two texts matched line by line, so both need the same number of line
    // breaks in every branch.
    labels = "Status: \nAzimuth: \nElevation: ";
    values = positioner.GetStatusText();
    const float azimuth = positioner.GetCurrentAzimuth();
    const float elevation = positioner.GetCurrentElevation();
    // Both angles have to be valid; if one is not, neither is shown.
    if (positioner.IsPositionKnown() && CPositioner::IsValidPositionerAngle(azimuth) &&
        CPositioner::IsValidPositionerAngle(elevation))
        values += StringPrintf("\n%.3f", azimuth) + StringPrintf("\n%.3f", elevation);
    else
        values += "\nN/A\nN/A";
}

void CDeviceStatusWindows::GetLiquidNitrogenStatusTexts(const CLiquidNitrogenController& ln2, int64_t now, std::string& labels,
                                              std::string& values)
{
    // "Detector dewar:" is a heading without a value, which is why the values below start with two
    // line breaks.
    labels = "Status: \nDetector dewar: \n  Level: \n  Loss rate: ";
    values = ln2.GetStatusText();
    const bool valid = ln2.AreReadingsValid();
    // The server gives loss rates per hour; the window shows them per day.
    if (valid)
        values += StringPrintf("\n\n%.2f %%", ln2.GetDetectorLevel()) +
                  StringPrintf("\n%.2f %%/day", ln2.GetDetectorLossRatePerDay());
    else
        values += "\n\nN/A\nN/A";
    if (ln2.IsProbe2ReportedValid() && ln2.IsProbe2Connected()) {
        labels += "\nSupply dewar: \n  Level: \n  Loss rate: ";
        if (valid) {
            const float supply = ln2.GetSupplyLevel();
            values += StringPrintf("\n\n%.2f %%", supply);
            // The empty level is tested first, so a level below both limits is marked (EMPTY) and
            // not (LOW).
            if (supply < CLiquidNitrogenController::kEmptyLevel)
                values += " (EMPTY)";
            else if (supply < ln2.GetProbe2WarningLevel())
                values += " (LOW)";
            values += StringPrintf("\n%.2f %%/day", ln2.GetSupplyLossRatePerDay());
        } else {
            values += "\n\nN/A\nN/A";
        }
    }
    labels += "\nSuppressed until: ";
    // An end equal to now counts as over and shows N/A.
    values += ln2.GetSuppressionEnd() > now ? "\n" + FormatClockTime(ln2.GetSuppressionEnd()) : std::string("\nN/A");
}

void CDeviceStatusWindows::Refresh(EWindow which, bool always)
{
    CDataTipWindow*& window = m_windows[which];
    const QString title = QString::fromLatin1(kTitles[which]);
    if (!window) {
        window = new CDataTipWindow();
        if (!window->Create(&m_owner, title, true, true, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 225))) {
            delete window;
            // Reset to null so that the next refresh tries to create the window again.
            window = nullptr;
            return;
        }
        // Closed by its user, its place in the corner is given back.
        connect(window, &CDataTipWindow::Hidden, this, [this] { Place(); });
    }
    // The window exists by now even if it stays hidden. With always set, the stored setting is not
    // asked.
    if (!always && CDataTipWindow::GetVisibleSetting(title) == 0)
        return;
    std::string labels, values;
    // If the machine lacks the device, both texts stay empty and the window is still shown.
    CHardwareState& machine = m_machine();
    if (which == kPositioner) {
        if (const CPositioner* positioner = machine.GetPositioner())
            GetPositionerStatusTexts(*positioner, labels, values);
    } else if (const CLiquidNitrogenController* ln2 = machine.GetLiquidNitrogenController()) {
        GetLiquidNitrogenStatusTexts(*ln2, m_clock(), labels, values);
    }
    // A window the user moved keeps its place through the devices' refreshes; one that comes up
    // joins the stack.
    const bool wasShown = window->isVisible();
    const QSize sizeBefore = window->size();
    // For a window that was hidden this is a provisional spot; Place moves it into the stack right
    // after.
    const QPoint at = wasShown ? window->pos() : AreaRect().topLeft();
    window->Show(at.x(), at.y(), QString::fromStdString(labels), QString::fromStdString(values));
    // A longer text widened or lengthened the window: the corner takes the width it needs now.
    if (!wasShown || window->size() != sizeBefore)
        Place();
}

void CDeviceStatusWindows::HideAll()
{
    for (CDataTipWindow* window : m_windows)
        if (window && window->isVisible())
            window->Hide(false);
}

QRect CDeviceStatusWindows::AreaRect() const
{
    const QWidget* area = m_area ? Viewport() : &m_owner;
    // Screen coordinates, since the places computed from this rectangle go straight to the
    // windows' move().
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

void CDeviceStatusWindows::Place()
{
    std::vector<CDataTipWindow*> shown;
    std::vector<QSize> sizes;
    for (CDataTipWindow* window : m_windows)
        if (window && window->isVisible()) {
            shown.push_back(window);
            sizes.push_back(window->size());
        }
    const QRect area = AreaRect();
    const bool top = m_inMainWindow && m_area;
    const std::vector<QRect> places =
        top ? StackInTopCorner(area, sizes, kCornerMargin) : StackInCorner(area, sizes, kMargin);
    // Both stacking functions return one rectangle per size in the same order, so the index pairs
    // window and place.
    for (size_t k = 0; k < shown.size(); ++k)
        shown[k]->move(places[k].topLeft());
    if (!top) return;
    // The corner runs from the area's top-right to a margin left of and below the windows.
    QRect corner;
    if (!places.empty()) {
        // QRect's right() and bottom() are the last pixels inside. With an 800x600 area at 0,0 and
        // one 200x80 window placed at 594,6, left becomes 588 and bottom 85 + 6 = 91, so the
        // corner is 212x92: the window plus 6 on each side.
        int left = area.right(), bottom = area.top();
        for (const QRect& place : places) {
            left = std::min(left, place.left() - kCornerMargin);
            bottom = std::max(bottom, place.bottom() + kCornerMargin);
        }
        // Stored relative to the area, so moving the main window does not alter it.
        corner = QRect(QPoint(std::max(left, area.left()), area.top()), QPoint(area.right(), bottom))
                     .translated(-area.topLeft());
    }
    if (corner.size() != m_corner.size() || corner.isEmpty() != m_corner.isEmpty()) {
        // Stored before the signal, so a slot that causes another Place with the same corner size
        // does not set off the signal again.
        m_corner = corner;
        emit CornerResized();
    }
    // A corner that shifted without changing size is recorded without a signal.
    m_corner = corner;
}

std::vector<QRect> CDeviceStatusWindows::StackInTopCorner(const QRect& area, const std::vector<QSize>& sizes, int margin)
{
    std::vector<QRect> places;
    int top = area.y() + margin;
    for (const QSize& size : sizes) {
        // A window wider than the area starts at its left edge and runs out on the right. In an
        // 800 wide area with margin 6, a 200x80 window lands at 594,6 and a 150x60 one below it at
        // 644,92.
        const int x = std::max(area.x(), area.x() + area.width() - margin - size.width());
        places.emplace_back(QPoint(x, top), size);
        top += size.height() + margin;
    }
    return places;
}

std::vector<QRect> CDeviceStatusWindows::StackInCorner(const QRect& area, const std::vector<QSize>& sizes, int margin)
{
    std::vector<QRect> places;
    int bottom = area.y() + area.height() - margin;
    for (const QSize& size : sizes) {
        const int x = std::max(area.x(), area.x() + area.width() - margin - size.width());
        // Stacks upwards: in an 800x600 area with margin 20, a 200x80 window lands at 580,500 and
        // a 150x60 one at 630,420. When the height runs out, y stops at the area's top and later
        // windows overlap there.
        const int y = std::max(area.y(), bottom - size.height());
        places.emplace_back(QPoint(x, y), size);
        bottom = y - margin;
    }
    return places;
}

bool CDeviceStatusWindows::eventFilter(QObject* watched, QEvent* event)
{
    const bool watchedPlace =
        watched == m_area || (m_area && watched == Viewport()) || (m_inMainWindow && watched == &m_owner);
    if (watchedPlace && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Place();
    // The event is passed on and not consumed, so the watched widgets still handle their own moves
    // and resizes.
    return QObject::eventFilter(watched, event);
}
