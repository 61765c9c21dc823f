#pragma once
// Quantifying interferograms with the demo library's setup against a background, as a
// processing run does: the frames read from IDA files, the background prepared once, one
// results record per frame. Header only: the tests that use it link the processing, CLS and
// results libraries anyway.

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/file.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "platform/user_report.h"
#include "tests/support/shown_frame_road.h"
#include "tests/support/shown_report.h"

#include <memory>
#include <string>

// Frame n of an IDA interferogram file, read as a processing run reads it.
inline bool ReadInterferogramFrame(const std::string& path, int n, CInterferogram& frame)
{
    CFile file;
    return file.Open(path, CFile::modeRead) &&
           ShowUserReportAndPass(frame.ReadSourceHeader(file, path), frame.GetReport()) &&
           ShowUserReportAndPass(frame.ReadFrame(file, path, n), frame.GetReport());
}

class CDemoSetupRun {
public:
    // Sets the algorithms up for frames like source, with the background file and the .spi
    // setup, and prepares the background; false when any step fails.
    bool Prepare(const std::string& backgroundPath, const std::string& setupPath, CInterferogram& source)
    {
        if (!ReadInterferogramFrame(backgroundPath, 1, m_background)) return false;
        m_execution.Setup(0, backgroundPath, setupPath, &source);
        CSignalProcessingInformation& set = m_execution.GetSignalProcessingInformation();
        if (!set.ValidateAlgorithms(&source, nullptr, false, CShownReport())) return false;
        const bool prepared =
            m_execution.PrepareBackground(&m_background, m_signal, m_backgroundBeam, m_absorbance, m_transmittance);
        ShowUserReport(m_execution.GetReport());
        if (!prepared) return false;
        m_setup = set.GetClsAlgorithm()->GetSetup();
        m_header.SetProcessingSourceParameters(source.GetSourceParameters());
        return SetClsParameters(m_header, m_setup);
    }

    // The frame's results along the frame's road (the arbitrated results filled), or null when the
    // determination fails.
    std::unique_ptr<CResults> Quantify(CInterferogram& frame)
    {
        auto record = std::make_unique<CResults>(&m_header, m_setup->GetQuantifiedCount(), m_setup->GetChemicalCount(),
                                                 m_setup->GetRegionCount());
        const SFrameRoadOutcome road = RunFrameRoad(
            m_execution, {&frame, m_backgroundBeam.get(), m_signal.get(), m_absorbance.get(), m_transmittance.get()},
            record.get(), ShownFrameRoad());
        if (!road.determined) return nullptr;
        return record;
    }

private:
    CInterferogram m_background;
    CAlgorithmsExecution m_execution;
    std::unique_ptr<CSingleBeam> m_signal, m_backgroundBeam;
    std::unique_ptr<CAbsorbance> m_absorbance;
    std::unique_ptr<CTransmittance> m_transmittance;
    const CClsInput* m_setup = nullptr;
    CResultHdr m_header;
};
