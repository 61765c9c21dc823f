// Emission rates of synthesised frames: absorbances of the demo library's gases in known
// amounts, a tracer among them, weather in the scan headers, quantified by the demo CLS setup,
// run through the emission-rate slot of a processing set and kept in a results file.

#include "analysis/alarms/mol_track.h"
#include "tests/support/no_progress.h"
#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/emission/emission_rate_results.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/single_beam.h"
#include "core/util/frequency_range.h"
#include "processing/chemicals/chemical_definitions.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Amounts that MixtureFrame hands to DemoGasAbsorbance. The expected emission rate depends on the
// ratio to the tracer alone: 400 of methane over 40 of tracer at a release rate of 0.8 gives 8,
// and 600 over 25 gives 19.2. The tracer must therefore be nonzero.
struct CFrameAmounts {
    double tracer, methane, ammonia;
};

// Builds a frame as a sum: sloping baseline, gas absorbances, then Gaussian noise. The generator
// comes in by reference, so successive frames draw different noise while a fixed seed keeps the
// whole run repeatable.
CAbsorbance MixtureFrame(const CFrameAmounts& amounts, std::mt19937& random)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<double> values(axis.count, 0.0);
    // The baseline rises linearly from 0.05 at 700 to 0.06 at 3300 wavenumbers, so the
    // quantification has to separate the gases from an offset and a slope.
    for (int i = 0; i < axis.count; ++i) values[i] = 0.05 + 0.01 * (axis.Wavenumber(i) - 700.0) / 2600.0;
    const std::pair<const char*, double> gases[] = {{"Sulfur hexafluoride", amounts.tracer},
                                                    {"Methane", amounts.methane},
                                                    {"Ammonia", amounts.ammonia},
                                                    {"Water", 30000.0}};
    // Absorbances add point by point on the shared axis. The result of FindDemoGas is dereferenced
    // unchecked, so the names above must match the demo library's spelling. Water goes in at the
    // same amount in every frame as an interferent.
    for (const auto& [name, amount] : gases) {
        const auto a = DemoGasAbsorbance(*FindDemoGas(name), amount, axis);
        for (int i = 0; i < axis.count; ++i) values[i] += a[i];
    }
    // The standard deviation of 2e-4 absorbance gives the fit a nonzero residual; the test below
    // takes its tolerance from the uncertainties that the quantification reports.
    std::normal_distribution<double> noise(0.0, 2e-4);
    for (double& v : values) v += noise(random);
    return AbsorbanceOf(SourceAxis(axis.resolution, axis.count, axis.first), values);
}

} // namespace

