// Writes small files of every variant the readers take, with the station's own writers, into
// the seeds/ folders of the fuzz targets: IDA data files of each data kind and sample type, SPC
// files of the three variants (single and multifile), frame parameter records, and zone
// records of zones with and without daylight saving. Small on purpose: the fuzzer mutates
// small files faster and reaches the same code.

#include "fuzz/seed-generator/seed_files.h"
#include "analysis/emission/emission_rate_results.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/results/arbitrated_result.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/spc_writer.h"
#include "core/spectra/spectrum.h"
#include "core/time/posix_tz_rule.h"
#include "core/time/time_zone.h"
#include "core/time/time_zone_rule.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "fuzz/seed-generator/station_seeds.h"
#include "platform/user_interaction.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_results_records.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/cls_setup/mol_setup.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "tests/support/shown_report.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The source folder from the command line. main sets it before any writer runs, because the seed
// paths and the version 2.0 test setup are both found from it.
std::string g_root;
// Files finished so far. Each writer here adds one for each file it completes, and main adds the
// count that WriteStationSeeds returns.
int g_written = 0;

using seed_files::Fail;

std::string SeedPath(const std::string& target, const std::string& name)
{
    return seed_files::GeneratedSeedPath(g_root, target, name);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail(path);
    ++g_written;
}

// Samples in each frame. The frequency axis, the allocated data and the sample loops all take
// their length from here, so the header and the data that follows it agree.
constexpr int kPoints = 16;
// 22:13:20 UTC, the same date and time that FillParameters stores as text; change them together.
// It is cast to 32 bits in several records, which it fits.
constexpr int64_t kTime = 1700000000; // 14 Nov 2023, as a wall clock

CTimeZone ZoneOf(const char* rule)
{
    TIME_ZONE_INFORMATION info;
    std::string error;
    if (!ParsePosixTimeZoneRule(rule, info, error)) Fail(std::string("zone ") + rule + ": " + error);
    return CTimeZone(info);
}

// The kind goes into both the acquisition part and the axis, which must agree. integerType is the
// sample format as WriteIdaInterferogram uses it: 0, 1 and 2 are integers of 1, 2 and 4 bytes, and
// 3 is float. The stop scan of 2 matches the two frames the data-file writers add.
void FillParameters(CProcessingSourceParameters& p, int kind, int integerType, bool withZone)
{
    p.Acquisition().SetDataKind(kind);
    p.Axis().SetFrequencyAxis(0.5, kPoints, 700.0, kind);
    p.Acquisition().Instrument().SetIntegerType(static_cast<int16_t>(integerType));
    p.Acquisition().SetStopScan(2);
    p.Acquisition().SetDate("11/14/23");
    p.Acquisition().SetStartTime("22:13:20");
    p.Acquisition().Site().SetOperator("op");
    p.Acquisition().Site().SetLocation("fence line");
    p.Acquisition().Site().SetRoundTripPathLength(200);
    p.Acquisition().Instrument().SetCoadditionCount(16);
    p.Acquisition().SetMemoLine1("generated seed");
    // Five hours behind UTC, with daylight time from the second Sunday of March to the first
    // Sunday of November.
    if (withZone) p.Acquisition().TimeZone().SetTimeZone(ZoneOf("EST5EDT,M3.2.0,M11.1.0"));
}

