/*
 * Compares an interferogram with stored training interferograms and gives a percentage of
 * likeness. The samples are FIR filtered, cut to a sampling window, transformed, and reduced to
 * band magnitudes relative to the largest; training stores such vectors and processing measures
 * the distance to them. Both modes share this feature path, which keeps their vectors comparable.
 * A training engine is built with its parameters, trained, then written; a processing engine must
 * read its weight file before it can process. One flag marks a usable header, which the destructor
 * dumps as text, and another marks buffers ready for work.
 */
#include "analysis/pnn/pnn.h"

#include "analysis/pnn/pnn_fir_file.h"
#include "core/fft/apodisation.h"
#include "core/fft/convolution.h"
#include "core/fft/fft_constants.h"
#include "core/fft/fft_float.h"
#include "core/util/string_printf.h"
#include "platform/atomic_file.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

namespace {
// The kernel's width as the engine has always used it: the float nearest 1.62, as a double.
constexpr double kKernelDivisor = static_cast<double>(1.62f);

// The part of a FIR path the header can keep: the whole path, or its file name.
bool FirPathForHeader(const std::string& path, std::string& stored)
{
    // One byte less than the header's field, which gives the 49 characters named in the
    // constructor's message.
    constexpr std::size_t limit = CPnnWeightFileHeader::kFirPathSize - 1;
    if (path.size() <= limit) {
        stored = path;
        return true;
    }
    // Both kinds of slash count as separators. A long path that ends in one leaves an empty name
    // and is refused, as is a file name that is itself too long.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.size() > limit) return false;
    stored = name;
    return true;
}

// Writes the bits of each float lowest byte first, whatever the byte order of the machine: 1.0f,
// which is 0x3F800000, becomes 00 00 80 3F. ReadFloats puts them together in the same order.
void PutFloats(std::vector<uint8_t>& out, const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, &values[i], 4);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
}

bool ReadFloats(std::ifstream& in, float* values, std::size_t count)
{
    std::vector<uint8_t> bytes(count * 4);
    if (count == 0) return true;
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that ends early is caught by the number of bytes read, before a value is decoded.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
        std::memcpy(&values[i], &v, 4);
        // One infinite or NaN value would spoil every distance computed from it, so the whole
        // block is refused.
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}
// The power of two the band's parts are scaled by before their magnitudes are taken: none while
// their squares stay well inside float's range, else one that brings the largest part to [1, 2),
// so a band of 1e17 does not overflow nor one of 1e-30 underflow. Scaling by a power of two is
// exact and the features are divided by their largest, so it leaves them as they would be
// without the limits of float's range.
int MagnitudeShift(float peak)
{
    constexpr float kLowest = 0x1p-40f, kHighest = 0x1p40f;
    // Within these limits the squares lie between 2^-80 and 2^80, and the sum of two is at most
    // 2^81, well below float's limit near 2^128. A zero or infinite peak also gets no shift; the
    // caller recognises those cases from the magnitudes.
    if (!std::isfinite(peak) || !(peak > 0.0f) || (peak >= kLowest && peak <= kHighest)) return 0;
    // For a peak of 1e17 ilogb gives 56, so the shift is -56 and the peak becomes about 1.39. For
    // 1e-30 it gives -100, and the shift of 100 brings the peak to about 1.27.
    return -std::ilogb(peak);
}
} // namespace

