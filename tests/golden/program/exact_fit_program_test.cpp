// Noise-free absorbances that are exact multiples of the demo library's carbon monoxide
// reference, processed by the sorvane program on a macro, as a user processes a file: a
// two-region setup (2050-2180 and 2190-2260 cm-1) with carbon monoxide and nitrous oxide, the
// demo setup's roles in those regions. Some of these fits leave no residual at all (variance
// exactly 0, so every uncertainty is 0): such a region is exact, not broken, and its gas must
// come out at its amount, not as 0 and invalid.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "platform/user_interaction.h"
#include "reports/lookups/results_lookups.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::string kBuild = SORVANE_BUILD_DIR;
const std::string kReferences = kBuild + "/data/demo-library/RefFile/";

// Amounts in ppm*m, one frame each: 150, and half and twice the 100 ppm*m reference (the
// absorbance then carries no rounding of its own), whose fits leave no residual at all: 200
// with the square matrix's inversion, both with the symmetric factorisation it replaced.
const double kAmounts[] = {150.0, 50.0, 200.0};
constexpr int kFrames = static_cast<int>(std::size(kAmounts));

// Carbon monoxide analyte in region 0 and interferent in region 1, nitrous oxide the other way
// round; the reference files by their absolute paths.
std::string TwoRegionSetup()
{
    auto chemical = [](const char* name, const char* cas, const char* mass, const char* file) {
        return std::string(name) + "\n" + cas + "\n" + mass + " 0.00\n" + kReferences + file +
               "\n100.00 3.00\n50.00 100.00 2 3\n\n";
    };
    return "Script(Version_2.1)\n\n[GENERAL_PARAMETERS]\n1\n0\n\n[WATER_LINE_ALIGNMENT_PARAMETERS]\n1\n\n"
           "[CLS_SETUP_PARAMETERS]\n\n2\n0\n\n" +
           chemical("Carbon monoxide", "630-08-0", "28.01", "carbon_monoxide.dat") +
           chemical("Nitrous oxide", "10024-97-2", "44.01", "nitrous_oxide.dat") +
           "2\n\n2050.00 2180.00\n2190.00 2260.00\n\n10\n01\n\n01\n10\n\n296\n760\n";
}

// One absorbance frame per amount: the reference's own points times amount / 100, on its grid.
bool WriteAbsorbanceFrames(const std::string& path)
{
    CAbsorbance reference;
    if (!reference.ReadFromFile(kReferences + "carbon_monoxide.dat")) return false;
    CAbsorbance frame;
    frame.GetSourceParameters() = reference.GetSourceParameters();
    frame.GetSourceParameters().Acquisition().SetStopScan(kFrames);
    const uint32_t points = reference.GetPointCount();
    if (!frame.AllocateData(static_cast<int>(points))) return false;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    if (!frame.WriteSourceHeader(file, path)) return false;
    for (int k = 0; k < kFrames; ++k) {
        for (uint32_t i = 0; i < points; ++i) (*frame.GetData())[i] = kAmounts[k] / 100.0 * (*reference.GetData())[i];
        frame.SetComputed(1);
        frame.SetValid(1);
        frame.GetScanHeader().SetScanNumber(static_cast<uint16_t>(k + 1));
        frame.GetScanHeader().SetScanTime(1748844000 + 60 * k);
        if (!frame.WriteFrame(file, path)) return false;
    }
    file.Close();
    return true;
}

int RecordsIn(const std::string& path)
{
    CResultsFileReader reader;
    if (reader.OpenHeader(path) != CResultsFileReader::kOk) return 0;
    return reader.GetHeader().GetRecordCount();
}