// Checks the rates in two ways, against the true amounts within the reported uncertainties and
// against the quantified concentrations exactly. It then recomputes the receptor concentrations
// independently and compares the outputs read from the file with the copies kept in memory.
TEST(EmissionRateEndToEnd, RatesAndReceptorsOfQuantifiedFramesAreStoredAndReadBack)
{
    CTestSandbox box;
    CCapturedStatusLog log;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(box.Dir(), error)) << error;
    auto input = std::make_unique<CClsInput>();
    ASSERT_TRUE(MakeDemoClsInput(box.Dir() + "/", *input));

    CSignalProcessingInformation set;
    CCLSAlgorithm& cls = *set.GetClsAlgorithm();
    // Ownership of the setup moves to the algorithm and input is null afterwards, which is why
    // later code reaches the setup through cls.GetSetup().
    cls.SetSetup(std::move(input));
    cls.SetSelected(true);
    // GetAlgorithm returns a base pointer; the cast yields null if the slot holds another type, so
    // the assertion has to precede the first use.
    auto* er = dynamic_cast<CEmissionRateAlgorithm*>(set.GetAlgorithm(kEmissionRateIndex));
    ASSERT_NE(er, nullptr);
    // A reference, not a copy: the settings made through it below land in the algorithm that sits
    // in the set, and the same object later fills the results header.
    CEmissionRateAlgorithmParameters& setup = er->GetParameters();
    setup.chemicals.SetTracerName("Sulfur hexafluoride");
    setup.chemicals.SetReleaseRate(0.8f);
    setup.chemicals.SetChemicalName(0, "Methane");
    setup.chemicals.SetChemicalName(1, "Ammonia");
    setup.receptors.SetReceptor(0, {"Fence", 600.0f, 0, 200.0f});
    setup.receptors.SetReceptor(1, {"Village", 2500.0f, 1, 230.0f});
    // The two path ends lie 350 m away at 190 degrees and 300 m away at 240 degrees. The wind
    // direction of 200 used below falls between those bearings, so the path crosses the plume axis
    // and the capture must come out above zero.
    setup.plume = CPlumeCaptureData(350.0f, 300.0f, 0, 0, 190.0f, 240.0f, 0);
    er->SetSelected(true);

    const CDemoLibraryAxis axis = DemoLibraryAxis();
    // A flat absorbance of 0.1 on the same axis as the frames made later, so validation sees the
    // resolution, point count and start that the run will use.
    CAbsorbance probe = AbsorbanceOf(SourceAxis(axis.resolution, axis.count, axis.first), std::vector<double>(axis.count, 0.1));
    ASSERT_TRUE(set.ValidateAlgorithms(&probe, nullptr, true, CShownReport())) << (box.recorder.BoxTexts().empty() ? "" : box.recorder.BoxTexts()[0]);

    // The parameters go into the header before the record is built from it and before it is
    // written, so the file describes the setup ahead of its first record.
    CResultHdr header;
    ASSERT_TRUE(SetClsParameters(header, cls.GetSetup()));
    SetEmissionRateParameters(header, setup);
    const CClsInput& clsSetup = *cls.GetSetup();
    CResults record(&header, clsSetup.GetQuantifiedCount(), clsSetup.GetChemicalCount(), clsSetup.GetRegionCount());
    ASSERT_TRUE(record.IsAllocationOk());

    const std::string path = box.Path("emission.rlt");
    CKavFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    // This first write puts the header at the start of the file with the records following it. It
    // is written again once the number of records is known.
    ASSERT_TRUE(header.Write(file));

    // With a release rate of 0.8 the true methane rates are 8, 19.2 and 4, and the true ammonia
    // rates 1.2, 0.96 and 1.2.
    const CFrameAmounts frames[] = {{40.0, 400.0, 60.0}, {25.0, 600.0, 30.0}, {60.0, 300.0, 90.0}};
    std::mt19937 random(17);
    std::vector<CEmissionRateOutput> written;
    for (const CFrameAmounts& amounts : frames) {
        CAbsorbance frame = MixtureFrame(amounts, random);
        // Wind from 200 degrees at 7 mph, sigma theta 9 degrees (class D).
        CScanHdr& scan = frame.GetScanHeader();
        scan.SetWeatherValid(1);
        scan.SetWindSpeedRaw(7 * 512);
        scan.SetWindDirectionRaw(200 * 128);
        scan.SetWindDirectionStdDevRaw(9 * 128);

        // The order of the next calls matters. CLS quantifies the frame and stores into the
        // record, the arbitrated results are set up from there, and the emission-rate step looks
        // up tracer and gases in them by name. Without arbitrated results it returns a data error.
        // The frame is also passed as the first argument, whose scan header supplies the weather.
        ASSERT_EQ(cls.RunConcentrationDetermination(&frame, nullptr, nullptr, nullptr, &frame, nullptr, nullptr), kRunSuccess);
        ASSERT_TRUE(cls.StoreResults(record));
        record.InitializeArbitratedResults();
        ASSERT_EQ(er->RunResultsProcessing(&frame, nullptr, nullptr, nullptr, &frame, nullptr, &record, nullptr), kRunSuccess)
            << (log.lines.empty() ? "" : log.lines.back());
        ASSERT_TRUE(er->StoreResults(record));

        const CArbitratedResult& tracer = record.GetArbitratedResults()[record.FindArbitratedChemical("Sulfur hexafluoride")];
        // The stored wind speed converted to metres per second: 7 mph gives about 3.129. The
        // product is formed in float before widening, and the tight tolerance on the receptor
        // concentrations depends on that rounding.
        const double u = 7.0f * 0.44704f;
        for (const auto& [name, amount] : {std::pair<const char*, double>{"Methane", amounts.methane},
                                           std::pair<const char*, double>{"Ammonia", amounts.ammonia}}) {
            const CArbitratedResult& gas = record.GetArbitratedResults()[record.FindArbitratedChemical(name)];
            const CEmissionRateChemicalOutput& out = *er->GetOutput().GetChemicalOutput(name);
            // The rate of the true amounts, within the quantification's uncertainties.
            const double truth = amount / amounts.tracer * 0.8;
            // Relative uncertainties of a quotient combine as the root of the sum of squares. The
            // limit of 0.1 below keeps this tolerance meaningful, since a very uncertain fit would
            // otherwise let nearly any rate pass.
            const double relative = std::hypot(gas.uncertainty / gas.concentration, tracer.uncertainty / tracer.concentration);
            EXPECT_NEAR(out.GetEmissionRate(), truth, relative * truth) << name;
            EXPECT_LT(relative, 0.1) << name;
            // The long constant is 0.8f widened to double. The release rate is set as a float, so
            // a plain 0.8 would differ from the eighth digit on and fail this comparison.
            EXPECT_DOUBLE_EQ(out.GetEmissionRate(), gas.concentration / tracer.concentration * 0.800000011920929);

            // Receptors: the fence at 600 m on the stored direction; the village at 2.5 km, 30
            // degrees off it; class D.
            const double offsets[2][2] = {{600.0, 200.0 - 200.0}, {2500.0, 200.0 - 230.0}};
            for (int j = 0; j < 2; ++j) {
                const double phi = offsets[j][1] * 0.01745329252;
                const double x = offsets[j][0] * std::cos(phi), y = offsets[j][0] * std::sin(phi);
                const double km = x / 1000.0;
                // The fence, at 0.6 km, uses the middle branch of sigma z and has a sigma y of
                // about 43 m. The village, at 2.165 km, uses the last branch with a sigma y of
                // about 137 m.
                const double sy = 465.11627197265625 * km * std::tan(0.01745329252 * (8.333 - 0.72382 * std::log(km)));
                const double sz = km <= 0.3 ? 34.459 * std::pow(km, 0.86974)
                                            : km <= 1.0 ? 32.093 * std::pow(km, 0.81066) : 32.093 * std::pow(km, 0.64403);
                // At the village y is about nine sigma y, so the exponential is near 1e-18. The
                // tolerance below is therefore relative to c; a fixed one would accept zero there.
                const double c = out.GetEmissionRate() / (3.14159265358 * sy * sz * u) * std::exp(-0.5 * (y / sy) * (y / sy));
                const CEmissionRateReceptorOutput& r = *out.GetReceptorOutput(j);
                ASSERT_TRUE(r.valid) << name << j;
                EXPECT_NEAR(r.concentration, c, 1e-9 * c) << name << j;
            }
        }
        EXPECT_GT(er->GetOutput().GetCapturePercentage(), 0.0f);
        // Keeps a copy, because the algorithm's output is replaced when the next frame runs.
        written.push_back(er->GetOutput());
        record.SetValid(1);
        ASSERT_TRUE(record.WriteRecord(file));
    }
    // The header is rewritten in place from offset 0, now with the record count. It must take up
    // as many bytes as before, or it would run into the first record; nothing but the count is
    // changed here.
    header.SetRecordCount(3);
    file.SeekToBegin();
    ASSERT_TRUE(header.Write(file));
    file.Close();

    CKavFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    CResultHdr readHeader;
    ASSERT_TRUE(readHeader.Read(in));
    // The reading record is built from the header just read, so that header must be complete
    // first. The counts still come from the live setup.
    CResults read(&readHeader, clsSetup.GetQuantifiedCount(), clsSetup.GetChemicalCount(), clsSetup.GetRegionCount());
    // Frames are numbered from 1, hence the k - 1 for the copies. Reading from last to first shows
    // that a frame is found by its number and not by the file position left by the previous read.
    for (int k = 3; k >= 1; --k) {
        ASSERT_TRUE(read.ReadFrame(in, k)) << k;
        const CEmissionRateOutput& back = GetEmissionRateResults(read)->GetOutput();
        const CEmissionRateOutput& before = written[static_cast<size_t>(k - 1)];
        EXPECT_TRUE(back.IsValid());
        // Exact equality, since storing and reading must not round the values.
        EXPECT_EQ(back.GetCapturePercentage(), before.GetCapturePercentage());
        for (const char* name : {"Methane", "Ammonia"}) {
            EXPECT_EQ(back.GetChemicalOutput(name)->GetEmissionRate(), before.GetChemicalOutput(name)->GetEmissionRate());
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(*back.GetChemicalOutput(name)->GetReceptorOutput(j), *before.GetChemicalOutput(name)->GetReceptorOutput(j));
        }
    }
}