// Checks the training parameters one after the other and fills the header only when they have
// passed. A failed check leaves a message and both flags unset, so that Train and WriteWeightsFile
// refuse to work and the destructor writes no dumps. A caller learns of the failure from the
// report or from those refusals.
CPNN::CPNN(const std::string& weightsPath, const std::string& firPath, float regionStart, float regionEnd,
           int samplingStart, int samplingEnd, int pointCount, CMemoryPool* pool)
    : m_weightsPath(weightsPath), m_mode(EMode::kTraining), m_pool(pool)
{
    m_header.revision = kRevision;
    if (!FirPathForHeader(firPath, m_header.firPath)) {
        m_report.Box("The FIR filter file " + firPath +
                    " cannot be named in a weight file: its path or its file name must have at most 49 characters.");
        return;
    }
    std::string badWord;
    const EFirFileStatus status = ReadFirFile(firPath, m_coefficients, &badWord);
    if (status != EFirFileStatus::kOk) {
        m_report.Box(DescribeFirFileStatus(status, firPath, badWord));
        return;
    }
    if (pointCount < 1 || pointCount > kMaxPointCount) {
        m_report.Box(StringPrintf("The training interferograms hold %u points; the PNN takes 1 to 32768 points.",
                             static_cast<unsigned>(std::max(pointCount, 0))));
        return;
    }
    // The end is exclusive and may therefore equal the point count. Equal start and end are
    // accepted too, but such a window holds no samples and training then finds no signal.
    if (samplingStart < 0 || samplingStart > samplingEnd || samplingEnd > pointCount) {
        m_report.Box("The sampling filter must lie within the training interferograms' points, its start not past "
                    "its end.");
        return;
    }
    const int n = PnnTransformLength(pointCount);
    const int startBin = PnnRegionBin(regionStart, n);
    const int endBin = PnnRegionBin(regionEnd, n);
    // The last bin has to stay below n / 2, the end of the half spectrum, because ExtractFeatures
    // reads a real and an imaginary part for the bins of the region.
    if (!std::isfinite(regionStart) || !std::isfinite(regionEnd) || startBin < 0 || endBin < startBin ||
        endBin >= n / 2) {
        m_report.Box(StringPrintf("The processing region %.2f - %.2f cm-1 does not lie within the spectrum of %d-point "
                                 "interferograms.",
                                 regionStart, regionEnd, pointCount));
        return;
    }
    m_header.tapCount = static_cast<uint16_t>(m_coefficients.size());
    m_header.samplingStart = static_cast<uint16_t>(samplingStart);
    m_header.samplingEnd = static_cast<uint16_t>(samplingEnd);
    m_header.regionStart = regionStart;
    m_header.regionEnd = regionEnd;
    m_header.startBin = static_cast<uint16_t>(startBin);
    m_header.endBin = static_cast<uint16_t>(endBin);
    // Both ends belong to the region: bins 100 to 149 make 50.
    m_header.binCount = static_cast<uint16_t>(endBin - startBin + 1);
    m_header.trainingSetCount = 0;
    m_header.pointCount = static_cast<uint16_t>(pointCount);
    m_headerValid = true;
    // Needs the header and the coefficients in place, since the buffer sizes come from them. If it
    // throws, the object is never completed, so its destructor and the dumps do not run.
    Allocate();
    m_ready = true;
}

// Only notes the path and the pool. The file is opened by ReadWeightsFile, so a bad path shows up
// there and not here.
CPNN::CPNN(const std::string& weightsPath, CMemoryPool* pool)
    : m_weightsPath(weightsPath), m_mode(EMode::kProcessing), m_pool(pool)
{
}

CPNN::~CPNN()
{
    // Without a usable header there is nothing to describe. With one, the dumps are written in
    // training and in processing mode alike.
    if (!m_headerValid) return;
    try {
        WriteDumpFiles();
    } catch (...) {
        // The dumps are a diagnostic aid; a failure to write them must not end the program.
    }
}

void CPNN::Allocate()
{
    try {
        m_transformLength = PnnTransformLength(m_header.pointCount);
        m_fft = std::make_unique<CFftFloat>(m_transformLength, kFftRealInput, m_pool);
        // The transform runs in place, so this one buffer has to hold the longer of the input and
        // the packed spectrum.
        m_work.assign(static_cast<std::size_t>(std::max(m_fft->GetLength(), m_transformLength)), 0.0f);
        m_features.assign(m_header.binCount, 0.0f);
        m_input.assign(m_header.pointCount, 0.0f);
        // A full convolution of 1024 points with 64 taps gives 1087 values; the buffer has one
        // more, 1088.
        m_filtered.assign(static_cast<std::size_t>(m_header.pointCount) + m_coefficients.size(), 0.0f);
        // One place more than the range has samples, for the zero that closes the window.
        m_window.assign(static_cast<std::size_t>(m_header.samplingEnd - m_header.samplingStart) + 1, 0.0f);
        m_vectors.reserve(kMaxTrainingSets);
    } catch (const std::bad_alloc&) {
        m_report.Box("Memory allocation error with CPNN");
        m_fft.reset();
        m_work.clear();
        m_features.clear();
        m_input.clear();
        m_filtered.clear();
        m_window.clear();
        m_vectors.clear();
        // The buffers are released first and the exception is passed on, so the caller never gets
        // as far as marking the engine ready.
        throw;
    }
}

