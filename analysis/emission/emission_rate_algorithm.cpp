/*
 * Derives a frame's emission rates from the tracer's known release rate and the concentration
 * ratios, and adds plume estimates when the frame has weather. Setup, Validate, ReadParameters and
 * WriteParameters look after the parameters that RunResultsProcessing works from. The run fills
 * m_output, which StoreResults then copies into the record, so storing has to follow the run.
 * ComputePlume supplies the dispersion values, which all chemicals of the frame share.
 */
#include "analysis/emission/emission_rate_algorithm.h"

#include "analysis/emission/emission_rate_results.h"
#include "core/results/results.h"
#include "core/spectra/spectrum.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "processing/framework/spi_text.h"

#include <cmath>
#include <vector>

// The part of the plume model that depends on weather and geometry but not on the chemical. Both
// vectors are indexed like the receptors in the parameters.
struct CEmissionRateAlgorithm::CPlume {
    double windSpeed = 0.0;  // m/s
    // Per receptor: crosswind offset and coefficients; not valid where the model gives nothing.
    std::vector<CEmissionRateReceptorOutput> receptors;
    std::vector<double> crosswind;
    float capture = 0.0f;
};

CEmissionRateAlgorithm::CEmissionRateAlgorithm() : m_parameters(std::make_unique<CEmissionRateAlgorithmParameters>()) {}

// The unique_ptr member rules out an implicit copy, which Clone needs. The parameters go into a
// new object, so editing a clone leaves this algorithm's setup alone.
CEmissionRateAlgorithm::CEmissionRateAlgorithm(const CEmissionRateAlgorithm& other)
    : CAlgorithm(other), m_parameters(std::make_unique<CEmissionRateAlgorithmParameters>(*other.m_parameters)),
      m_output(other.m_output)
{
}

CEmissionRateAlgorithm::~CEmissionRateAlgorithm() = default;

std::unique_ptr<CAlgorithm> CEmissionRateAlgorithm::Clone() const
{
    return std::make_unique<CEmissionRateAlgorithm>(*this);
}

bool CEmissionRateAlgorithm::StoreResults(CResults& record)
{
    // Passes on the output as the last run left it, without checking that the rates were computed;
    // the computed flag inside it tells.
    SetEmissionRateResults(record, m_output);
    return true;
}

bool CEmissionRateAlgorithm::Setup(CSpectrum*, bool selecting)
{
    if (selecting && IsValid()) {
        SetSelected(true);
        return false;
    }
    const bool confirmed = m_parameters->Edit(GetRelatedAlgorithm(), Editor<IEmissionRateSetupPages>(), Report());
    // Cancelled pages leave the selection as it was.
    if (confirmed) SetSelected(true);
    return confirmed;
}

bool CEmissionRateAlgorithm::Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback& progress)
{
    CAlgorithm* cls = GetRelatedAlgorithm();
    if (!cls || !cls->IsSelected()) {
        Report().Box("Cannot run the emission rate algorithm without the CLS algorithm.");
        return false;
    }
    SetValid(m_parameters->Validate(cls, &progress, Report()));
    return IsValid();
}

bool CEmissionRateAlgorithm::WriteParameters(const std::string& spiPath)
{
    // What the reader would refuse is not written: a saved setup must open again.
    const int count = m_parameters->chemicals.GetChemicalCount();
    if (count < 1) {
        Report().Box("The emission rate algorithm is selected but has no chemical selected for emission rate "
                    "processing to write.");
        return false;
    }
    if (count > CEmissionRateAlgorithmParameters::kMaxChemicals ||
        m_parameters->receptors.GetCount() > CEmissionRateAlgorithmParameters::kMaxReceptors) {
        Report().Box("The emission rate algorithm has more chemicals or receptors than a setup file can hold.");
        return false;
    }
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
    out << "\n" << kSectionName << "\n";
    m_parameters->WriteSection(out);
    // Closed before the state is tested, so that a failure on closing counts as a failed write
    // too.
    out.close();
    return !out.fail();
}

bool CEmissionRateAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription*)
{
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) return false;
    // A file without the section is not an error: the algorithm is deselected and the read
    // succeeds, unless the stream itself went bad.
    if (!FindSpiSection(in, kSectionName)) {
        Deselect();
        return !in.bad();
    }
    // ReadSection empties the chemicals and receptors before it parses, so after a failure the
    // former setup is gone and the algorithm is deselected.
    if (!m_parameters->ReadSection(in, Report())) {
        Report().Box("File " + spiPath + " contains invalid emission rate algorithm parameters.");
        Deselect();
        return false;
    }
    SetSelected(true);
    return true;
}