// Sorvane started in the folder on the macro, unattended and without a window, from a fresh
// profile in the folder and on a session bus of its own (a station already on the caller's
// bus would be handed the macro); ended as on SIGTERM once the results file holds `records`
// records or after the limit. False when it could not be started.
bool RunMacro(const std::string& folder, const std::string& macro, const std::string& results, int records)
{
    const std::string pidFile = folder + "/sorvane.pid";
    const std::string home = folder + "/home";
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const std::string& setting :
         {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
          "XDG_STATE_HOME=" + home + "/.local/state", "SORVANE_MACHINE_CONFIG=" + home + "/machine",
          std::string("QT_QPA_PLATFORM=offscreen"), std::string("SORVANE_UNATTENDED=1")})
        environment.push_back(setting);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {"dbus-run-session", "--", "sh", "-c", "echo $$ > \"$1\"; exec \"$2\" \"$3\" \"$4\"",
                                          "sh", pidFile, kBuild + "/app/main/sorvane", "-StartIn:" + folder, macro};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string output = folder + "/sorvane.out";
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        if (!freopen(output.c_str(), "w", stdout) || !freopen(output.c_str(), "a", stderr)) _exit(127);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    for (int tick = 0; tick < 1200 && !ended; ++tick) {
        if (RecordsIn(results) >= records) break;
        ended = waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        // The station, by the process id it wrote: its bus ends with it.
        pid_t station = 0;
        std::ifstream(pidFile) >> station;
        if (station > 0) kill(station, SIGTERM);
        for (int tick = 0; tick < 300 && !ended; ++tick) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended) {
            if (station > 0) kill(station, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    return true;
}

} // namespace

TEST(GoldenProgram, AnExactFitKeepsItsGasThroughAMacro)
{
    CTestSandbox box;
    CRecordingInteraction quiet;
    CScopedUserInteraction install(quiet);
    ASSERT_TRUE(WriteAbsorbanceFrames(box.Path("carbon-monoxide.dat")));
    std::ofstream(box.Path("two-regions.spi")) << TwoRegionSetup();
    std::ofstream(box.Path("quantify.mac")) << "NewProcessDataFromFile(\"carbon-monoxide.dat\",\n"
                                               "    DataToSave(DataToSave_Results, \"carbon-monoxide.rlt\"),\n"
                                               "    FramesToSave_All);\n"
                                               "SetupAlgorithms(0, \"\", \"two-regions.spi\");\n"
                                               "Start();\n"
                                               "Wait();\n";
    const std::string results = box.Path("carbon-monoxide.rlt");
    ASSERT_TRUE(RunMacro(box.Dir(), "quantify.mac", results, kFrames));

    CResultsFileReader reader;
    ASSERT_EQ(reader.Open(results), CResultsFileReader::kOk) << ReadTextFile(box.Path("sorvane.out"));
    ASSERT_EQ(reader.GetRecordCount(), kFrames) << ReadTextFile(box.Path("sorvane.out"));
    int exactFits = 0;
    for (int k = 0; k < kFrames; ++k) {
        const double amount = kAmounts[k];
        SCOPED_TRACE(std::to_string(amount) + " ppm*m");
        ASSERT_TRUE(reader.ReadFrame(k + 1));
        const CResults& record = reader.GetRecord();
        ASSERT_EQ(record.GetClsAverages().size(), 2u);
        const CClsResultRecord& co = record.GetClsAverages()[0];
        EXPECT_NEAR(co.GetConcentration(), amount, 1e-9 * amount);
        EXPECT_EQ(co.GetInvalid(), 0);
        EXPECT_EQ(co.GetBelowDetectionLimit(), 0);
        EXPECT_EQ(record.GetClsAverages()[1].GetInvalid(), 0);
        // Region 0, where carbon monoxide is the analyte: both chemicals' results stand.
        const CClsRegionTable& regions = record.GetClsRegionResults();
        const CClsResultRecord& coRegion = regions[0][0];
        EXPECT_NEAR(coRegion.GetConcentration(), amount, 1e-9 * amount);
        EXPECT_EQ(coRegion.GetInvalid(), 0);
        EXPECT_EQ(regions[1][0].GetInvalid(), 0);
        EXPECT_NEAR(regions[1][0].GetConcentration(), 0.0, 1e-9 * amount);
        if (coRegion.GetUncertainty() == 0.0) ++exactFits;
    }
    // The case this test is for: at least one frame whose fit left no residual (were there none,
    // the amounts would have to be chosen anew).
    EXPECT_GE(exactFits, 1) << "no exact fit among the frames";
}
