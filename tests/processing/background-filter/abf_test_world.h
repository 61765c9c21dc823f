/*
 * Computes spectra from closed formulas, so a test can work out the expected value at a point
 * instead of storing it. The constructor writes the two references into the sandbox, sets up the
 * CLS algorithm with their paths, and then puts that setup and the filtering parameters into the
 * results header. Records are built on the address of that header, so the world has to outlive
 * them. A test that wants other tags sets the filtering parameters on the header again before it
 * makes its record.
 */
#pragma once
// A small world for the adaptive background filtering tests: an axis of 401 points from 1000
// cm-1 at resolution 1, two references (CO near 1050 cm-1, methane near 1120 cm-1, 100 ppm*m
// each) in one CLS region, a results header with the CLS and filtering sub-headers, and
// single beams, absorbances and records built to order.

#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/util/double_vector.h"
#include "data/demo-library/reference_file_writer.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

class CAbfTestWorld {
public:
    static constexpr int kPoints = 401;
    static constexpr double kFirst = 1000.0;
    static constexpr double kResolution = 1.0;

    // Points lie half a resolution apart, so the axis runs from 1000 to 1200 cm-1 and index 100 is
    // 1050, the CO peak.
    static double X(int i) { return kFirst + 0.5 * kResolution * i; }
    // The band of a reference of 100 ppm*m.
    static double Band(double centre, double x)
    {
        // A main peak of 0.02 with a side peak of 0.006 four cm-1 higher. With 70 cm-1 between the
        // two centres, the methane band underflows to zero at the CO peak, so a value there
        // depends on CO alone.
        return 0.02 * std::exp(-0.5 * std::pow((x - centre) / 1.5, 2)) +
               0.006 * std::exp(-0.5 * std::pow((x - centre - 4.0) / 1.0, 2));
    }
    static double CoBand(double x) { return Band(1050.0, x); }
    static double MethaneBand(double x) { return Band(1120.0, x); }
    // The source: a smooth curve.
    static double Source(double x) { return 1.0 + 0.3 * std::sin((x - 1000.0) / 37.0); }

    // The default lower limit is above the upper one, which makes a sector over north, from 300
    // through 0 to 60 degrees.
    explicit CAbfTestWorld(std::vector<std::string> tagged = {"CO"}, float lower = 300.0f, float upper = 60.0f)
    {
        coPath = sandbox.Path("co.dat");
        methanePath = sandbox.Path("methane.dat");
        WriteReference(coPath, CoBand, kResolution);
        WriteReference(methanePath, MethaneBand, kResolution);
        auto setup = std::make_unique<CClsInput>();
        EXPECT_TRUE(setup->SetSetup({Chemical("CO", coPath), Chemical("Methane", methanePath)}, {{1010.0f, 1190.0f}},
                                    {"1", "1"}, {"0", "0"}));
        cls.SetSetup(std::move(setup));
        cls.SetSelected(true);
        // The setup is fetched back from the algorithm because the local pointer was moved from
        // above and is null by now.
        EXPECT_TRUE(SetClsParameters(header, cls.GetSetup()));
        parameters.chemicalsToSubtract = std::move(tagged);
        parameters.upwindDirectionLowerLimit = lower;
        parameters.upwindDirectionUpperLimit = upper;
        SetAdaptiveBackgroundFilteringParameters(header, parameters);
    }

    // The point count is fixed, so another resolution stretches the axis: 4.0 gives 1000 to 1800
    // cm-1. Writing to an existing reference's path this way produces a resolution mismatch for
    // the engine to find.
    void WriteReference(const std::string& path, double (*band)(double), double resolution)
    {
        std::vector<double> v(kPoints);
        for (int i = 0; i < kPoints; ++i) v[i] = band(kFirst + 0.5 * resolution * i);
        EXPECT_TRUE(WriteReferenceAbsorbanceFile(path, {resolution, kFirst, path}, v));
    }

    static CMolSetup Chemical(const std::string& name, const std::string& file)
    {
        CMolSetup c;
        c.SetName(name);
        c.SetReferenceFile(file);
        // The same 100 ppm*m that Through divides by; the two must change together or the
        // concentrations no longer match the spectra.
        c.SetReferenceCpl(100.0f);
        c.SetDetectionLimitFactor(3.0f);
        c.SetAnalyte(true);
        return c;
    }

    // The kind goes into both the axis and the acquisition parameters; the builders here pass 2
    // for single beams and 3 for absorbances.
    static CProcessingSourceParameters Axis(int kind)
    {
        CProcessingSourceParameters p;
        p.Axis().SetFrequencyAxis(kResolution, kPoints, kFirst, kind);
        p.Acquisition().SetDataKind(kind);
        return p;
    }

