// Through the user's own door: each case is a macro file run by the program (sorvane started,
// unattended and offscreen, in a copy of the demo run with the macro as its argument), as a user
// who copied the demo would write it. Every file the macro reads stays byte for byte what it
// was, a special file stays what it is, and the program says why in one message naming both
// paths.

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The station's start hands the desktop databases' updaters to processes of their own, which may
// still write under the case's home while its folder goes: the removal is made again until the
// folder is gone, and never throws (a destructor's exception ends the whole program).
void RemoveCaseFolder(const std::string& dir)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code error;
        fs::remove_all(dir, error);
        if (!fs::exists(fs::symlink_status(dir, error))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A fresh folder with the demo run's files under the names the cases use: src.dat (the run),
// bg.bgd (its background), earlier.dat (an earlier run), a.rlt (a results file), links to
// src.dat, a FIFO and a folder.
class CCaseFolder {
public:
    explicit CCaseFolder(const std::string& name)
    {
        m_dir = (fs::temp_directory_path() / ("sorvane-doors-" + std::to_string(::getpid()) + "-" + name)).string();
        RemoveCaseFolder(m_dir);
        fs::create_directories(m_dir + "/sub");
        fs::create_directories(m_dir + "/home");
        const std::string build = SORVANE_BUILD_DIR;
        fs::copy_file(build + "/data/demo-run/demo-run.dat", Path("src.dat"));
        fs::copy_file(build + "/data/demo-run/demo-run.bgd", Path("bg.bgd"));
        fs::copy_file(build + "/data/demo-run/demo-run.dat", Path("earlier.dat"));
        fs::copy_file(std::string(SORVANE_TEST_SOURCE_DIR) + "/tests/data/results/three_frames_v1_17.rlt", Path("a.rlt"));
        fs::create_hard_link(Path("src.dat"), Path("hard.dat"));
        fs::create_symlink(Path("src.dat"), Path("link.dat"));
        ::mkfifo(Path("pipe.txt").c_str(), 0644);
        fs::create_directories(Path("dir.txt"));
        // The demo library's setup, its references named where they are copied.
        fs::create_directories(Path("lib/RefFile"));
        for (const auto& entry : fs::directory_iterator(build + "/data/demo-library/RefFile")) {
            const std::string name = "lib/RefFile/" + entry.path().filename().string();
            fs::copy_file(entry.path(), Path(name));
            m_inputs[name] = Bytes(Path(name));
        }
        std::ofstream(Path("lib/demo.spi"), std::ios::binary)
            << Replaced(Bytes(build + "/data/demo-library/demo.spi"), "<ReferenceLibraryRoot>/RefFile/", Path("lib/RefFile/"));
        for (const char* input : {"src.dat", "bg.bgd", "earlier.dat", "a.rlt", "lib/demo.spi"})
            m_inputs[input] = Bytes(Path(input));
    }
    ~CCaseFolder() { RemoveCaseFolder(m_dir); }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    const std::string& Dir() const { return m_dir; }
    const std::map<std::string, std::string>& Inputs() const { return m_inputs; }

private:
    std::string m_dir;
    std::map<std::string, std::string> m_inputs;
};

// What the program said: its output (each unattended box is a line there) and its status logs.
std::string Said(QProcess& process, const std::string& folder, std::string& output)
{
    output += process.readAll().toStdString();
    std::string said = output;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".log")
            said += Bytes(entry.path().string());
    return said;
}

