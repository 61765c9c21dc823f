// The one check of an output against the files of its run: every spelling of one file is the
// same file, different files are not, a special file is never an output, and a refusal is one
// message naming both paths.

#include "core/util/output_path_check.h"
#include "platform/held_files.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Existing files have to be compared by identity and missing ones by their resolved path, since a
// file that does not exist yet has no identity to compare. The table covers both, together with
// pairs that look alike but differ.
TEST(OutputPathCheck, EverySpellingOfOneFileIsTheSameFileAndOnlyThat)
{
    CTestSandbox box;
    fs::create_directories(box.Path("sub"));
    std::ofstream(box.Path("run.dat")) << "frames";
    // The same content as run.dat, so a comparison by content would wrongly call the two files
    // one.
    std::ofstream(box.Path("other.dat")) << "frames";
    // A hard link is a second name with no path leading to the first, so resolving the paths
    // cannot reveal it; only the file's identity on disk can.
    fs::create_hard_link(box.Path("run.dat"), box.Path("hard.rlt"));
    fs::create_symlink(box.Path("run.dat"), box.Path("soft.rlt"));
    fs::create_symlink(box.Path("sub"), box.Path("sublink"));
    struct SCase {
        const char* name;
        std::string a, b, folder;
        bool same;
    };
    // The folder is the base for relative names and is left empty where both paths are absolute.
    // In the linked case, sublink leads to sub, whose parent is the sandbox folder, so the path
    // still arrives at run.dat. An empty path matches nothing.
    const SCase cases[] = {
        {"one path", box.Path("run.dat"), box.Path("run.dat"), "", true},
        {"through ..", box.Path("sub/../run.dat"), box.Path("run.dat"), "", true},
        {"a hard link", box.Path("hard.rlt"), box.Path("run.dat"), "", true},
        {"a symbolic link", box.Path("soft.rlt"), box.Path("run.dat"), "", true},
        {"relative to the run's folder", "run.dat", box.Path("run.dat"), box.Dir(), true},
        {"relative through a linked folder", "sublink/../run.dat", box.Path("run.dat"), box.Dir(), true},
        {"two missing spellings of one path", box.Path("sub/../new.rlt"), box.Path("new.rlt"), "", true},
        {"a missing file under a linked folder", box.Path("sublink/new.rlt"), box.Path("sub/new.rlt"), "", true},
        {"two files of one content", box.Path("other.dat"), box.Path("run.dat"), "", false},
        {"a missing file and an existing one", box.Path("new.dat"), box.Path("run.dat"), "", false},
        {"an empty path", "", box.Path("run.dat"), "", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameSameFile(c.a, c.b, c.folder), c.same);
        // The answer must not depend on which path comes first.
        EXPECT_EQ(NameSameFile(c.b, c.a, c.folder), c.same);
    }
}

TEST(OutputPathCheck, ARefusalIsOneMessageNamingBothPathsAndAPassSaysNothing)
{
    CTestSandbox box;
    std::ofstream(box.Path("run.dat")) << "frames";
    // The background file does not exist and comes first, so the check has to pass over it and
    // name the second entry in its refusal.
    const std::vector<SNamedFile> inputs = {{"background file", box.Path("bg.bgd")}, {"source file", box.Path("run.dat")}};

    CUserReport report;
    // The output is spelled with "./" on purpose: the message has to repeat both paths as they
    // were given and not in resolved form.
    EXPECT_FALSE(CheckOutputPath({"Results data file", box.Path("./run.dat")}, inputs, {}, "A run", report));
    ASSERT_EQ(report.Messages().size(), 1u);
    EXPECT_EQ(report.Messages()[0].text, "The Results data file " + box.Path("./run.dat") +
                                             " is the same file as the source file " + box.Path("run.dat") +
                                             ". A run does not write over it: choose another path.");

    CUserReport passed;
    // One report serves both passing calls, so a message from either would make the final check
    // fail.
    EXPECT_TRUE(CheckOutputPath({"Results data file", box.Path("run.rlt")}, inputs, {}, "A run", passed));
    EXPECT_TRUE(CheckOutputPath({"Results data file", ""}, inputs, {}, "A run", passed)) << "nothing to write";
    EXPECT_TRUE(passed.IsEmpty());
}

