/*
 * Draws a wind rose of 16 compass sectors for one chemical, with wedges for its average
 * concentration and average detection limit, beside a report panel and above an optional table.
 * The tool bar sends its commands to the enclosing frame's view, where HandleCommand changes the
 * selected chemical, frame range or scale mode and asks for a repaint. The averages come from the
 * document's summary, which OnAverageFrames has the document compute for a frame range. DrawView
 * turns them into a ring scale and wedges, and stores m_centre and m_radius, which the click
 * handler needs to find the sector under the mouse.
 */
#include "views/rose/concentration_pollution_rose_view.h"

#include "plotting/widgets/chemical_command_images.h"
#include "view-document/data_view_document.h"
#include "core/results/result_hdr.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/selected_time_zone.h"
#include "core/time/zoned_time.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/display_element_colors.h"
#include "reports/lookups/results_lookups.h"
#include "reports/summaries/concentration_results_summary.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {
using R = CConcentrationPollutionRoseView;
constexpr double kPi = 3.14159265358979323846;

// Fills %1 and then %2 in a message. A null b leaves %2 alone, while an empty but non-null b still
// replaces it. Since %2 is handled second, a "%2" inside the text given for a would be replaced
// too.
QString Replace(QString text, const QString& a, const QString& b = {})
{
    text.replace("%1", a);
    if (!b.isNull()) text.replace("%2", b);
    return text;
}
} // namespace

// --- tool bar ------------------------------------------------------------------------------------

const int CConcentrationRoseToolBar::kSlotCommands[kSlotCount] = {ID_SORT_ALPHABETICAL,
                                                                   ID_SORT_DEFAULT_ORDER,
                                                                   ID_SORT_SELECTED_CHEMICALS,
                                                                   0,
                                                                   ID_PREVIOUS_SELECTED_CHEMICAL,
                                                                   ID_NEXT_SELECTED_CHEMICAL,
                                                                   0,
                                                                   ID_PREVIOUS_CHEMICAL,
                                                                   ID_NEXT_CHEMICAL,
                                                                   ID_ROSE_CHEMICAL_LIST,
                                                                   0,
                                                                   ID_ROSE_START_FRAME,
                                                                   0,
                                                                   ID_ROSE_END_FRAME,
                                                                   0,
                                                                   ID_ROSE_AVERAGE_FRAMES,
                                                                   0,
                                                                   ID_ROSE_SCALE_ON_CONCENTRATION,
                                                                   ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL,
                                                                   0,
                                                                   ID_LOW_CONFIDENCE};
// Runs parallel to kSlotCommands, slot by slot, so the two arrays must change together. The ones
// fall on the four previous and next buttons, so only the stepping commands are marked to repeat.
const unsigned CConcentrationRoseToolBar::kSlotRepeats[kSlotCount] = {0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0,
                                                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Serves as tooltip for the list and as prompt for the buttons. Ids without a case, such as the
// two frame edits, give a null string.
QString CConcentrationRoseToolBar::PromptOf(int id)
{
    switch (id) {
    case ID_SORT_ALPHABETICAL: return "&Alphabetical";
    case ID_SORT_DEFAULT_ORDER: return "&Default Order";
    case ID_SORT_SELECTED_CHEMICALS: return "&Selected Chemicals...";
    case ID_PREVIOUS_SELECTED_CHEMICAL: return "Previous chemical in selected chemicals list";
    case ID_NEXT_SELECTED_CHEMICAL: return "Next chemical in selected chemicals list";
    case ID_PREVIOUS_CHEMICAL: return "Previous chemical";
    case ID_NEXT_CHEMICAL: return "Next chemical";
    case ID_ROSE_CHEMICAL_LIST: return "Chemical";
    case ID_ROSE_AVERAGE_FRAMES: return "Average over specified frames";
    case ID_ROSE_SCALE_ON_CONCENTRATION: return "Scale based on maximum concentration";
    case ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL: return "Scale based on maximum concentration or MDL";
    case ID_LOW_CONFIDENCE: return "Display low confidence data values";
    default: return {};
    }
}

// Builds the bar by walking kSlotCommands once: 0 makes a separator, the list and frame ids make
// embedded widgets, and every other id makes a button. Each embedded widget's action carries its
// command id as data.
CConcentrationRoseToolBar::CConcentrationRoseToolBar(QWidget* parent) : CAutoRepeatToolBar(parent)
{
    setObjectName("ConcentrationRoseToolBar");
    setWindowTitle("Concentration Rose");
    m_font = QFont("MS Sans Serif");
    m_font.setPixelSize(11);
    m_font.setWeight(QFont::Bold);
    m_font.setStyleHint(QFont::SansSerif);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int id = kSlotCommands[slot];
        if (id == 0) {
            AddSeparator();
        } else if (id == ID_ROSE_CHEMICAL_LIST) {
            m_list = new QComboBox(this);
            m_list->setFont(m_font);
            m_list->setFixedWidth(kListWidth);
            m_list->setToolTip(PromptOf(id));
            addWidget(m_list)->setData(id);
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex. The
            // view can therefore move the list from code without the command coming back to it.
            connect(m_list, &QComboBox::activated, this, [this] { SendToView(ID_ROSE_CHEMICAL_LIST); });
        } else if (id == ID_ROSE_START_FRAME || id == ID_ROSE_END_FRAME) {
            // Nothing is connected to the frame edits here. Their text takes effect when
            // OnAverageFrames reads it.
            auto* edit = new QLineEdit(this);
            edit->setFixedWidth(kEditWidth);
            addWidget(edit)->setData(id);
            (id == ID_ROSE_START_FRAME ? m_start : m_end) = edit;
        } else {
            QAction* action = AddButton(id, MakeChemicalCommandImage(id, 12, 11), PromptOf(id));
            // The two scale buttons and the low confidence button show a state, so they are
            // checkable; the others just act.
            action->setCheckable(id == ID_ROSE_SCALE_ON_CONCENTRATION || id == ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL
                                 || id == ID_LOW_CONFIDENCE);
        }
    }
    SetRepeatButtons(kSlotRepeats, kSlotCount);
}