// Runs the macro with sorvane in the folder until it has said `expected` (or the time is up),
// then ends it as a service manager does; what it said is returned.
std::string RunMacro(const CCaseFolder& folder, const std::string& macro, const std::string& expected,
                     const std::map<std::string, std::string>& extraEnvironment = {})
{
    const std::string macroPath = folder.Path("case.mac");
    std::ofstream(macroPath) << macro;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SORVANE_UNATTENDED", "1");
    environment.insert("HOME", QString::fromStdString(folder.Path("home")));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.Path("home/.config")));
    environment.insert("SORVANE_MACHINE_CONFIG", QString::fromStdString(folder.Path("home/machine")));
    for (const auto& [name, value] : extraEnvironment)
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder.Dir()));
    // SORVANE_DOORS_PROGRAM runs the cases against another build's program (an earlier one, to
    // see them fail there).
    const QString program = qEnvironmentVariableIsSet("SORVANE_DOORS_PROGRAM")
                                ? qEnvironmentVariable("SORVANE_DOORS_PROGRAM")
                                : QString(SORVANE_BUILD_DIR) + "/app/main/sorvane";
    process.start(program,
                  QStringList{QString::fromStdString("-StartIn:" + folder.Dir()), "case.mac"});
    EXPECT_TRUE(process.waitForStarted(10000));
    std::string output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 40000 && process.state() == QProcess::Running &&
           Said(process, folder.Dir(), output).find(expected) == std::string::npos)
        process.waitForReadyRead(200);
    // Whatever the macro would do next, it has had the time to begin.
    process.waitForReadyRead(1000);
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return Said(process, folder.Dir(), output);
}

struct SDoorCase {
    const char* name;
    // The macro; D stands for the case folder, SPI for the demo library's setup.
    std::string macro;
    // One message of the program, D again the folder.
    std::string expected;
};

const std::string kProcess = "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results, \"RESULTS\"), "
                             "FramesToSave_All);\nSetupAlgorithms(0, \"bg.bgd\", \"SPI\");\nStart();\nWait();\n";

const SDoorCase kDoorCases[] = {
    {"results named as the source", Replaced(kProcess, "RESULTS", "src.dat"),
     "The Results data file D/src.dat is the same file as the source file D/src.dat. A run does not write over "
     "it: choose another path."},
    {"results naming the source through ..", Replaced(kProcess, "RESULTS", "sub/../src.dat"),
     "The Results data file D/src.dat is the same file as the source file D/src.dat."},
    {"results naming the source through a hard link", Replaced(kProcess, "RESULTS", "hard.dat"),
     "The Results data file D/hard.dat is the same file as the source file D/src.dat."},
    {"results naming the source through a symbolic link", Replaced(kProcess, "RESULTS", "link.dat"),
     "The Results data file D/link.dat is the same file as the source file D/src.dat."},
    {"results named as an earlier run's data file", Replaced(kProcess, "RESULTS", "earlier.dat"),
     "The data file D/earlier.dat already exists and is kept; the document is not made"},
    {"results named as the run's own background", Replaced(kProcess, "RESULTS", "bg.bgd"),
     "The data file D/bg.bgd already exists and is kept; the document is not made"},
    {"a collection's data file that exists", "NewCollectWithoutProcessing(\"earlier.dat\", FramesToSave_All);\nStart();\n",
     "The data file D/earlier.dat already exists and is kept; the document is not made"},
    {"a collect-and-process data file that exists",
     "NewCollectAndProcess(DataToSave(DataToSave_Results, \"new.rlt\", DataToSave_Interferogram, \"earlier.dat\"), "
     "FramesToSave_All);\nStart();\n",
     "The data file D/earlier.dat already exists and is kept; the document is not made"},
    {"an averaging file named as the source",
     "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results, \"avg-run.rlt\"), FramesToSave_All);\n"
     "SetupAlgorithms(0, \"bg.bgd\", \"SPI\");\n"
     "SetupConcentrationAveraging(1, ConcentrationAveragingWindowType_Continuous, 1, \"src.dat\", 5, "
     "ConcentrationAveragingUnits_Minutes, ConcentrationAveragingTime_00_00, ConcentrationAveragingTime_00_00);\n"
     "Start();\nWait();\n",
     "The averaging file src.dat is the same file as the source file D/src.dat. Concentration averaging does not "
     "write over it: choose another path."},
    // Unattended, a file already there is kept before the setup names it as a reference.
    {"a saved absorbance file named as a CLS reference",
     "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results, \"ref-run.rlt\", DataToSave_Absorbance, "
     "\"lib/RefFile/methane.dat\"), FramesToSave_All);\nSetupAlgorithms(0, \"bg.bgd\", \"lib/demo.spi\");\nStart();\nWait();\n",
     "The Absorbance data file D/lib/RefFile/methane.dat already exists and is kept; the document is not made"},
    {"a conversion onto its own results", "ConvertResultsToDelimitedAsciiText(\"a.rlt\", \"a.rlt\");\n",
     "The text file D/a.rlt is the same file as the results file D/a.rlt. The conversion does not write over it: "
     "choose another path."},
    {"a conversion onto a FIFO", "ConvertResultsToDelimitedAsciiText(\"a.rlt\", \"pipe.txt\");\n",
     "The text file D/pipe.txt is a FIFO, not a file. The conversion does not write over it: choose another path."},
    {"a conversion onto a folder", "ConvertResultsToDelimitedAsciiText(\"a.rlt\", \"dir.txt\");\n",
     "The text file D/dir.txt is a directory, not a file. The conversion does not write over it: choose another "
     "path."},
};

