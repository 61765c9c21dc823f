// The PNN training dialog: its initial values and profile keys, the region values kept as whole
// and hundredths, the file checks and TRAIN through the training functions with the demo
// station's FIR filter and training interferograms.
#include "analysis/pnn/ui/pnn_dlg.h"

#include "data/pnn/pnn_demo_data.h"
#include "platform/settings_store.h"
#include "plotting/widgets/dialog_ids.h"

#include "tests/plotting/text/text_test_support.h"
#include "tests/support/test_support.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {
// Replaces the file dialogs with prepared answers and records the titles they were opened with, so
// the handlers run without a user.
class PnnDlgTest : public ::testing::Test {
protected:
    // The dialog's next file dialogs answer these paths in turn.
    void Answer(CPNNDlg& dialog, std::vector<std::string> paths)
    {
        // The queue is held by a shared pointer because the lambda's captures are const and the
        // chooser may be copied. Copies then go on taking from the same queue.
        auto queue = std::make_shared<std::vector<std::string>>(std::move(paths));
        dialog.SetFileChooser([this, queue](const std::string& title) {
            titles.push_back(title);
            // Once the answers are used up the chooser returns an empty path.
            if (queue->empty()) return std::string();
            std::string path = queue->front();
            queue->erase(queue->begin());
            return path;
        });
    }
    // Writes a constant signal, as the tests using it depend on the number of points and not on
    // the content. The check is non-fatal because a fatal one cannot be used in a function that
    // returns a value.
    std::string Interferogram(const std::string& name, int points)
    {
        const std::string path = box.Path(name);
        EXPECT_TRUE(WritePnnInterferogram(path, std::vector<float>(static_cast<size_t>(points), 0.5f)));
        return path;
    }
    std::vector<std::string> Boxes() const { return box.recorder.BoxTexts(); }
    // Some ids belong to edit fields and others to labels, so both are tried. The fallback text
    // makes a wrong id fail the comparison instead of dereferencing null.
    QString Text(const CPNNDlg& dialog, int id) const
    {
        if (auto* edit = dialog.Controls().Get<QLineEdit>(id)) return edit->text();
        if (auto* label = dialog.Controls().Get<QLabel>(id)) return label->text();
        return "<none>";
    }

    CTestSandbox box;
    std::vector<std::string> titles;
};
} // namespace

// No profile key is written first, so the dialog has to show its built-in values. The two path
// placeholders differ in the case of one letter.
TEST_F(PnnDlgTest, InitialValuesWithoutAProfile)
{
    CPNNDlg dialog;
    EXPECT_EQ(Text(dialog, CPNNDlg::kWeightsPath), "Select a file");
    EXPECT_EQ(Text(dialog, CPNNDlg::kFirPath), "Select a File");
    EXPECT_EQ(Text(dialog, CPNNDlg::kRegionStart), "790");
    EXPECT_EQ(Text(dialog, CPNNDlg::kRegionEnd), "800");
    EXPECT_EQ(Text(dialog, CPNNDlg::kSamplingEnd), "28671");
    EXPECT_EQ(Text(dialog, CPNNDlg::kSamplingStart), "1500");
    EXPECT_EQ(dialog.GetValues().trainingPointCount, 0);
    // The weight file to create need not exist yet.
    EXPECT_EQ(CPNNDlg::kWeightFileDialogFlags & OFN_FILEMUSTEXIST, 0u);
    // The file dialog asks before an existing weight file is replaced.
    EXPECT_NE(CPNNDlg::kWeightFileDialogFlags & OFN_OVERWRITEPROMPT, 0u);
    ASSERT_TRUE(SaveArtifact(dialog.grab().toImage(), "pnn_training_dialog.png"));
}

