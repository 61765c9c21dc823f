/*
 * Maps alarm levels, precipitation codes, gain settings and NEA noise results to the words and
 * colours of a status panel. The functions keep no state of their own. ReadStatusNea first copies
 * the figures out of the results record, and NeaNoiseText and DataQualityColor then work from that
 * copy without touching the record again.
 */
#include "views/status/status_lines.h"

#include "analysis/nea/nea_noise_results.h"
#include "core/results/results.h"
#include "plotting/widgets/color_contrast.h"

QString AlarmLevelText(int level)
{
    switch (level) {
    case 1: return "WARNING";
    case 2: return "MIDDLE";
    case 3: return "TRIGGER";
    default: return "NONE";
    }
}

COLORREF AlarmLevelColor(int level)
{
    switch (level) {
    case 1: return MakeColorRef(255, 255, 0);
    case 2: return MakeColorRef(255, 128, 0);
    case 3: return MakeColorRef(255, 0, 0);
    default: return MakeColorRef(0, 128, 0);
    }
}

CStatusWordColours AlarmWordColours(int level)
{
    const COLORREF fill = AlarmLevelColor(level);
    return {ReadableTextOn(fill), fill};
}

QString PrecipitationText(int code)
{
    static const char* const kTexts[10] = {"None",      "Light rain",    "Moderate rain", "Heavy rain",
                                           "Light fog", "Moderate fog",  "Heavy fog",     "Light snow",
                                           "Moderate Snow", "Heavy snow "};
    if (code >= 0 && code <= 9) return kTexts[code];
    return QString::asprintf("%d (Unrecognized value)", code);
}

QString GainLineText(const CGainLineInput& in, const std::function<QString(int)>& hardwareGainText)
{
    // Stored data shows the gain recorded with the scan and does not consult the setup; a recorded
    // 0 reads as N/A.
    if (in.storedData) return in.scanGain == 0 ? QString("Gain: N/A") : QString::asprintf("Gain: %dx", in.scanGain);
    if (!in.setup) return "Gain: N/A";
    if (in.collectingFromFtir && !in.setup->valid) return "Gain: N/A";
    if (in.setup->automaticGain) {
        // Automatic gain has no figure to show until the current frame is above 0, so the hardware
        // gain is not asked for either.
        if (in.currentFrame <= 0) return "Gain: Auto, N/A";
        return QString::asprintf("Gain: Auto, %dx", in.scanGain) + hardwareGainText(in.scanGain);
    }
    return QString::asprintf("Gain: Manual, %dx", in.setup->manualGain) + hardwareGainText(in.setup->manualGain);
}

CStatusNeaReading ReadStatusNea(const CResults* results)
{
    CStatusNeaReading reading;
    // A null record or an unflagged block leaves the defaults, which come out as N/A noise and a
    // green data box.
    if (!results || !results->IsBlockFlagged(EResultsRecordBlock::NeaNoise)) return reading;
    const auto* nea = results->GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise);
    if (!nea) return reading;
    reading.outputs = nea->GetCountedFrames();
    reading.pass = nea->GetPassFlag();
    if (const CNeaNoiseOutput* output = nea->GetFrameOutput(nea->GetCurrentFrame()))
        if (const CNeaNoiseRegionOutput* region = output->GetRegionOutput(0)) reading.currentNoise = region->noise;
    return reading;
}

QString NeaNoiseText(const CStatusNeaReading& nea, bool signalStatus)
{
    if (!signalStatus || nea.outputs < 1 || !nea.currentNoise) return "NEA noise: N/A";
    // The held noise is divided by 1000 for the text: 250 reads 0.25 mAU.
    return QString::asprintf("NEA noise: %.3g mAU", *nea.currentNoise / 1000.0);
}

COLORREF DataQualityColor(const CStatusNeaReading& nea)
{
    // Eight outputs of a failing run still give green; the ninth turns it yellow.
    return nea.outputs > 8 && !nea.pass ? MakeColorRef(255, 255, 0) : MakeColorRef(0, 128, 0);
}