bool CEmissionRateAlgorithm::ComputePlume(CSpectrum& source, CPlume& plume)
{
    const CScanHdr& scan = source.GetScanHeader();
    // The raw speed counts 1/512 mph: 5120 is 10 mph, which the next line turns into 4.4704 m/s.
    const float mph = static_cast<float>(scan.GetWindSpeedRaw() * (1.0 / 512.0));
    plume.windSpeed = mph * kMetresPerSecondPerMph;
    // A Gaussian plume's concentration goes with the inverse of the wind speed, so a speed near
    // zero would send it towards infinity.
    if (plume.windSpeed < kMinimumWindSpeed) {
        Report().StatusLine(StringPrintf("Wind speed (%f) is below acceptable minimum (%f)", plume.windSpeed,
                                       static_cast<double>(kMinimumWindSpeed)),
                          true);
        return false;
    }
    // Both direction values count 1/128: a raw 11520 gives 90. The spread of the wind direction
    // selects the stability class.
    const double sigmaTheta = scan.GetWindDirectionStdDevRaw() * (1.0 / 128.0);
    const double theta = scan.GetWindDirectionRaw() * (1.0 / 128.0);
    const int stability = GetStabilityClass(sigmaTheta);

    const CReceptor& receptors = m_parameters->receptors;
    // Every receptor starts as not valid, so one that is skipped below keeps its place in the list
    // and its index still matches the parameters.
    plume.receptors.assign(static_cast<size_t>(receptors.GetCount()), CEmissionRateReceptorOutput());
    plume.crosswind.assign(static_cast<size_t>(receptors.GetCount()), 0.0);
    for (int j = 0; j < receptors.GetCount(); ++j) {
        const CReceptorData& r = *receptors.GetReceptor(j);
        // The coordinates follow this frame's wind direction, x along the wind and y across it, so
        // the same receptor can have a value in one frame and none in the next.
        const CPlumeCoordinates at = GetPlumeCoordinates(r.distance, r.bearing, theta);
        // A receptor that is not downwind this frame has no value; the rates stand.
        if (!(at.x > 0.0)) continue;
        // The distance is divided by 1000 for the two Pasquill-Gifford functions, so 500 goes in
        // as 0.5; GetBriggsSigmaY below takes it undivided.
        const double sigmaY = GetPasquillGiffordSigmaY(stability, at.x / 1000.0);
        const double sigmaZ = GetPasquillGiffordSigmaZ(stability, at.x / 1000.0);
        // The negated comparison also catches a NaN, which a test for sigmaY <= 0.0 would let
        // through.
        if (!(sigmaY > 0.0) || !std::isfinite(sigmaY)) {
            Report().StatusLine("Horizontal dispersion coefficient is zero.", true);
            continue;
        }
        if (!(sigmaZ > 0.0) || !std::isfinite(sigmaZ)) {
            Report().StatusLine("Vertical dispersion coefficient is zero.", true);
            continue;
        }
        // The concentration stays 0 here because it depends on a chemical's rate;
        // RunResultsProcessing fills it in on a copy.
        plume.receptors[static_cast<size_t>(j)] = {sigmaY, sigmaZ, 0.0, true};
        plume.crosswind[static_cast<size_t>(j)] = at.y;
    }

    const CPlumeCaptureData& path = m_parameters->plume;
    const CPlumeCoordinates retro = GetPlumeCoordinates(path.retroDistance, path.retroBearing, theta);
    const CPlumeCoordinates telescope = GetPlumeCoordinates(path.telescopeDistance, path.telescopeBearing, theta);
    // The whole open path gets one sigma, taken halfway between its ends along the wind: x values
    // of 100 and 300 give 200. A middle that is not downwind gives sigma 0 and so no capture.
    const double middle = 0.5 * retro.x + 0.5 * telescope.x;
    const double sigma = middle > 0.0 ? GetBriggsSigmaY(path.environment, stability, middle) : 0.0;
    if (!(sigma > 0.0) || !std::isfinite(sigma)) {
        Report().StatusLine("The Plume Capture Horizontal dispersion coefficient is zero.", true);
        // A path without capture does not fail the plume: the receptor values stand and the method
        // still returns true.
        plume.capture = 0.0f;
    } else {
        CPlumeCapture capture;
        plume.capture = static_cast<float>(capture.GetCapturePercentage(sigma, retro.y, telescope.y));
        Report().Append(capture.GetReport());
    }
    return true;
}

