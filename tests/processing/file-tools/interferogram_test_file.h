#pragma once
// A small IDA interferogram file for the spectrum-tool tests: sample i of frame f is
// f x 1000 + i mod 1000, frame f has scan number f and is a minute after frame f - 1.

#include "core/interferogram/interferogram.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"

#include <gtest/gtest.h>

#include <string>

inline float TestSample(int frame, int i) { return static_cast<float>(frame * 1000 + i % 1000); }

inline void WriteInterferogramFile(const std::string& path, int frames, double resolution = 1.0)
{
    CInterferogram s;
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.Acquisition().SetDataKind(kKindInterferogram);
    const int n = CWavenumberAxis::PointsFromResolution(resolution);
    p.Axis().SetFrequencyAxis(resolution, n, 0.0, kKindInterferogram);
    p.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:00:00");
    CKavFile& f = *s.GetFile();
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(s.WriteHeaderToFile());
    for (int fr = 1; fr <= frames; ++fr) {
        for (int i = 0; i < n; ++i) s.GetCollectionBuffer()[static_cast<uint32_t>(i)] = TestSample(fr, i);
        s.GetScanHeader().SetScanNumber(static_cast<uint16_t>(fr));
        s.GetScanHeader().SetScanTime(1700000000 + 60 * fr);
        ASSERT_TRUE(s.WriteFrame(f, path));
    }
    f.Close();
}
