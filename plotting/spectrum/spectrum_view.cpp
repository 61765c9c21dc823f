/*
 * Plots one spectrum of a data document and answers the commands that truncate it or switch
 * automatic scaling. DrawContents is the centre: it takes the sample pointer through
 * SelectCurveData, asks HasData whether the samples suit the current frame, adjusts the window,
 * and leaves the curve to CLineGraphics. The derived views' GetSpectrum chooses the spectrum on
 * which the point count, the X conversion and the truncation all rest. m_data only points at the
 * spectrum's values, so it must be selected again after they change. The automatic scaling option
 * is one static shared by the views and kept in the profile.
 */
#include "plotting/spectrum/spectrum_view.h"

#include "plotting/graph/line_scale_dlg.h"
#include "plotting/spectrum/truncate_frequency_range_dialog.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include "core/interferogram/single_beam.h"
#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/spectrum.h"
#include "core/util/double_vector.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "view-document/data_view_document.h"
#include "platform/user_report.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdio>

bool CSpectrumView::s_autoScaleOnFrameChange = false;

int CSpectrumView::RunDialog(QDialog& dialog) { return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec(); }

CSpectrumView::CSpectrumView(QWidget* parent) : CLineGraphics(parent)
{
    // The value in force is passed as the default, so a profile without the key leaves the option
    // as it is.
    s_autoScaleOnFrameChange = GetProfileInt(kOptionsSection, kAutoScaleKey, s_autoScaleOnFrameChange ? 1 : 0) != 0;
}

// Null when there is no document or it is of another type; callers must test it.
IDataViewDocument* CSpectrumView::DataDocument() const { return dynamic_cast<IDataViewDocument*>(GetDocument()); }

bool CSpectrumView::IsRemoteResultsOnly() const
{
    const IDataViewDocument* d = DataDocument();
    // The setting is read at each call, so a change takes effect the next time HasData is asked.
    return d && d->GetDocumentKind() == kProcessingDocument && d->IsRemoteViewer() &&
           GetProfileInt("Options", "RemoteUpdateOfResultsOnly", 1) != 0;
}

// --- data --------------------------------------------------------------------------------------

void CSpectrumView::SelectCurveData(int curve)
{
    // GetY and GetCurveSamples read through m_data, so this must run before the curve is drawn.
    CSpectrum* spectrum = GetSpectrum(curve);
    if (spectrum && spectrum->GetData()) m_data = spectrum->GetData()->GetValues();
}

int CSpectrumView::GetPointCount(int curve)
{
    CSpectrum* spectrum = GetSpectrum(curve);
    return spectrum && spectrum->GetData() ? static_cast<int>(spectrum->GetData()->GetCount()) : 0;
}

// The index is not checked against the count: callers must stay below GetPointCount(0).
double CSpectrumView::GetY(int index, int) { return m_data ? m_data[index] : 0.0; }

double CSpectrumView::GetX(int index)
{
    CSpectrum* spectrum = GetSpectrum(0);
    // Without a spectrum the index itself serves as X, and XToIndex mirrors this.
    return spectrum ? spectrum->GetSourceParameters().Axis().IndexToFrequency(static_cast<unsigned>(index)) : index;
}

QString CSpectrumView::FormatXLabel(int index, int width)
{
    // The width is a minimum, padded with blanks on the left: 1000.5 in a width of 8 gets two. %g
    // keeps six significant digits, so 1234.567 becomes 1234.57.
    const std::string text = StringPrintf("%*g", width, GetX(index));
    return QString::fromStdString(text);
}

int CSpectrumView::XToIndex(double x)
{
    CSpectrum* spectrum = GetSpectrum(0);
    // The cast drops the fraction: without a spectrum, 12.7 becomes index 12.
    return spectrum ? static_cast<int>(spectrum->GetSourceParameters().Axis().FrequencyToIndex(x)) : static_cast<int>(x);
}

// The caller's range fills the dialog first and is overwritten only on acceptance; after a cancel
// both values are unchanged.
bool CSpectrumView::AskZoomCoordinates(double* start, double* end)
{
    const auto* document = dynamic_cast<const CKavApplicationDocument*>(GetDocument());
    CLineScaleDlg dialog(document ? document->GetClsRegionRanges() : std::nullopt, this);
    dialog.SetRange(*start, *end);
    if (RunDialog(dialog) != QDialog::Accepted) return false;
    *start = dialog.GetStart();
    *end = dialog.GetEnd();
    return true;
}