int CEmissionRateAlgorithm::RunResultsProcessing(CSpectrum* source, CFloatArray*, CSpectrum*, CSpectrum*, CSpectrum*,
                                                 CSpectrum*, CResults* results, CCallback*)
{
    const CChemicalsSelectedForEmission& chemicals = m_parameters->chemicals;
    const int receptorCount = m_parameters->receptors.GetCount();
    // Reset before any check, so a run that stops before the loop leaves each chosen chemical with
    // rate 0 and the output marked as not computed, instead of the last frame's values.
    m_output.SetComputed(false);
    m_output.RemoveAll();
    // The capture is this frame's or none.
    m_output.SetCapturePercentage(0.0f);
    // The template holds one not valid entry per receptor, so an output has the full receptor list
    // even without weather.
    CEmissionRateChemicalOutput empty;
    for (int j = 0; j < receptorCount; ++j) empty.SetReceptorOutput(j, CEmissionRateReceptorOutput());
    for (const std::string& name : chemicals.GetChemicalNames()) m_output.SetChemicalOutput(name, empty);

    if (!source) return kRunDataError;
    if (!results || !results->GetValid() || results->GetArbitratedResults().empty()) {
        Report().StatusLine("Emission rate processing failed since no arbitrated results are available", true);
        return kRunDataError;
    }
    const int tracerIndex = results->FindArbitratedChemical(chemicals.GetTracerName());
    if (tracerIndex < 0) {
        Report().StatusLine("Emission rate processing failed since concentration data for the tracer was not found", true);
        return kRunDataError;
    }
    const CArbitratedResult& tracer = results->GetArbitratedResults()[static_cast<size_t>(tracerIndex)];
    const double ct = tracer.concentration;
    const double rate = chemicals.GetReleaseRate();

    // Manual weather turns the plume part off even when the scan header has valid weather. The
    // rates need no weather and are computed in both cases.
    const bool weather = !source->GetSourceParameters().Acquisition().Weather().GetUseManualWeather() &&
                         source->GetScanHeader().GetWeatherValid() != 0;
    // Tells a plume not yet tried from one that failed, so a calm frame reports its wind speed
    // once and not again for each chemical.
    bool plumeTried = false;
    bool plumeReady = false;
    CPlume plume;

    for (const std::string& name : chemicals.GetChemicalNames()) {
        const int index = results->FindArbitratedChemical(name);
        // One chosen chemical without a result ends the run for the whole frame, not just for that
        // chemical.
        if (index < 0) {
            Report().StatusLine("Internal error: " + name + " not found in arbitrated results", true);
            return kRunDataError;
        }
        if (tracer.invalid != 0) {
            Report().StatusLine("Emission rate processing failed since the tracer has no valid result", true);
            return kRunDataError;
        }
        if (ct == 0.0) {
            Report().StatusLine("Tracer concentration is zero.", true);
            return kRunDataError;
        }
        // Zero was handled above, so this stops negative values and also a NaN, which the test for
        // zero does not catch.
        if (!(ct > 0.0)) {
            Report().StatusLine(StringPrintf("Tracer concentration (%g) is below zero.", ct), true);
            return kRunDataError;
        }
        if (rate == 0.0) {
            Report().StatusLine("Tracer release rate is zero.", true);
            return kRunDataError;
        }
        const double ci = results->GetArbitratedResults()[static_cast<size_t>(index)].concentration;
        CEmissionRateChemicalOutput output = empty;
        // With a release rate of 2, a chemical at 5 against a tracer at 10 gets 5 / 10 * 2 = 1. A
        // negative concentration gives a negative rate.
        output.SetEmissionRate(ci / ct * rate);
        if (weather) {
            if (!plumeTried) {
                plumeTried = true;
                plumeReady = ComputePlume(*source, plume);
                if (plumeReady) m_output.SetCapturePercentage(plume.capture);
            }
            if (plumeReady) {
                for (int j = 0; j < receptorCount; ++j) {
                    // A copy, because the sigmas are common to the chemicals while the
                    // concentration belongs to this one's rate.
                    CEmissionRateReceptorOutput r = plume.receptors[static_cast<size_t>(j)];
                    if (!r.valid) continue;
                    r.concentration = GetReceptorConcentration(output.GetEmissionRate(), plume.windSpeed,
                                                               plume.crosswind[static_cast<size_t>(j)], r.sigmaY,
                                                               r.sigmaZ);
                    output.SetReceptorOutput(j, r);
                }
            }
        }
        m_output.SetChemicalOutput(name, output);
    }
    // Set last, so only a run that got through all chemicals counts as computed.
    m_output.SetComputed(true);
    return kRunSuccess;
}