// Turns an interferogram into binCount magnitudes whose largest is 1. It returns false when the
// band holds no signal or a magnitude is not finite, and features may then be partly written, so
// callers must not use them. It overwrites the shared work buffers, so one engine cannot serve two
// calls at the same time.
bool CPNN::ExtractFeatures(const float* samples, int count, float* features)
{
    const int points = m_header.pointCount;
    const int taps = m_header.tapCount;
    const int start = m_header.samplingStart;
    const int end = m_header.samplingEnd;
    // Samples beyond the header's point count are ignored and a shorter input is filled up with
    // zeros. The transform therefore has the length the stored vectors were made with.
    const int copied = std::clamp(count, 0, points);
    std::copy(samples, samples + copied, m_input.begin());
    std::fill(m_input.begin() + copied, m_input.end(), 0.0f);

    // Full convolution, no delay compensation.
    std::fill(m_filtered.begin(), m_filtered.end(), 0.0f);
    if (taps > 0) Convolve(m_input.data(), points, m_coefficients.data(), taps, m_filtered.data());

    // The sampling window: y[j] for start <= j < end, then the Blackman window over the
    // end - start + 1 values from the start (the last of them is zero). It is applied to a
    // copy so that a window ending at the point count never touches the buffer's end.
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    const int n = end - start + 1;
    // With start 100 and end 200, n is 101: 100 samples are copied, place 100 is set to zero, and
    // only the 100 samples go back into the work buffer.
    std::copy(m_filtered.begin() + start, m_filtered.begin() + end, m_window.begin());
    m_window[static_cast<std::size_t>(n - 1)] = 0.0f;
    // The Blackman formula divides by n - 1, so a window of a single value has to be left out.
    if (n >= 2) ApplyBlackmanApodization(m_window.data(), n);
    // The samples return to their original offset, with zeros before and after them up to the
    // transform's length.
    std::copy(m_window.begin(), m_window.begin() + (n - 1), m_work.begin() + start);

    const int length = m_fft->GetLength();
    m_fft->ForwardPacked(m_work.data(), m_work.data());
    const auto re = [&](int i) { return m_work[static_cast<std::size_t>(m_header.startBin + i)]; };
    // In the packed spectrum the real part of bin k stands at k and its imaginary part at length -
    // k. Bin 0 has no imaginary part, and its index would be length itself, outside the spectrum.
    const auto im = [&](int i) {
        const int k = m_header.startBin + i;
        return k == 0 ? 0.0f : m_work[static_cast<std::size_t>(length - k)];
    };
    float peak = 0.0f;
    for (int i = 0; i < m_header.binCount; ++i) peak = std::max({peak, std::fabs(re(i)), std::fabs(im(i))});
    // One shift serves the whole band. Scaling bins separately would change their ratios, which
    // are what the features hold.
    const int shift = MagnitudeShift(peak);
    float largest = 0.0f;
    for (int i = 0; i < m_header.binCount; ++i) {
        const float r = shift == 0 ? re(i) : std::ldexp(re(i), shift);
        const float m = shift == 0 ? im(i) : std::ldexp(im(i), shift);
        features[i] = std::sqrt(r * r + m * m);
        // Infinite parts get no shift and are caught here, before they can reach the division.
        if (!std::isfinite(features[i])) return false;
        largest = std::max(largest, features[i]);
    }
    // A band of zeros has no shape to compare, and dividing by its largest value would give NaN.
    if (!(largest > 0.0f)) return false;
    // Removes the overall strength: an interferogram twice as strong gives the same features, so
    // the distance to the training vectors depends on the band's shape alone.
    for (int i = 0; i < m_header.binCount; ++i) features[i] /= largest;
    return true;
}

// Adds the features of one interferogram to the training set. A refused interferogram leaves the
// set as it was, so training can go on with the next one.
bool CPNN::Train(const float* samples, int count)
{
    if (m_mode != EMode::kTraining) {
        m_report.Box("The PNN member function 'Train' can only be called with the PNN set up in training mode. This "
                    "error indicated a program logic error");
        return false;
    }
    if (!m_ready) {
        m_report.Box("Error in PNN! The PNN function 'Train()' has been called before proper memory allocations have "
                    "been made in the CPNN class.");
        return false;
    }
    if (static_cast<int>(m_vectors.size()) >= kMaxTrainingSets) {
        m_report.Box("A PNN weight file holds at most 20 training interferograms.");
        return false;
    }
    // Filled apart from the set and moved in only after the extraction has succeeded.
    std::vector<float> vector;
    try {
        vector.assign(m_header.binCount, 0.0f);
    } catch (const std::bad_alloc&) {
        m_report.Box("Memory allocation error with CPNN");
        throw;
    }
    if (!samples || !ExtractFeatures(samples, count, vector.data())) {
        m_report.Box(StringPrintf("The training interferogram holds no signal in the processing region %.2f - %.2f "
                                 "cm-1.",
                                 m_header.regionStart, m_header.regionEnd));
        return false;
    }
    m_vectors.push_back(std::move(vector));
    // The header's count has to follow the list, because the reader takes from it how many vectors
    // to expect in the file.
    m_header.trainingSetCount = static_cast<uint16_t>(m_vectors.size());
    return true;
}