// The fraction is cut off, not rounded. 790.55f is stored as about 790.549988, so its hundredths
// come to 54 and reading back gives 790.54. 650.25 is exact in binary and survives unchanged.
TEST_F(PnnDlgTest, RegionValuesAreKeptAsWholePartAndHundredths)
{
    struct Case {
        float value;
        int whole, hundredths;
        float readBack;
    } cases[] = {{790.55f, 790, 54, 790.54f}, {800.0f, 800, 0, 800.0f}, {3199.99f, 3199, 98, 3199.98f},
                 {650.25f, 650, 25, 650.25f}};
    for (const Case& c : cases) {
        // Starts from values that no case expects, so an output left unwritten fails.
        int whole = -1, hundredths = -1;
        CPNNDlg::SplitRegionValue(c.value, whole, hundredths);
        EXPECT_EQ(whole, c.whole) << c.value;
        EXPECT_EQ(hundredths, c.hundredths) << c.value;
        EXPECT_FLOAT_EQ(CPNNDlg::JoinRegionValue(whole, hundredths), c.readBack) << c.value;
    }
}

TEST_F(PnnDlgTest, ProfileValuesAreReadOverTheInitialOnes)
{
    WriteProfileString(CPNNDlg::kSection, "WeightsFile", "/data/w.pnn");
    // The spelling of the key is part of the stored format. Correcting it here or in the dialog
    // alone would lose the saved path.
    WriteProfileString(CPNNDlg::kSection, "FIRFilterFIle", "/data/f.fir");
    WriteProfileInt(CPNNDlg::kSection, "SamplingFilterStartIndex", 100);
    WriteProfileInt(CPNNDlg::kSection, "SamplingFilterEndIndex", 16000);
    WriteProfileInt(CPNNDlg::kSection, "ProcessingRegionStart(cm-1)", 1300);
    // The region start is spread over two integer keys: 1300 and 25 are joined to 1300.25.
    WriteProfileInt(CPNNDlg::kSection, "FracProcessingRegionStart(cm-1)", 25);
    // Built after the keys are written, because the constructor reads the profile.
    CPNNDlg dialog;
    const CPnnTrainingValues& v = dialog.GetValues();
    EXPECT_EQ(v.weightsPath, "/data/w.pnn");
    EXPECT_EQ(v.firPath, "/data/f.fir");
    EXPECT_EQ(v.samplingStart, 100);
    EXPECT_EQ(v.samplingEnd, 16000);
    EXPECT_FLOAT_EQ(v.regionStart, 1300.25f);
    // No key was written for the region end, so its initial value remains.
    EXPECT_FLOAT_EQ(v.regionEnd, 800.0f);
}

// The first file added sets the point count, and a file with another count is refused. The count
// is released when the list becomes empty, which is why the refused 16384-point file can be added
// later.
TEST_F(PnnDlgTest, TrainingFilesMustShareTheFirstFilesPointCount)
{
    const std::string big = Interferogram("big.spc", 32768), small = Interferogram("small.spc", 16384);
    CPNNDlg dialog;
    auto* list = dialog.Controls().Get<QListWidget>(CPNNDlg::kTrainingList);
    // The answers are taken in order: the 32768-point file by the first OnAddFile and the
    // 16384-point one by the second.
    Answer(dialog, {big, small});
    dialog.OnAddFile();
    dialog.OnAddFile();
    EXPECT_EQ(titles, (std::vector<std::string>{"PNN Reference File", "PNN Reference File"}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("(16384) has a different number of interferogram points than the previous selections(32768)"),
              std::string::npos);
    EXPECT_EQ(list->count(), 1);
    // After every file is deleted another count is taken.
    list->setCurrentRow(0);
    dialog.OnDeleteFile();
    EXPECT_EQ(list->count(), 0);
    // Installs a new chooser with its own queue, as the first one has been used up.
    Answer(dialog, {small});
    dialog.OnAddFile();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(dialog.GetValues().trainingPointCount, 16384);
    // Its 16384 points do not reach the default sampling end.
    box.recorder.Clear();
    // The default sampling end of 28671 lies beyond 16384 samples, so training is refused before
    // it starts.
    EXPECT_FALSE(dialog.OnTrain());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Lower the ending sample index of the sampling filter. The files selected only have 16384 "
                              "samples"),
              std::string::npos);
}