class Doors : public testing::TestWithParam<SDoorCase> {};

TEST_P(Doors, TheMacroLeavesEveryInputAsItWasAndSaysWhyNamingBothPaths)
{
    const SDoorCase& c = GetParam();
    CCaseFolder folder(std::to_string(&c - kDoorCases));
    const std::string spi = std::string(SORVANE_BUILD_DIR) + "/data/demo-library/demo.spi";
    const std::string macro = Replaced(Replaced(c.macro, "SPI", spi), "D/", folder.Dir() + "/");
    const std::string expected = Replaced(c.expected, "D/", folder.Dir() + "/");
    const std::string said = RunMacro(folder, macro, expected);

    EXPECT_NE(said.find(expected), std::string::npos) << "the program said:\n" << said;
    for (const auto& [name, bytes] : folder.Inputs())
        EXPECT_TRUE(Bytes(folder.Path(name)) == bytes) << name << " changed: " << fs::file_size(folder.Path(name))
                                                        << " bytes, was " << bytes.size();
    struct stat pipe {};
    EXPECT_TRUE(::stat(folder.Path("pipe.txt").c_str(), &pipe) == 0 && S_ISFIFO(pipe.st_mode)) << "the FIFO stays";
    EXPECT_TRUE(fs::is_directory(folder.Path("dir.txt"))) << "the folder stays";
    EXPECT_TRUE(fs::is_symlink(folder.Path("link.dat")));
}

INSTANTIATE_TEST_SUITE_P(Macros, Doors, testing::ValuesIn(kDoorCases),
                         [](const testing::TestParamInfo<SDoorCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// --- the names the station chooses itself: its temporary file and a long name --------------------

// A run whose results are then converted (so that the program says when the results are whole).
// R stands for the results file's name; a link to the run's source may be planted first.
struct SNameCase {
    const char* name;
    std::string results;
    // A link to src.dat planted at this name in the folder before the run (none when empty).
    std::string plantedLink;
};

const SNameCase kNameCases[] = {
    // The temporary name a careless writer would choose for new.rlt, guessed and planted by
    // anyone who can write the results folder.
    {"a symlink planted at the temporary name", "new.rlt", ".new.rlt.creating"},
    // The file system takes names up to 255 bytes; a temporary name built from it would not fit.
    {"a 250-character results name", std::string(246, 'r') + ".rlt", ""},
};

void PrintTo(const SNameCase& c, std::ostream* os) { *os << c.name; }

class DoorsNames : public testing::TestWithParam<SNameCase> {};

TEST_P(DoorsNames, TheRunWritesItsResultsWholeAndNothingElse)
{
    const SNameCase& c = GetParam();
    CCaseFolder folder(c.plantedLink.empty() ? "long-name" : "planted-link");
    if (!c.plantedLink.empty()) { ASSERT_EQ(::symlink(folder.Path("src.dat").c_str(), folder.Path(c.plantedLink).c_str()), 0); }
    const std::string spi = std::string(SORVANE_BUILD_DIR) + "/data/demo-library/demo.spi";
    // The name on a line of its own: a macro line holds up to 255 characters.
    const std::string macro = "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results,\n\"" + c.results +
                              "\"),\nFramesToSave_All);\nSetupAlgorithms(0, \"bg.bgd\", \"" + spi +
                              "\");\nStart();\nWait();\nConvertResultsToDelimitedAsciiText(\n\"" + c.results +
                              "\",\n\"done.txt\");\n";
    const std::string said = RunMacro(folder, macro, "Conversion complete");

    EXPECT_NE(said.find("Conversion complete"), std::string::npos) << "the program said:\n" << said;
    for (const auto& [name, bytes] : folder.Inputs())
        EXPECT_TRUE(Bytes(folder.Path(name)) == bytes) << name << " changed: " << fs::file_size(folder.Path(name))
                                                        << " bytes, was " << bytes.size();
    const fs::file_status results = fs::symlink_status(folder.Path(c.results));
    EXPECT_TRUE(fs::is_regular_file(results)) << "the results file is a file of its own";
    EXPECT_GT(fs::file_size(folder.Path("done.txt")), 0u);
    if (!c.plantedLink.empty()) { EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.Path(c.plantedLink)))); }
}

