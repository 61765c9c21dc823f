/*
 * Computes a spectrum from an interferogram and replaces its data with a water-line alignment done
 * by an engine passed in. ComputeFromInterferogram copies times and scan header, swaps in a
 * converted copy if the point count is not the expected one, and runs the samples through a shared
 * Mertz or Forman object straight into this beam's data. The shared objects fit one point count
 * and one pool at a time, and the live count kept by constructors and destructor decides when they
 * go. Errors around the transform end in Fail, which zeroes the data and clears the computed mark.
 */
#include "core/interferogram/single_beam.h"

#include "core/fft/fft_errors.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/data_kind.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"

#include <cstring>
#include <new>

namespace {

constexpr unsigned kTextBeamInsufficientMemory = 59142;

// Process-wide, user-interface thread only.
int g_liveCount = 0;
CFormanPhaseCorrection* g_forman = nullptr;
CMertz* g_mertz = nullptr;

}  // namespace

CSingleBeam::CSingleBeam()
{
    m_source.Acquisition().SetDataKind(kKindSingleBeam);
    ++g_liveCount;
}

// Copies count as live beams too, because the destructor counts down for every object however it
// was made. A constructor without the increment would bring the count to zero while other beams
// still exist.
CSingleBeam::CSingleBeam(const CSpectrum& other) : CSpectrum(other) { ++g_liveCount; }

CSingleBeam::CSingleBeam(int n, const CSpectrum& templ)
    : CSpectrum(n, kKindSingleBeam, templ)
{
    ++g_liveCount;
}

CSingleBeam::CSingleBeam(const CSingleBeam& other) : CSpectrum(other) { ++g_liveCount; }

// Code that makes and drops a lone beam for each interferogram rebuilds the transform object every
// time; keeping one beam alive keeps it for reuse. The pointers are set to null so that the next
// computation makes new objects.
CSingleBeam::~CSingleBeam()
{
    if (--g_liveCount == 0) {
        delete g_forman;
        g_forman = nullptr;
        delete g_mertz;
        g_mertz = nullptr;
    }
}

CSingleBeam& CSingleBeam::operator=(const CSingleBeam& other)
{
    if (this != &other) CSpectrum::operator=(other);
    return *this;
}

int CSingleBeam::GetLiveCount() { return g_liveCount; }
const CFormanPhaseCorrection* CSingleBeam::GetSharedForman() { return g_forman; }
const CMertz* CSingleBeam::GetSharedMertz() { return g_mertz; }

// The result is false in every case, so that a caller can report, clear and leave with a single
// return statement.
bool CSingleBeam::Fail(const std::string& status, CUserReport& report)
{
    report.StatusLine(status, true);
    Fill(0.0);
    // A failed computation leaves no result behind that claims to be one.
    m_computed = 0;
    return false;
}

