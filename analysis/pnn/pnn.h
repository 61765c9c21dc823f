#pragma once
// CPNN: the probabilistic neural network that tells whether one interferogram belongs to one
// trained class. Features are the normalised magnitudes of a band of the FIR-filtered,
// Blackman-windowed interferogram; the probability is a Gaussian-kernel average over the
// stored training vectors.
//
// Processing: construct with the weight file, ReadWeightsFile, Process, destroy.
// Training: construct with the settings, Train once per interferogram, WriteWeightsFile,
// destroy. Every engine whose header is usable writes the dump files (.ex1, .ex2, .ex3) beside
// its weight file when it is destroyed.

#include "analysis/pnn/pnn_weight_file.h"
#include "platform/user_report.h"

#include <memory>
#include <string>
#include <vector>

class CFftFloat;
class CMemoryPool;

class CPNN {
public:
    enum class EMode { kTraining, kProcessing };
    static constexpr int kMaxTrainingSets = 20;
    static constexpr int kMaxPointCount = 32768;
    static constexpr int kRevision = 1;

    // Training set-up: reads the FIR file and sizes the engine. A setting the engine cannot
    // hold (see IsReady) leaves its message box in the report and the engine not ready. The
    // transform's buffers come from pool (none: a pool of its own), in both modes.
    CPNN(const std::string& weightsPath, const std::string& firPath, float regionStart, float regionEnd,
         int samplingStart, int samplingEnd, int pointCount, CMemoryPool* pool = nullptr);
    // Processing: nothing is read until ReadWeightsFile.
    explicit CPNN(const std::string& weightsPath, CMemoryPool* pool = nullptr);
    ~CPNN();
    CPNN(const CPNN&) = delete;
    CPNN& operator=(const CPNN&) = delete;

    // The engine's messages (boxes) go into its report, for the caller to show.
    // Adds one training vector; false after a message (wrong mode, not ready, 20 vectors held,
    // or no signal in the band).
    bool Train(const float* samples, int count);
    // Writes the weight file through a temporary file; false after a message.
    bool WriteWeightsFile();
    // False, without a message, when the file does not open, is short, or describes what the
    // engine cannot hold (CPnnWeightFileHeader::IsUsable, non-finite values).
    bool ReadWeightsFile();
    // The probability in percent; -1 after a refusal; 0 when the band holds no signal.
    float Process(const float* samples, int count);

    // The kernel: 100 x mean over the vectors of exp(-|f - t_k|^2 / 1.62), in single precision
    // as the engine computes it.
    static float Probability(const float* features, const std::vector<std::vector<float>>& vectors, int binCount);
    // Fills features with the normalised band magnitudes; false when the band holds no signal.
    bool ExtractFeatures(const float* samples, int count, float* features);

    EMode GetMode() const { return m_mode; }
    bool IsReady() const { return m_ready; }
    const CPnnWeightFileHeader& GetHeader() const { return m_header; }
    const std::string& GetWeightsPath() const { return m_weightsPath; }
    float GetLastProbability() const { return m_lastProbability; }
    const std::vector<float>& GetCoefficients() const { return m_coefficients; }
    const std::vector<std::vector<float>>& GetTrainingVectors() const { return m_vectors; }
    const std::vector<float>& GetFeatures() const { return m_features; }
    // The bytes of the weight file this engine writes.
    std::vector<uint8_t> EncodeWeightFile() const;
    // What the engine had to tell the user since it was made (or the report was cleared).
    CUserReport& GetReport() { return m_report; }

private:
    void Allocate();
    void WriteDumpFiles() const;

    CUserReport m_report;
    CPnnWeightFileHeader m_header;
    bool m_headerValid = false;
    std::string m_weightsPath;
    EMode m_mode;
    bool m_ready = false;
    float m_lastProbability = 0.0f;
    CMemoryPool* m_pool;
    std::unique_ptr<CFftFloat> m_fft;
    int m_transformLength = 0;
    std::vector<float> m_features;
    std::vector<float> m_coefficients;
    std::vector<std::vector<float>> m_vectors;
    std::vector<float> m_work;      // the transform's length
    std::vector<float> m_input;     // the point count
    std::vector<float> m_filtered;  // point count + taps - 1
    std::vector<float> m_window;    // the sampling window
};