// Climbs the parent chain and stops at the nearest CKavFrame, even when that frame has no view, in
// which case the command is dropped.
void CConcentrationRoseToolBar::SendToView(int id)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) {
            if (CKavView* view = frame->GetKavView()) view->HandleCommand(id, ECommandSource::ToolBar);
            return;
        }
}

void RegisterConcentrationRoseToolBar()
{
    // The initialiser of a function-local static runs once, so calling this function again does
    // not register the maker a second time.
    static const bool registered = [] {
        CKavFrame::RegisterBarMaker(R::kViewName, [](CKavFrame& frame) {
            auto* bar = new CConcentrationRoseToolBar(&frame);
            frame.AddTopBar(bar);
            bar->UpdateButtons(frame.GetKavView());
        });
        return true;
    }();
    (void)registered;
}

// --- view ----------------------------------------------------------------------------------------

CConcentrationPollutionRoseView::CConcentrationPollutionRoseView(QWidget* parent) : CChemicalSortFontScrollView(parent)
{
    // Both settings default to 1: on the first run the rose is scaled on concentration and the
    // detailed table is shown. HandleCommand writes them back whenever they are switched.
    m_scaleOnConcentration = GetProfileInt(kSection, kScaleKey, 1) != 0;
    m_detailedReport = GetProfileInt(kSection, kDetailedKey, 1) != 0;
    // Switches off the whole range of sort kinds from kSortConcentration to kSortConcentrationGof,
    // both ends included. The loop relies on these constants being consecutive.
    for (int kind = kSortConcentration; kind <= kSortConcentrationGof; ++kind) EnableSortKind(kind, false);
    m_tip = std::make_unique<CDataTipWindow>();
    m_tip->Create(this, kTipTitle, false, true, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 223));
    // The view must be able to take the keyboard focus, because losing it is what hides the data
    // tip.
    setFocusPolicy(Qt::StrongFocus);
}

CConcentrationPollutionRoseView::~CConcentrationPollutionRoseView() = default;

// Sectors count clockwise from north in steps of 22.5 degrees, so 4 is E and 12 is W. An index
// outside 0 to 15 gives an empty string.
QString CConcentrationPollutionRoseView::SectorName(int sector)
{
    static const char* names[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                    "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    return sector >= 0 && sector < 16 ? names[sector] : "";
}

// Takes an offset from the rose's centre in screen coordinates, with y growing downward, and
// returns the sector. The summary object is a temporary, used only for its own angle-to-sector
// rule.
int CConcentrationPollutionRoseView::SectorAt(double dx, double dy)
{
    // Turns the screen angle into a compass bearing. Adding 5*pi/2 is a quarter turn, to put zero
    // at north, plus a full turn, to keep the argument of fmod positive. A point straight up gives
    // -90 + 450 = 360, which wraps to 0; one to the right gives 0 + 450 = 450, which wraps to 90,
    // or east.
    const double angle = std::fmod(std::atan2(dy, dx) + 5 * kPi / 2, 2 * kPi);
    CConcentrationResultsSummary summary;
    return summary.GetSectorOf(static_cast<float>(angle * 180.0 / kPi));
}

// Chooses the value at the outer ring and a quarter of it as the ring step. All three amounts must
// already be in display units, since the wedges are divided by this top.
CConcentrationPollutionRoseView::CRingScale
CConcentrationPollutionRoseView::ComputeRingScale(double maximumConcentration, double largestAverage,
                                                  double largestMdl, bool scaleOnConcentration)
{
    CRingScale scale;
    // Written as !(x > 0) rather than x <= 0 so that NaN also counts as nothing to scale on. With
    // neither a concentration nor a detection limit the rings fall back to 10, 20, 30 and 40.
    if (!(maximumConcentration > 0) && !(largestMdl > 0))
        scale.top = 40.0;
    else if (scaleOnConcentration)
        scale.top = largestAverage > 0 ? largestAverage : largestMdl;
    else
        scale.top = std::max(largestAverage, largestMdl);
    // Catches what the choice above can still let through, such as a positive maximum with zero
    // averages and limits, or an infinite value. The top is a divisor in DrawView, so it must end
    // up positive and finite.
    if (!(scale.top > 0) || !std::isfinite(scale.top)) scale.top = 40.0;
    // Rings and wedges share one scale: whole units from 1 up, the value itself below 1.
    if (scale.top >= 1.0) scale.top = std::ceil(scale.top);
    // With a largest average of 2.3 and a largest limit of 5.1, scaling on concentration gives a
    // top of 3 and a step of 0.75; the other mode gives 6 and 1.5. A top of 0.37 is not rounded
    // and gives a step of 0.0925.
    scale.step = scale.top / 4.0;
    return scale;
}

// The format follows the scale's top, not the value itself, so the four labels of one rose share a
// format. Below a top of 1, three significant digits keep small steps readable: 0.0925 would be
// 0.09 with two decimals.
QString CConcentrationPollutionRoseView::RingLabel(double value, const CRingScale& scale)
{
    return scale.top >= 1.0 ? QString::asprintf("%2.2f", value) : QString::asprintf("%.3g", value);
}

// Hands out the address of the document's own list for this display, so the caller does not own it
// and must expect null without a document of the right type.
std::vector<std::string>* CConcentrationPollutionRoseView::GetDisplayedChemicals()
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? &document->GetDisplayedChemicals(kConcentrationRoseDisplay) : nullptr;
}