// Two frames of an IDA data file of a spectrum kind.
void WriteIdaSpectrum(int kind, bool withZone)
{
    const std::string path = SeedPath("ida", "kind" + std::to_string(kind) + (withZone ? "-zone" : "") + ".dat");
    std::unique_ptr<CSpectrum> s = CreateSpectrumOfKind(kind);
    FillParameters(s->GetSourceParameters(), kind, 3, withZone);
    if (!s->AllocateData(kPoints)) Fail(path);
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) Fail(path);
    // The parameters go in ahead of the frames, because a reader needs them to know the kind and
    // the number of points. Both frames are then written through the same open file.
    if (!s->GetSourceParameters().WriteToFile(file, path, CShownReport())) Fail(path);
    for (int frame = 0; frame < 2; ++frame) {
        // The frame number shifts the phase so that the two frames differ: sample 0 is 0 in the
        // first and about 0.84 in the second.
        for (int i = 0; i < kPoints; ++i) (*s->GetData())[static_cast<uint32_t>(i)] = std::sin(i * 0.4 + frame);
        s->GetScanHeader().SetScanNumber(static_cast<uint16_t>(frame + 1));
        s->GetScanHeader().SetScanTime(static_cast<int32_t>(kTime + 60 * frame));
        s->GetScanHeader().SetTimeText(frame ? "22:14:20" : "22:13:20");
        s->GetScanHeader().SetTemperatureCelsius(12.5f);
        s->GetScanHeader().SetHumidityPercent(55.0f);
        if (!s->WriteFrame(file, path)) Fail(path);
    }
    file.Close();
    ++g_written;
}

// Two interferogram frames with samples of 1, 2 or 4 byte integers or floats.
void WriteIdaInterferogram(int integerType)
{
    const std::string path = SeedPath("ida", "interferogram-type" + std::to_string(integerType) + ".dat");
    CProcessingSourceParameters p;
    // Only the 2-byte file carries a zone, so interferograms are covered both with and without
    // one.
    FillParameters(p, kKindInterferogram, integerType, integerType == 1);
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) Fail(path);
    if (!p.WriteToFile(file, path, CShownReport())) Fail(path);
    // Bytes per sample: type 0 takes 1, type 1 takes 2, and types 2 and 3 both take 4.
    const int width = integerType == 0 ? 1 : (integerType == 1 ? 2 : 4);
    for (int frame = 0; frame < 2; ++frame) {
        CScanHdr scan;
        scan.SetScanNumber(static_cast<uint16_t>(frame + 1));
        scan.SetScanTime(static_cast<int32_t>(kTime + 60 * frame));
        // The index of the peak that the sample loop below puts in; the two have to move together.
        scan.SetZpdPosition(8);
        if (!scan.Write(file, CShownReport())) Fail(path);
        std::vector<uint8_t> samples(static_cast<size_t>(kPoints) * width);
        for (int i = 0; i < kPoints; ++i) {
            // Values stay between -10 and 101, so even a signed single byte holds them. Integer
            // types drop the fraction: sample 4 of the first frame is about -9.4 and is stored as
            // -9.
            const double v = (i == 8 ? 100.0 : 10.0 * std::cos(i * 0.7)) + frame;
            if (integerType == 3) {
                const float f = static_cast<float>(v);
                std::memcpy(&samples[static_cast<size_t>(i) * 4], &f, 4);
            } else {
                const int32_t x = static_cast<int32_t>(v);
                // Least significant byte first, whatever the width. A negative value keeps its
                // two's complement form: -9 in two bytes is F7 FF.
                for (int b = 0; b < width; ++b)
                    samples[static_cast<size_t>(i) * width + b] = static_cast<uint8_t>((x >> (8 * b)) & 0xFF);
            }
        }
        file.Write(samples.data(), static_cast<unsigned>(samples.size()));
    }
    file.Close();
    ++g_written;
}

// SPC files: one spectrum, and a multifile of three subfiles, in each variant.
void WriteSpc(int type, int subfiles, uint8_t yType)
{
    // Indexed by the writer's type constant, so the order here must follow that of the constants
    // from kOld to kLittleEndian. A three-part big-endian file with y type 128 becomes
    // big-endian-3-ytype128.spc.
    static const char* names[] = {"old", "big-endian", "little-endian"};
    const std::string path = SeedPath("spc", std::string(names[type]) + "-" + std::to_string(subfiles) + "-ytype" +
                                                 std::to_string(yType) + ".spc");
    CDoubleVector values(kPoints);
    for (int s = 1; s <= subfiles; ++s) {
        // The offset makes each subfile start below zero, so both signs are stored: the first runs
        // from -0.003 to 0.012, the third from -0.001 to 0.044.
        for (int i = 0; i < kPoints; ++i) values[static_cast<uint32_t>(i)] = 0.001 * (i + 1) * s - 0.004;
        // The first call creates the file and is told the final number of subfiles in advance. The
        // later ones are appended to it under their numbers, 2 upwards, so a multifile of three
        // takes one WriteArray and two AppendSubfile calls.
        const bool ok = s == 1 ? CSpcWriter::WriteArray(static_cast<uint32_t>(subfiles), values, path, yType, type,
                                                        4000.0, 700.0, kTime, 16, "generated seed")
                               : CSpcWriter::AppendSubfile(static_cast<uint32_t>(s), values, path, yType, type,
                                                           kTime + 60 * s, 16, CShownReport());
        if (!ok) Fail(path);
    }
    ++g_written;
}

