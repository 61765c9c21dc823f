/*
 * Writes seed files for several fuzz targets and counts them. Each group of seeds is built as
 * bytes, either by running the station's own writers in a scratch folder and reading the result
 * back, by driving the simulator, or from literal text. It then goes through Seed for its path and
 * Write for the file. The helpers share the source root and the count as file-level state, so the
 * root must be set before the first path is made. A failure that a helper detects ends the process
 * through Fail, so no step hands an error back to its caller.
 */
#include "fuzz/seed-generator/station_seeds.h"

#include "fuzz/seed-generator/seed_files.h"

#include "app/bus/dde_command.h"
#include "app/remote/remote_access_definition_file.h"
#include "data/data-sources/demo_chemical_database.h"
#include "data/pnn/pnn_demo_data.h"
#include "devices/site/hardware_state.h"
#include "platform/ini_file.h"
#include "positioner-server/protocol/positioner_frame.h"
#include "simulators/positioner/positioner_model.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Set at the start of WriteStationSeeds. Seed and WriteDocumentSeeds build their paths from it.
std::string g_root;
int g_count = 0;

using seed_files::Fail;

std::string Seed(const std::string& target, const std::string& name)
{
    return seed_files::GeneratedSeedPath(g_root, target, name);
}

// Replaces an earlier seed of the same name. The stream does not create folders, so the target's
// seeds folder must already exist. A failed open leaves the stream in a failed state, and the
// check after the write catches that too.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail(path);
    ++g_count;
}

// Binary mode keeps nul bytes and line ends as they are in the file. Fail prints "cannot write"
// before its text, hence the "(reading)" mark to tell a missing source from a failed seed.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("(reading) " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder, emptied when the generator ends.
struct CScratch {
    CScratch()
    {
        // The process id keeps two generators running at the same time out of each other's folder.
        path = (fs::temp_directory_path() / ("sorvane-seeds-" + std::to_string(::getpid()))).string();
        fs::create_directories(path);
    }
    ~CScratch()
    {
        // The error_code overload reports a failed removal through ec instead of throwing, since
        // an exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// A station's active.rad listing documents as the station writes them; the paths are the
// results files the target keeps beside the file.
void WriteDefinitionFiles(const std::string& scratch)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> records; // path, state
        bool beamBlocked;
    };
    // The three cases cover records without a link, a record that continues the one before it with
    // the beam blocked, and a file with no records at all, which holds just what opening and
    // closing write.
    const Case cases[] = {
        {"open-and-fresh.rad", {{"open.rlt", 1}, {"fresh.rlt", 1}, {"closed.rlt", 0}}, false},
        {"continued.rad", {{"open.rlt", 0}, {"missing.rlt", 2}}, true},
        {"header-only.rad", {}, false},
    };
    for (const Case& c : cases) {
        // The writer is given a folder and picks the file name itself, so each case gets its own
        // folder to keep the files apart.
        const std::string folder = scratch + "/" + c.name;
        fs::create_directories(folder);
        CHardwareState devices;
        CRemoteAccessDefinitionFile file(false);
        // Both callbacks capture by reference. That holds because devices and c outlive file,
        // which is declared after devices and so destroyed before it.
        file.SetHardwareStateSource([&devices] { return &devices; });
        file.SetBeamBlockLookup([&c](const std::string&, CBeamBlockData& data) {
            if (!c.beamBlocked) return false;
            data.startTime = 1700000000;
            data.amplitude = 0.25f;
            data.threshold = 0.5f;
            return true;
        });
        if (!file.OpenActiveFile(folder)) Fail(c.name);
        int previous = -1;
        for (const auto& [path, state] : c.records) {
            // Only a record of state 2 passes on the index of the record before it; the others
            // pass -1. In continued.rad the index returned for open.rlt becomes the last argument
            // for missing.rlt. A state 2 record placed first would pass -1, the starting value of
            // previous.
            const int index = file.WriteRecord(path, state, -1, state == 2 ? previous : -1);
            if (index < 0) Fail(c.name);
            previous = index;
        }
        // The path is asked for while the file is still open, and the bytes are read back only
        // after Close.
        const std::string active = file.GetActivePath();
        file.Close();
        Write(Seed("rad", c.name), ReadAll(active));
    }
}