// The document keeps separate summaries: index 0 is asked for when low confidence data is
// displayed, index 1 otherwise. Switching that display therefore changes which averages every
// other method sees.
CConcentrationResultsSummary* CConcentrationPollutionRoseView::GetSummary() const
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    if (!document) return nullptr;
    return document->GetSummary(GetDisplayLowConfidenceData() ? 0 : 1);
}

// An m_bar that is set takes precedence. Otherwise the search ends at the nearest CKavFrame, and
// the result is null when that frame holds no such bar, so callers have to check it.
CConcentrationRoseToolBar* CConcentrationPollutionRoseView::GetToolBar()
{
    if (m_bar) return m_bar;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame->findChild<CConcentrationRoseToolBar*>();
    return nullptr;
}

// The conversion uses the molecular mass of m_selectedChemical, so the result is only right for
// values of the chemical now selected. Without a document or processing parameters the value comes
// back unconverted.
double CConcentrationPollutionRoseView::ToDisplayUnits(double value) const
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    if (!source) return value;
    const double mass = GetChemicalMolecularMass(m_selectedChemical, document->GetResultHdr());
    return source->Acquisition().ConvertConcentration(value, GetConcentrationUnits(), static_cast<float>(mass), m_selectedChemical);
}

QString CConcentrationPollutionRoseView::UnitLabel() const
{
    QString text, format;
    GetConcentrationUnitsText(GetConcentrationUnits(), true, true, false, text, format);
    return text;
}

// The zone is worked out from the user's time zone setting and the zone recorded with the data.
// Without processing parameters a default-constructed zone is used.
QString CConcentrationPollutionRoseView::FormatTime(int64_t time) const
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const CTimeZone zone = source ? TimeZoneFor(Services().timeZone, source->Acquisition().GetDataTimeZoneInfo()) : CTimeZone();
    return QString::fromStdString(CZonedTime(time, zone).Format("%m/%d/%y %H:%M:%S"));
}

// Rebuilds the tool bar's list from the document and keeps the current chemical selected when it
// is still there. Without a bar, results or a displayed list it returns early and leaves the old
// entries in place.
void CConcentrationPollutionRoseView::FillChemicalList()
{
    CConcentrationRoseToolBar* bar = GetToolBar();
    CConcentrationResultsSummary* summary = GetSummary();
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!bar || !summary || !summary->HasResults() || !displayed) return;
    // An empty displayed list is filled by applying the current sort kind first; otherwise the
    // alphabetical branch below would copy nothing.
    if (displayed->empty()) ApplySortKind();
    std::vector<std::string> names;
    if (GetSortKind() == kSortAlphabetical)
        names = *displayed;
    else
        GetAvailableChemicals(names);
    QComboBox* list = bar->GetChemicalList();
    list->clear();
    for (const std::string& name : names) {
        // Only chemicals the summary knows go into the list. A name missing from it is reported in
        // the status bar and skipped, and the rest are still added.
        if (summary->LookupChemical(name)) {
            list->addItem(QString::fromStdString(name));
        } else {
            ShowStatusMessage("Internal application error: " + name +
                                  " in Concentration Rose chemicals to display array but not in concentration results "
                                  "summary.",
                              true);
        }
    }
    // QComboBox makes the first item current when items are added to an empty list. Clearing that
    // lets the code below choose the index on purpose.
    list->setCurrentIndex(-1);
    if (list->count() == 0) return;
    // The earlier chemical wins if its exact name is in the new list. Otherwise the first entry is
    // taken and m_selectedChemical follows it, so the list and the drawing agree.
    const int at = m_selectedChemical.empty() ? -1 : list->findText(QString::fromStdString(m_selectedChemical));
    if (at >= 0) {
        list->setCurrentIndex(at);
    } else {
        list->setCurrentIndex(0);
        m_selectedChemical = list->currentText().toStdString();
    }
}