// The 64-byte record followed by the 1006-byte one, as results records hold them.
void WriteFrameRecords(int kind, bool withZone)
{
    CProcessingSourceParameters p;
    FillParameters(p, kind, 3, withZone);
    p.Acquisition().SetFilePath("/data/station/run-0001.dat");
    p.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
    p.Acquisition().CalibrationGas().SetCalibrationGasName("methane");
    const CFrameDependentParametersResultsRecord dependent(3, 512, 2, 16, 1, static_cast<uint32_t>(kTime), 1, 1.25f,
                                                           static_cast<uint32_t>(kTime), 12.5f, 55.0f, 3.5f, 270.0f,
                                                           12.0f, 1013.0f, 2.5f, 45.0f);
    // Built from p, so the file path and the calibration gas have to be set before this line to
    // reach the record.
    const CFrameIndependentParametersResultsRecord independent(p);
    std::vector<uint8_t> bytes(dependent.Bytes(), dependent.Bytes() + dependent.GetSize());
    bytes.insert(bytes.end(), independent.Bytes(), independent.Bytes() + independent.GetSize());
    WriteBytes(SeedPath("frame-records", "kind" + std::to_string(kind) + (withZone ? "-zone" : "") + ".bin"), bytes);
}

// A zone record followed by the zone's current name.
void WriteZoneRecord(const char* name, const char* rule, bool daylightNow)
{
    const CTimeZone zone = ZoneOf(rule);
    const std::string current = daylightNow ? zone.GetDaylightName() : zone.GetStandardName();
    CTimeZoneRule record;
    // The record gets the name in force as well as the zone, which is how daylightNow decides
    // whether the seed stands for standard or daylight time.
    record.FromTimeZoneInformation(zone.GetInformation(), current);
    std::vector<uint8_t> bytes(CTimeZoneRule::kSize);
    record.Write(bytes.data());
    // The name follows the fixed-size record with neither a length nor a terminator, so it runs to
    // the end of the file.
    bytes.insert(bytes.end(), current.begin(), current.end());
    WriteBytes(SeedPath("zone-record", name), bytes);
}

// A new results file and its header with the processing source of an absorbance file.
void StartResultsFile(CKavFile& file, CResultHdr& header, const std::string& path)
{
    // Opens the file but writes nothing yet: the caller first adds its sub-headers to the header
    // and then writes it, before any record.
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) Fail(path);
    CProcessingSourceParameters source;
    FillParameters(source, kKindAbsorbance, 3, true);
    header.SetProcessingSourceParameters(source);
}

// The same record object serves every frame, so its report is shown and cleared after each write.
// This happens before the result is tested, so that the reason for a failure reaches the
// interaction service first.
void AppendRecord(CKavFile& file, CResults& record, const std::string& path)
{
    file.SeekToEnd();
    const bool written = record.WriteRecord(file);
    ShowAndClearUserReport(record.GetReport());
    if (!written) Fail(path);
}

// The header again, with the record count and size the records gave it.
void FinishResultsFile(CKavFile& file, CResultHdr& header, int records, const std::string& path)
{
    header.SetRecordCount(records);
    // The second write lands on top of the first. Nothing that lengthens the header may be added
    // once records exist, or it would run over the first of them.
    file.SeekToBegin();
    if (!header.Write(file)) Fail(path);
    file.Close();
    ++g_written;
}