// Covers the setup file rather than the results file: both algorithms sit in their slots, write
// their sections, and come back selected and with their parameters in a second set.
TEST(AnalysisSlots, NeaNoiseAndEmissionRateRunInTheirSlotsAndKeepTheirSections)
{
    CTestSandbox box;
    CSignalProcessingInformation set;
    ASSERT_NE(dynamic_cast<CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex)), nullptr);
    auto* er = dynamic_cast<CEmissionRateAlgorithm*>(set.GetAlgorithm(kEmissionRateIndex));
    ASSERT_NE(er, nullptr);
    // The emission-rate algorithm must be tied to the CLS algorithm of this same set; pointers are
    // compared, so an equal copy would not do.
    EXPECT_EQ(er->GetRelatedAlgorithm(), set.GetClsAlgorithm());
    set.GetAlgorithm(kNeaNoiseIndex)->SetSelected(true);
    er->SetSelected(true);
    er->GetParameters().chemicals.SetTracerName("Sulfur hexafluoride");
    er->GetParameters().chemicals.SetReleaseRate(0.5f);
    er->GetParameters().chemicals.SetChemicalName(0, "Methane");
    er->GetParameters().receptors.SetReceptor(0, {"Fence", 600.0f, 0, 200.0f});
    const std::string path = box.Path("setup.spi");
    ASSERT_TRUE(set.WriteToFile(path, CShownReport()));
    const std::string text = ReadTextFile(path);
    EXPECT_NE(text.find("\r\n[NEA_NOISE_PARAMETERS]\r\n"), std::string::npos);
    // Pins the order of the lines, the CR LF line ends and the short number format, such as 0.5
    // without trailing zeros. A change to any of these changes the file format.
    EXPECT_NE(text.find("\r\n[EMISSION_RATE_PARAMETERS]\r\nSulfur hexafluoride\r\n0.5\r\n0\r\n1\r\nMethane\r\n1\r\n"
                        "Fence\r\n600\r\n"),
              std::string::npos);

    // A fresh set, so whatever is found in it below came from the file or from its defaults.
    CSignalProcessingInformation read;
    ASSERT_TRUE(read.ReadFromFile(path, CShownReport())) << (box.recorder.BoxTexts().empty() ? "" : box.recorder.BoxTexts()[0]);
    EXPECT_TRUE(read.GetAlgorithm(kNeaNoiseIndex)->IsSelected());
    const auto* back = dynamic_cast<const CEmissionRateAlgorithm*>(read.GetAlgorithm(kEmissionRateIndex));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsSelected());
    EXPECT_EQ(back->GetParameters().receptors.GetReceptor(0)->name, "Fence");
}