// Stores the range and shows it in the edits, but computes no averages; that is left to
// OnAverageFrames. The range is stored even without a tool bar, because DrawView prints it.
void CConcentrationPollutionRoseView::SetFrameRange(int first, int last)
{
    m_firstFrame = first;
    m_lastFrame = last;
    CConcentrationRoseToolBar* bar = GetToolBar();
    if (!bar || last <= 0) return;
    bar->GetStartEdit()->setText(QString::asprintf("%d", first));
    bar->GetEndEdit()->setText(QString::asprintf("%d", last));
    // A reversed range is shown in the edits but goes no further: the list is not filled and
    // nothing is repainted.
    if (last < first) return;
    if (bar->GetChemicalList()->count() == 0) {
        FillChemicalList();
        if (bar->GetChemicalList()->count() > 0) bar->GetChemicalList()->setCurrentIndex(0);
    }
    if (bar->GetChemicalList()->currentIndex() >= 0)
        m_selectedChemical = bar->GetChemicalList()->currentText().toStdString();
    viewport()->update();
}

// Reads the two edits, checks that 1 <= start <= end <= record count, and has the document compute
// its summaries for that range. An invalid entry gives a message, puts the focus back in the
// offending edit and leaves the stored range as it was.
void CConcentrationPollutionRoseView::OnAverageFrames()
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CConcentrationRoseToolBar* bar = GetToolBar();
    const CResultHdr* header = document ? document->GetResultHdr() : nullptr;
    const int n = header ? header->GetRecordCount() : 0;
    if (!bar || n <= 0) return;
    setFocus();
    bool okStart = false, okEnd = false;
    const int start = bar->GetStartEdit()->text().trimmed().toInt(&okStart);
    const int end = bar->GetEndEdit()->text().trimmed().toInt(&okEnd);
    // toInt yields 0 and a false flag for text that is not a whole number, so empty input is
    // refused here too. With 100 records, 1 and 100 are both accepted as a start.
    if (!okStart || start < 1 || start > n) {
        ShowMessage(Replace("Invalid entry, \nPlease enter an integer between 1 \nand the maximum number of frames(%1).",
                            QString::number(n))
                        .toStdString());
        bar->GetStartEdit()->setFocus();
        bar->GetStartEdit()->selectAll();
        return;
    }
    if (!okEnd || end <= 0 || end < start || end > n) {
        ShowMessage(Replace("Invalid entry, \nPlease enter an integer greater than the start frame(%1) \nand less than "
                            "the maximum number of frames(%2).",
                            bar->GetStartEdit()->text(), QString::number(n))
                        .toStdString());
        bar->GetEndEdit()->setFocus();
        return;
    }
    m_firstFrame = start;
    m_lastFrame = end;
    if (!document->ComputeConcentrationSummaries(start, end)) return;
    QComboBox* list = bar->GetChemicalList();
    // The list can still be empty here, since FillChemicalList needs a summary with results and
    // one may exist only after the computation above.
    if (list->count() == 0) FillChemicalList();
    if (list->count() > 0) {
        if (list->currentIndex() < 0) list->setCurrentIndex(0);
        m_selectedChemical = list->currentText().toStdString();
    }
    viewport()->update();
}

// Uses the range of an existing summary as it is. Without one it takes all records and averages
// them at once; SetFrameRange must come first, because OnAverageFrames reads the range back from
// the edits. With no records both calls return early.
void CConcentrationPollutionRoseView::OnInitialUpdate()
{
    CChemicalSortFontScrollView::OnInitialUpdate();
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CConcentrationResultsSummary* summary = GetSummary();
    if (summary && summary->HasResults()) {
        SetFrameRange(summary->firstFrame, summary->lastFrame);
    } else if (document && document->GetResultHdr()) {
        SetFrameRange(1, document->GetResultHdr()->GetRecordCount());
        OnAverageFrames();
    }
}

void CConcentrationPollutionRoseView::OnChemicalChosen()
{
    CConcentrationRoseToolBar* bar = GetToolBar();
    if (!bar) return;
    m_selectedChemical = bar->GetChemicalList()->currentText().toStdString();
    viewport()->update();
}

void CConcentrationPollutionRoseView::StepList(int delta)
{
    CConcentrationRoseToolBar* bar = GetToolBar();
    if (!bar) return;
    QComboBox* list = bar->GetChemicalList();
    const int count = list->count(), current = list->currentIndex();
    if (count == 0 || current < 0) return;
    // Adding count before the remainder keeps the index from going negative, so stepping wraps at
    // both ends: from 0 of 5, a step of -1 gives 4 % 5 = 4, and from 4 a step of 1 gives 5 % 5 =
    // 0.
    list->setCurrentIndex((current + delta + count) % count);
    // Moving the list from code emits no activated signal, so the new choice has to be taken over
    // explicitly.
    OnChemicalChosen();
}

// Steps through the document's displayed chemicals rather than the tool bar's list, wrapping at
// both ends. Names are compared without regard to case, and a current chemical not among them
// leads to the first one.
void CConcentrationPollutionRoseView::StepSelected(int delta)
{
    const std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!displayed || displayed->empty()) return;
    const int count = static_cast<int>(displayed->size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (QString::fromStdString((*displayed)[static_cast<size_t>(i)])
                .compare(QString::fromStdString(m_selectedChemical), Qt::CaseInsensitive) == 0)
            at = i;
    const int next = at < 0 ? 0 : (at + delta + count) % count;
    m_selectedChemical = (*displayed)[static_cast<size_t>(next)];
    if (CConcentrationRoseToolBar* bar = GetToolBar()) {
        // The tool bar's list may not hold this chemical; its index is moved only when the name is
        // found.
        const int index = bar->GetChemicalList()->findText(QString::fromStdString(m_selectedChemical));
        if (index >= 0) bar->GetChemicalList()->setCurrentIndex(index);
    }
    viewport()->update();
}