// Decides whether the spectrum in memory may be shown for the document's current frame. A false
// answer makes DrawContents draw the notice instead.
bool CSpectrumView::HasData()
{
    IDataViewDocument* d = DataDocument();
    if (!d) return false;
    if (IsRemoteResultsOnly()) return false;
    CSpectrum* s = GetSpectrum(0);
    bool readable = false;
    int slot = -1;
    if (s && d->GetSpectrumSlot(s, &slot)) {
        const bool saved = d->GetDataToSave().IsKindSaved(slot);
        // A background single beam counts like a saved kind if the document has one available and
        // is either not of the processing kind or was opened from a file.
        const bool backgroundFile = slot == kSaveBackgroundSingleBeam &&
                                    (d->GetDocumentKind() != kProcessingDocument || d->IsOpenedFromFile()) &&
                                    d->IsBackgroundAvailable();
        // The frame must also lie within the spectrum's scans: with a stop scan of 40, frame 40 is
        // readable and 41 is not.
        if (saved || backgroundFile) readable = d->GetCurrentFrame() <= s->GetSourceParameters().Acquisition().GetStopScan();
    }
    // Required in every case, even for a readable slot.
    if (!s || !s->IsComputed()) return false;
    if (s == d->GetProcessingSource() || readable || d->GetDocumentKind() != kProcessingDocument ||
        !d->IsPlaybackMode())
        return true;
    // A kind-2 document in playback: the spectrum in memory belongs to the last processed frame.
    const CResultHdr* header = d->GetResultHdr();
    // With 12 records the spectrum shows at frame 12; stepping back to frame 11 brings the notice.
    return header && d->IsProcessingRun() && header->GetRecordCount() == d->GetCurrentFrame();
}

// --- drawing -----------------------------------------------------------------------------------

void CSpectrumView::DrawContents(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    QPaintDevice* device = painter.device();
    const QRect client = device ? QRect(0, 0, static_cast<int>(device->width() / device->devicePixelRatioF()),
                                        static_cast<int>(device->height() / device->devicePixelRatioF()))
                                : QRect();
    if (!printing) {
        painter.fillRect(client, ToQColor(DisplayColor(CDisplayElementColors::PlotWindowBackground)));
        painter.setPen(ToQColor(DisplayColor(CDisplayElementColors::PlotWindowText)));
    }
    SelectCurveData(0);
    if (!HasData()) {
        const QString text = GetNoDataText();
        const QFontMetrics fm(painter.font(), device);
        painter.setBackgroundMode(Qt::TransparentMode);
        // Puts the notice in the lower right corner. In a client 400 wide, a text of 90 starts at
        // 399 + 1 - 90 = 310. The ascent is added below because drawText takes the baseline, not
        // the top.
        const int x = client.right() + 1 - fm.horizontalAdvance(text) - client.left();
        const int y = client.bottom() + 1 - fm.height() - client.top();
        painter.drawText(x, y + fm.ascent(), text);
        return;
    }
    // Scales once per frame, so other repaints leave the user's vertical range alone. The frame is
    // recorded only while the option is on; switching it on at a frame not yet recorded therefore
    // scales at the next paint.
    if (s_autoScaleOnFrameChange && GetDocument() && GetDocument()->GetCurrentFrame() != m_lastFrameSeen) {
        m_lastFrameSeen = GetDocument()->GetCurrentFrame();
        OnScaleVertically();
    }
    const unsigned count = static_cast<unsigned>(GetPointCount(0));
    // A window reaching past the last point is given up. First point 100 with 50 visible needs 150
    // points: 150 keep the window, 149 drop it.
    if (count < GetFirstPoint() + GetVisibleCount()) SetWindowSet(false);
    // A window chosen in X follows each new frame's values in Y.
    if (GetDocument() && GetDocument()->GetCurrentFrame() != m_lastFrameFitted) {
        // Recorded even when no window is set, so a window chosen later on this frame keeps its
        // vertical range until the frame changes.
        m_lastFrameFitted = GetDocument()->GetCurrentFrame();
        if (IsWindowSet() && !printing) RefitYRange();
    }
    if (!IsWindowSet() && !printing) {
        SetPointCount(count);
        ShowAllPoints();
        DrawGraph(painter);
    } else {
        // Printing comes here even without a window, so it doesn't run ShowAllPoints on the view.
        DrawPendingOrCurrentGraph(painter);
    }
}

void CSpectrumView::ResetWindow()
{
    SetPointCount(static_cast<unsigned>(GetPointCount(0)));
    // Reads the count stored just above, so the order matters. The qualified name is needed
    // because this class's GetPointCount(int) hides the base's.
    SetWindow(0, CLineGraphics::GetPointCount());
    OnUnzoom();
}