TEST(OutputPathCheck, ASpecialFileIsNeverAnOutput)
{
    CTestSandbox box;
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The check
    // therefore has to learn the kind from the file's status, or this test would hang.
    ASSERT_EQ(::mkfifo(box.Path("pipe.txt").c_str(), 0600), 0);
    fs::create_directories(box.Path("folder.txt"));
    // The kind is that of the link's target, so a harmless-looking name that leads to a device is
    // still refused.
    fs::create_symlink("/dev/null", box.Path("null.txt"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = box.Path("socket.txt");
    // The path must be shorter than the field: copy adds no terminating zero, and the one that
    // ends the name comes from the zeroed structure.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is what creates the socket file; nothing needs to listen or connect for the check to
    // see it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct SCase {
        std::string path;
        std::string kind;
    };
    const SCase cases[] = {
        {box.Path("pipe.txt"), "a FIFO"},
        {box.Path("folder.txt"), "a directory"},
        {"/dev/full", "a device"},
        {box.Path("null.txt"), "a device"},
        {socketPath, "a socket"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SpecialFileKind(c.path), c.kind);
        CUserReport report;
        // No inputs are passed, so the refusal can come only from the kind of the file itself.
        EXPECT_FALSE(CheckOutputPath({"text file", c.path}, {}, {}, "The conversion", report));
        ASSERT_EQ(report.Messages().size(), 1u);
        EXPECT_EQ(report.Messages()[0].text, "The text file " + c.path + " is " + c.kind +
                                                 ", not a file. The conversion does not write over it: choose "
                                                 "another path.");
    }
    ::close(listener);
    // A missing file has no special kind; the empty answer is what lets an output create a new
    // file.
    EXPECT_EQ(SpecialFileKind(box.Path("missing.txt")), "");
}

// A file the station holds open is never an output, under any spelling of its name, and only
// while it is held.
TEST(OutputPathCheck, AHeldFileIsNeverAnOutputUnderAnyOfItsNames)
{
    CTestSandbox box;
    fs::create_directories(box.Path("sub"));
    // Text, which an output may replace once the file is let go.
    std::ofstream(box.Path("night.mac")) << "12/15/26 02:30:00, started\r\n";
    fs::create_hard_link(box.Path("night.mac"), box.Path("hard.txt"));
    fs::create_symlink(box.Path("night.mac"), box.Path("soft.txt"));
    fs::create_symlink(box.Path("sub"), box.Path("sublink"));
    // The refusal names the file by this path, under which it was held, whichever spelling the
    // output uses.
    const std::string held = box.Path("night.mac");
    const std::string spellings[] = {held, box.Path("sub/../night.mac"), box.Path("sublink/../night.mac"),
                                     box.Path("hard.txt"), box.Path("soft.txt")};
    {
        // The file counts as held for as long as this object lives, and the end of the block lets
        // it go. CheckOutputPath is given no inputs, so it finds the file through state shared
        // with this object and not through an argument.
        CHeldFile macro("running macro", held);
        for (const std::string& path : spellings) {
            SCOPED_TRACE(path);
            CUserReport report;
            EXPECT_FALSE(CheckOutputPath({"text file", path}, {}, {}, "The conversion", report));
            ASSERT_EQ(report.Messages().size(), 1u);
            EXPECT_EQ(report.Messages()[0].text, "The text file " + path + " is the same file as the running macro " +
                                                     held + ". The conversion does not write over it: choose another "
                                                     "path.");
        }
        // The bare name refers to the held file only when it is resolved against the folder passed
        // in, since the test does not run inside the sandbox folder.
        CUserReport relative;
        EXPECT_FALSE(CheckOutputPath({"text file", "night.mac"}, {}, box.Dir(), "The conversion", relative))
            << "a name relative to the run's folder";
        // Holding one file must not block others in the same folder.
        CUserReport other;
        EXPECT_TRUE(CheckOutputPath({"text file", box.Path("other.txt")}, {}, {}, "The conversion", other));
        EXPECT_TRUE(other.IsEmpty());
    }
    // The same spellings now pass, which shows that the refusals above came from the hold and not
    // from the links or the content.
    for (const std::string& path : spellings) {
        CUserReport report;
        EXPECT_TRUE(CheckOutputPath({"text file", path}, {}, {}, "The conversion", report)) << path << " was let go";
    }
    // A held name made relative is kept as it was when it was held.
    CHeldFiles files;
    // The name is made absolute against the current folder at the time of the call, so a later
    // change of folder cannot make it mean another file. The file itself does not have to exist.
    const uint64_t id = files.Hold("status log", "kav0001.log");
    ASSERT_EQ(files.Files().size(), 1u);
    EXPECT_EQ(files.Files()[0].path, (fs::current_path() / "kav0001.log").string());
    files.Release(id);
    EXPECT_TRUE(files.Files().empty());
    // An empty path holds nothing and gives the id 0, so 0 can be told from the id of a real hold.
    EXPECT_EQ(files.Hold("nothing", ""), 0u);
    EXPECT_TRUE(files.Files().empty());
}

namespace {

// Answers each question from a script and keeps what was asked.
class CScriptedQuestions : public IUserQuestions {
public:
    // The same answer is given to each question, however many are asked; the tests count the
    // questions to notice a surplus one.
    explicit CScriptedQuestions(MessageAnswer answer) : m_answer(answer) {}
    MessageAnswer Ask(const std::string& text, MessageButtons, MessageIcon) override
    {
        asked.push_back(text);
        return m_answer;
    }
    // Kept in the order of asking, so that a test can check both the number of questions and their
    // wording.
    std::vector<std::string> asked;

private:
    MessageAnswer m_answer;
};

std::string ResultsBytes()
{
    // Binary mode and the stream buffer iterators keep each byte, white space included. A file
    // that cannot be opened gives an empty string, which the caller has to rule out before using
    // it.
    std::ifstream in(SourceDir() + "/tests/data/results/three_frames_v1_17.rlt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// An existing file that holds data of another kind is replaced only on a Yes; with nobody to ask
// it is kept and the refusal says so. Text and data of the output's own kind are replaced as
// before, without a question.
TEST(OutputPathCheck, DataOfAnotherKindIsReplacedOnlyOnAYes)
{
    CTestSandbox box;
    const std::string results = ResultsBytes();
    // An empty sample would hold no recognisable data, and the cases below would then test
    // something else.
    ASSERT_FALSE(results.empty());
    std::ofstream(box.Path("earlier.rlt"), std::ios::binary) << results;
    std::ofstream(box.Path("earlier.txt")) << "\"an earlier conversion\"\n";
    const std::string earlier = box.Path("earlier.rlt");
    const std::string kept = "The averaging file " + earlier +
                             " already holds a results file. Concentration averaging does not replace it unasked: "
                             "the file is kept; choose another path.";
    struct SCase {
        const char* name;
        std::string path;
        SStoredData own;
        std::optional<MessageAnswer> answer;  // none: nobody to ask
        bool passes;
        size_t questions;
        std::string said;  // the one message, if any
    };
    // With nobody to ask and with a No, the result and the message are the same; only the number
    // of questions differs, 0 against 1. The fourth case names results as the output's own kind,
    // so the same file passes without a question.
    const SCase cases[] = {
        {"nobody to ask", earlier, {}, std::nullopt, false, 0, kept},
        {"the user says no", earlier, {}, MessageAnswer::No, false, 1, kept},
        {"the user says yes", earlier, {}, MessageAnswer::Yes, true, 1, ""},
        {"data of its own kind", earlier, {EStoredData::kResults}, std::nullopt, true, 0, ""},
        {"an earlier text", box.Path("earlier.txt"), {}, std::nullopt, true, 0, ""},
        {"a new file", box.Path("new.txt"), {}, std::nullopt, true, 0, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallback answer just fills the constructor; where a case has no answer, the pointer
        // below is null and this object is not consulted.
        CScriptedQuestions questions(c.answer.value_or(MessageAnswer::No));
        std::vector<std::string> agreed;
        CUserReport report;
        // This holds pointers to the two locals above, so they must live as long as it is used.
        // The check adds to agreed through its pointer.
        const SReplacing replacing{.own = c.own, .questions = c.answer ? &questions : nullptr, .agreed = &agreed};
        EXPECT_EQ(CheckOutputPath({"averaging file", c.path}, {}, {}, "Concentration averaging", report, replacing),
                  c.passes);
        EXPECT_EQ(questions.asked.size(), c.questions);
        if (!questions.asked.empty()) {
            EXPECT_EQ(questions.asked[0], earlier + "\nThis file already exists and holds a results file.\n\n"
                                                    "Replace it with the averaging file?");
        }
        // This must stop the case when it fails, because the first message is read right after it.
        ASSERT_EQ(report.Messages().size(), c.said.empty() ? 0u : 1u);
        if (!c.said.empty()) {
            EXPECT_EQ(report.Messages()[0].text, c.said);
        }
        // An empty optional does not equal Yes, so cases with nobody to ask expect no remembered
        // path.
        EXPECT_EQ(agreed.size(), c.answer == MessageAnswer::Yes ? 1u : 0u) << "a Yes is remembered";
        if (c.answer == MessageAnswer::Yes) {
            CUserReport again;
            // The second check gets the same list of agreed paths, finds this one in it and passes
            // without asking again. With a fresh list the user would be asked twice for one
            // output.
            EXPECT_TRUE(CheckOutputPath({"averaging file", c.path}, {}, {}, "Concentration averaging", again,
                                        replacing));
            EXPECT_EQ(questions.asked.size(), 1u) << "asked once";
        }
    }
    // With the content check off, the results file passes in silence even though no one can be
    // asked, so the caller takes over the duty to ask.
    CUserReport unlooked;
    EXPECT_TRUE(CheckOutputPath({"results file", earlier}, {}, {}, "A run", unlooked, {.checkContent = false}))
        << "a caller that asks about every existing file itself";
    std::ifstream after(earlier, std::ios::binary);
    // The check only decides: even after a Yes the file still holds its original bytes, and
    // replacing it is left to the caller.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), results) << "nothing touched";
}

// An output that replaces only what its own run made asks about any file already at its path,
// whatever it holds (text, its own kind, a link); with nobody to ask the file is kept.
TEST(OutputPathCheck, AnyExistingFileIsAskedAboutWhenTheOutputSaysSo)
{
    CTestSandbox box;
    // Despite its extension this is plain text, which would pass without a question under the
    // default rules; here it has to be asked about all the same.
    std::ofstream(box.Path("earlier.rlt")) << std::string(100, 'n');
    std::ofstream(box.Path("earlier.txt")) << "\"an earlier conversion\"\n";
    // The link's target does not exist, so a test for existence that follows links would call the
    // path free. The link itself already occupies the name and has to count as a file.
    ASSERT_EQ(::symlink(box.Path("nowhere").c_str(), box.Path("dangling.txt").c_str()), 0);
    struct SCase {
        const char* name;
        std::string path;
        std::optional<MessageAnswer> answer;  // none: nobody to ask
        bool passes;
        size_t questions;
    };
    const SCase cases[] = {
        {"a text file, nobody to ask", box.Path("earlier.rlt"), std::nullopt, false, 0},
        {"a text file, the user says no", box.Path("earlier.rlt"), MessageAnswer::No, false, 1},
        {"a text file, the user says yes", box.Path("earlier.txt"), MessageAnswer::Yes, true, 1},
        {"a link to nothing", box.Path("dangling.txt"), std::nullopt, false, 0},
        {"a new file", box.Path("new.txt"), std::nullopt, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedQuestions questions(c.answer.value_or(MessageAnswer::No));
        std::vector<std::string> agreed;
        CUserReport report;
        // With anyContent set, what the file holds no longer matters; its presence alone calls for
        // a Yes.
        const SReplacing replacing{.questions = c.answer ? &questions : nullptr, .agreed = &agreed, .anyContent = true};
        EXPECT_EQ(CheckOutputPath({"text file", c.path}, {}, {}, "The conversion", report, replacing), c.passes);
        EXPECT_EQ(questions.asked.size(), c.questions);
        if (!questions.asked.empty()) {
            // The question speaks of data this run did not make and names no kind, unlike the one
            // asked for recognised content.
            EXPECT_EQ(questions.asked[0], c.path + "\nThis file already exists and holds data this run did not make.\n\n"
                                                   "Replace it with the text file?");
        }
        EXPECT_EQ(report.Messages().size(), c.passes ? 0u : 1u);
        if (!c.passes) {
            // Only the part shared by the refusals is compared, since the text before it changes
            // with the path.
            EXPECT_NE(report.Messages()[0].text.find("does not replace it unasked: the file is kept"), std::string::npos);
        }
    }
    // This file went through both refusals, with nobody to ask and with a No, and must still hold
    // its 100 characters.
    std::ifstream after(box.Path("earlier.rlt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), std::string(100, 'n')) << "nothing touched";
}