bool CConcentrationPollutionRoseView::HandleCommand(int id, ECommandSource source)
{
    switch (id) {
    case ID_ROSE_CHEMICAL_LIST: OnChemicalChosen(); return true;
    case ID_ROSE_SCALE_ON_CONCENTRATION:
    case ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL:
        // The two scale commands work as a pair over one flag: each sets its own mode, so
        // repeating a command changes nothing.
        m_scaleOnConcentration = id == ID_ROSE_SCALE_ON_CONCENTRATION;
        WriteProfileInt(kSection, kScaleKey, m_scaleOnConcentration ? 1 : 0);
        setFocus();
        viewport()->update();
        return true;
    case ID_ROSE_AVERAGE_FRAMES: OnAverageFrames(); return true;
    case ID_DETAILED_RESULTS:
        m_detailedReport = !m_detailedReport;
        WriteProfileInt(kSection, kDetailedKey, m_detailedReport ? 1 : 0);
        viewport()->update();
        return true;
    case ID_PREVIOUS_CHEMICAL: StepList(-1); return true;
    case ID_NEXT_CHEMICAL: StepList(1); return true;
    case ID_PREVIOUS_SELECTED_CHEMICAL: StepSelected(-1); return true;
    case ID_NEXT_SELECTED_CHEMICAL: StepSelected(1); return true;
    case ID_SORT_ALPHABETICAL:
    case ID_SORT_DEFAULT_ORDER:
    case ID_SORT_SELECTED_CHEMICALS: {
        // The base class must handle the sort command first, because FillChemicalList reads the
        // sort kind and the displayed list that result from it.
        const bool handled = CChemicalSortFontScrollView::HandleCommand(id, source);
        FillChemicalList();
        return handled;
    }
    default: return CChemicalSortFontScrollView::HandleCommand(id, source);
    }
}

// The frame controls are enabled only when the document has at least one record, the same
// condition OnAverageFrames checks. The two scale commands show opposite states of one flag, so
// exactly one of them is checked.
bool CConcentrationPollutionRoseView::UpdateCommandUi(int id, CCommandUi& ui)
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    switch (id) {
    case ID_ROSE_CHEMICAL_LIST:
    case ID_ROSE_START_FRAME:
    case ID_ROSE_END_FRAME:
    case ID_ROSE_AVERAGE_FRAMES:
        ui.enabled = document && document->GetResultHdr() && document->GetResultHdr()->GetRecordCount() > 0;
        return true;
    case ID_ROSE_SCALE_ON_CONCENTRATION: ui.enabled = true; ui.checked = m_scaleOnConcentration; return true;
    case ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL: ui.enabled = true; ui.checked = !m_scaleOnConcentration; return true;
    case ID_DETAILED_RESULTS: ui.enabled = true; ui.checked = m_detailedReport; return true;
    case ID_PREVIOUS_CHEMICAL:
    case ID_NEXT_CHEMICAL:
    case ID_PREVIOUS_SELECTED_CHEMICAL:
    case ID_NEXT_SELECTED_CHEMICAL: ui.enabled = true; return true;
    default: return CChemicalSortFontScrollView::UpdateCommandUi(id, ui);
    }
}

void CConcentrationPollutionRoseView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint());
        return;
    }
    CChemicalSortFontScrollView::mousePressEvent(event);
}

// Shows a data tip for the sector under the mouse. It works from the centre and radius stored by
// the last DrawView, which sets the radius to 0 when there are no results, so clicks are then
// ignored.
void CConcentrationPollutionRoseView::OnLButtonDown(const QPoint& client)
{
    // The rose is laid out in scrolled document coordinates, so the scroll offset has to be added
    // before comparing with m_centre. The tip itself is placed from the unscrolled client point.
    const QPoint point = client + GetScrollPosition();
    const double dx = point.x() - m_centre.x(), dy = point.y() - m_centre.y();
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CConcentrationResultsSummary* summary = GetSummary();
    if (m_radius <= 0 || std::hypot(dx, dy) > m_radius || !document || !document->GetProcessingSourceParameters() ||
        !summary || !summary->HasResults())
        return;
    const int sector = SectorAt(dx, dy);
    const CChemicalConcentrationResultsSummary* chemical = summary->LookupChemical(m_selectedChemical);
    if (!chemical) return;
    QString values = QString::fromStdString(m_selectedChemical) + "\n" + SectorName(sector);
    if (const CWindSectorConcentrationResultsSummary* entry = chemical->GetSector(sector)) {
        const QString unit = UnitLabel();
        values += QString::asprintf("\n%d\n%d", entry->detections, entry->frames);
        values += "\n" + QString::asprintf("%.4g", ToDisplayUnits(entry->averageConcentration)) + " " + unit;
        values += "\n" + QString::asprintf("%.4g", ToDisplayUnits(entry->averageDetectionLimit)) + " " + unit;
    } else {
        // Four lines stand in for detections, frames, average concentration and average limit, so
        // the values keep the same number of lines as in the other branch and stay level with the
        // labels.
        values += "\nNo data\nNo data\nNo data\nNo data";
    }
    m_tipValues = values;
    const QPoint global = viewport()->mapToGlobal(client);
    m_tip->Show(global.x(), global.y(), kTipLabels, values);
}