// Mount tables in the kernel's mountinfo form: local disks, NFS and CIFS mounts, a mount
// point with a blank (escaped), a mount over another.
void WriteMountTables()
{
    // The text \040 must reach the file as four characters, the kernel's octal escape for a blank,
    // so the backslash is doubled here. Mount 62 names 60 as its parent and lies inside that
    // mount's folder, so a path below it matches both and the longer mount point is the closer
    // one.
    Write(Seed("mount-table", "station.mountinfo"),
          "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
          "35 22 0:30 / /proc rw,nosuid - proc proc rw\n"
          "60 22 0:52 / /mnt/station rw,relatime shared:30 - nfs4 station1:/export/sorvane rw,vers=4.2\n"
          "61 22 0:53 / /mnt/share\\040two rw,relatime - cifs //station2/results rw,vers=3.0\n"
          "62 60 0:54 / /mnt/station/inner rw - ext4 /dev/sdb1 rw\n");
    // The number of optional fields before the lone dash varies: three in the first line, none in
    // the others, so the later fields cannot be found by a fixed position. Mounts 70 and 71 share
    // one mount point, with 71 as the child of 70 and therefore on top.
    Write(Seed("mount-table", "optional-fields.mountinfo"),
          "25 1 0:22 / / rw shared:1 master:2 propagate_from:3 - btrfs /dev/nvme0n1p2 rw\n"
          "70 25 0:70 /sub /data/remote rw - fuse.sshfs user@host:/home/user rw\n"
          "71 25 0:71 / /data/remote rw - 9p hostshare rw\n");
}

// Settings files as the stores write them: several sections, values with escapes.
void WriteSettingsFiles(const std::string& scratch)
{
    CIniFile ini(scratch + "/Sorvane.ini");
    ini.Set("FtirConfiguration", "ServerName", "localhost");
    ini.Set("FtirConfiguration", "Resolution", "1");
    ini.Set("DataSources", "Folder", "/var/lib/sorvane/data-sources");
    ini.Set("LogFile", "Path", "C:\\Sorvane\\status.log");
    ini.Set("Options", "Comment", "two\nlines\r\nand a nul \0 here");
    ini.Set("Positioner", "Azimuth", "-12.5");
    // The largest unsigned 32-bit value, one that a signed 32-bit integer cannot hold.
    ini.Set("Positioner", "Counter", "4294967295");
    if (!ini.Save()) Fail("Sorvane.ini");
    Write(Seed("ini", "station.ini"), ReadAll(ini.GetPath()));
    // Written as plain text because CIniFile is not the source of these forms: blanks around
    // names, mixed line ends, a section and a key repeated in another case, a line without a key
    // and one without an equals sign.
    Write(Seed("ini", "hand-edited.ini"),
          "; a comment\n# another\n[ Section ]\n  Key = value with blanks  \r\nkey=again\n[section]\nother=1\n"
          "=no key\nno equals\n[Empty]\n");
}

void WriteBusCommands()
{
    Write(Seed("bus-command", "open.txt"), MakeOpenCommand("/var/lib/sorvane/run.rlt"));
    Write(Seed("bus-command", "print.txt"), "[print(\"/data/run one.dat\")]");
    Write(Seed("bus-command", "printto.txt"), "[printto(\"/data/run.rlt\",\"Office\",\"winspool\",\"LPT1:\")]");
    // The path itself holds a quote followed by a bracket, the same pair that closes the argument
    // in the print command above, so a parser that stops at the first such pair cuts the path
    // short.
    Write(Seed("bus-command", "quote-in-path.txt"), MakeOpenCommand("/data/a\"b\").rlt"));
}

// What the positioner simulator answers to queries and moves, with and without its faults; the
// first byte is the target's choice of how the bytes arrive.
void WritePositionerReplies()
{
    struct Case {
        const char* name;
        SimFault fault;
        char chunking;
    };
    const Case cases[] = {
        {"clean.bin", SimFault::None, 31},  {"split.bin", SimFault::Split, 0},    {"escape.bin", SimFault::Escape, 4},
        {"garbage.bin", SimFault::Garbage, 7}, {"short.bin", SimFault::Short, 13}, {"nak.bin", SimFault::Nak, 2},
        {"double.bin", SimFault::Double, 20}, {"drop-byte.bin", SimFault::DropByte, 9},
    };
    for (const Case& c : cases) {
        // A new model for each case, so that no fault, position or unfinished input carries over
        // from the one before.
        CPositionerModel model;
        model.SetFault(c.fault);
        model.SetPosition(-179.5, 27.25, 0.0);
        std::string bytes(1, c.chunking);
        double now = 0.0;
        // Appends the bytes of every output in order, with no mark between replies, and moves the
        // clock on by 0.2. The four frames are therefore fed at about 0.0, 0.2, 0.4 and 0.6, which
        // puts the last two queries at different times after the move.
        auto feed = [&](const ByteVector& frame) {
            const CPositionerModel::Result result = model.Feed(frame.data(), frame.size(), now);
            for (const auto& output : result.outputs) bytes.append(output.bytes.begin(), output.bytes.end());
            now += 0.2;
        };
        feed(positioner::PositionQuery());
        feed(positioner::EncodeMoveCommand(10.0f, -5.0f));
        feed(positioner::PositionQuery());
        feed(positioner::PositionQuery());
        Write(Seed("positioner-reply", c.name), bytes);
    }
}