// A results file of a few frames with the parts the processing chain adds: chemical
// definitions and water-line sub-headers, statistics and alignment blocks in each record.
void WriteResultsFile()
{
    const std::string path = SeedPath("results", "processing-parts.rlt");
    CMolSetup co, water;
    co.SetName("Carbon Monoxide");
    co.SetMolecularMass(28.01f);
    co.SetWarningLevel(5.0f);
    water.SetName("Water");
    CClsInput input;
    // The last two lists hold a string for each chemical with a digit for each region. With one
    // region, carbon monoxide has its 1 in the first list and water has its 1 in the second, so
    // the two chemicals take different roles.
    if (!input.SetSetup({co, water}, {{2000.0f, 2200.0f}}, {"1", "0"}, {"0", "1"})) Fail(path + " (CLS input)");
    CWaterLineAlignmentAlgorithmParameters positions;
    positions.SetPositions({2600.0, 2650.5, 2700.25});

    CKavFile file;
    CResultHdr header;
    StartResultsFile(file, header, path);
    header.SetSourceFileName("/data/station/run-0001.dat");
    header.SetChemicalSetupFileName("/data/station/setup.spi");
    // Both parts must be in the header before it is written and before the record is constructed
    // from it below. The || chain stops at the first step that fails.
    if (!SetChemicalDefinitions(header, &input, nullptr) || !SetWaterLineAlignmentParameters(header, positions) ||
        !header.Write(file))
        Fail(path);
    CResultsStatisticsAlgorithm statistics;
    CWaterLineAlignmentAlgorithm alignment;
    // Sized for two arbitrated results, with no CLS chemicals or regions. The loop fills both
    // entries by index, so the first number must cover them.
    CResults record(&header, 2, 0, 0);
    for (int frame = 1; frame <= 3; ++frame) {
        record.SetValid(1);
        record.SetFrameTime(static_cast<uint32_t>(kTime + 60 * frame));
        record.GetArbitratedResults()[0] = CArbitratedResult("Carbon Monoxide", 1.0, 2.0 * frame, 0.5, 1, 0, 0);
        record.GetArbitratedResults()[1] = CArbitratedResult("Water", 1.0, 3.0, 0.5, 1, 0, 0);
        // Only the record is passed; the other inputs are null. It comes after the arbitrated
        // results are filled, because they are what the record has to offer it. The carbon
        // monoxide value changes from frame to frame (2, 4, 6), so the input is not constant.
        statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &record, nullptr);
        statistics.StoreResults(record);
        // The alignment itself is not run; its output is set by hand. Frame 2 is stored as not
        // aligned, so the file holds both outcomes.
        alignment.GetOutput().aligned = frame != 2;
        alignment.StoreResults(record);
        AppendRecord(file, record, path);
    }
    FinishResultsFile(file, header, 3, path);
}

