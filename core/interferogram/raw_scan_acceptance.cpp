// Acceptance and co-adding of one raw scan: DC removal, centre burst, the six tests in their
// fixed order (ZPD shift, alignment, beam block, minimum voltage, clipping, noise), the running
// average into the co-add buffer and the frame with its ZPD at the alignment index.

#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/interferogram_environment.h"
#include "core/util/float_array.h"
#include "core/util/raw_data.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Number of points at the end of the frame whose mean serves as the DC level. A class outside 0 to
// 6 gives 0, and the caller then subtracts nothing.
int TailLength(int resolutionClass)
{
    switch (resolutionClass) {
    case 0: case 1: case 2: case 3: return 1024;
    case 4: return 512;
    case 5: return 256;
    case 6: return 128;
    default: return 0;
    }
}

}  // namespace

// Shared exit of the rejection tests: it logs the reason, counts the scan and, when both the
// caller and the environment agree, saves it. Callers pass the working copy, so a saved scan
// already has its DC level removed.
void CInterferogram::Discard(const std::string& reason, const CRawData& scan, bool save,
                             IInterferogramEnvironment& environment, CUserReport& report)
{
    report.StatusLine(reason, true);
    m_scanHeader.SetScansDiscarded(static_cast<uint16_t>(m_scanHeader.GetScansDiscarded() + 1));
    if (save && environment.SaveDiscardedScans()) SaveDiscardedScan(scan, reason, environment, report);
}