INSTANTIATE_TEST_SUITE_P(Macros, DoorsNames, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<SNameCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// --- Outputs over files the station did not make ------------------------------------------------
// Each kind of output (a saved absorbance, an averaging file, a conversion's text) named as an
// earlier run's results file, as a text file, as the running macro and as the status log:
// unattended, the file stays byte for byte what it was and the program says why.

struct SKeptCase {
    const char* name;
    // The macro (D the case folder, SPI the demo library's setup) and one message of the program.
    std::string macro;
    std::string expected;
    // The file the output named: kept.
    std::string target;
};

std::string SavingAbsorbanceAs(const std::string& name)
{
    return "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results, \"abs-run.rlt\", DataToSave_Absorbance, "
           "\"" + name + "\"), FramesToSave_All);\nSetupAlgorithms(0, \"bg.bgd\", \"SPI\");\nStart();\nWait();\n";
}

std::string AveragingInto(const std::string& name)
{
    return "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results, \"avg-run.rlt\"), FramesToSave_All);\n"
           "SetupAlgorithms(0, \"bg.bgd\", \"SPI\");\n"
           "SetupConcentrationAveraging(1, ConcentrationAveragingWindowType_Continuous, 1, \"" + name + "\", 5, "
           "ConcentrationAveragingUnits_Minutes, ConcentrationAveragingTime_00_00, ConcentrationAveragingTime_00_00);\n"
           "Start();\nWait();\n";
}

std::string ConvertingInto(const std::string& name)
{
    return "ConvertResultsToDelimitedAsciiText(\"a.rlt\", \"" + name + "\");\n";
}

// The station's first status log in a fresh machine store, in the folder it started in.
const std::string kLog = "kav0001.log";

const SKeptCase kKeptCases[] = {
    {"a saved absorbance over an earlier run's results", SavingAbsorbanceAs("earlier.rlt"),
     "The Absorbance data file D/earlier.rlt already exists and is kept; the document is not made", "earlier.rlt"},
    {"an averaging file over an earlier run's results", AveragingInto("earlier.rlt"),
     "The averaging file earlier.rlt already exists and is kept; the run does not start", "earlier.rlt"},
    {"a saved absorbance over an earlier text", SavingAbsorbanceAs("earlier.txt"),
     "The Absorbance data file D/earlier.txt already exists and is kept; the document is not made", "earlier.txt"},
    {"an averaging file over an earlier text", AveragingInto("earlier.txt"),
     "The averaging file earlier.txt already exists and is kept; the run does not start", "earlier.txt"},
    {"a conversion over an earlier run's results", ConvertingInto("earlier.rlt"),
     "The text file D/earlier.rlt already holds a results file. The conversion does not replace it unasked: the file "
     "is kept; choose another path.",
     "earlier.rlt"},
    {"a saved absorbance over the running macro", SavingAbsorbanceAs("case.mac"),
     "The Absorbance data file D/case.mac is the same file as the running macro D/case.mac. A run does not write over "
     "it: choose another path.",
     "case.mac"},
    {"an averaging file over the running macro", AveragingInto("case.mac"),
     "The averaging file case.mac is the same file as the running macro D/case.mac. Concentration averaging does not "
     "write over it: choose another path.",
     "case.mac"},
    {"a conversion over the running macro", ConvertingInto("case.mac"),
     "The text file D/case.mac is the same file as the running macro D/case.mac. The conversion does not write over "
     "it: choose another path.",
     "case.mac"},
    {"a saved absorbance over the status log", SavingAbsorbanceAs(kLog),
     "The Absorbance data file D/" + kLog + " is the same file as the status log D/" + kLog +
         ". A run does not write over it: choose another path.",
     kLog},
    {"an averaging file over the status log", AveragingInto(kLog),
     "The averaging file " + kLog + " is the same file as the status log D/" + kLog +
         ". Concentration averaging does not write over it: choose another path.",
     kLog},
    {"a conversion over the status log", ConvertingInto(kLog),
     "The text file D/" + kLog + " is the same file as the status log D/" + kLog +
         ". The conversion does not write over it: choose another path.",
     kLog},
    {"a conversion over an earlier conversion's text", ConvertingInto("earlier.txt"),
     "The text file D/earlier.txt already holds data this run did not make. The conversion does not replace it "
     "unasked: the file is kept; choose another path.",
     "earlier.txt"},
};

class DoorsKeep : public testing::TestWithParam<SKeptCase> {};

TEST_P(DoorsKeep, AnOutputNeverReplacesAFileItDidNotMakeUnasked)
{
    const SKeptCase& c = GetParam();
    CCaseFolder folder("kept-" + std::to_string(&c - kKeptCases));
    fs::copy_file(folder.Path("a.rlt"), folder.Path("earlier.rlt"));
    const std::string earlierText = "\"an earlier conversion's text\"\n";
    std::ofstream(folder.Path("earlier.txt")) << earlierText;
    const std::string spi = std::string(SORVANE_BUILD_DIR) + "/data/demo-library/demo.spi";
    const std::string macro = Replaced(Replaced(c.macro, "SPI", spi), "D/", folder.Dir() + "/");
    const std::string expected = Replaced(c.expected, "D/", folder.Dir() + "/");
    const std::string said = RunMacro(folder, macro, expected);

    EXPECT_NE(said.find(expected), std::string::npos) << "the program said:\n" << said;
    for (const auto& [name, bytes] : folder.Inputs())
        EXPECT_TRUE(Bytes(folder.Path(name)) == bytes) << name << " changed";
    const std::string target = Bytes(folder.Path(c.target));
    if (c.target == "earlier.rlt") {
        EXPECT_TRUE(target == Bytes(folder.Path("a.rlt"))) << "the earlier results: " << target.size() << " bytes";
    }
    if (c.target == "case.mac") {
        EXPECT_EQ(target, macro) << "the running macro";
    }
    if (c.target == kLog) {
        // The log only grows: what it said is still in it, and no data was written into it.
        EXPECT_NE(target.find(expected), std::string::npos) << "the status log holds:\n" << target;
        EXPECT_EQ(target.find('\0'), std::string::npos) << "the status log holds data";
    }
    if (c.target == "earlier.txt") {
        EXPECT_EQ(target, earlierText) << "a text the run did not make";
    }
}

INSTANTIATE_TEST_SUITE_P(Macros, DoorsKeep, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<SKeptCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// --- Files the station has open only to look at ---------------------------------------------------
// A document opened for viewing and a station's definition file followed are files the station
// reads while they are open: no output is written over them, whatever they hold, and the program
// names the open file. The macro opens them first, as the user's File Open does.

struct SHeldCase {
    const char* name;
    // The macro (D the case folder, SPI the demo library's setup) and one message of the program.
    std::string macro;
    std::string expected;
    // The file the output named, and that must stay as it was when the output came.
    std::string target;
};

const SHeldCase kHeldCases[] = {
    {"a conversion over a followed station's definition file",
     "Open(\"station.rad\");\n" + ConvertingInto("station.rad"),
     "The text file D/station.rad is the same file as the followed remote access definition file D/station.rad. The "
     "conversion does not write over it: choose another path.",
     "station.rad"},
    {"a conversion over a results file open for viewing", "Open(\"earlier.rlt\");\n" + ConvertingInto("earlier.rlt"),
     "The text file D/earlier.rlt is the same file as the open document D/earlier.rlt. The conversion does not write "
     "over it: choose another path.",
     "earlier.rlt"},
    // An absorbance file made by a first run, then opened to look at: a second run saving its
    // absorbance under that name would replace it (an earlier output of its own kind) under the
    // window that shows it.
    {"a saved absorbance over an absorbance file open for viewing",
     SavingAbsorbanceAs("abs.dat") + "Open(\"abs.dat\");\n" +
         Replaced(SavingAbsorbanceAs("abs.dat"), "abs-run.rlt", "abs-run-2.rlt"),
     "The Absorbance data file D/abs.dat is the same file as the open document D/abs.dat. A run does not write over "
     "it: choose another path.",
     ""},
};

void PrintTo(const SHeldCase& c, std::ostream* os) { *os << c.name; }

class DoorsHeld : public testing::TestWithParam<SHeldCase> {};

TEST_P(DoorsHeld, AnOutputNeverGoesOverAFileTheStationHasOpen)
{
    const SHeldCase& c = GetParam();
    CCaseFolder folder("held-" + std::to_string(&c - kHeldCases));
    fs::copy_file(folder.Path("a.rlt"), folder.Path("earlier.rlt"));
    // A station's definition file: its header, no records.
    std::string header(520, '\0');
    header.replace(0, 24, "Remote Access Definition");
    header[32] = 2;
    std::ofstream(folder.Path("station.rad"), std::ios::binary) << header;
    const std::string before = c.target.empty() ? std::string() : Bytes(folder.Path(c.target));
    const std::string spi = std::string(SORVANE_BUILD_DIR) + "/data/demo-library/demo.spi";
    const std::string macro = Replaced(Replaced(c.macro, "SPI", spi), "D/", folder.Dir() + "/");
    const std::string expected = Replaced(c.expected, "D/", folder.Dir() + "/");
    const std::string said = RunMacro(folder, macro, expected);

    EXPECT_NE(said.find(expected), std::string::npos) << "the program said:\n" << said;
    for (const auto& [name, bytes] : folder.Inputs())
        EXPECT_TRUE(Bytes(folder.Path(name)) == bytes) << name << " changed";
    if (!c.target.empty())
        EXPECT_TRUE(Bytes(folder.Path(c.target)) == before) << c.target << " changed";
    else
        EXPECT_FALSE(fs::exists(folder.Path("abs-run-2.rlt"))) << "the second run was made";
}

INSTANTIATE_TEST_SUITE_P(Macros, DoorsHeld, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<SHeldCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A results file of many records: the three records of a stored file, again and again.
bool WriteLongResultsFile(const std::string& path, int records)
{
    const std::string source = std::string(SORVANE_TEST_SOURCE_DIR) + "/tests/data/results/three_frames_v1_17.rlt";
    CKavFile in;
    CResultHdr header;
    if (!in.Open(source, CFile::modeRead) || !header.Read(in))
        return false;
    const size_t start = static_cast<size_t>(header.GetSizeOnFile());
    const size_t size = static_cast<size_t>(header.GetRecordSize());
    const std::string bytes = Bytes(source);
    if (size == 0 || bytes.size() < start + 3 * size)
        return false;
    CKavFile out;
    header.SetRecordCount(records);
    if (!out.Open(path, CFile::modeCreate | CFile::modeReadWrite) || !header.Write(out))
        return false;
    out.Close();
    std::ofstream tail(path, std::ios::binary | std::ios::app);
    for (int written = 0; written < records; written += 3)
        tail.write(bytes.data() + start, static_cast<std::streamsize>(std::min(3, records - written) * size));
    return tail.good();
}

// A conversion to a disk that fills: the failure is said, "Conversion complete" is not, and no
// part of a text takes the name (nor is a temporary file left).
TEST(DoorsFullDisk, AConversionThatCannotBeWrittenWholeIsSaidAndLeavesNoPartOfIt)
{
    CCaseFolder folder("full-disk");
    const std::string disk = folder.Path("disk");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (mount needs privileges)";
    {
        // All the space taken: the text, longer than the earlier one's room, does not fit.
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(1024, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
        }
    }
    ASSERT_TRUE(WriteLongResultsFile(folder.Path("long.rlt"), 60));

    const std::string said = RunMacro(folder, "ConvertResultsToDelimitedAsciiText(\"long.rlt\", \"disk/out.txt\");\n",
                                      "The disk is full.");
    const bool made = fs::exists(disk + "/out.txt");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disk))
        left.push_back(entry.path().filename().string());
    ::umount(disk.c_str());

    EXPECT_NE(said.find("Error occurred writing file  / File: " + disk + "/out.txt /  I/O Error 13: The disk is full."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Conversion complete"), std::string::npos) << said;
    EXPECT_FALSE(made) << "no part of a text takes the name";
    EXPECT_EQ(left, std::vector<std::string>{"filler"}) << "no temporary file is left beside it";
}

} // namespace

// --- a station's definition file opened while the bus calls the station ---------------------------

namespace {

// A session bus of the test's own, for the program started with its address.
class CCaseBus {
public:
    CCaseBus()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(10000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!m_daemon.canReadLine() && clock.elapsed() < 10000)
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_name = QStringLiteral("sorvane-doors-bus-%1").arg(::getpid());
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_name));
    }
    ~CCaseBus()
    {
        m_connection.reset();
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool IsConnected() const { return m_connection && m_connection->isConnected(); }
    const QString& Address() const { return m_address; }
    bool StationOnTheBus() { return m_connection->interface()->isServiceRegistered("Sorvane.Document").value(); }
    // A call the station answers at once when its window's thread is free (a text of no known
    // form: answered false), waited for at most the given time.
    QDBusMessage Probe(int waitMs)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("Sorvane.Document", "/Sorvane", "Sorvane.Document", "Execute");
        call << QStringLiteral("[noop()]");
        call.setAutoStartService(false);
        return m_connection->call(call, QDBus::Block, waitMs);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_connection;
};

// A station's definition file of the given length: its header, the records given (index, path,
// D standing for the case folder) as open documents, holes everywhere else.
void WriteDefinitionFile(const std::string& path, int64_t length, const std::vector<std::pair<int64_t, std::string>>& records)
{
    constexpr int64_t kHeader = 520, kRecord = 288;
    std::string header(kHeader, '\0');
    header.replace(0, 24, "Remote Access Definition");
    header[32] = 2;  // the version
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, header.data(), header.size(), 0), kHeader);
    for (const auto& [index, name] : records) {
        std::string record(kRecord, '\0');
        record.replace(0, name.size(), name);
        record[260] = 1;  // open
        EXPECT_EQ(::pwrite(fd, record.data(), record.size(), kHeader + index * kRecord), kRecord);
    }
    EXPECT_EQ(::ftruncate(fd, length), 0);
    ::close(fd);
}