    static CSingleBeam SingleBeam(const std::function<double(double)>& f)
    {
        CSingleBeam s;
        s.GetSourceParameters() = Axis(2);
        s.AllocateData(kPoints);
        for (int i = 0; i < kPoints; ++i) (*s.GetData())[i] = f(X(i));
        s.SetComputed(1);
        s.SetValid(1);
        return s;
    }
    // The clean source times a factor.
    static CSingleBeam Clean(double factor = 1.0)
    {
        // A constant factor gives a constant absorbance against the source, -log10(factor), with
        // no band in it.
        return SingleBeam([factor](double x) { return factor * Source(x); });
    }
    // The source seen through co and methane ppm*m.
    static CSingleBeam Through(double co, double methane)
    {
        // Absorbance is base 10 and linear in concentration. For 300 ppm*m of CO at 1050 cm-1 it
        // is about 3 x 0.02 = 0.06, which leaves 0.87 of the source.
        return SingleBeam([=](double x) {
            return Source(x) * std::pow(10.0, -(co * CoBand(x) + methane * MethaneBand(x)) / 100.0);
        });
    }
    static CAbsorbance AbsorbanceOf(const CSpectrum& signal, const CSpectrum& background)
    {
        CAbsorbance a(kPoints, signal);
        // The result takes the axis of kind 3 here, after being constructed from a signal whose
        // own kind is 2 when SingleBeam made it.
        a.GetSourceParameters() = Axis(3);
        a.ComputeFromSingleBeams(&signal, &background, true, CShownReport());
        return a;
    }
    // An absorbance that is not flat, for frames whose record is made by hand.
    static CAbsorbance SomeAbsorbance()
    {
        CAbsorbance a;
        a.GetSourceParameters() = Axis(3);
        a.AllocateData(kPoints);
        // A ramp from 0 to 0.04; the engine skips the background update when the absorbance is
        // flat.
        for (int i = 0; i < kPoints; ++i) (*a.GetData())[i] = 1e-4 * i;
        a.SetComputed(1);
        return a;
    }

    // Filled by position in brace lists such as {"CO", 300.0, true, 2.0}, so the order of the
    // fields matters.
    struct Found {
        const char* name;
        double concentration;
        bool detected;
        double uncertainty;
    };
    // A record of the header with the chemicals' arbitrated results and CLS averages.
    std::unique_ptr<CResults> Record(const std::vector<Found>& chemicals)
    {
        auto r = std::make_unique<CResults>(&header, static_cast<int>(chemicals.size()), 2, 1);
        // When there are more chemicals than CLS averages in the record, the extra ones get an
        // arbitrated result alone.
        for (size_t i = 0; i < chemicals.size(); ++i) {
            const Found& f = chemicals[i];
            r->GetArbitratedResults()[i] =
                CArbitratedResult(f.name, f.concentration, f.uncertainty, 1.0, f.detected ? 0 : 1, 0, 0);
            // The CLS averages the arbitrated results were made from.
            if (i < r->GetClsAverages().size())
                r->GetClsAverages()[i] = CClsResultRecord(f.concentration, f.uncertainty, 1.0, f.detected ? 0 : 1,
                                                          CClsResultRecord::kStatusComputed, 0, 0);
        }
        r->SetValid(1);
        return r;
    }
    // Nothing is detected and both uncertainties are equal, so the frame's mean uncertainty is the
    // argument itself.
    std::unique_ptr<CResults> Quiet(double uncertainty = 1.0)
    {
        return Record({{"CO", 0.0, false, uncertainty}, {"Methane", 0.0, false, uncertainty}});
    }
    static void SetWind(CResults& r, float speed, float direction)
    {
        r.GetFrameDependentParameters() =
            CFrameDependentParametersResultsRecord(0, 0, 0, 0, 0, 0, 1, 0.0f, 0, 20.0f, 50.0f, speed, direction, 0.0f,
                                                   1013.0f, 0.0f, 0.0f);
        // The flag marks the weather block as present. A record without it leaves the engine's
        // previous-frame-upwind state as it was.
        r.SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
    }

    static double At(const CSpectrum& s, int i) { return (*s.GetData())[static_cast<uint32_t>(i)]; }

    // Declared first and so destroyed last, after the members that were set up from its files.
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    CCLSAlgorithm cls;
    CResultHdr header;
    CAdaptiveBackgroundFilteringAlgorithmParameters parameters;
    std::string coPath, methanePath;
};
