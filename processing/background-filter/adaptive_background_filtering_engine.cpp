/*
 * Decides frame by frame whether a signal single beam may be averaged into the background, and
 * keeps a second background from upwind frames to test the first against and, if needed, replace
 * it. Run drives the sequence: it makes the work objects at first use, subtracts tagged chemicals
 * and requantifies, turns away frames with other chemicals or a high mean uncertainty, then
 * averages. One private CLS copy serves both the requantification and the background check.
 * Counters and exponential flags carry over from frame to frame, so frames must reach the same
 * engine in the order they were taken.
 */
#include "processing/background-filter/adaptive_background_filtering_engine.h"

#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/util/array_file_io.h"
#include "core/util/double_vector.h"
#include "core/util/out_of_memory.h"
#include "platform/string_table.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/cls_setup/reference_library_path.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {
const CStringTableRegistration kTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};

// Calls f(target point, source point) for every point of the target that lies in the common
// wavenumber range of the two, points matched by wavenumber.
template <typename F>
void ForCommonPoints(CSpectrum& target, const CSpectrum& source, F f)
{
    CDoubleVector* t = target.GetData();
    const CDoubleVector* s = source.GetData();
    if (t == nullptr || s == nullptr) return;
    const CProcessingSourceParameters& tp = target.GetSourceParameters();
    const CProcessingSourceParameters& sp = source.GetSourceParameters();
    // The common range is the later start and the earlier end: axes 700 to 1300 and 800 to 1400
    // share 800 to 1300. Target points outside it are left untouched by f.
    const double lo = std::max(tp.Axis().GetFirstWavenumber(), sp.Axis().GetFirstWavenumber());
    const double hi = std::min(tp.Axis().GetLastWavenumber(), sp.Axis().GetLastWavenumber());
    if (hi < lo) return;
    const unsigned from = tp.Axis().FrequencyToIndex(lo);
    const unsigned to = tp.Axis().FrequencyToIndex(hi);
    if (from == static_cast<unsigned>(-1) || to == static_cast<unsigned>(-1)) return;
    for (unsigned i = from; i <= to && i < t->GetCount(); ++i) {
        // The index is looked up again for each point because the two axes may start or be spaced
        // differently; i cannot be used for both.
        const unsigned j = sp.Axis().FrequencyToIndex(tp.Axis().IndexToFrequency(i));
        // An index of -1 converted to unsigned is the largest value, so this one comparison also
        // drops points for which the lookup gives it.
        if (j < s->GetCount()) f((*t)[i], (*s)[j]);
    }
}

// The setup that travels in the record's own header, borrowed and not owned. It is null when the
// header or the sub-header is absent; IsTagged then answers false for every name, so any detected
// chemical counts as untagged and the upwind update is refused.
const CAdaptiveBackgroundFilteringAlgorithmParameters* TaggedSetup(const CResults& record)
{
    const CResultHdr* header = record.GetHeader();
    if (header == nullptr) return nullptr;
    const auto* subHeader = GetAdaptiveBackgroundFilteringResultsFileHeader(*header);
    return subHeader ? &subHeader->parameters : nullptr;
}

bool IsTagged(const CAdaptiveBackgroundFilteringAlgorithmParameters* tagged, const std::string& name)
{
    return tagged != nullptr && tagged->IsChemicalToSubtract(name);
}

bool HasWeather(CResults& record)
{
    // The block flag is tested first so that the parameters are read only from a record flagged as
    // having them.
    return record.IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters) &&
           record.GetFrameDependentParameters().GetWeatherValid() != 0;
}
} // namespace

bool IsInUpwindSector(float direction, float lower, float upper)
{
    // With limits 350 and 20 the second form applies: 355 passes as at least 350, 5 passes as at
    // most 20, and 180 fails both. With 90 and 180 the first form applies and needs both bounds to
    // hold.
    if (lower <= upper) return lower <= direction && direction <= upper;
    return direction >= lower || direction <= upper;
}