// Lays out the header, the filter coefficients and then the vectors in training order, which is
// the order ReadWeightsFile expects. With 64 taps and 5 sets of 50 bins, 4 * (64 + 250) = 1256
// bytes follow the header.
std::vector<uint8_t> CPNN::EncodeWeightFile() const
{
    std::vector<uint8_t> bytes(CPnnWeightFileHeader::kSize);
    m_header.Encode(bytes.data());
    PutFloats(bytes, m_coefficients.data(), m_coefficients.size());
    for (const auto& v : m_vectors) PutFloats(bytes, v.data(), v.size());
    return bytes;
}

bool CPNN::WriteWeightsFile()
{
    if (m_mode != EMode::kTraining) {
        m_report.Box("Error in PNN! The PNN function 'WriteWeightsFile' can only be called when PNN is set up in "
                    "training mode.This error indicates a logic error in the program");
        return false;
    }
    if (!m_ready) {
        m_report.Box("Error in PNN! The PNN function 'WriteWeightsFile' has been called before proper memory "
                    "allocations have been made in the CPNN class.");
        return false;
    }
    if (m_vectors.empty()) {
        m_report.Box("No training interferogram has been added; the weight file " + m_weightsPath +
                    " was not written.");
        return false;
    }
    std::string content;
    try {
        const std::vector<uint8_t> bytes = EncodeWeightFile();
        content.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        m_report.Box("Memory allocation error writing PNN weights file");
        throw;
    }
    if (!WriteFileAtomically(m_weightsPath, content)) {
        m_report.FileError("Error occurred writing file ", m_weightsPath, FileExceptionCauseFromErrno(errno));
        return false;
    }
    // A written engine is finished: later calls of Train or WriteWeightsFile are refused. After a
    // failed write it stays ready, so the write can be tried again. The header remains valid, and
    // the destructor still writes the dumps.
    m_ready = false;
    return true;
}

// Loads the weight file and prepares the buffers. A file that does not open, is too short or has
// an unusable header gives false without a message, and CNeuralNetworkOutput::Run records that as
// -1.
bool CPNN::ReadWeightsFile()
{
    if (m_mode != EMode::kProcessing) {
        m_report.Box("Error in PNN! A PNN weight file can only be read when PNN is set up in processing mode. This "
                    "error indicates a logic error within the program");
        return false;
    }
    // Once loaded, the file is not read again and further calls return true. After a failed read
    // both flags are still unset, so another call tries the file anew.
    if (m_ready || m_headerValid) return m_ready;
    std::ifstream in(m_weightsPath, std::ios::binary);
    if (!in) return false;
    uint8_t block[CPnnWeightFileHeader::kSize];
    in.read(reinterpret_cast<char*>(block), sizeof block);
    if (in.gcount() != static_cast<std::streamsize>(sizeof block)) return false;
    CPnnWeightFileHeader header;
    header.Decode(block);
    // The header has to pass before its counts are used, because the sizes of the reads and
    // buffers below come from them.
    if (!header.IsUsable()) return false;

    std::vector<float> coefficients(header.tapCount);
    if (!ReadFloats(in, coefficients.data(), coefficients.size())) return false;
    // Coefficients and vectors are read into locals, so a file that breaks off in the middle
    // leaves the engine unchanged.
    std::vector<std::vector<float>> vectors;
    try {
        for (int k = 0; k < header.trainingSetCount; ++k) {
            std::vector<float> staging(header.binCount);
            if (!ReadFloats(in, staging.data(), staging.size())) return false;
            vectors.push_back(std::move(staging));
        }
    } catch (const std::bad_alloc&) {
        m_report.Box("Memory allocation error in CPNN while reading weights file");
        throw;
    }
    m_header = header;
    m_coefficients = std::move(coefficients);
    // Allocate takes its sizes from the header and the coefficients, so both are set before it. It
    // clears the vectors when memory runs out, so they move in after it, and the flags come last
    // so that an exception leaves the engine marked neither ready nor worth dumping.
    Allocate();
    m_vectors = std::move(vectors);
    m_headerValid = true;
    m_ready = true;
    return true;
}