void CSpectrumView::OnUpdate(IDocumentObserver* sender, EUpdateHint hint)
{
    if (hint == EUpdateHint::kRawScan && !ShowsRawScans()) return;
    CLineGraphics::OnUpdate(sender, hint);
}

// --- commands ----------------------------------------------------------------------------------

void CSpectrumView::OnAutoScaleOnFrameChange()
{
    // Open views share the static and see the change at once; the profile carries it to later
    // runs. Repainting is left to HandleCommand.
    s_autoScaleOnFrameChange = !s_autoScaleOnFrameChange;
    WriteProfileInt(kOptionsSection, kAutoScaleKey, s_autoScaleOnFrameChange ? 1 : 0);
}

void CSpectrumView::OnTruncate()
{
    CSpectrum* s = GetSpectrum(0);
    if (!s) return;
    const CProcessingSourceParameters& p = s->GetSourceParameters();
    // Only a spectrum whose stop scan is at most 1 can be truncated here.
    if (p.Acquisition().GetStopScan() > 1) {
        ShowMessage(kMultipleSpectraText, MessageIcon::Exclamation);
        return;
    }
    const unsigned first = GetFirstPoint();
    // The last visible point, inclusive: first 100 with 50 visible gives 149. With none visible,
    // first is used, since 0 + 0 - 1 would wrap around in unsigned arithmetic.
    const unsigned last = GetVisibleCount() > 0 ? first + GetVisibleCount() - 1 : first;
    CTruncateFrequencyRangeDialog dialog(p.Axis().IndexToFrequency(first), p.Axis().IndexToFrequency(last), true,
                                         p.Axis().GetFirstWavenumber(), p.Axis().GetLastWavenumber(), this);
    if (RunDialog(dialog) != QDialog::Accepted) return;
    // A false result ends here, before the document is marked as modified.
    if (!ShowUserReportAndPass(s->Truncate(dialog.GetStart(), dialog.GetEnd()), s->GetReport())) return;
    // Truncation changes the values and their count, so the pointer is taken again before the
    // window is laid over the new points.
    SelectCurveData(0);
    ResetWindow();
    if (IDataViewDocument* d = DataDocument()) d->SetModifiedFlag(true);
    InvalidatePlot();
}

bool CSpectrumView::HandleCommand(int id, ECommandSource source)
{
    switch (id) {
    case ID_TRUNCATE: {
        // Menus send the command only while it is enabled; a macro may send it at any time.
        CCommandUi ui;
        UpdateCommandUi(id, ui);
        // A disabled command still counts as handled and is not passed to the base class.
        if (ui.enabled) OnTruncate();
        return true;
    }
    case ID_AUTO_SCALE_ON_FRAME_CHANGE:
        OnAutoScaleOnFrameChange();
        InvalidatePlot();
        return true;
    default: return CLineGraphics::HandleCommand(id, source);
    }
}

// The result tells whether the command is known, not whether it is enabled; the tool bar needs
// both to enable a button.
bool CSpectrumView::UpdateCommandUi(int id, CCommandUi& ui)
{
    switch (id) {
    case ID_TRUNCATE: {
        const IDataViewDocument* d = DataDocument();
        // Truncation is offered only in playback.
        ui.enabled = d && d->IsPlaybackMode();
        ui.checked = false;
        return true;
    }
    case ID_AUTO_SCALE_ON_FRAME_CHANGE:
        ui.enabled = true;
        ui.checked = s_autoScaleOnFrameChange;
        return true;
    default: return CLineGraphics::UpdateCommandUi(id, ui);
    }
}

// --- the five views ----------------------------------------------------------------------------

CSpectrum* CAbsorbanceSpectrumView::GetSpectrum(int)
{
    // The curve number is ignored, as the view has one spectrum. The pointer is the document's and
    // may be null.
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetAbsorbance() : nullptr;
}

CSpectrum* CTransmittanceSpectrumView::GetSpectrum(int)
{
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetTransmittance() : nullptr;
}

CSpectrum* CSingleBeamSpectrumView::GetSpectrum(int)
{
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetSignalSingleBeam() : nullptr;
}

CSpectrum* CSingleBeamBackSpectrumView::GetSpectrum(int)
{
    // This class derives from the signal single beam view, so without this override it would plot
    // the signal's spectrum.
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetBackgroundSingleBeam() : nullptr;
}

CSpectrum* CArbitrarySpectrumView::GetSpectrum(int)
{
    // A null from here leads to the notice: HasData answers false and the point count is 0.
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetArbitrarySpectrum() : nullptr;
}
