/*
 * Runs double-precision transforms on plans built once per engine. A caller loads input, runs
 * Forward or Inverse and then fetches the result, and the getters throw unless the mark of their
 * result is set. Real and complex kinds share the real plan for the forward direction, while the
 * inverses need the complex kind. Since a transform can pump events in its middle, loads and
 * transforms first check that the engine is idle, and transforms hold it busy while they run.
 */
#include "core/fft/fft_double.h"

#include "core/fft/fft_errors.h"
#include "core/fft/fft_kernels.h"
#include "core/util/callback.h"

#include <cmath>
#include <cstring>
#include <string>

using fft_detail::CComplexPlan;
using fft_detail::CRealPlan;
using CBusyScope = fft_detail::CFftBusyScope;

namespace {
constexpr long kPumpEvery = 500;
}  // namespace

// Lets waiting user-interface work run (through the engine's progress object) every 500 table
// entries or butterflies, and passes the finished stages of an inverse transform to its
// progress function.
class CFftDouble::CPump : public fft_detail::IFftWorkHook {
public:
    // Both pointers are borrowed, so the progress function must live as long as the pump; Inverse
    // keeps its own argument alive for the whole call.
    explicit CPump(CCallback* events, const Progress* progress = nullptr) : m_events(events), m_progress(progress) {}
    void Work(long units) override
    {
        if (!m_events) return;
        // The remainder carries over between calls: 1,200 units pump twice and leave 200, and a
        // further 300 pump once more.
        m_pending += units;
        while (m_pending >= kPumpEvery) {
            m_pending -= kPumpEvery;
            m_events->PumpEvents();
        }
    }
    void Stage(int done, int total) override
    {
        // An empty std::function throws when called, so the function is tested as well as the
        // pointer; Inverse without a callback passes an empty one.
        if (m_progress && *m_progress) (*m_progress)(static_cast<uint32_t>(done), static_cast<uint32_t>(total));
    }

private:
    CCallback* m_events;
    const Progress* m_progress;
    long m_pending = 0;
};

CFftDouble::CFftDouble(int n, int kind, CCallback* events, CMemoryPool* pool)
    : CFftEngineState("CFftDouble", "Fftdbl", kLargestLength, n, kind, pool), m_events(events)
{
    BuildPlans();
}

void CFftDouble::BuildPlans()
{
    CBusyScope busy(m_busy);
    try {
        // Built for both kinds, because the complex kind's Forward also starts from real values.
        m_realPlan = std::make_unique<CRealPlan<double>>(m_length);
        // Room for L + 1 pairs of doubles, 18 doubles for a length of 8. The array starts
        // uninitialised, so its contents must be written before they are read.
        m_scratch.reset(new double[2 * static_cast<size_t>(m_length) + 2]);
        if (m_kind == kFftComplexInput) {
            CPump pump(m_events);
            m_complexPlan = std::make_unique<CComplexPlan<double>>(m_length, &pump);
        }
    } catch (const std::bad_alloc&) {
        ThrowMemoryError(__LINE__);
    }
}

void CFftDouble::SetRealInput(const double* values, int count)
{
    CheckIdle();
    if (!values && count > 0) ThrowFftMisuse("CFftDouble::SetRealInput: no values");
    if (count < 0 || count > m_length) ThrowFftMisuse("CFftDouble::SetRealInput: bad count");
    // Both kinds keep the L values (zero-padded) in the first half of the input buffer: the
    // complex kind's input is (value, 0) pairs, and nothing reads them but the forward transform.
    double* reals = reinterpret_cast<double*>(Allocate(kFftInputBuffer));
    // A count of 0 may come with a null pointer, which memcpy must not be given; the input is then
    // all zeros.
    if (count) std::memcpy(reals, values, sizeof(double) * count);
    std::memset(reals + count, 0, sizeof(double) * (m_length - count));
    Reset();
    // Marked only once the values are in place, so a check or an allocation that throws never gets
    // this far.
    m_inputLoaded = true;
}

void CFftDouble::SetComplexInput(const Complex* values, int count)
{
    CheckIdle();
    if (m_kind != kFftComplexInput) ThrowFftMisuse("CFftDouble::SetComplexInput: engine is for real input");
    if ((!values && count > 0) || count < 0 || count > m_length)
        ThrowFftMisuse("CFftDouble::SetComplexInput: bad count");
    // Inverse works from this buffer, and the complex kind's Forward writes its spectrum to the
    // same one, replacing the bins loaded here.
    Complex* c = reinterpret_cast<Complex*>(Allocate(kFftComplexBuffer));
    if (count) std::memcpy(static_cast<void*>(c), values, sizeof(Complex) * count);
    for (int j = count; j < m_length; ++j) c[j] = Complex(0.0, 0.0);
    Reset();
    m_complexInputLoaded = true;
}

void CFftDouble::Forward()
{
    CheckIdle();
    CBusyScope busy(m_busy);
    if (!m_inputLoaded) ThrowFftMisuse("CFftDouble::Forward: no input loaded");
    if (m_kind == kFftRealInput) {
        double* packed = reinterpret_cast<double*>(m_input);
        // Works in place: the spectrum replaces the loaded values, so another transform needs them
        // loaded again. No pump is passed, so this call gives no turn to waiting events.
        m_realPlan->ForwardPacked(packed, packed);
        Reset();
        m_packedDone = true;
        UnpackPacked(packed);
        return;
    }
    // Complex kind: the input is (value, 0) pairs, so its spectrum follows from the real
    // transform of the values, written out to all L bins.
    Complex* spectrum = reinterpret_cast<Complex*>(Allocate(kFftComplexBuffer));
    CPump pump(m_events);
    m_realPlan->ForwardSpectrum(reinterpret_cast<const double*>(m_input), spectrum, &pump);
    Reset();
    m_forwardDone = true;
    if (m_magnitudeOutput) ComputeMagnitudes();
    if (m_phaseOutput) ComputePhases();
}