// What the file holds where it holds anything (its header and records), with its length.
std::string WrittenParts(const std::string& path, const std::vector<std::pair<int64_t, std::string>>& records)
{
    std::ifstream in(path, std::ios::binary);
    std::string parts = std::to_string(fs::file_size(path)) + ":";
    std::vector<int64_t> offsets{0};
    for (const auto& record : records)
        offsets.push_back(520 + record.first * 288);
    for (int64_t offset : offsets) {
        std::string bytes(offset == 0 ? 520 : 288, '\0');
        in.seekg(offset);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        parts += bytes;
    }
    return parts;
}

struct SDefinitionFileCase {
    const char* name;
    int64_t length;
    std::vector<std::pair<int64_t, std::string>> openRecords;
    // The program's message once the open has ended, D the case folder.
    std::string ended;
};

constexpr int64_t kGigabyteOfRecords = 3728270;  // 520 + 288 * 3728270 bytes: just over 1 GiB
constexpr int64_t kWholeGigabyte = 520 + 288 * kGigabyteOfRecords;

const SDefinitionFileCase kDefinitionFileCases[] = {
    {"a sparse gigabyte", kWholeGigabyte, {},
     "Opening D/huge.rad ended after 3728270 of 3728270 records: 0 documents opened."},
    {"a sparse gigabyte cut inside a record", int64_t(1) << 30, {},
     "The remote access definition file D/huge.rad ends inside its record 3728269 (1073741824 bytes): it is damaged "
     "or was not written whole. The records before it are read."},
    {"a sparse gigabyte naming itself", kWholeGigabyte, {{0, "D/huge.rad"}, {kGigabyteOfRecords - 1, "D/huge.rad"}},
     "The remote access definition file D/huge.rad lists D/huge.rad as an open document, but it is no data or results "
     "file (.rlt, .dat, .bgd, .spc): it is not opened."},
};

