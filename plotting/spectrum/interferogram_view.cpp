/*
 * Supplies the spectrum view's plotting with interferogram samples. The virtual GetInterferogram
 * chooses between signal and background, so the other methods serve both views. SelectCurveData
 * stores a pointer into the collection buffer, which GetY then reads; it has to run before the
 * samples are read, with indexes kept below GetPointCount.
 */
#include "plotting/spectrum/interferogram_view.h"

#include "view-document/data_view_document.h"
#include "core/interferogram/interferogram.h"
#include "core/results/result_hdr.h"
#include "core/util/float_array.h"
#include "platform/user_interaction.h"

#include <algorithm>

CInterferogram* CInterferogramView::GetInterferogram()
{
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetSignalInterferogram() : nullptr;
}

CInterferogram* CInterferogramBackView::GetInterferogram()
{
    const IDataViewDocument* d = DataDocument();
    return d ? d->GetBackgroundInterferogram() : nullptr;
}

CSpectrum* CInterferogramView::GetSpectrum(int) { return GetInterferogram(); }

// Gives 0 until a curve has been selected; the index itself is not checked here.
double CInterferogramView::GetY(int index, int) { return m_samples ? static_cast<double>(m_samples[index]) : 0.0; }

// The cast drops the decimals, so index 0 is labelled "1".
QString CInterferogramView::FormatXLabel(int index, int) { return QString::number(static_cast<long long>(GetX(index))); }

int CInterferogramView::DrawPageHeader(QPainter& painter, unsigned, bool withFrameNumber)
{
    return DrawPrintHeader(painter, GetPrintedFileLine(), withFrameNumber, nullptr, true);
}

void CInterferogramView::SelectCurveData(int)
{
    if (CInterferogram* interferogram = GetInterferogram()) m_samples = interferogram->GetCollectionBuffer().GetData();
}

int CInterferogramView::GetPointCount(int)
{
    const CInterferogram* interferogram = GetInterferogram();
    if (!interferogram) return 0;
    // A damaged header may claim more samples than were collected: read no further than the
    // collection buffer.
    const int scanSize = interferogram->GetSourceParameters().Axis().GetPointCount();
    const int held = static_cast<int>(interferogram->GetCollectionBuffer().GetCount());
    // A header claiming 4096 samples over a buffer of 1024 gives 1024, and a negative claim gives
    // 0.
    return std::clamp(scanSize, 0, held);
}

bool CInterferogramView::HasData()
{
    IDataViewDocument* d = DataDocument();
    CInterferogram* interferogram = GetInterferogram();
    if (!d || !interferogram) return false;
    if (IsRemoteResultsOnly()) return false;
    if (!interferogram->IsComputed()) return false;
    if (!d->IsCollectingFromFtir() || d->IsPlaybackMode()) {
        if (d->IsSourceAvailable() || !d->IsProcessingRun()) return true;
        const CResultHdr* header = d->GetResultHdr();
        // When the source is unavailable during a processing run, only playback standing on the
        // last record has data: of 20 records, frame 20 does and frame 19 does not.
        return header && d->IsPlaybackMode() && header->GetRecordCount() == d->GetCurrentFrame();
    }
    // A live collection: the first frame shows once a scan has been co-added.
    return d->GetCurrentFrame() > 1 || interferogram->GetScanHeader().GetScansCoAdded() > 0;
}

// Replaces the inherited command with a message and changes no samples.
void CInterferogramView::OnTruncate() { ShowMessage(kNoTruncationText, MessageIcon::Exclamation); }