// A results file with the CLS parameters and the parts of the analysis algorithms: CLS region
// blocks (entries for each role), NEA noise, emission-rate and adaptive background filtering
// parts, a few frames.
void WriteAnalysisResultsFile()
{
    const std::string path = SeedPath("results", "cls-and-analysis-parts.rlt");
    CMolSetup co, water;
    co.SetName("Carbon Monoxide");
    water.SetName("Water");
    CClsInput input;
    // Two regions this time, so each string has two digits. Carbon monoxide has 10 and then 01:
    // the first list marks it in the first region, the second list in the second. Water is the
    // reverse, which gives each chemical both roles.
    if (!input.SetSetup({co, water}, {{2000.0f, 2100.0f}, {2100.0f, 2200.0f}}, {"10", "01"}, {"01", "10"}))
        Fail(path + " (CLS input)");
    CEmissionRateAlgorithmParameters emission;
    emission.chemicals.SetTracerName("Sulfur hexafluoride");
    emission.chemicals.SetReleaseRate(0.5f);
    emission.chemicals.SetChemicalName(0, "Carbon Monoxide");
    emission.receptors.SetReceptor(0, {"Fence", 600.0f, 0, 200.0f});
    CAdaptiveBackgroundFilteringAlgorithmParameters filtering;
    filtering.AddChemical("Water");

    CKavFile file;
    CResultHdr header;
    StartResultsFile(file, header, path);
    // These calls only build up the header in memory. They all come before the write below and
    // before the record is made from the header, so that file, header and records agree on which
    // parts are present.
    if (!SetClsParameters(header, &input)) Fail(path + " (CLS parameters)");
    SetNeaNoiseParameters(header, CNeaNoiseAlgorithmParameters());
    SetEmissionRateParameters(header, emission);
    SetAdaptiveBackgroundFilteringParameters(header, filtering);
    if (!header.Write(file)) Fail(path);
    // Room for one arbitrated result, two CLS chemicals and two CLS regions. The averages and the
    // region table below are sized to match the last two.
    CResults record(&header, 1, 2, 2);
    for (int frame = 1; frame <= 3; ++frame) {
        record.SetValid(1);
        record.SetFrameTime(static_cast<uint32_t>(kTime + 60 * frame));
        const std::vector<CClsResultRecord> averages = {CClsResultRecord(2.0 * frame, 0.5, 1.0, 0, 1, 0, 0),
                                                        CClsResultRecord(300.0, 5.0, 1.0, 0, 2, 0, 0)};
        // Only the two diagonal cells get values; the others keep default-constructed records, so
        // the file has both filled and untouched entries.
        CClsRegionTable regions(2, std::vector<CClsResultRecord>(2));
        regions[0][0] = CClsResultRecord(2.0 * frame, 0.5, 1.0, 0, 1, 0, 0);
        regions[1][1] = CClsResultRecord(300.0, 5.0, 1.0, 0, 0, 0, 0);
        record.SetClsResults(&averages, &regions);
        record.InitializeArbitratedResults();
        CNeaNoiseOutput nea;
        nea.SetScanCount(16);
        // Three noise regions are filled, independent of the two CLS regions above. Their first
        // value is 100, 200 and 300 over the three frames.
        for (int r = 0; r < 3; ++r) nea.SetRegionOutput(r, {100.0 * frame, 1.0, -2.0});
        SetNeaNoiseResults(record, nea);
        CEmissionRateOutput rates;
        rates.SetComputed(true);
        rates.SetCapturePercentage(42.5f);
        CEmissionRateChemicalOutput rate;
        rate.SetEmissionRate(0.25 * frame);
        rate.SetReceptorOutput(0, CEmissionRateReceptorOutput(10.0, 5.0, 1e-6, true));
        // The name is the one given to chemical 0 in the emission-rate parameters above; the
        // output is stored under it, so the two spellings must stay the same.
        rates.SetChemicalOutput("Carbon Monoxide", rate);
        // A null block means the record has no emission-rate part; the rates are then left out and
        // the record is still written.
        if (CEmissionRateResults* block = GetEmissionRateResults(record)) block->SetOutput(rates);
        AppendRecord(file, record, path);
    }
    FinishResultsFile(file, header, 3, path);
}