void CFftDouble::Inverse(const Progress& progress)
{
    CheckIdle();
    CBusyScope busy(m_busy);
    // Only SetComplexInput sets this mark, and it refuses the real kind, so the complex plan
    // exists from here on.
    if (!m_complexInputLoaded) ThrowFftMisuse("CFftDouble::Inverse: no complex input loaded");
    CPump pump(m_events, &progress);
    InverseOfComplexBuffer(&pump);
}

void CFftDouble::Inverse(CCallback* callback)
{
    if (!callback) {
        Inverse(Progress{});
        return;
    }
    Inverse(Progress([callback](uint32_t done, uint32_t total) { callback->Progress(done, total); }));
}

namespace {
// The checks of a request for some entries of an inverse of length L.
void CheckEntries(const char* where, const uint32_t* entries, int entryCount, const double* out, int L)
{
    // Without a list, entryCount may be at most L. A list may be longer, since it can name an
    // entry twice: for L = 8, nine entries pass if each is below 8.
    if (entryCount < 0 || (entryCount > 0 && !out) || (!entries && entryCount > L))
        ThrowFftMisuse((std::string(where) + ": bad entries").c_str());
    for (int i = 0; entries && i < entryCount; ++i)
        if (entries[i] >= static_cast<uint32_t>(L)) ThrowFftMisuse((std::string(where) + ": bad entry").c_str());
}
}  // namespace

// Bins come straight from the caller and results go to the caller's out, so SetComplexInput and
// GetInverseOutput play no part.
void CFftDouble::InverseRealParts(const Complex* values, int count, const uint32_t* entries, int entryCount,
                                  double* out)
{
    CheckIdle();
    if (m_kind != kFftComplexInput) ThrowFftMisuse("CFftDouble::InverseRealParts: engine is for real input");
    if ((!values && count > 0) || count < 0 || count > m_length)
        ThrowFftMisuse("CFftDouble::InverseRealParts: bad count");
    CheckEntries("CFftDouble::InverseRealParts", entries, entryCount, out, m_length);
    CBusyScope busy(m_busy);
    // Comes after all the checks, so a refused request leaves the engine's earlier state as it
    // was.
    Reset();
    CPump pump(m_events);
    InverseRealPartsOf(values, count, entries, entryCount, out, &pump);
}

void CFftDouble::InverseRealPartsOfTwo(const Complex* a, const Complex* b, int count, const uint32_t* entriesA,
                                       int entryCountA, double* outA, const uint32_t* entriesB, int entryCountB,
                                       double* outB)
{
    CheckIdle();
    if (m_kind != kFftComplexInput) ThrowFftMisuse("CFftDouble::InverseRealPartsOfTwo: engine is for real input");
    if (((!a || !b) && count > 0) || count < 0 || count > m_length)
        ThrowFftMisuse("CFftDouble::InverseRealPartsOfTwo: bad count");
    CheckEntries("CFftDouble::InverseRealPartsOfTwo", entriesA, entryCountA, outA, m_length);
    CheckEntries("CFftDouble::InverseRealPartsOfTwo", entriesB, entryCountB, outB, m_length);
    CBusyScope busy(m_busy);
    Reset();
    CPump pump(m_events);
    // The class name is needed: unqualified, the call would find this class's own method of the
    // same name, which takes no pump.
    CFftEngineState::InverseRealPartsOfTwo(a, b, count, entriesA, entryCountA, outA, entriesB, entryCountB, outB,
                                           &pump);
}

const CFftDouble::Complex* CFftDouble::GetComplexOutput() const
{
    if (!m_forwardDone) ThrowFftMisuse("CFftDouble::GetComplexOutput: no forward result");
    // Points into the engine's own buffer, so a caller that needs the spectrum past the next load
    // or transform must copy it.
    return m_complex;
}

const CFftDouble::Complex* CFftDouble::GetInverseOutput() const
{
    if (!m_inverseDone) ThrowFftMisuse("CFftDouble::GetInverseOutput: no inverse result");
    // The inverse result is in the input buffer, not in the complex buffer its bins were loaded
    // into.
    return m_input;
}

const double* CFftDouble::GetPackedOutput() const
{
    if (!m_packedDone) ThrowFftMisuse("CFftDouble::GetPackedOutput: no real forward result");
    // The same buffer read as plain doubles, where the real kind's Forward left its packed
    // spectrum.
    return reinterpret_cast<const double*>(m_input);
}

const double* CFftDouble::GetMagnitudeBuffer() const
{
    // For the complex kind, Forward computes magnitudes only if m_magnitudeOutput is on when it
    // runs; phases depend on m_phaseOutput in the same way.
    if (!m_magnitudesDone) ThrowFftMisuse("CFftDouble::GetMagnitudeBuffer: no magnitudes");
    return m_magnitudes;
}

const double* CFftDouble::GetPhaseBuffer() const
{
    if (!m_phasesDone) ThrowFftMisuse("CFftDouble::GetPhaseBuffer: no phases");
    return m_phases;
}