TEST_F(PnnDlgTest, FilesOfTheWrongKindAreRefused)
{
    CPNNDlg dialog;
    // These paths need not exist, since the refusal depends on the extension. Upper-case .FIR is
    // accepted further down and lower-case .fir in the training test, so case does not matter.
    Answer(dialog, {"/data/filter.txt", "/data/train.dat"});
    dialog.OnSelectFirFile();
    dialog.OnAddFile();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"/data/filter.txt is an unsupported file type. Select '.FIR'  files only",
                                                 "/data/train.dat is an unsupported file type. Select '.spc'  files only"}));
    // A refused file leaves the previous text in place.
    EXPECT_EQ(Text(dialog, CPNNDlg::kFirPath), "Select a File");
    Answer(dialog, {"/data/filter.FIR"});
    dialog.OnSelectFirFile();
    EXPECT_EQ(Text(dialog, CPNNDlg::kFirPath), "/data/filter.FIR");
    // A region outside 650 to 3200 is refused when the values are taken.
    dialog.Controls().Get<QLineEdit>(CPNNDlg::kRegionStart)->setText("600");
    box.recorder.Clear();
    // Taking the values from the fields fails as a whole when one is out of range: 600 lies below
    // the lower limit of 650.
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number between 650 and 3200."});
}

TEST_F(PnnDlgTest, TrainWritesTheWeightFileAndKeepsTheValuesInTheProfile)
{
    const CPnnDemoBand& band = PnnDemoBands().front();
    const std::string demo = std::string(SORVANE_DEMO_LIBRARY_DIR) + "pnn/";
    const std::string weights = box.Path("trained.pnn");
    CPNNDlg dialog;
    // The order must match the four calls below: the weight file, the filter, then the two
    // training files.
    Answer(dialog, {weights, demo + band.stem + ".fir", demo + "training/" + band.stem + "_01.spc",
            demo + "training/" + band.stem + "_02.spc"});
    dialog.OnSetWeightFile();
    dialog.OnSelectFirFile();
    dialog.OnAddFile();
    dialog.OnAddFile();
    ASSERT_EQ(dialog.Controls().Get<QListWidget>(CPNNDlg::kTrainingList)->count(), 2) << testing::PrintToString(Boxes());
    // Chosen because it does not survive the split into whole part and hundredths. The profile is
    // expected to hold 790 and 54, and a new dialog to start from 790.54.
    dialog.Controls().Get<QLineEdit>(CPNNDlg::kRegionStart)->setText("790.55");
    dialog.Controls().Get<QLineEdit>(CPNNDlg::kRegionEnd)->setText(QString::number(band.regionEnd));
    // On failure the recorded boxes are printed, as they carry the dialog's reason for refusing.
    ASSERT_TRUE(dialog.OnTrain()) << testing::PrintToString(Boxes());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(weights)).isFile());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Current Processing Complete"});
    EXPECT_EQ(GetProfileString(CPNNDlg::kSection, "WeightsFile", ""), weights);
    EXPECT_EQ(GetProfileString(CPNNDlg::kSection, "FIRFilterFIle", ""), demo + band.stem + ".fir");
    EXPECT_EQ(GetProfileInt(CPNNDlg::kSection, "ProcessingRegionStart(cm-1)", -1), 790);
    EXPECT_EQ(GetProfileInt(CPNNDlg::kSection, "FracProcessingRegionStart(cm-1)", -1), 54);
    // The sampling end was never edited, yet it is stored too, so the profile receives values
    // still at their defaults.
    EXPECT_EQ(GetProfileInt(CPNNDlg::kSection, "SamplingFilterEndIndex", -1), 28671);
    // A new dialog starts from them.
    CPNNDlg again;
    EXPECT_FLOAT_EQ(again.GetValues().regionStart, 790.54f);
}
