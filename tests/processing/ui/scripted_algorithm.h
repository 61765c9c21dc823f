#pragma once
// Algorithms whose setup and validation answer from a script, for the setup dialog tests. Every
// copy of an algorithm shares its script, so the calls made on the dialog's copy of a set are
// seen by the test. The setup file holds a section "[SCRIPTED_<index>]" for each selected one.

#include "processing/framework/algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/test_support.h"

#include <deque>
#include <fstream>
#include <memory>
#include <string>

struct CAlgorithmScript {
    std::string name;
    bool hidden = false;
    bool mustRevalidate = false;
    // Setup: whether the algorithm ends up selected and what it answers.
    bool setupSelects = true;
    bool setupAnswer = true;
    // Validation answers in order; then validAnswer.
    std::deque<bool> validations;
    bool validAnswer = true;
    // What happened.
    int setupCalls = 0;
    int lastSetupSelecting = -1;
    int validateCalls = 0;
};

class CScriptedAlgorithm : public CAlgorithm {
public:
    CScriptedAlgorithm(int index, std::shared_ptr<CAlgorithmScript> script) : m_index(index), m_script(std::move(script)) {}

    std::string GetName() const override { return m_script->name; }
    std::unique_ptr<CAlgorithm> Clone() const override { return std::make_unique<CScriptedAlgorithm>(*this); }
    bool StoreResults(CResults&) override { return true; }
    bool IsHidden() const override { return m_script->hidden; }
    bool MustRevalidate() const override { return m_script->mustRevalidate; }
    bool WriteParameters(const std::string& path) override
    {
        std::ofstream out(path, std::ios::app);
        out << "\r\n[SCRIPTED_" << m_index << "]\r\n";
        return static_cast<bool>(out);
    }
    bool ReadParameters(const std::string& path, const CSpiDataSourceDescription*) override
    {
        SetSelected(ReadTextFile(path).find("[SCRIPTED_" + std::to_string(m_index) + "]") != std::string::npos);
        return true;
    }
    bool Setup(CSpectrum*, bool selecting) override
    {
        ++m_script->setupCalls;
        m_script->lastSetupSelecting = selecting ? 1 : 0;
        if (m_script->setupSelects) SetSelected(true);
        return m_script->setupAnswer;
    }
    bool Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback&) override
    {
        ++m_script->validateCalls;
        bool answer = m_script->validAnswer;
        if (!m_script->validations.empty()) {
            answer = m_script->validations.front();
            m_script->validations.pop_front();
        }
        SetValid(answer);
        return answer;
    }

private:
    int m_index;
    std::shared_ptr<CAlgorithmScript> m_script;
};

// Eight scripted algorithms named by the station's slots; the last one hidden, as the results
// statistics are. The scripts stay with the fixture.
struct CScriptedSet {
    CScriptedSet()
    {
        const char* names[kAlgorithmCount] = {"Water Line Alignment", "CLS", "Advanced Signal Processing",
                                              "Spectral Library Search", "NEA Noise", "Emission Rate",
                                              "Adaptive Background Filtering", "Results Statistics"};
        for (int i = 0; i < kAlgorithmCount; ++i) {
            scripts[i] = std::make_shared<CAlgorithmScript>();
            scripts[i]->name = names[i];
        }
        scripts[kResultsStatisticsIndex]->hidden = true;
        // New sets (those a file is read into) are made of them too.
        for (int i = 0; i < kAlgorithmCount; ++i) {
            auto script = scripts[i];
            RegisterDefaultAlgorithm(i, [i, script] { return std::make_unique<CScriptedAlgorithm>(i, script); });
        }
        set = std::make_unique<CSignalProcessingInformation>();
        for (int i = 0; i < kAlgorithmCount; ++i) set->GetAlgorithm(i)->SetSelected(false);
    }
    ~CScriptedSet()
    {
        for (int i = 0; i < kAlgorithmCount; ++i) RegisterDefaultAlgorithm(i, {});
    }
    CAlgorithm& operator[](int index) { return *set->GetAlgorithm(index); }

    std::shared_ptr<CAlgorithmScript> scripts[kAlgorithmCount];
    std::unique_ptr<CSignalProcessingInformation> set;
};