// A processing run in the order a document makes its calls: at the start the tracks and the
// header's NEA and emission-rate sub-headers; per frame the concentration chain (CLS, NEA
// noise), the results-processing chain (emission rate), the alarm update and the record; at the
// end the NEA export.
TEST(AnalysisInDocumentOrder, AProcessingRunWithNeaNoiseEmissionRatesAndAlarms)
{
    CTestSandbox box;
    CCapturedStatusLog log;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(box.Dir(), error)) << error;
    auto input = std::make_unique<CClsInput>();
    ASSERT_TRUE(MakeDemoClsInput(box.Dir() + "/", *input));
    for (int i = 0; i < input->GetChemicalCount(); ++i) {
        CMolSetup& c = *input->GetChemical(i);
        const bool methane = c.GetName() == "Methane";
        // Methane alone can raise the alarm: its levels of 350 and 550 lie among the amounts used
        // below, while the other chemicals get levels far out of reach.
        c.SetWarningLevel(methane ? 350.0f : 1e9f);
        c.SetTriggerLevel(methane ? 550.0f : 2e9f);
        // With M and N both 1, a single frame settles the level, so the expected levels follow the
        // frames one by one.
        c.SetMValue(1);
        c.SetNValue(1);
    }

    CSignalProcessingInformation set;
    CCLSAlgorithm& cls = *set.GetClsAlgorithm();
    cls.SetSetup(std::move(input));
    cls.SetSelected(true);
    // A cast to a reference throws std::bad_cast if the slot holds another type, so no null check
    // is needed here.
    auto& nea = dynamic_cast<CNeaNoiseAlgorithm&>(*set.GetAlgorithm(kNeaNoiseIndex));
    auto& er = dynamic_cast<CEmissionRateAlgorithm&>(*set.GetAlgorithm(kEmissionRateIndex));
    nea.SetSelected(true);
    er.SetSelected(true);
    er.GetParameters().chemicals.SetTracerName("Sulfur hexafluoride");
    er.GetParameters().chemicals.SetReleaseRate(0.8f);
    er.GetParameters().chemicals.SetChemicalName(0, "Methane");
    er.GetParameters().plume = CPlumeCaptureData(350.0f, 300.0f, 0, 0, 190.0f, 240.0f, 0);

    const CDemoLibraryAxis axis = DemoLibraryAxis();
    // Turns an absorbance into a single beam: a smooth background between 0.8 and 1.2 times 10 to
    // the power of minus the absorbance, so 0.1 lets about 79 percent through. The data kind is
    // set after the source parameters are copied, since the copy would overwrite it.
    auto singleBeamOf = [&](const CAbsorbance& a) {
        CSingleBeam s;
        s.GetSourceParameters() = a.GetSourceParameters();
        s.GetSourceParameters().Acquisition().SetDataKind(2);
        s.AllocateData(axis.count);
        for (int i = 0; i < axis.count; ++i)
            (*s.GetData())[static_cast<uint32_t>(i)] = (1.0 + 0.2 * std::sin(axis.Wavenumber(i) / 300.0)) *
                                                       std::pow(10.0, -(*a.GetData())[static_cast<uint32_t>(i)]);
        s.SetComputed(1);
        s.GetScanHeader() = a.GetScanHeader();
        return s;
    };
    CAbsorbance probe = AbsorbanceOf(SourceAxis(axis.resolution, axis.count, axis.first), std::vector<double>(axis.count, 0.1));
    CSingleBeam beamProbe = singleBeamOf(probe);
    const CFrequencyRange range(axis.first, axis.Wavenumber(axis.count - 1));
    ASSERT_TRUE(cls.Validate(&probe, nullptr, NoProgress()));
    // NEA noise is validated on a single beam and a frequency range, here the full axis, whereas
    // the other two take the absorbance.
    ASSERT_TRUE(nea.Validate(&beamProbe, &range, NoProgress()));
    ASSERT_TRUE(er.Validate(&probe, nullptr, NoProgress()));
    EXPECT_EQ(nea.GetParameters().GetRegionCount(), 2);

    // Processing start.
    CResultHdr header;
    ASSERT_TRUE(SetClsParameters(header, cls.GetSetup()));
    SetNeaNoiseParameters(header, nea.GetParameters());
    SetEmissionRateParameters(header, er.GetParameters());
    CChemicalDefinitions definitions;
    // The alarm track takes its definitions from the CLS setup, so the levels must have been set
    // before this point.
    definitions.LoadFromSetup(cls.GetSetup(), nullptr);
    CMolTrack track;
    track.Setup(definitions);
    const CClsInput& clsSetup = *cls.GetSetup();
    CResults record(&header, clsSetup.GetQuantifiedCount(), clsSetup.GetChemicalCount(), clsSetup.GetRegionCount());
    const std::string path = box.Path("run.rlt");
    CKavFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(header.Write(file));

    const CFrameAmounts frames[] = {{40.0, 400.0, 60.0}, {25.0, 600.0, 30.0}, {60.0, 300.0, 90.0}};
    // Methane at 400 lies between 350 and 550 and gives level 1, at 600 it exceeds 550 and gives
    // 3, and at 300 it stays below both and gives 0.
    const int expectedLevels[] = {1, 3, 0};
    std::mt19937 random(23);
    for (size_t k = 0; k < std::size(frames); ++k) {
        CAbsorbance absorbance = MixtureFrame(frames[k], random);
        // Set before the single beam is made, because singleBeamOf copies the scan header; set
        // later, the count would be missing from the signal.
        absorbance.GetScanHeader().SetScansCoAdded(32);
        CSingleBeam signal = singleBeamOf(absorbance);
        // One record serves all the frames, so the previous frame's results are cleared first.
        record.ClearResults(0);
        ASSERT_EQ(cls.RunConcentrationDetermination(&signal, nullptr, &signal, nullptr, &absorbance, nullptr, nullptr),
                  kRunSuccess);
        ASSERT_TRUE(cls.StoreResults(record));
        record.InitializeArbitratedResults();
        ASSERT_EQ(nea.RunConcentrationDetermination(&signal, nullptr, &signal, nullptr, &absorbance, nullptr, nullptr),
                  kRunSuccess);
        ASSERT_TRUE(nea.StoreResults(record));
        ASSERT_EQ(er.RunResultsProcessing(&signal, nullptr, &signal, nullptr, &absorbance, nullptr, &record, nullptr),
                  kRunSuccess);
        ASSERT_TRUE(er.StoreResults(record));
        // Runs after the concentrations are stored and before the record is written, so the file
        // keeps the level belonging to this frame.
        track.UpdateAlarmLevel(&record);
        EXPECT_EQ(record.GetAlarmLevel(), expectedLevels[k]) << k;
        ASSERT_TRUE(record.WriteRecord(file)) << k;
    }
    header.SetRecordCount(3);
    file.SeekToBegin();
    ASSERT_TRUE(header.Write(file));
    file.Close();

    // Export of the run, and the last frame read back in playback.
    CUserReport exported;
    // The export comes from the live record after the last frame, not from the file. An empty
    // report means that it raised no message.
    ASSERT_TRUE(GetNeaNoiseResults(record)->ExportToDelimitedAscii(box.Path("nea.txt"), exported));
    EXPECT_TRUE(exported.IsEmpty());
    const std::string text = ReadTextFile(box.Path("nea.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 3 + 5);

    CKavFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    CResultHdr readHeader;
    ASSERT_TRUE(readHeader.Read(in));
    CResults read(&readHeader, clsSetup.GetQuantifiedCount(), clsSetup.GetChemicalCount(), clsSetup.GetRegionCount());
    // Frame 3 is read first because the live record and the algorithm still hold the last frame,
    // which makes the comparisons below possible.
    ASSERT_TRUE(read.ReadFrame(in, 3));
    EXPECT_EQ(read.GetAlarmLevel(), 0);
    const CNeaNoiseResults& neaBack = *GetNeaNoiseResults(read);
    const CNeaNoiseResults& neaLive = *GetNeaNoiseResults(record);
    EXPECT_EQ(neaBack.GetCurrentFrame(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(*neaBack.GetMean(i), *neaLive.GetMean(i));
        EXPECT_EQ(*neaBack.GetStandardDeviation(i), *neaLive.GetStandardDeviation(i));
        EXPECT_GT(neaBack.GetMean(i)->noise, 0.01);
    }
    EXPECT_EQ(GetEmissionRateResults(read)->GetOutput().GetChemicalOutput("Methane")->GetEmissionRate(),
              er.GetOutput().GetChemicalOutput("Methane")->GetEmissionRate());
    // Going back to frame 2 must bring back its own level 3 in place of the 0 just read.
    ASSERT_TRUE(read.ReadFrame(in, 2));
    EXPECT_EQ(read.GetAlarmLevel(), 3);
}