bool CSingleBeam::ComputeFromInterferogram(const CInterferogram& interferogram, int method, CUserReport& report,
                                           CMemoryPool* pool)
{
    const CProcessingSourceParameters& from = interferogram.GetSourceParameters();
    m_source.Acquisition().SetDate(from.Acquisition().GetDate());
    m_source.Acquisition().SetStartTime(from.Acquisition().GetStartTime());
    m_source.Acquisition().SetStopTime(from.Acquisition().GetStopTime());
    m_scanHeader.CopyFrom(interferogram.GetScanHeader());

    if (method < kMertz || method > kFormanTwoPasses) {
        report.Box("Unknown single beam type: " + std::to_string(method));
        return false;
    }

    // Owns the converted copy and is declared outside the if block because source and samples
    // point into it until the transform has finished.
    std::unique_ptr<CInterferogram> recentred;
    const CInterferogram* source = &interferogram;
    if (!interferogram.HasExpectedPointCount()) {
        try {
            recentred = std::make_unique<CInterferogram>(interferogram, true);
        } catch (const std::bad_alloc& shortage) {
            AppendCarriedReport(shortage, report);
            return Fail("Memory error detected", report);
        }
        source = recentred.get();
    }
    // Taken from source, not from the argument, since the converted copy may have another point
    // count and the transform must fit the samples it is given.
    const int n = source->GetSourceParameters().Axis().GetPointCount();
    const float* samples = source->GetCollectionBuffer().GetData();
    const char* dataError = method == kMertz ? "Data Error Detected in MERTZ" : "Data Error Detected in FORMAN";

    try {
        if (method == kMertz) {
            // The shared object is reused only if both point count and pool match. It is deleted
            // and set to null before the new one is made, so a failed allocation leaves no
            // dangling pointer and the next call simply tries again.
            if (g_mertz && (g_mertz->GetPointCount() != n || g_mertz->GetGivenPool() != pool)) {
                delete g_mertz;
                g_mertz = nullptr;
            }
            if (!g_mertz) {
                // A handler of its own, because failing to make the object also raises an internal
                // error; a shortage during the transform itself is left to the outer handler,
                // which writes only the status line.
                try {
                    g_mertz = new CMertz(n, 1, pool);
                } catch (const std::bad_alloc& shortage) {
                    AppendCarriedReport(shortage, report);
                    report.InternalError(LoadStringResource(kTextBeamInsufficientMemory), "Snglbeam", __LINE__);
                    return Fail("Memory Error Detected", report);
                }
            }
            // The transform delivers half its FFT length in points: a length of 32768 needs room
            // for 16384. Data is allocated only if the beam has fewer points than that, so
            // repeated computations of one size keep their buffer.
            const int outputs = g_mertz->GetFftLength() / 2;
            if (GetPointCount() < outputs && !AllocateData(outputs)) return Fail("Memory Error Detected", report);
            g_mertz->Transform(samples, GetData()->GetValues());
        } else {
            if (g_forman && (g_forman->GetPointCount() != n || g_forman->GetGivenPool() != pool)) {
                delete g_forman;
                g_forman = nullptr;
            }
            if (!g_forman) {
                try {
                    g_forman = new CFormanPhaseCorrection(n, pool);
                } catch (const std::bad_alloc& shortage) {
                    AppendCarriedReport(shortage, report);
                    report.InternalError(LoadStringResource(kTextBeamInsufficientMemory), "Snglbeam", __LINE__);
                    return Fail("Memory Error Detected", report);
                }
            }
            const int outputs = g_forman->GetOutputLength();
            if (GetPointCount() < outputs && !AllocateData(outputs)) return Fail("Memory Error Detected", report);
            // The method value, 1 or 2 at this point, is passed on unchanged, so the PhaseMethod
            // numbers cannot be altered without looking at what CorrectAndTransform accepts.
            g_forman->CorrectAndTransform(samples, GetData()->GetValues(), method, kFormanSquaredParabolicWindow);
        }
    } catch (const std::bad_alloc& shortage) {
        AppendCarriedReport(shortage, report);
        return Fail("Memory Error Detected", report);
    } catch (const CFftMisuseException& misuse) {
        AppendCarriedReport(misuse, report);
        return Fail(dataError, report);
    }
    m_computed = 1;
    return true;
}

// The engine writes into a separate buffer, and the beam's data is overwritten only after a
// non-zero result; this is what keeps the data intact when alignment fails. A shortage of memory
// for that buffer is thrown as bad_alloc instead of returned as false, so callers must be ready
// for both.
bool CSingleBeam::AlignWaterLines(IWaterLineAlignment& engine, const std::vector<double>& waterLinePositions,
                                  CCallback* callback, CUserReport& report)
{
    if (!m_data) return false;
    CDoubleVector work(m_data->GetCount());
    if (work.AllocationFailed()) throw std::bad_alloc();
    const int result = engine.Align(waterLinePositions, *this, work, callback, report);
    // The byte count comes from work, which was made with the count of m_data, so the engine must
    // not enlarge it.
    if (result) std::memcpy(m_data->GetValues(), work.GetValues(), sizeof(double) * work.GetCount());
    return result != 0;
}

bool CSingleBeam::AlignWaterLinesWithDefaults(IWaterLineAlignment& engine, CCallback* callback, CUserReport& report)
{
    return AlignWaterLines(engine, DefaultWaterLinePositions(), callback, report);
}