bool IsUpwindWind(float speed, float direction, float lower, float upper)
{
    // A speed of exactly 1.0 does not count as upwind, whatever the direction.
    return speed > 1.0f && IsInUpwindSector(direction, lower, upper);
}

CAdaptiveBackgroundFilteringEngine::CAdaptiveBackgroundFilteringEngine() = default;
CAdaptiveBackgroundFilteringEngine::~CAdaptiveBackgroundFilteringEngine() = default;

// Moves the copy's messages into the engine's report. It is called straight after each run of the
// copy to keep the messages in order, and clearing the source keeps them from being appended again
// next time.
void CAdaptiveBackgroundFilteringEngine::TakeClsCopyReport()
{
    m_report.Append(m_clsCopy->Report());
    m_clsCopy->Report().Clear();
}

bool CAdaptiveBackgroundFilteringEngine::MakeWorkObjects(CCLSAlgorithm& cls, CSpectrum& background,
                                                         CSpectrum& absorbance)
{
    try {
        // Each object is made only if still absent, so a call after a shortage keeps what was
        // already made and tries the rest again. The clone is taken once: Run later uses the
        // caller's algorithm only to ask whether it is selected, and a changed setup there does
        // not reach the copy through this function.
        if (!m_clsCopy) {
            std::unique_ptr<CAlgorithm> copy = cls.Clone();
            m_clsCopy.reset(dynamic_cast<CCLSAlgorithm*>(copy.release()));
            if (!m_clsCopy) throw std::bad_alloc();
        }
        // U starts as a copy of the first background seen, so there is something to compare with
        // before any upwind frame arrives. The copy is moved into the member only after its point
        // count matches.
        if (!m_upwindBackground) {
            auto upwind = std::make_unique<CSingleBeam>(background);
            if (upwind->GetPointCount() != background.GetPointCount()) throw std::bad_alloc();
            m_upwindBackground = std::move(upwind);
        }
        if (!m_work) {
            auto work = std::make_unique<CAbsorbance>(absorbance.GetPointCount(), absorbance);
            if (work->GetData() == nullptr) throw std::bad_alloc();
            m_work = std::move(work);
        }
    } catch (const std::bad_alloc& shortage) {
        // A copy that ran out carries the box that says where; it comes first.
        AppendCarriedReport(shortage, m_report);
        m_report.InternalError(LoadStringResource(kTextInsufficientMemory), __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool CAdaptiveBackgroundFilteringEngine::EnterUncertainty(double m)
{
    double& a = m_averageUncertainty;
    // The test uses the average from before this frame, so a large m cannot raise its own limit.
    // With a = 2 the limit is 3, and m = 4 is refused.
    const bool accepted = !m_uncertaintyExponential || m < 1.5 * a;
    if (m_uncertaintyExponential) {
        // Refused frames are entered too, so a lasting rise is accepted in time: from a = 2 with m
        // steady at 4, the average goes 2.25, 2.47, 2.66, 2.83, and the fifth frame passes. The
        // cap at 5a limits the growth to a factor of 1.5 per frame.
        a = (std::min(m, 5.0 * a) + 7.0 * a) * 0.125;
    } else {
        ++m_uncertaintySampleCount;
        const int c = m_uncertaintySampleCount;
        // The first sample gives a = m, whatever a was before; after 2 and 4 the average is 3.
        a = ((c - 1) * a + m) / c;
    }
    // The eighth sample is still averaged as a running mean; the ninth is the first to be tested
    // and smoothed exponentially. The sample count then stays at 8.
    if (m_uncertaintySampleCount >= kFramesPerCheck) m_uncertaintyExponential = true;
    return accepted;
}

bool CAdaptiveBackgroundFilteringEngine::Run(CCLSAlgorithm* cls, CSpectrum* signal, CResults* record,
                                             CSpectrum* background, CSpectrum* absorbance,
                                             CAdaptiveBackgroundFilteringOutput& output, CCallback* callback)
{
    if (cls == nullptr || signal == nullptr || record == nullptr || background == nullptr || absorbance == nullptr)
        return false;
    if (signal->GetData() == nullptr || background->GetData() == nullptr || absorbance->GetData() == nullptr)
        return false;
    if (record->GetValid() == 0 || !cls->IsSelected() || record->GetHeader() == nullptr) return false;
    if (!MakeWorkObjects(*cls, *background, *absorbance)) return false;

    Say("Updating background single beam");
    // The output is reset only once the inputs and work objects are in order; a false return
    // leaves the caller's object as it was.
    output = CAdaptiveBackgroundFilteringOutput();
    output.processed = true;

    if (signal->IsConstant()) {
        Say("Skipping update, signal single beam is flat");
        return true;
    }
    if (absorbance->IsConstant()) {
        Say("Skipping update, absorbance is flat");
        return true;
    }

    const CAdaptiveBackgroundFilteringAlgorithmParameters* tagged = TaggedSetup(*record);
    // Taken before any removal and not refreshed afterwards. A frame cleared of its tagged
    // chemicals can therefore still enter B, but it never enters U.
    const bool detected = record->AnyChemicalDetected();
    if (detected) {
        const auto& results = record->GetArbitratedResults();
        const bool taggedDetected = std::any_of(results.begin(), results.end(), [&](const CArbitratedResult& r) {
            return r.belowDetectionLimit == 0 && IsTagged(tagged, r.GetName());
        });
        if (taggedDetected) {
            // A failed removal leaves A partly corrected and S as measured, with the tagged
            // chemical in it: such a frame must not go into the background, and the frame's
            // absorbance goes back to what was measured.
            std::vector<double> measured(absorbance->GetData()->GetValues(),
                                         absorbance->GetData()->GetValues() + absorbance->GetData()->GetCount());
            if (!RemoveTaggedChemicals(background, record, signal, absorbance)) {
                std::copy(measured.begin(), measured.end(), absorbance->GetData()->GetValues());
                Say("Skipping update, tagged chemicals could not be removed");
                return true;
            }
            RequantifyWithoutTaggedChemicals(*record, *absorbance, callback);
            Say("Tagged chemicals removed");
        }
        const bool untagged = std::any_of(results.begin(), results.end(), [&](const CArbitratedResult& r) {
            return r.belowDetectionLimit == 0 && !IsTagged(tagged, r.GetName());
        });
        // Returning here, before the uncertainty is entered, leaves the averages, the update
        // counters and the upwind flag as they were.
        if (untagged) {
            Say("Skipping update, untagged chemical detected");
            output.untaggedChemicalDetected = true;
            return true;
        }
    }

    // A frame without chemical results has no mean uncertainty to judge it by; it is left out
    // and the averages keep their values.
    const auto& results = record->GetArbitratedResults();
    if (results.empty()) {
        Say("Skipping update, no chemical results in frame");
        output.averageUncertainty = static_cast<float>(m_averageUncertainty);
        return true;
    }
    // The mean takes in every arbitrated result, including those below the detection limit.
    double sum = 0.0;
    for (const CArbitratedResult& r : results) sum += r.uncertainty;
    const double m = sum / static_cast<double>(results.size());
    const bool accepted = EnterUncertainty(m);
    output.meanUncertainty = static_cast<float>(m);
    output.averageUncertainty = static_cast<float>(m_averageUncertainty);
    if (!accepted) {
        Say("Skipping update, average uncertainty too large");
        return true;
    }

    ++m_backgroundUpdateCount;
    // The background already present weighs as one frame: the first update gives (b + s) / 2, the
    // second (2b + s) / 3 and the eighth (8b + s) / 9.
    const double e = m_backgroundUpdateCount;
    if (m_backgroundExponential)
        ForCommonPoints(*background, *signal, [](double& b, double s) { b = (7.0 * b + s) * 0.125; });
    else
        ForCommonPoints(*background, *signal, [e](double& b, double s) { b = (e * b + s) / (e + 1.0); });
    output.backgroundUpdated = true;
    // No zone reaches the engine: a single beam without a frame gives its time in the saved zone
    // choice, the one the program's selection writes whenever it changes.
    background->CopyHeaderFrom(*signal, nullptr);

    // The check comes before this frame can enter U, so B is compared with an upwind background
    // that does not yet contain it. When B is replaced, the frame is left out of U altogether.
    if (m_backgroundUpdateCount >= kFramesPerCheck) {
        const bool found = CheckBackgroundAgainstUpwind(*record, *background);
        // Restarted after either outcome, so the next check comes eight accepted frames later.
        // Once the exponential flag is set the count no longer serves as a weight, only as this
        // interval.
        m_backgroundUpdateCount = 0;
        if (found) {
            ReplaceBackgroundWithUpwind(*background, output);
        } else {
            if (!detected) UpdateUpwindBackground(signal, record, background);
            m_backgroundExponential = true;
        }
    } else if (!detected) {
        UpdateUpwindBackground(signal, record, background);
    }
    Say("Background single beam updated");
    return true;
}

void CAdaptiveBackgroundFilteringEngine::RequantifyWithoutTaggedChemicals(CResults& record, CSpectrum& absorbance,
                                                                         CCallback* callback)
{
    const int code = m_clsCopy->RunConcentrationDetermination(&absorbance, nullptr, nullptr, nullptr, &absorbance,
                                                              nullptr, callback);
    TakeClsCopyReport();
    const CClsOutput* out = m_clsCopy->GetOutput();
    // Without a usable run the record keeps the results it had, and Run goes on with those.
    if (code == kRunFatalError || code == kRunNotRun || out == nullptr) return;
    std::vector<CClsResultRecord> averages;
    CClsRegionTable table;
    // The table is indexed by chemical first and region second, with one average per chemical in
    // the same order.
    for (int i = 0; i < out->GetChemicalCount(); ++i) {
        averages.push_back(ToResultRecord(out->GetAverage(i)));
        std::vector<CClsResultRecord> row;
        for (int j = 0; j < out->GetRegionCount(); ++j) row.push_back(ToResultRecord(out->GetResult(i, j)));
        table.push_back(std::move(row));
    }
    record.SetClsResultsFiltered(&averages, &table);
    // Must follow the call that stores the filtered results, because the arbitrated list is what
    // Run judges the frame by.
    record.InitializeArbitratedResults();
}

bool CAdaptiveBackgroundFilteringEngine::CheckBackgroundAgainstUpwind(CResults& record, CSpectrum& background)
{
    // B takes the place of the signal and U that of the background, so a chemical that B holds and
    // U does not shows up as absorbance. The result goes into m_work, which leaves the frame's own
    // absorbance alone.
    m_work->ComputeFromSingleBeams(&background, m_upwindBackground.get(), true, m_report);
    const int code = m_clsCopy->RunConcentrationDetermination(&background, nullptr, &background,
                                                              m_upwindBackground.get(), m_work.get(), nullptr, nullptr);
    TakeClsCopyReport();
    const CClsOutput* out = m_clsCopy->GetOutput();
    // A check that could not be run counts as nothing found, so B is kept and goes on to
    // exponential averaging.
    if (code == kRunFatalError || code == kRunNotRun || out == nullptr) return false;

    // Dereferenced without a test because Run turns away records that have no header.
    const CClsResultsFileHeader* clsHeader = GetClsResultsFileHeader(*record.GetHeader());
    const CClsInput* setup = m_clsCopy->GetSetup();
    bool found = false;
    for (int i = 0; i < out->GetChemicalCount(); ++i) {
        const CClsResult& average = out->GetAverage(i);
        // Only the average over the regions decides. The negated comparison also passes over a
        // concentration that is not a number.
        if (average.m_role != CClsResult::kAnalyte || !(average.m_concentration > average.m_detectionLimit)) continue;
        found = true;
        std::string name;
        // Names are matched by position, so the record's header and the copy's setup must list the
        // chemicals in the same order. The setup is the fallback when the header is absent or
        // shorter.
        if (clsHeader && i < clsHeader->GetChemicalCount())
            name = clsHeader->GetChemicalName(i);
        else if (setup && setup->GetChemical(i))
            name = setup->GetChemical(i)->GetName();
        // This loop only words the messages; found is already set even if no single region lies
        // above its limit.
        for (int r = 0; r < out->GetRegionCount(); ++r) {
            const CClsResult& result = out->GetResult(i, r);
            if (result.m_role != CClsResult::kAnalyte || result.m_belowDetectionLimit != 0) continue;
            const CSpectralRegion* region = setup ? setup->GetRegion(r) : nullptr;
            char text[256];
            std::snprintf(text, sizeof text, "%s detected in background in region %d (%d - %d cm-1)", name.c_str(), r,
                          region ? static_cast<int>(region->GetStart()) : 0,
                          region ? static_cast<int>(region->GetEnd()) : 0);
            Say(text);
        }
    }
    return found;
}

void CAdaptiveBackgroundFilteringEngine::ReplaceBackgroundWithUpwind(CSpectrum& background,
                                                                     CAdaptiveBackgroundFilteringOutput& output)
{
    // Only points in the common range are overwritten; B keeps its old values outside it.
    ForCommonPoints(background, *m_upwindBackground, [](double& b, double u) { b = u; });
    background.CopyHeaderFrom(*m_upwindBackground, nullptr); // the saved zone choice (see Run)
    // B starts afresh: the next eight frames are accepted without the uncertainty test and
    // averaged as running means again. U and its own counters are kept.
    m_averageUncertainty = 0.0;
    m_uncertaintySampleCount = 0;
    m_uncertaintyExponential = false;
    m_backgroundExponential = false;
    m_backgroundUpdateCount = 0;
    output.backgroundReplaced = true;
    Say("Replaced background with upwind background single beam");
}

bool CAdaptiveBackgroundFilteringEngine::UpdateUpwindBackground(CSpectrum* signal, CResults* record, CSpectrum*)
{
    if (signal == nullptr || record == nullptr || !m_upwindBackground) return false;
    const CAdaptiveBackgroundFilteringAlgorithmParameters* setup = TaggedSetup(*record);
    if (setup == nullptr) return false;
    // Tested before the count goes up, so the eighth update is still a running mean, (8u + s) / 9,
    // and the ninth is the first with weights 7/8 and 1/8. Replacing B does not restart this
    // count.
    if (!m_upwindExponential && m_upwindUpdateCount >= kFramesPerCheck) m_upwindExponential = true;

    // Missing weather leaves m_previousFrameUpwind unchanged, whereas wind from outside the
    // sector, or too slow, clears it and a new row must begin.
    if (!HasWeather(*record)) {
        Say("Upwind background single beam not updated");
        return false;
    }
    const auto& weather = record->GetFrameDependentParameters();
    if (!IsUpwindWind(weather.GetWindSpeed(), weather.GetWindDirection(), setup->upwindDirectionLowerLimit,
                      setup->upwindDirectionUpperLimit)) {
        m_previousFrameUpwind = false;
        Say("Upwind background single beam not updated");
        return false;
    }
    if (!m_previousFrameUpwind) {
        // Only the second and later frames of a row of upwind frames are used.
        m_previousFrameUpwind = true;
        Say("Upwind background single beam not updated");
        return false;
    }
    ++m_upwindUpdateCount;
    const double n = m_upwindUpdateCount;
    if (m_upwindExponential)
        ForCommonPoints(*m_upwindBackground, *signal, [](double& u, double s) { u = (7.0 * u + s) * 0.125; });
    else
        ForCommonPoints(*m_upwindBackground, *signal, [n](double& u, double s) { u = (n * u + s) / (n + 1.0); });
    m_upwindBackground->CopyHeaderFrom(*signal, nullptr); // the saved zone choice (see Run)
    Say("Upwind background single beam updated");
    return true;
}

bool CAdaptiveBackgroundFilteringEngine::RemoveTaggedChemicals(CSpectrum* background, CResults* record,
                                                               CSpectrum* signal, CSpectrum* absorbance)
{
    if (background == nullptr || record == nullptr || signal == nullptr || absorbance == nullptr) return false;
    if (record->GetHeader() == nullptr) return false;
    const CAdaptiveBackgroundFilteringAlgorithmParameters* tagged = TaggedSetup(*record);
    const CClsResultsFileHeader* clsHeader = GetClsResultsFileHeader(*record->GetHeader());
    // Resolutions are compared by class and not by raw value, so small differences within a class
    // do not stop the subtraction.
    const int absorbanceClass = CFtirResolution(absorbance->GetSourceParameters().Axis().GetResolution()).GetResolutionClass();

    for (const CArbitratedResult& result : record->GetArbitratedResults()) {
        if (result.belowDetectionLimit != 0 || !IsTagged(tagged, result.GetName())) continue;
        const CClsChemicalAlgorithmParameters* entry =
            clsHeader ? clsHeader->GetParameters().LookupChemical(result.GetName()) : nullptr;
        if (entry == nullptr) {
            Say("Tagged chemical " + result.GetName() + " has no CLS setup entry");
            return false;
        }
        // The value is a divisor below; written this way the test refuses zero, negative values
        // and not-a-number alike.
        if (!(entry->referenceCpl > 0.0f)) {
            Say("Tagged chemical " + result.GetName() + " has no reference concentration");
            return false;
        }
        CAbsorbance reference;
        if (!reference.ReadFromFile(ExpandReferenceLibraryRoot(entry->referenceFile, GetReferenceLibraryRoot()))) {
            m_report.Append(reference.GetReport());
            return false;
        }
        if (CFtirResolution(reference.GetSourceParameters().Axis().GetResolution()).GetResolutionClass() != absorbanceClass) {
            Say("Resolution mismatch");
            return false;
        }
        // A reference taken at 200 and a result of 50 give a factor of 0.25, so a quarter of the
        // reference absorbance is subtracted.
        reference.Scale(result.concentration / entry->referenceCpl);
        absorbance->Subtract(reference);
    }

    // S = B x 10^-A over the range the three spectra share.
    const CProcessingSourceParameters& sp = signal->GetSourceParameters();
    const CProcessingSourceParameters& bp = background->GetSourceParameters();
    const CProcessingSourceParameters& ap = absorbance->GetSourceParameters();
    const double lo = std::max({sp.Axis().GetFirstWavenumber(), bp.Axis().GetFirstWavenumber(), ap.Axis().GetFirstWavenumber()});
    const double hi = std::min({sp.Axis().GetLastWavenumber(), bp.Axis().GetLastWavenumber(), ap.Axis().GetLastWavenumber()});
    // With no shared range S stays as measured and the call still succeeds, with A corrected.
    if (hi < lo) return true;
    const unsigned from = sp.Axis().FrequencyToIndex(lo), to = sp.Axis().FrequencyToIndex(hi);
    if (from == static_cast<unsigned>(-1) || to == static_cast<unsigned>(-1)) return true;
    CDoubleVector& s = *signal->GetData();
    const CDoubleVector& b = *background->GetData();
    const CDoubleVector& a = *absorbance->GetData();
    for (unsigned i = from; i <= to && i < s.GetCount(); ++i) {
        const double x = sp.Axis().IndexToFrequency(i);
        const unsigned jb = bp.Axis().FrequencyToIndex(x), ja = ap.Axis().FrequencyToIndex(x);
        // S is overwritten, not adjusted: A = 0 gives S = B, and A = 1 gives a tenth of B. Points
        // without a partner in B or A keep their measured value.
        if (jb < b.GetCount() && ja < a.GetCount()) s[i] = b[jb] * std::pow(10.0, -a[ja]);
    }
    return true;
}