// Averages a Gaussian kernel of the squared distance over the training vectors, in percent. An
// identical vector has d = 0 and contributes 1; one with d = 1.62 contributes about 0.368. These
// two together give 100 * 1.368 / 2, about 68.4. The vectors must hold at least binCount values.
float CPNN::Probability(const float* features, const std::vector<std::vector<float>>& vectors, int binCount)
{
    // Without training vectors the average below would divide by zero.
    if (vectors.empty()) return 0.0f;
    float sum = 0.0f;
    for (const auto& t : vectors) {
        float d = 0.0f;
        for (int i = 0; i < binCount; ++i) {
            const float diff = features[i] - t[static_cast<std::size_t>(i)];
            d += diff * diff;
        }
        sum += static_cast<float>(std::exp(-static_cast<double>(d) / kKernelDivisor));
    }
    return 100.0f * sum / static_cast<float>(vectors.size());
}

// Gives the probability in percent, or -1 when the engine or the input cannot be used. A negative
// value thus means not measured, while 0 is a real result.
float CPNN::Process(const float* samples, int count)
{
    if (m_mode != EMode::kProcessing) {
        m_report.Box("Error in PNN! The PNN function 'Process' can only be called when PNN is set up in processing "
                    "mode.This error indicates a logic error in the program");
        return -1.0f;
    }
    if (!m_ready) {
        m_report.Box("Error in PNN! The PNN function 'Process' can only be called after a weight file has been "
                    "successfully.read. 'ReadWeightsFile()' has either not been called or failed when it was called");
        return -1.0f;
    }
    // Samples up to the end of the sampling window are enough, even if the header's point count is
    // larger. A value of the undelayed convolution depends only on samples at or before its own
    // place, so the zeros filled in after the window's end do not change the features.
    if (!samples || count < static_cast<int>(m_header.samplingEnd)) {
        m_report.Box("PNN Processing Problem. The interferogram does not have enough points" +
                    StringPrintf("(%u)", static_cast<unsigned>(std::max(count, 0))) + ". A minimum " +
                    StringPrintf("(%u)", static_cast<unsigned>(m_header.samplingEnd))
                    + "points is required for weight file " + m_weightsPath);
        return -1.0f;
    }
    // A band without signal matches nothing.
    m_lastProbability = ExtractFeatures(samples, count, m_features.data())
                            ? Probability(m_features.data(), m_vectors, m_header.binCount)
                            : 0.0f;
    return m_lastProbability;
}

// Writes three text files beside each other in content: the header, the filter coefficients and
// the training vectors. They are written independently, so a failed write of one does not keep the
// others from being tried.
void CPNN::WriteDumpFiles() const
{
    // Each dump replaces its file whole; a dump that cannot be written is left out, as before.
    {
        std::ostringstream out;
        out << "Weights File = " << m_weightsPath << "\n";
        out << "FIR Filter File = " << m_header.firPath << "\n";
        out << "Filter Taps = " << m_header.tapCount << "\n";
        out << "Sampling Filter start index = " << m_header.samplingStart << "\n";
        out << "Sampling Filter end index = " << m_header.samplingEnd << "\n";
        out << "Processing Region start = " << m_header.regionStart << " cm-1\n";
        out << "Processing Region end   = " << m_header.regionEnd << " cm-1\n";
        out << "Processing Region start bin index = " << m_header.startBin << "\n";
        out << "Processing Region end bin index = " << m_header.endBin << "\n";
        out << "Total bins processed = " << m_header.binCount << "\n";
        out << "Number of training sets = " << m_header.trainingSetCount << "\n";
        out << "Weights file revision number = " << m_header.revision << "\n";
        (void)WriteFileAtomically(PnnDumpPath(m_weightsPath, "ex1"), out.str());
    }
    {
        std::ostringstream out;
        for (float c : m_coefficients) out << c << "\n";
        (void)WriteFileAtomically(PnnDumpPath(m_weightsPath, "ex2"), out.str());
    }
    {
        std::ostringstream out;
        for (const auto& v : m_vectors)
            for (float x : v) out << x << "\n";
        (void)WriteFileAtomically(PnnDumpPath(m_weightsPath, "ex3"), out.str());
    }
}