class DoorsDefinitionFile : public testing::TestWithParam<SDefinitionFileCase> {};

// The macro opens the file; meanwhile the bus calls the station one call after another, each
// waited for at most 10 s. Every call is answered, the open ends saying what it found, and the
// file stays as it was.
TEST_P(DoorsDefinitionFile, TheOpenEndsAndTheBusIsAnsweredAllTheWhile)
{
    const SDefinitionFileCase& c = GetParam();
    CCaseFolder folder("rad-" + std::to_string(&c - kDefinitionFileCases));
    const std::string rad = folder.Path("huge.rad");
    std::vector<std::pair<int64_t, std::string>> records;
    for (const auto& [index, name] : c.openRecords)
        records.emplace_back(index, Replaced(name, "D/", folder.Dir() + "/"));
    WriteDefinitionFile(rad, c.length, records);
    const std::string before = WrittenParts(rad, records);
    const std::string ended = Replaced(c.ended, "D/", folder.Dir() + "/");

    CCaseBus bus;
    ASSERT_TRUE(bus.IsConnected()) << "dbus-daemon did not start";
    std::ofstream(folder.Path("case.mac")) << "Open(\"" << rad << "\");\n";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SORVANE_UNATTENDED", "1");
    environment.insert("HOME", QString::fromStdString(folder.Path("home")));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.Path("home/.config")));
    environment.insert("SORVANE_MACHINE_CONFIG", QString::fromStdString(folder.Path("home/machine")));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    QProcess station;
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.setProcessEnvironment(environment);
    station.setWorkingDirectory(QString::fromStdString(folder.Dir()));
    station.start(qEnvironmentVariableIsSet("SORVANE_DOORS_PROGRAM") ? qEnvironmentVariable("SORVANE_DOORS_PROGRAM")
                                                                      : QString(SORVANE_BUILD_DIR) + "/app/main/sorvane",
                  QStringList{QString::fromStdString("-StartIn:" + folder.Dir()), "case.mac"});
    ASSERT_TRUE(station.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (!bus.StationOnTheBus() && clock.elapsed() < 60000 && station.state() == QProcess::Running)
        station.waitForReadyRead(100);
    std::string output;
    ASSERT_TRUE(bus.StationOnTheBus()) << "the station did not take its bus name:\n" << Said(station, folder.Dir(), output);

    // Calls until the open has ended, five at least; the open runs meanwhile (the macro starts it
    // as the station begins).
    int calls = 0;
    std::vector<std::string> unanswered;
    bool done = false;
    clock.restart();
    while ((!done || calls < 5) && clock.elapsed() < 240000) {
        const QDBusMessage reply = bus.Probe(10000);
        ++calls;
        if (reply.type() != QDBusMessage::ReplyMessage)
            unanswered.push_back("call " + std::to_string(calls) + ": " + reply.errorName().toStdString() + " " +
                                 reply.errorMessage().toStdString());
        done = Said(station, folder.Dir(), output).find(ended) != std::string::npos;
    }
    station.terminate();
    if (!station.waitForFinished(15000)) {
        station.kill();
        station.waitForFinished(5000);
    }
    const std::string said = Said(station, folder.Dir(), output);

    EXPECT_TRUE(unanswered.empty()) << unanswered.size() << " of " << calls << " calls unanswered:\n"
                                    << testing::PrintToString(unanswered);
    EXPECT_NE(said.find(ended), std::string::npos) << "the program said:\n" << said;
    EXPECT_TRUE(WrittenParts(rad, records) == before) << "the definition file changed";
}

INSTANTIATE_TEST_SUITE_P(Macros, DoorsDefinitionFile, testing::ValuesIn(kDefinitionFileCases),
                         [](const testing::TestParamInfo<SDefinitionFileCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
