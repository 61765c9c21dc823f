// Through the user's own door: each case is a macro file run by the program (sorvane started,
// unattended and offscreen, in a copy of the demo run with the macro as its argument), as a user
// who copied the demo would write it. Every file the macro reads stays byte for byte what it
// was, a special file stays what it is, and the program says why in one message naming both
// paths.

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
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

// A fresh folder with the demo run's files under the names the cases use: src.dat (the run),
// bg.bgd (its background), earlier.dat (an earlier run), a.rlt (a results file), links to
// src.dat, a FIFO and a folder.
class CCaseFolder {
public:
    explicit CCaseFolder(const std::string& name)
    {
        m_dir = (fs::temp_directory_path() / ("sorvane-doors-" + std::to_string(::getpid()) + "-" + name)).string();
        fs::remove_all(m_dir);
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
    ~CCaseFolder() { fs::remove_all(m_dir); }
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
    {"a saved absorbance file named as a CLS reference",
     "NewProcessDataFromFile(\"src.dat\", DataToSave(DataToSave_Results, \"ref-run.rlt\", DataToSave_Absorbance, "
     "\"lib/RefFile/methane.dat\"), FramesToSave_All);\nSetupAlgorithms(0, \"bg.bgd\", \"lib/demo.spi\");\nStart();\nWait();\n",
     "The Absorbance data file D/lib/RefFile/methane.dat is the same file as the Methane reference spectrum "
     "D/lib/RefFile/methane.dat. A run does not write over it: choose another path."},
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

// --- Outputs over files the station did not make ------------------------------------------------
// Each kind of output (a saved absorbance, an averaging file, a conversion's text) named as an
// earlier run's results file, as the running macro and as the status log: unattended, the file
// stays byte for byte what it was and the program says why. A conversion over an earlier
// conversion's text replaces it as before.

struct SKeptCase {
    const char* name;
    // The macro (D the case folder, SPI the demo library's setup) and one message of the program.
    std::string macro;
    std::string expected;
    // The file the output named.
    std::string target;
    // The output replaces it (an earlier output of its own kind); otherwise it is kept.
    bool replaced = false;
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
     "The Absorbance data file D/earlier.rlt already holds a results file. A run does not replace it unasked: the file "
     "is kept; choose another path.",
     "earlier.rlt"},
    {"an averaging file over an earlier run's results", AveragingInto("earlier.rlt"),
     "The averaging file earlier.rlt already holds a results file. Concentration averaging does not replace it "
     "unasked: the file is kept; choose another path.",
     "earlier.rlt"},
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
    {"a conversion over an earlier conversion's text", ConvertingInto("earlier.txt"), "Conversion complete",
     "earlier.txt", true},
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
    if (c.target == "earlier.rlt")
        EXPECT_TRUE(target == Bytes(folder.Path("a.rlt"))) << "the earlier results: " << target.size() << " bytes";
    if (c.target == "case.mac")
        EXPECT_EQ(target, macro) << "the running macro";
    if (c.target == kLog) {
        // The log only grows: what it said is still in it, and no data was written into it.
        EXPECT_NE(target.find(expected), std::string::npos) << "the status log holds:\n" << target;
        EXPECT_EQ(target.find('\0'), std::string::npos) << "the status log holds data";
    }
    if (c.replaced)
        EXPECT_NE(target, earlierText) << "an earlier output of the same kind is replaced, as before";
}

INSTANTIATE_TEST_SUITE_P(Macros, DoorsKeep, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<SKeptCase>& info) {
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

// A conversion to a disk that fills: the failure is said, "Conversion complete" is not, and the
// text file that was there stays whole (nothing cut short takes its place).
TEST(DoorsFullDisk, AConversionThatCannotBeWrittenWholeIsSaidAndKeepsTheEarlierText)
{
    CCaseFolder folder("full-disk");
    const std::string disk = folder.Path("disk");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (mount needs privileges)";
    const std::string earlier = "an earlier conversion's text\n";
    std::ofstream(disk + "/out.txt") << earlier;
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
    const std::string text = Bytes(disk + "/out.txt");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disk))
        left.push_back(entry.path().filename().string());
    ::umount(disk.c_str());

    EXPECT_NE(said.find("Error occurred writing file  / File: " + disk + "/out.txt /  I/O Error 13: The disk is full."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Conversion complete"), std::string::npos) << said;
    EXPECT_EQ(text, earlier) << "the earlier text stays in place";
    EXPECT_EQ(left.size(), 2u) << "no temporary file is left beside it";
}

} // namespace