// Setup files: a new set as it is written, the version 2.0 test setup read and written again,
// and that set with every algorithm selected.
void WriteSetupFiles()
{
    CSignalProcessingInformation fresh;
    if (!fresh.WriteToFile(SeedPath("spi", "new-set.spi"), CShownReport())) Fail("new-set.spi");
    ++g_written;
    CSignalProcessingInformation set;
    CUserReport version20;
    // Read from the test data under the source folder, so the program needs the whole source tree,
    // not just the seeds folders. The report is shown even when the read succeeds, so that remarks
    // on a file it accepted are recorded too.
    const bool read20 = set.ReadFromFile(g_root + "/tests/data/processing/version20.spi", version20);
    ShowUserReport(version20);
    if (!read20) Fail("version20.spi (reading)");
    if (!set.WriteToFile(SeedPath("spi", "version20-rewritten.spi"), CShownReport())) Fail("version20-rewritten.spi");
    ++g_written;
    // Every algorithm that can be written selected (one without a setup of its own cannot).
    const std::string path = SeedPath("spi", "all-selected.spi");
    // Selections build up one at a time, and the whole set is written and read back after each. An
    // algorithm that breaks this is deselected again, and the next is tried with those kept so
    // far. If A and C pass and B does not, the set ends with A and C selected.
    for (int i = 0; i < set.GetAlgorithmCount(); ++i) {
        CAlgorithm* algorithm = set.GetAlgorithm(i);
        // An algorithm that is already selected is left as it is and gets no trial of its own.
        if (!algorithm || algorithm->IsSelected()) continue;
        algorithm->SetSelected(true);
        CSignalProcessingInformation back;
        // A recorder for this attempt alone, so that the text printed below belongs to this
        // algorithm and not to an earlier one.
        CRecordingInteraction said;
        CScopedUserInteraction listen(said);
        CUserReport backReport;
        const bool readBack = set.WriteToFile(path, CShownReport()) && back.ReadFromFile(path, backReport);
        ShowUserReport(backReport);
        if (!readBack) {
            // Box texts go in first and status texts after them, so the line printed is the last
            // status text, or the last box when there was no status.
            std::vector<std::string> texts = said.BoxTexts();
            for (const std::string& status : said.StatusTexts()) texts.push_back(status);
            std::fprintf(stderr, "all-selected.spi: %s left out (written selected, it does not read back: %s)\n",
                         algorithm->GetName().c_str(), texts.empty() ? "" : texts.back().c_str());
            algorithm->SetSelected(false);
        }
    }
    // Written once more because the last trial may have left a file with a rejected algorithm
    // still selected in it.
    if (!set.WriteToFile(path, CShownReport())) Fail(path);
    ++g_written;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // the databases are written through Qt SQL
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    // What the readers and writers say goes to a recorder: setups that name reference files
    // not present here draw many boxes.
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    // The loops over kinds rely on the constants being consecutive. Interferograms are not in this
    // one, as they have a writer of their own that varies the sample type instead. One kind,
    // absorbance, carries the zone.
    for (int kind = kKindSingleBeam; kind <= kKindArbitrarySpectrum; ++kind) WriteIdaSpectrum(kind, kind == kKindAbsorbance);
    for (int type = 0; type <= 3; ++type) WriteIdaInterferogram(type);
    for (int type = CSpcWriter::kOld; type <= CSpcWriter::kLittleEndian; ++type) {
        WriteSpc(type, 1, 2);
        WriteSpc(type, 3, 128);
    }
    WriteSpc(CSpcWriter::kLittleEndian, 2, 1); // an interferogram
    for (int kind = kKindInterferogram; kind <= kKindArbitrarySpectrum; ++kind)
        WriteFrameRecords(kind, kind == kKindAbsorbance);
    WriteZoneRecord("eastern-standard.bin", "EST5EDT,M3.2.0,M11.1.0", false);
    // One hour ahead of UTC, with daylight time from the last Sunday of March to the last Sunday
    // of October at 03:00. The final true stores the daylight name, CEST.
    WriteZoneRecord("central-european-summer.bin", "CET-1CEST,M3.5.0,M10.5.0/3", true);
    // Daylight time adds only half an hour here, from +10:30 to +11, and runs from October to
    // April, across the new year. Names made of signs and digits need the angle brackets.
    WriteZoneRecord("lord-howe.bin", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", false);
    // Negative hours put the change on the day before: -2 and -1 mean 22:00 and 23:00 on the
    // Saturday before the last Sunday of March and of October.
    WriteZoneRecord("southern-hemisphere-late.bin", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", true);
    // A rule with no daylight part, so the record is also covered for a zone that never changes.
    WriteZoneRecord("utc.bin", "UTC0", false);
    WriteResultsFile();
    WriteAnalysisResultsFile();
    WriteSetupFiles();
    g_written += WriteStationSeeds(g_root);
    std::printf("%d seed files written\n", g_written);
    return 0;
}
