#include "reports/ui/export_data_dialog.h"

#include "platform/settings_store.h"
#include "tests/reports/ui/report_dialog_test_support.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using E = CExportData;
const int kKinds[] = {E::IDC_SIGNAL_INTERFEROGRAM, E::IDC_BACKGROUND_INTERFEROGRAM, E::IDC_ABSORBANCE,
                      E::IDC_TRANSMITTANCE,        E::IDC_SIGNAL_SINGLE_BEAM,       E::IDC_BACKGROUND_SINGLE_BEAM,
                      E::IDC_NEA_NOISE};
const int kFormats[] = {E::IDC_GRAMS, E::IDC_GRAMS_MACINTOSH, E::IDC_LABCALC, E::IDC_DELIMITED_TEXT};

class TestExportData : public CExportData {
public:
    using CExportData::CExportData;
    std::string answer;
    CFileDialogStart start;

protected:
    bool ChooseExportFile(const CFileDialogStart& from, std::string& path) override
    {
        start = from;
        path = answer;
        return !answer.empty();
    }
};

std::vector<int> Enabled(const CExportData& d, const int* ids, int n)
{
    std::vector<int> enabled;
    for (int i = 0; i < n; ++i)
        if (d.Control<QRadioButton>(ids[i])->isEnabled()) enabled.push_back(ids[i]);
    return enabled;
}
std::vector<int> Checked(const CExportData& d)
{
    std::vector<int> checked;
    for (int id : kKinds)
        if (d.Control<QRadioButton>(id)->isChecked()) checked.push_back(id);
    for (int id : kFormats)
        if (d.Control<QRadioButton>(id)->isChecked()) checked.push_back(id);
    return checked;
}

CExportDataAvailability Everything()
{
    return {true, true, true, true, true, true, 3};
}

TEST(ExportDataDialog, KindsFollowTheDocumentsData)
{
    struct Case {
        const char* name;
        CExportDataAvailability data;
        int rememberedKind;
        int rememberedFormat;
        std::vector<int> enabledKinds;
        std::vector<int> checked;
    } cases[] = {
        {"nothing, defaults", {}, 0, 0, {}, {E::IDC_GRAMS}},
        {"everything, defaults", Everything(), 0, 0,
         {E::IDC_SIGNAL_INTERFEROGRAM, E::IDC_BACKGROUND_INTERFEROGRAM, E::IDC_ABSORBANCE, E::IDC_TRANSMITTANCE,
          E::IDC_SIGNAL_SINGLE_BEAM, E::IDC_BACKGROUND_SINGLE_BEAM, E::IDC_NEA_NOISE},
         {E::IDC_SIGNAL_INTERFEROGRAM, E::IDC_GRAMS}},
        {"absorbance only", {false, false, true, false, false, false, 0}, E::IDC_ABSORBANCE, E::IDC_LABCALC,
         {E::IDC_ABSORBANCE}, {E::IDC_ABSORBANCE, E::IDC_LABCALC}},
        {"NEA without results", {false, false, false, true, false, false, 0}, E::IDC_NEA_NOISE, E::IDC_DELIMITED_TEXT,
         {E::IDC_TRANSMITTANCE}, {E::IDC_DELIMITED_TEXT}},
        {"NEA with a result, remembered SPC format", {false, false, false, false, false, false, 1}, E::IDC_NEA_NOISE,
         E::IDC_GRAMS, {E::IDC_NEA_NOISE}, {E::IDC_NEA_NOISE}},
        {"NEA with text", {false, true, false, false, false, false, 2}, E::IDC_NEA_NOISE, E::IDC_DELIMITED_TEXT,
         {E::IDC_BACKGROUND_INTERFEROGRAM, E::IDC_NEA_NOISE}, {E::IDC_NEA_NOISE, E::IDC_DELIMITED_TEXT}},
        {"single beams, remembered text format", {false, false, false, false, true, true, 0},
         E::IDC_SIGNAL_SINGLE_BEAM, E::IDC_DELIMITED_TEXT, {E::IDC_SIGNAL_SINGLE_BEAM, E::IDC_BACKGROUND_SINGLE_BEAM},
         {E::IDC_SIGNAL_SINGLE_BEAM}},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        if (c.rememberedKind) WriteProfileInt(E::kSection, "ExportDataKind", c.rememberedKind);
        if (c.rememberedFormat) WriteProfileInt(E::kSection, "ExportFileFormat", c.rememberedFormat);
        TestExportData d(c.data);
        EXPECT_EQ(Enabled(d, kKinds, 7), c.enabledKinds) << c.name;
        EXPECT_EQ(Checked(d), c.checked) << c.name;
        EXPECT_EQ(d.GetDataKind(), c.rememberedKind ? c.rememberedKind : int(E::IDC_SIGNAL_INTERFEROGRAM)) << c.name;
    }
}

