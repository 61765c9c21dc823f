// A setup file read by a set compares its CLS chemicals with the chemical database that came
// with the set's questions (the one its owner was handed), and that database's own switch says
// whether one that cannot be opened is boxed; a set given none compares nothing.

#include "platform/settings_store.h"
#include "platform/user_questions.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Knows no chemical; records what it was asked.
class CRecordingDatabase : public IChemicalRecordSet {
public:
    bool IsOpen() const override { return open; }
    bool Open() override
    {
        open = canOpen;
        return open;
    }
    bool Requery(const std::string& name, CChemicalRecord& record) override
    {
        queried.push_back(name);
        record = CChemicalRecord();
        return true;
    }
    bool open = false;
    bool canOpen = true;
    std::vector<std::string> queried;
};

const char kOzoneSetup[] = "Script(Version_2.1)\n\n[GENERAL_PARAMETERS]\n1\n0\n"
                           "[CLS_SETUP_PARAMETERS]\n\n"
                           "1\n0\n\nOzone\n10028-15-6\n48.00 0.00\n/refs/o3.spc\n100.00 3.00\n1.00 2.00 1 1\n\n"
                           "1\n\n1000.00 1100.00\n\n1\n\n0\n\n296\n760\n";

const char kCannotOpen[] = "Unable to open the Molvex database file.\nMake sure no other application has the file "
                           "open and the proper drivers are installed.\n";

struct CSetupFileSandbox : CTestSandbox {
    CSetupFileSandbox()
    {
        WriteMachineProfileString("FileLocations", "ReferenceLibraryRootPath", Dir() + "/library/");
        EXPECT_TRUE(WriteTextFile(path, kOzoneSetup));
    }
    const std::string path = Path("ozone.spi");
};

int OzoneStatus(CSignalProcessingInformation& set)
{
    const CClsInput* setup = set.GetClsAlgorithm()->GetSetup();
    return setup && setup->GetChemicalCount() == 1 ? setup->GetChemical(0)->GetDatabaseStatus() : -1;
}

} // namespace

TEST(SetupFileChemicalDatabase, TheReadComparesWithTheDatabaseThatCameWithTheQuestions)
{
    CSetupFileSandbox box;
    struct Case {
        const char* what;
        bool askThrough;     // the set is handed questions
        bool giveDatabase;   // their editors carry the database
        bool readACopy;      // the read is made by a copy of the set, as the executions and dialogs do
        std::vector<std::string> queried;
        int status;
    };
    const Case cases[] = {
        {"the questions carry the database", true, true, false, {"Ozone"}, CMolSetup::kNotInDatabase},
        {"a copy of the set asks through the same", true, true, true, {"Ozone"}, CMolSetup::kNotInDatabase},
        {"questions without a database", true, false, false, {}, CMolSetup::kSameAsDatabase},
        {"a set nobody handed questions (a tool's)", false, false, false, {}, CMolSetup::kSameAsDatabase},
    };
    for (const Case& c : cases) {
        CRecordingDatabase database;
        CUserEditors editors;
        if (c.giveDatabase) editors.Give<IChemicalRecordSet>(&database);
        CUnansweredQuestions questions(&editors);
        CSignalProcessingInformation owned;
        if (c.askThrough) owned.AskThrough(&questions);
        std::unique_ptr<CSignalProcessingInformation> copy;
        if (c.readACopy) copy = std::make_unique<CSignalProcessingInformation>(owned);
        CSignalProcessingInformation& set = copy ? *copy : owned;

        ASSERT_TRUE(set.ReadFromFile(box.path, CShownReport())) << c.what;
        EXPECT_EQ(database.queried, c.queried) << c.what;
        EXPECT_EQ(OzoneStatus(set), c.status) << c.what;
    }
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(SetupFileChemicalDatabase, ADatabaseThatCannotBeOpenedIsBoxedOnlyWhileItsSwitchAllows)
{
    CSetupFileSandbox box;
    for (const bool allowed : {true, false}) {
        box.recorder.Clear();
        CRecordingDatabase database;
        database.canOpen = false;
        database.AllowMessages(allowed);
        CUserEditors editors;
        editors.Give<IChemicalRecordSet>(&database);
        CUnansweredQuestions questions(&editors);
        CSignalProcessingInformation set;
        set.AskThrough(&questions);

        // The setup is read all the same; only the comparison is left out.
        ASSERT_TRUE(set.ReadFromFile(box.path, CShownReport())) << allowed;
        ASSERT_NE(set.GetClsAlgorithm()->GetSetup(), nullptr);
        EXPECT_TRUE(database.queried.empty());
        EXPECT_EQ(box.recorder.BoxTexts(), allowed ? std::vector<std::string>{kCannotOpen} : std::vector<std::string>{})
            << allowed;
        EXPECT_EQ(database.MessagesAllowed(), allowed) << "the read leaves the switch as it found it";
    }
}