// Outside alignment mode a scan must pass every test before it touches the co-add buffer, so a
// rejected one changes only the discard count and the status. Alignment mode skips DC removal and
// all the tests, and averages the samples from index 0 without moving them.
void CInterferogram::AddRawScan(const CRawData& raw, const CCalibrationBlock& calibration,
                                IInterferogramEnvironment& environment, CUserReport& report)
{
    const int N = m_source.Axis().GetPointCount();
    const int R = GetRawScanPointCount();
    const int Z = m_alignmentZpdIndex;
    const int C = raw.GetCount();
    const float V = GetVoltsPerCount();
    const int L = m_alignmentMode ? N : N + 32;

    // 1. The first scan of a collection takes the calibration and clears the buffers.
    if (!m_collectionStarted) {
        // Set before any test, so a rejected first scan still opens the collection: the scan
        // number rises once, and later scans neither reload the calibration nor clear the buffers.
        m_collectionStarted = 1;
        m_scanHeader.SetScanNumber(static_cast<uint16_t>(m_scanHeader.GetScanNumber() + 1));
        if (calibration.IsValid()) {
            m_calibrationZpdIndex = calibration.zpdIndex;
            m_centreBurstSign = calibration.centreBurstSign;
            if (calibration.zpdIndex == Z) m_calibrationAtAlignment = 1;
        }
        m_scanHeader.SetGain(calibration.gain);
        // Held in counts, like the peak-to-peak amplitude it is compared with. For example, 5
        // percent of a full scale of 65536 counts gives 3276.8; multiplying by V gives the volts
        // that are reported.
        m_beamBlockThreshold = m_acceptance.beamBlockPercentage * 0.01f * static_cast<float>(m_source.Acquisition().Instrument().GetFullScaleCount());
        std::fill(m_coAdd->GetData(), m_coAdd->GetData() + kBufferSize, 0.0f);
        std::fill(m_collection->GetData(), m_collection->GetData() + kBufferSize, 0.0f);
    }

    // A frame the buffers cannot hold (a damaged setup) is never co-added.
    if (N < 1 || L > kBufferSize || R > kBufferSize || C < 1 || !raw.GetData()) {
        report.StatusLine(StringPrintf("Scan discarded, a frame of %d points does not fit the collection buffers", N), true);
        m_scanHeader.SetScansDiscarded(static_cast<uint16_t>(m_scanHeader.GetScansDiscarded() + 1));
        return;
    }

    // 2. Co-add ZPD.
    const int Zc = m_calibrationAtAlignment ? Z : Z + 16;

    // The received block belongs to the FTIR server's message: work on a copy.
    m_scanCopy.assign(raw.GetData(), raw.GetData() + C);
    CRawData scan(C, m_scanCopy.data());
    int32_t* s = scan.GetData();

    int D = 0;
    if (!m_alignmentMode) {
        // 4. DC removal over the tail of the frame's points.
        const int resolutionClass = CFtirResolution(m_source.Axis().GetResolution()).GetResolutionClass();
        const int T = TailLength(resolutionClass);
        const int32_t dc = T > 0 ? scan.GetMean(N - T, N - 1) : 0;
        const int count = std::min(R, C);
        for (int i = 0; i < count; ++i) {
            // The subtraction is done in 64 bits so that it cannot overflow before the clamp
            // brings the result back into range.
            const int64_t v = static_cast<int64_t>(s[i]) - dc;
            s[i] = static_cast<int32_t>(std::clamp<int64_t>(v, -131072, 131071));
        }

        // 5. Centre burst.
        const int polarity = !calibration.IsValid() ? 2 : (m_centreBurstSign >= 0 ? 1 : 0);
        // Runs after DC removal because an offset would distort the magnitudes, and before the
        // index and amplitude are read. Polarity follows the sign kept from the first scan, but is
        // 2 when this scan's own block has no valid calibration.
        scan.FindCentreBurst(polarity);
        const int P = scan.GetCentreBurstIndex();
        const float A = scan.GetZpdPeakToPeak();

        // 6. ZPD shift.
        if (calibration.IsValid() && std::abs(m_calibrationZpdIndex - P) > m_acceptance.zpdTolerance) {
            Discard(StringPrintf("Scan discarded, ZPD moved too far: Cal ZPD (%ld) - New ZPD (%ld) > %ld",
                           static_cast<long>(m_calibrationZpdIndex), static_cast<long>(P),
                           static_cast<long>(m_acceptance.zpdTolerance)),
                    scan, true, environment, report);
            return;
        }
        // 7. Alignment.
        if (P < Zc || C - (P - Zc) < L) {
            Discard(StringPrintf("Scan discarded, unable to align ZPD for coadd: coadd ZPD = %ld, New ZPD = %ld",
                           static_cast<long>(Zc), static_cast<long>(P)),
                    scan, true, environment, report);
            return;
        }
        // 8. Beam block.
        if (A < m_beamBlockThreshold) {
            const std::string reason = StringPrintf("Scan discarded, beam blocked: ZPD P-P Ampl (%.3g) < (%.3g)",
                                              static_cast<double>(A), static_cast<double>(m_beamBlockThreshold));
            // Saving is turned off here so that the beam-block report and sound come before the
            // file is written; the save follows below with the same reason.
            Discard(reason, scan, false, environment, report);
            environment.ReportBeamBlock(m_documentPath, A * V, m_beamBlockThreshold * V);
            environment.PlayBeamBlockSound();
            if (environment.SaveDiscardedScans()) SaveDiscardedScan(scan, reason, environment, report);
            return;
        }
        // The beam counts as restored once the amplitude reaches the threshold, even if a later
        // test rejects this scan.
        environment.ClearBeamBlock(m_documentPath);
        // 9. Minimum voltage.
        if (A * V < m_acceptance.minimumVoltage) {
            Discard(StringPrintf("Scan discarded, ZPD P-P voltage (%.3g) < threshold (%.3g volts)", static_cast<double>(A * V),
                           static_cast<double>(m_acceptance.minimumVoltage)),
                    scan, true, environment, report);
            return;
        }
        // 10. Clipping: a suspected sample that does not rise clearly over both neighbours.
        const int m = std::abs(s[P]);
        const int a = std::abs(s[P - 1]);
        const int b = std::abs(s[P + 1]);
        const int H = m_source.Acquisition().Instrument().GetFullScaleCount() / 2;
        // A clipped burst is close to half of full scale and has a flat top. With H = 32768, a
        // tolerance of 100 and a delta of 50, a peak of 32700 beside 32690 is discarded, since the
        // rise is only 10.
        if (m > H - m_acceptance.clippingTolerance &&
            (m - a <= m_acceptance.clippingDelta || m - b <= m_acceptance.clippingDelta)) {
            Discard(StringPrintf("Scan discarded, Clipped with ZPD magnitude of %d", s[P]), scan, true, environment, report);
            return;
        }
        // 11. Noise windows right of the burst, each against the one before it.
        const int O = m_noiseWindowOffset;
        const int B = m_noiseWindowLength;
        float previousMean = 0.0f, previousDeviation = 0.0f;
        scan.GetMeanAndStdDev(P + O, P + O + B - 1, previousMean, previousDeviation);
        for (int k = 1;; ++k) {
            // Windows start two lengths apart, leaving a gap of one length between them. With P =
            // 272 and offset and length both 250, they start at 522, 1022, 1522 and so on.
            const int start = P + O + 2 * k * B;
            if (start >= C - B) break;
            float mean = 0.0f, deviation = 0.0f;
            scan.GetMeanAndStdDev(start, start + B - 1, mean, deviation);
            // A deviation near zero would make the ratio meaningless or divide by zero, so such a
            // pair is judged by its means alone.
            if (std::fabs(deviation) > 0.00001f && std::fabs(previousDeviation) > 0.00001f) {
                const float big = std::max(std::fabs(deviation), std::fabs(previousDeviation));
                const float small = std::min(std::fabs(deviation), std::fabs(previousDeviation));
                // Larger over smaller, so a rise and a fall in noise count alike: 4 then 10, or 10
                // then 4, both give 2.5.
                const float ratio = big / small;
                if (ratio > m_acceptance.largestNoiseRatio) {
                    Discard(StringPrintf("Scan discarded, noise detected at %ld: std dev ratio (%.3g) > (%.3g)",
                                   static_cast<long>(start), static_cast<double>(ratio),
                                   static_cast<double>(m_acceptance.largestNoiseRatio)),
                            scan, true, environment, report);
                    return;
                }
            }
            const float difference = std::fabs(mean - previousMean);
            if (difference > static_cast<float>(m_acceptance.largestMeanDifference)) {
                Discard(StringPrintf("Scan discarded, delta mean threshold exceeded at %ld: mean diff (%.3g) > (%.3g)",
                               static_cast<long>(start), static_cast<double>(difference),
                               static_cast<double>(m_acceptance.largestMeanDifference)),
                        scan, true, environment, report);
                return;
            }
            previousMean = mean;
            previousDeviation = deviation;
        }
        // Offset that brings this scan's burst onto Zc, so successive scans add up in phase
        // although their bursts lie at different indexes.
        D = P - Zc;
    }

    // 12-13. Co-add with weight 1/(k + 1), then place the largest magnitude at Z. The output
    // position is found from the new values before any is stored, so a scan that cannot be
    // placed leaves the co-add buffer as it was, in step with the co-added count.
    float* co = m_coAdd->GetData();
    // Count of scans accepted so far, read before this one is added. At k = 0 the weight is 1 and
    // the old buffer content drops out; at k = 3 the result is (3 x old + new) / 4.
    const int k = static_cast<int16_t>(m_scanHeader.GetScansCoAdded());
    const float w = 1.0f / static_cast<float>(k + 1);
    // Reads zero past the end of the scan. The alignment test already guarantees L samples, so for
    // co-added points this matters only in alignment mode with a short scan.
    auto sample = [&](int i) { return D + i < C ? static_cast<float>(s[D + i]) : 0.0f; };
    auto averaged = [&](int i) { return w * (static_cast<float>(k) * co[i] + V * sample(i)); };
    int shift = 0;
    if (!m_alignmentMode) {
        int j = Z;
        float best = std::fabs(averaged(Z));
        // Searches from Z to as far beyond Zc as Z lies before it: 256 to 288 for Zc = 272, or Z
        // alone when Zc equals Z. Equal magnitudes keep the lower index.
        for (int i = Z + 1; i <= 2 * Zc - Z; ++i) {
            const float magnitude = std::fabs(averaged(i));
            if (magnitude > best) {
                best = magnitude;
                j = i;
            }
        }
        shift = j - Z;
        if (shift + N > kBufferSize) {
            report.StatusLine(StringPrintf("Cannot align coadd buffer to collection buffer: Alignment ZPD = %ld, Coadd "
                                     "buffer ZPD = %ld",
                                     static_cast<long>(Z), static_cast<long>(j)),
                              true);
            m_scanHeader.SetScansDiscarded(static_cast<uint16_t>(m_scanHeader.GetScansDiscarded() + 1));
            return;
        }
    }
    // Each average reads only its own old entry, so the buffer can be updated in place. All L
    // points are kept, so that the next scan can settle on a different shift.
    for (int i = 0; i < L; ++i) co[i] = averaged(i);
    float* out = m_collection->GetData();
    // With the peak at 272 and Z = 256 the shift is 16, so out[256] receives co[272]. The co-add
    // buffer itself is not shifted.
    for (int i = 0; i < N; ++i) out[i] = co[shift + i];

    // 14.
    m_scanHeader.SetScansCoAdded(static_cast<uint16_t>(m_scanHeader.GetScansCoAdded() + 1));
    UpdateZpdInformation(m_alignmentMode ? 0 : Z);
    m_computed = 1;
}