void CConcentrationPollutionRoseView::focusOutEvent(QFocusEvent* event)
{
    // By the time Qt delivers this event, focusWidget already names the widget gaining the focus.
    // It is null when the focus leaves the application.
    OnKillFocus(QApplication::focusWidget());
    CChemicalSortFontScrollView::focusOutEvent(event);
}

void CConcentrationPollutionRoseView::OnKillFocus(QWidget* gaining)
{
    // The tip stays up while the focus moves within the view, to the tip itself, or to the view's
    // window or parent. Any other widget, or none, hides it.
    const bool kept = gaining && (gaining == this || isAncestorOf(gaining) || gaining == m_tip.get() ||
                                  gaining == window() || gaining == parentWidget());
    if (!kept) m_tip->Hide(true);
}

// Paints the whole view for screen and printer: report panel, rose, then the optional table.
// Positions are multiples of the font height h, so the drawing scales with the font. Only results
// from GetSummary are shown, converted to display units on the way.
void CConcentrationPollutionRoseView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    const int h = std::max(1, fm.height());
    if (!printing) {
        painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(0)));
        painter.setPen(QPen(ToQColor(DisplayColor(1)), 1));
    }
    // Kept so that the rings and sector lines can be drawn with the same pen after the wedges.
    // When printing, it is whatever pen the painter came with.
    const QPen textPen = painter.pen();
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    CConcentrationResultsSummary* summary = GetSummary();
    if (!summary || !summary->HasResults()) {
        const QRect client = GetVisibleClientRect();
        const int previous = SetTextAlign(kAlignLeft);
        // QRect's right and bottom are inclusive, hence the + 1, which puts the text flush in the
        // lower right corner of the visible area.
        OutputText(client.right() + 1 - fm.horizontalAdvance(kNoData), client.bottom() + 1 - h, kNoData, font, painter);
        SetTextAlign(previous);
        m_radius = 0;
        if (printing) DrawPrintHeader(painter, 3, true, nullptr, true);
        return;
    }
    // The summary came through the same document cast, so document is not null here. Outside
    // playback the range is taken afresh at each paint, from frame 1 to the larger of the record
    // count and the summary's last frame.
    if (!document->IsResultsPlayback()) {
        const int frames = document->GetResultHdr() ? document->GetResultHdr()->GetRecordCount() : 0;
        m_firstFrame = 1;
        m_lastFrame = std::max(frames, static_cast<int>(summary->lastFrame));
    }
    const CChemicalConcentrationResultsSummary* chemical = summary->LookupChemical(m_selectedChemical);
    const QString unit = UnitLabel();

    // The scale.
    double largestAverage = 0, largestMdl = 0;
    // Sectors without an entry are skipped, so they do not affect the scale. If the chemical is
    // not in the summary, both maxima stay 0 and the scale falls back to a top of 40.
    if (chemical)
        for (int s = 0; s < 16; ++s)
            if (const CWindSectorConcentrationResultsSummary* e = chemical->GetSector(s)) {
                largestAverage = std::max(largestAverage, ToDisplayUnits(e->averageConcentration));
                largestMdl = std::max(largestMdl, ToDisplayUnits(e->averageDetectionLimit));
            }
    const double maximum = chemical ? ToDisplayUnits(chemical->maximumConcentration) : 0.0;
    m_scale = ComputeRingScale(maximum, largestAverage, largestMdl, m_scaleOnConcentration);

    // The report panel.
    const int labelX = static_cast<int>(1.5 * h);
    const QStringList labels = {" Chemical: ", " Frames: ", " Start Time: ", " End Time: ", " Ratio: ", " RING ",
                                " Max. Conc. for ", " monitoring period: "};
    int labelWidth = 0;
    for (const QString& l : labels) labelWidth = std::max(labelWidth, fm.horizontalAdvance(l));
    const int valueX = labelX + labelWidth + static_cast<int>(1.5 * h);
    // Starts from a wide frame range so that the panel, and with it the rose to its right, does
    // not shift as the frame numbers gain digits. Wider values still enlarge it.
    int valueWidth = fm.horizontalAdvance("32766 - 32767");
    int y = h;
    // Writes one line and moves y down by h. An empty value leaves a label-only line. Each value
    // can widen valueWidth, so panelRight must be computed after the last row.
    auto row = [&](const QString& label, const QString& value) {
        OutputText(labelX, y, label, font, painter);
        if (!value.isEmpty()) OutputText(valueX, y, value, font, painter);
        valueWidth = std::max(valueWidth, fm.horizontalAdvance(value));
        y += h;
    };
    row(" Chemical: ", QString::fromStdString(m_selectedChemical));
    row(" Frames: ", QString::asprintf("%d", m_firstFrame) + " - " + QString::asprintf("%d", m_lastFrame));
    row(" Start Time: ", FormatTime(summary->firstTime));
    row(" End Time: ", FormatTime(summary->lastTime));
    y += h / 2;
    row(" Ratio: ", "detects / events");
    y += h / 2;
    row(" RING " + unit, "");
    // Ring 4 is labelled with the scale's top. With a top of 6 the rows read 1.50, 3.00, 4.50 and
    // 6.00.
    for (int ring = 1; ring <= 4; ++ring) row(QString::asprintf("   %d", ring), RingLabel(ring * m_scale.step, m_scale));
    y += h / 2;
    // The order is fixed by use: the wedges below ask for brush 0 for the limit, 1 for the
    // concentration and 2 for no wind.
    const struct { QColor color; Qt::BrushStyle hatch; const char* text; } legend[3] = {
        {QColor(0, 0, 255), Qt::CrossPattern, " Average MDL "},
        {QColor(255, 0, 0), Qt::BDiagPattern, " Average Conc. "},
        {QColor(255, 255, 0), Qt::DiagCrossPattern, " No Wind "}};
    // A printer with two colours cannot tell the fills apart, so black hatch patterns replace them
    // there.
    const bool monochrome = printing && painter.device()->colorCount() <= 2;
    auto brushOf = [&](int k) { return monochrome ? QBrush(Qt::black, legend[k].hatch) : QBrush(legend[k].color); };
    for (int k = 0; k < 3; ++k) {
        painter.setBrush(brushOf(k));
        painter.drawRect(labelX, y, 3 * h, h);
        OutputText(5 * h, y, legend[k].text, font, painter);
        y += static_cast<int>(1.5 * h);
    }
    painter.setBrush(Qt::NoBrush);
    y += h / 2;
    row(" Max. Conc. for ", "");
    row(" monitoring period: ", "");
    QString max = QString::asprintf("%.4g", maximum) + " " + unit;
    if (maximum > 0 && chemical) max += " in " + SectorName(chemical->maximumSector);
    row(max, "");
    row("at " + (chemical ? FormatTime(chemical->maximumTime) : QString()), "");
    const int panelRight = valueX + valueWidth + h;
    // The frame is drawn last because its size is known only now. The empty brush set above keeps
    // it from covering the text.
    painter.drawRect(QRect(0, 0, panelRight, y + h / 2));
    const int panelBottom = y + h / 2;

    // The rose.
    const int s = static_cast<int>(2.5 * h);
    const int radius = 4 * s;
    const QPoint centre(panelRight + static_cast<int>(2.5 * h) + 5 * s, 3 * h + 4 * s);
    auto pie = [&](double r, int sector) {
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Qt measures pie angles counter-clockwise from three o'clock in sixteenths of a degree,
        // while sectors run clockwise from north. Sector 0 starts at 78.75 and spans 22.5 to
        // 101.25, centred on north; sector 4 runs from -11.25 to 11.25, centred on east.
        const double startDegrees = 90.0 - sector * 22.5 - 11.25;
        painter.drawPie(box, static_cast<int>(std::lround(startDegrees * 16)), static_cast<int>(22.5 * 16));
    };
    // Gives the point at distance r on a sector's centre line. Sine goes to x and the negated
    // cosine to y because the bearing starts at north and screen y grows downward.
    auto along = [&](double r, int sector) {
        const double angle = sector * 22.5 * kPi / 180.0;
        return QPoint(centre.x() + static_cast<int>(std::lround(r * std::sin(angle))),
                      centre.y() - static_cast<int>(std::lround(r * std::cos(angle))));
    };
    for (int sector = 0; sector < 16; ++sector) {
        // With no summary for the chemical at all nothing is known of the wind either: the rose
        // stays empty rather than claiming "No Wind" everywhere.
        if (!chemical) break;
        const CWindSectorConcentrationResultsSummary* e = chemical->GetSector(sector);
        // A sector without an entry is filled out to the outer ring in the "No Wind" brush and
        // gets no count.
        if (!e) {
            painter.setBrush(brushOf(2));
            pie(radius, sector);
            continue;
        }
        const double conc = ToDisplayUnits(e->averageConcentration), mdl = ToDisplayUnits(e->averageDetectionLimit);
        // Maps a value to a radius so that the scale's top meets the outer ring. When scaling on
        // concentration the limit may exceed the top, so it is capped there. Values that are not
        // finite become 0, and negative ones are clamped to 0.
        double rc = radius * conc / m_scale.top, rm = radius * std::min(mdl, m_scale.top) / m_scale.top;
        rc = std::isfinite(rc) ? std::clamp(rc, 0.0, static_cast<double>(radius)) : 0.0;
        rm = std::isfinite(rm) ? std::clamp(rm, 0.0, static_cast<double>(radius)) : 0.0;
        // The larger wedge is painted first so that the smaller one stays visible on top. With a
        // radius of 160, a top of 4, a concentration of 1 and a limit of 3, the blue wedge reaches
        // 120 and the red one 40 over it.
        if (rm >= rc) {
            painter.setBrush(brushOf(0));
            pie(rm, sector);
            painter.setBrush(brushOf(1));
            pie(rc, sector);
        } else {
            painter.setBrush(brushOf(1));
            pie(rc, sector);
            painter.setBrush(brushOf(0));
            pie(rm, sector);
        }
        // The count of detections over frames goes midway between the third and fourth rings.
        const QPoint at = along(3.5 * s, sector);
        const int previous = SetTextAlign(kAlignCenter);
        OutputText(at.x(), at.y() - h / 2, QString::asprintf("%d", e->detections) + "/" + QString::asprintf("%d", e->frames),
                   font, painter);
        SetTextAlign(previous);
    }
    // The rings and dividing lines come after the wedges so that the fills do not hide them, and
    // with no brush so that they do not cover the wedges in turn.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(textPen);
    for (int ring = 1; ring <= 4; ++ring) painter.drawEllipse(centre, ring * s, ring * s);
    for (int sector = 0; sector < 16; ++sector) {
        // The dividing lines lie half a sector past each centre line, at 11.25, 33.75 degrees and
        // so on, matching the edges of the pies.
        const double edge = (sector * 22.5 + 11.25) * kPi / 180.0;
        painter.drawLine(centre, QPoint(centre.x() + static_cast<int>(std::lround(radius * std::sin(edge))),
                                        centre.y() - static_cast<int>(std::lround(radius * std::cos(edge)))));
        const QPoint at = along(4.5 * s, sector);
        const int previous = SetTextAlign(kAlignCenter);
        OutputText(at.x(), at.y() - h / 2, SectorName(sector), font, painter);
        SetTextAlign(previous);
    }
    // Stored for OnLButtonDown, which tests clicks against the rose as it was last drawn.
    m_centre = centre;
    m_radius = radius;

    // The detailed report.
    if (m_detailedReport) {
        // The table starts below whichever reaches lower, the panel or the rose with its compass
        // names.
        int top = std::max(panelBottom, centre.y() + radius + 2 * h) + h;
        const QStringList heads = {" Wind Sector ", " Average Conc. ", " Average MDL "};
        std::vector<int> widths;
        // Each column must fit its heading, the "No data" text and, in the two value columns, the
        // unit in brackets.
        for (const QString& head : heads) widths.push_back(std::max(fm.horizontalAdvance(head), fm.horizontalAdvance("No data")));
        widths[1] = std::max(widths[1], fm.horizontalAdvance("(" + unit + ")"));
        widths[2] = std::max(widths[2], fm.horizontalAdvance("(" + unit + ")"));
        const int groupWidth = widths[0] + widths[1] + widths[2];
        const int left = labelX;
        const int right = left + 2 * groupWidth;
        DrawLine(top, top, left, right, painter);
        for (int g = 0; g < 2; ++g) {
            int x = left + g * groupWidth;
            for (int c = 0; c < 3; ++c) {
                const int previous = SetTextAlign(kAlignCenter);
                OutputText(x + widths[c] / 2, top, heads[c], font, painter);
                if (c > 0) OutputText(x + widths[c] / 2, top + h, "(" + unit + ")", font, painter);
                SetTextAlign(previous);
                x += widths[c];
            }
        }
        // The heading takes two lines, the title and under it the unit, so the rows start 2 * h
        // below the top.
        int rowY = top + 2 * h;
        DrawLine(rowY, rowY, left, right, painter);
        for (int r = 0; r < 8; ++r) {
            for (int g = 0; g < 2; ++g) {
                // The table has two groups of eight rows side by side: the left one holds sectors
                // 0 to 7, N to SSE, and the right one 8 to 15, S to NNW.
                const int sector = r + 8 * g;
                const CWindSectorConcentrationResultsSummary* e = chemical ? chemical->GetSector(sector) : nullptr;
                const QString cells[3] = {SectorName(sector),
                                          e ? QString::asprintf("%.4g", ToDisplayUnits(e->averageConcentration)) : "No data",
                                          e ? QString::asprintf("%.4g", ToDisplayUnits(e->averageDetectionLimit)) : "No data"};
                int x = left + g * groupWidth;
                for (int c = 0; c < 3; ++c) {
                    const int previous = SetTextAlign(kAlignCenter);
                    OutputText(x + widths[c] / 2, rowY, cells[c], font, painter);
                    SetTextAlign(previous);
                    x += widths[c];
                }
            }
            rowY += h;
        }
        DrawLine(rowY, rowY, left, right, painter);
        // Draws the left edge of each of the six columns, after which x has reached the table's
        // right edge for the closing line. When printing, these lines are drawn only on the page
        // that holds the table's top.
        int x = left;
        for (int g = 0; g < 2; ++g)
            for (int c = 0; c < 3; ++c) {
                if (!printing || IsOnCurrentPage(top)) painter.drawLine(x, top, x, rowY);
                x += widths[static_cast<size_t>(c)];
            }
        if (!printing || IsOnCurrentPage(top)) painter.drawLine(x, top, x, rowY);
        GrowDrawnExtent(right, rowY, QSize(1, 1));
    }
    // Reported whether or not the table is shown, with a margin beyond the outer ring for the
    // compass names drawn outside it.
    GrowDrawnExtent(centre.x() + radius + 3 * h, centre.y() + radius + 2 * h, QSize(1, 1));
    if (printing) DrawPrintHeader(painter, 3, true, nullptr, true);
}

CKavView* MakeConcentrationPollutionRoseView() { return new CConcentrationPollutionRoseView; }