// The document target's seeds: the kind byte (0 results, 1 IDA, 2 SPC) and a file the other
// seeds hold.
void WriteDocumentSeeds()
{
    // These sources are seeds already present under fuzz/, some of them generated ones, so they
    // must be written before this runs; ReadAll ends the run if one is missing. The kind is stored
    // as the raw byte 0, 1 or 2, not as a digit.
    const struct {
        char kind;
        const char* from;
        const char* name;
    } cases[] = {
        {0, "results/seeds/written-three_frames_v1_17.rlt", "results-three-frames.bin"},
        {0, "results/seeds/generated-cls-and-analysis-parts.rlt", "results-analysis-parts.bin"},
        {1, "ida/seeds/generated-kind3-zone.dat", "ida-absorbance.bin"},
        {1, "ida/seeds/generated-interferogram-type2.dat", "ida-interferogram.bin"},
        {2, "spc/seeds/generated-little-endian-3-ytype128.spc", "spc-multifile.bin"},
    };
    for (const auto& c : cases)
        Write(Seed("document", c.name), std::string(1, c.kind) + ReadAll(g_root + "/fuzz/" + c.from));
}

// The demo station's databases, as its build writes them.
void WriteDatabases(const std::string& scratch)
{
    std::string error;
    if (!WriteDemoChemicalDatabase(scratch + "/chemical", error)) Fail("the chemical database: " + error);
    // The file name must match the one the database writer creates in the folder it is given. The
    // same goes for the neural-network database below.
    Write(Seed("chemical-database", "demo.sqlite"), ReadAll(scratch + "/chemical/molvex2_database32.sqlite"));
    if (!WriteNeuralNetDatabase(scratch + "/pnn", error)) Fail("the neural-network database: " + error);
    Write(Seed("neural-network-database", "demo.sqlite"), ReadAll(scratch + "/pnn/neuralnet_database32.sqlite"));
}

// Macros over the files the target keeps in its folder (run.dat, r.rlt), each procedure met.
void WriteMacros()
{
    // Names and arguments in these macros have to agree with the tables in
    // macro/built_in_symbols.cpp. DataToSave yields a string, which is why it can stand where a
    // procedure takes one.
    Write(Seed("macro-procedures", "process-and-close.mac"),
          "NewProcessDataFromFile(\"run.dat\", DataToSave(DataToSave_Results, \"m.rlt\"), FramesToSave_All);\n"
          "SetupAlgorithms(Mertz, \"run.bgd\", \"none.spi\");\nStart();\nWait();\nClose();\n");
    Write(Seed("macro-procedures", "open-and-convert.mac"),
          "Open(\"r.rlt\");\nOpenWindow(\"Concentrations\");\nCloseWindow(\"Spectrum\");\n"
          "ConvertResultsToDelimitedAsciiText(\"r.rlt\", \"r.txt\");\n"
          "ConvertResultsToDelimitedAsciiTextAtFrameRate(2, True, False, True, True, False, True, False, True, "
          "ConcentrationUnits_Ugram, WeatherUnits_English, True, False, 40);\nArrangeAllDocumentsWindows();\n");
    // The second Delay starts with the largest signed 32-bit integer, to test arithmetic on the
    // arguments at its limit.
    Write(Seed("macro-procedures", "waits.mac"),
          "Delay(0, 0, 5);\nDelayUntil(23, 59, 59);\nDelay(2147483647, 59, 59);\nNextDefaultFileNumber();\n");
    // NewCollectAndProcess is given all seven of its parameters, optional ones included, while
    // SetupSite stops after its thirteen required ones.
    Write(Seed("macro-procedures", "collect.mac"),
          "NewCollectAndProcess(DataToSave(DataToSave_Results, \"c.rlt\", DataToSave_Interferogram, \"c.dat\"), "
          "FramesToSave_AboveWarningAlarm, True, 10, AutomaticFileNameFrequencyUnits_Frames, \"A\", \"\");\n"
          "SetupFtir(1, 1, 1, 1, 1, 0, 0, 0, 1, \"\", 0);\nSetupSite(\"Site\", \"Operator\", \"Fence line\", \"North\", \"run\", 100.0, 0, 0, 0, 0, 0, \"\", 0);\n"
          "SetupConcentrationAveraging(1, 10, ConcentrationAveragingUnits_Minutes, \"avg\", 0, 0, 0, 0);\n"
          "TruncateSavedData(-0.5, 1000);\nSetFileChangeSynchronizationTime(\"7:05\");\nStart();\nStop();\n"
          "ConvertToSpcWhenFilesComplete(DataToSave_Absorbance);\nAssignDcsChannel(1, 2, \"Hardware Status\");\n"
          "RunAlignment();\nRunNeaNoiseTest();\nResetMacro();\n");
}

} // namespace

int WriteStationSeeds(const std::string& sourceRoot)
{
    // Must come before any writer, because the seed paths are built from it.
    g_root = sourceRoot;
    CScratch scratch;
    WriteDefinitionFiles(scratch.path);
    WriteMountTables();
    WriteSettingsFiles(scratch.path);
    WriteBusCommands();
    WritePositionerReplies();
    WriteDocumentSeeds();
    WriteDatabases(scratch.path);
    WriteMacros();
    return g_count;
}