TEST(ExportDataDialog, FormatsFollowTheKind)
{
    CTestSandbox box;
    TestExportData d(Everything());
    struct Step {
        int kind;
        std::vector<int> enabledFormats;
    } steps[] = {
        {E::IDC_SIGNAL_INTERFEROGRAM, {E::IDC_GRAMS, E::IDC_GRAMS_MACINTOSH, E::IDC_LABCALC, E::IDC_DELIMITED_TEXT}},
        {E::IDC_NEA_NOISE, {E::IDC_DELIMITED_TEXT}},
        {E::IDC_ABSORBANCE, {E::IDC_GRAMS, E::IDC_GRAMS_MACINTOSH, E::IDC_LABCALC}},
        {E::IDC_BACKGROUND_SINGLE_BEAM, {E::IDC_GRAMS, E::IDC_GRAMS_MACINTOSH, E::IDC_LABCALC}},
    };
    for (const Step& s : steps) {
        d.Control<QRadioButton>(s.kind)->click();
        EXPECT_EQ(d.GetDataKind(), s.kind);
        EXPECT_EQ(Enabled(d, kFormats, 4), s.enabledFormats) << s.kind;
    }
    // Text chosen for the interferogram, then Absorbance: the format is gone and OK asks for one.
    d.answer = box.Path("out.spc");
    d.OnSelectFile();
    d.Control<QRadioButton>(E::IDC_SIGNAL_INTERFEROGRAM)->click();
    d.Control<QRadioButton>(E::IDC_DELIMITED_TEXT)->click();
    EXPECT_EQ(d.GetFileFormat(), E::IDC_DELIMITED_TEXT);
    d.Control<QRadioButton>(E::IDC_ABSORBANCE)->click();
    EXPECT_EQ(Checked(d), std::vector<int>{E::IDC_ABSORBANCE});
    d.accept();
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"An export file format must be selected."});
    EXPECT_FALSE(UserValueExists(E::kSection, "ExportDataKind"));
}

TEST(ExportDataDialog, OkRefusesAndStores)
{
    struct Case {
        const char* name;
        CExportDataAvailability data;
        bool path;
        bool existing;
        MessageAnswer replace;
        std::string box;
        bool accepted;
    } cases[] = {
        {"no path", Everything(), false, false, MessageAnswer::Yes, "An export file path must be specified.", false},
        {"nothing to export", {}, true, false, MessageAnswer::Yes,
         "The document holds no data of the kind to export. Select data to export.", false},
        {"existing, No", Everything(), true, true, MessageAnswer::No,
         "%\nThis file already exists.\n\nReplace existing file?", false},
        {"existing, Yes", Everything(), true, true, MessageAnswer::Yes,
         "%\nThis file already exists.\n\nReplace existing file?", true},
        {"new file", Everything(), true, false, MessageAnswer::Yes, "", true},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        const std::string path = box.Path("signal.txt");
        if (c.existing) WriteTextFile(path, "old");
        TestExportData d(c.data);
        d.answer = c.path ? path : "";
        d.OnSelectFile();
        if (c.data.signalInterferogram) d.Control<QRadioButton>(E::IDC_DELIMITED_TEXT)->click();
        box.recorder.QueueAnswer(c.replace);
        d.accept();
        std::string expected = c.box;
        if (expected.rfind("%", 0) == 0) expected.replace(0, 1, path);
        EXPECT_EQ(box.recorder.BoxTexts(), expected.empty() ? std::vector<std::string>{} : std::vector{expected})
            << c.name;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(UserValueExists(E::kSection, "ExportFilePath"), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(GetProfileInt(E::kSection, "ExportDataKind", 0), E::IDC_SIGNAL_INTERFEROGRAM) << c.name;
            EXPECT_EQ(GetProfileInt(E::kSection, "ExportFileFormat", 0), E::IDC_DELIMITED_TEXT) << c.name;
            EXPECT_EQ(GetProfileString(E::kSection, "ExportFilePath"), path) << c.name;
            EXPECT_EQ(E::DataKindText(d.GetDataKind()), "Signal Interferogram");
            EXPECT_EQ(E::FileFormatText(d.GetFileFormat()), "Delimited ASCII text");
        }
    }
}

// The "Export File" field takes typing: what the user types (or clears) is the path OK checks and
// stores, also over a remembered or chosen one.
TEST(ExportDataDialog, TheTypedPathIsThePath)
{
    struct Case {
        const char* name;
        bool remembered;   // a path is in the profile before the dialog opens
        const char* typed; // replaces the field's text; "" clears it
        const char* box;
        bool accepted;
    } cases[] = {
        {"typed into an empty field", false, "typed.txt", "", true},
        {"typed over the remembered path", true, "typed.txt", "", true},
        {"remembered path cleared", true, "", "An export file path must be specified.", false},
        {"only blanks typed", false, "   ", "An export file path must be specified.", false},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        const std::string remembered = box.Path("remembered.txt");
        if (c.remembered) WriteProfileString(E::kSection, "ExportFilePath", remembered);
        TestExportData d(Everything());
        d.Control<QRadioButton>(E::IDC_DELIMITED_TEXT)->click();
        auto* field = d.Control<QLineEdit>(E::IDC_PATH);
        EXPECT_EQ(field->text().toStdString(), c.remembered ? remembered : "") << c.name;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        const std::string typed = *c.typed == 0 || std::string(c.typed) == "   " ? c.typed : box.Path(c.typed);
        QTest::keyClicks(field, QString::fromStdString(typed));
        EXPECT_EQ(field->text().toStdString(), typed) << c.name;
        d.accept();
        EXPECT_EQ(box.recorder.BoxTexts(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(d.GetExportFilePath(), typed) << c.name;
            EXPECT_EQ(GetProfileString(E::kSection, "ExportFilePath"), typed) << c.name;
        }
    }
}

// The target's name and the format agree, or OK says what is wrong and stays open; a grey
// format says why.
TEST(ExportDataDialog, TheFileNameAndTheFormatMustAgree)
{
    struct Case {
        const char* file;
        int kind, format;
        bool accepted;
        const char* box;  // the start of the box's text, after the path
    } cases[] = {
        {"absorbance.txt", E::IDC_ABSORBANCE, E::IDC_GRAMS, false, " is a text file name, but Grams writes a binary"},
        {"signal.spc", E::IDC_SIGNAL_INTERFEROGRAM, E::IDC_DELIMITED_TEXT, false, " is an SPC file name, but"},
        {"absorbance.spc", E::IDC_ABSORBANCE, E::IDC_GRAMS, true, nullptr},
        {"signal.txt", E::IDC_SIGNAL_INTERFEROGRAM, E::IDC_DELIMITED_TEXT, true, nullptr},
        {"absorbance", E::IDC_ABSORBANCE, E::IDC_LABCALC, true, nullptr},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        const std::string path = box.Path(c.file);
        TestExportData d(Everything());
        d.answer = path;
        d.OnSelectFile();
        d.Control<QRadioButton>(c.kind)->click();
        d.Control<QRadioButton>(c.format)->click();
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.file;
        if (c.box) {
            ASSERT_EQ(box.recorder.BoxTexts().size(), 1u) << c.file;
            EXPECT_EQ(box.recorder.BoxTexts()[0].rfind(path + c.box, 0), 0u) << box.recorder.BoxTexts()[0];
        } else {
            EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.file;
        }
    }
    TestExportData d(Everything());
    d.Control<QRadioButton>(E::IDC_ABSORBANCE)->click();
    EXPECT_FALSE(d.Control<QRadioButton>(E::IDC_DELIMITED_TEXT)->isEnabled());
    EXPECT_FALSE(d.Control<QRadioButton>(E::IDC_DELIMITED_TEXT)->toolTip().isEmpty());
    EXPECT_TRUE(d.Control<QRadioButton>(E::IDC_GRAMS)->toolTip().isEmpty());
}

TEST(ExportDataDialog, FileChooserStartsFromThePath)
{
    struct Case {
        std::string path;
        std::string folder, extension, name;
        int filter;
    } cases[] = {
        {"", "", "spc", "", 1},
        {"/data/run/signal.txt", "/data/run", "txt", "signal.txt", 2},
        {"/data/run/SIGNAL.TXT", "/data/run", "TXT", "SIGNAL.TXT", 2},
        {"/data/run/absorbance.spc", "/data/run", "spc", "absorbance.spc", 1},
        {"/data/run/noise.csv", "/data/run", "csv", "noise.csv", 1},
    };
    for (const Case& c : cases) {
        const CFileDialogStart start = E::GetSelectFileStart(c.path);
        EXPECT_EQ(start.folder, c.folder) << c.path;
        EXPECT_EQ(start.defaultExtension, c.extension) << c.path;
        EXPECT_EQ(start.fileName, c.name) << c.path;
        EXPECT_EQ(start.filterIndex, c.filter) << c.path;
    }
    // A remembered text path opens the chooser on "Text", and its choice is shown.
    CTestSandbox box;
    WriteProfileString(E::kSection, "ExportFilePath", "/data/run/signal.txt");
    TestExportData d(Everything());
    EXPECT_EQ(d.Control<QLineEdit>(E::IDC_PATH)->text(), "/data/run/signal.txt");
    d.answer = box.Path("other.spc");
    d.OnSelectFile();
    EXPECT_EQ(d.start.filterIndex, 2);
    EXPECT_EQ(d.start.fileName, "signal.txt");
    EXPECT_EQ(d.GetExportFilePath(), box.Path("other.spc"));
    EXPECT_EQ(d.Control<QLineEdit>(E::IDC_PATH)->text().toStdString(), box.Path("other.spc"));
    d.Control<QRadioButton>(E::IDC_ABSORBANCE)->click();
    SaveScreenshot(d, "export-data.png");
}

} // namespace
