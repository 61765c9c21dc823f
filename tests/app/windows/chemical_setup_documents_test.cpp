// Chemical setup documents through an installed factory: opened by File Open and File New,
// their "Chemical Setup" window, their band in Arrange All, closed with the program; without a
// factory a box says they are not available.

#include "app/windows/chemical_setup_documents.h"

#include "view-document/kav_application_document.h"
#include "core/util/path_utils.h"
#include "app/windows/window_arrangement.h"
#include "tests/app/windows/windows_test_fixture.h"

namespace {

// A document with no content, only what the window code asks for: a title, a path and the chemical
// setup type. Its view count is its observer count, so it follows the views attached to it.
class CFakeSetup : public CKavApplicationDocument {
public:
    explicit CFakeSetup(std::string path) : m_path(std::move(path)) {}
    std::string GetTitle() const override { return m_path.empty() ? "Untitled" : GetPathFileName(m_path); }
    std::string GetPathName() const override { return m_path; }
    int GetViewCount() const override { return GetObserverCount(); }
    int GetDocumentType() const override { return kChemicalSetupDocument; }

private:
    std::string m_path;
};

// Makes fake setups and notes every path it is asked to open. The path is noted before the
// existence check, so a failed attempt counts too.
class CFakeFactory : public IChemicalSetupDocumentFactory {
public:
    explicit CFakeFactory(std::vector<std::string>& opened) : m_opened(opened) {}
    std::unique_ptr<CKavApplicationDocument> OpenChemicalSetupDocument(const std::string& path) override
    {
        m_opened.push_back(path);
        // Null tells the caller that the file could not be read, which leads to the "Cannot open
        // the document." box.
        if (!PathExists(path))
            return nullptr;
        return std::make_unique<CFakeSetup>(path);
    }
    std::unique_ptr<CKavApplicationDocument> NewChemicalSetupDocument() override
    {
        return std::make_unique<CFakeSetup>("");
    }

private:
    // A reference to the fixture's list, which therefore has to outlive the factory.
    std::vector<std::string>& m_opened;
};

class ChemicalSetupDocumentsTest : public CWindowsTest {
protected:
    void SetUp() override
    {
        CWindowsTest::SetUp();
        // Only a pointer is handed over; the factory itself stays a member of the fixture. The
        // base SetUp() runs first, before windows is used.
        windows.SetChemicalSetupDocuments(&factory);
    }

    // Declared before the factory, which keeps a reference to it, so it is built first and
    // destroyed last.
    std::vector<std::string> opened;
    CFakeFactory factory{opened};
};

TEST_F(ChemicalSetupDocumentsTest, OpensASetupFileOnceWithItsWindow)
{
    CKavApplicationDocument* setup = windows.OpenDocumentFile(Station().spi);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetDocumentType(), CKavApplicationDocument::kChemicalSetupDocument);
    EXPECT_EQ(FrameNames(windows, setup), std::vector<QString>{"Chemical Setup"});
    EXPECT_EQ(windows.FindOpenDocument(Station().spi), setup);
    // Opening it again returns the open one and reads nothing.
    EXPECT_EQ(windows.OpenDocumentFile(Station().spi), setup);
    // Two opens but one recorded path: the second was answered from the open documents without
    // asking the factory.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(windows.GetChemicalSetups().size(), 1u);
    // A setup is not counted by the manager of data documents, whereas the count of windows
    // includes it.
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    EXPECT_EQ(windows.CountOpenDocuments(), 1);
    // A data document's commands do not see it.
    EXPECT_EQ(windows.GetActiveDocument(), nullptr);
}

TEST_F(ChemicalSetupDocumentsTest, AFileTheFactoryCannotReadOpensNothing)
{
    EXPECT_EQ(windows.OpenDocumentFile(Path("missing.spi")), nullptr);
    EXPECT_TRUE(HasBoxContaining("Cannot open the document."));
    EXPECT_TRUE(windows.GetChemicalSetups().empty());
    EXPECT_TRUE(windows.GetFrames().empty());
}

TEST_F(ChemicalSetupDocumentsTest, FileNewKindFourMakesAnEmptySetup)
{
    CNewDocumentRequest request;
    // Kind 4 takes no file: the factory's NewChemicalSetupDocument() supplies a setup with an
    // empty path.
    request.creationKind = 4;
    CKavApplicationDocument* setup = windows.CreateNewDocument(request);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetDocumentType(), CKavApplicationDocument::kChemicalSetupDocument);
    EXPECT_EQ(FrameNames(windows, setup), std::vector<QString>{"Chemical Setup"});
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

TEST_F(ChemicalSetupDocumentsTest, ASetupTakesABandOfArrangeAllThatStaysEmpty)
{
    ASSERT_NE(windows.OpenDocumentFile(Station().run), nullptr);
    ASSERT_NE(windows.OpenDocumentFile(Station().background), nullptr);
    CKavApplicationDocument* setup = windows.OpenDocumentFile(Station().spi);
    ASSERT_NE(setup, nullptr);
    // Taken before arranging, to be compared afterwards.
    const QRect setupPlace = windows.GetFrames(setup).front()->geometry();
    windows.ArrangeAllDocumentWindows(QRect(0, 0, 1000, 600));
    // Three bands of 200: the data documents take the first two (each grown to the least height
    // of its chart), the setup's frame is not moved.
    for (int k = 0; k < 2; ++k) {
        const std::vector<CKavFrame*> frames =
            windows.GetFrames(k == 0 ? windows.FindOpenDocument(Station().run) : windows.FindOpenDocument(Station().background));
        ASSERT_FALSE(frames.empty());
        // The first frame is the Status window, 200 wide. Since a band of 200 grows to
        // kMinArrangedHeight, the second document starts at y = kMinArrangedHeight instead of 200.
        EXPECT_EQ(frames.front()->geometry(), QRect(0, kMinArrangedHeight * k, 200, kMinArrangedHeight)) << k;
    }
    EXPECT_EQ(windows.GetFrames(setup).front()->geometry(), setupPlace);
}

TEST_F(ChemicalSetupDocumentsTest, ClosingTheProgramOrTheLastWindowClosesSetups)
{
    CKavApplicationDocument* setup = windows.OpenDocumentFile(Station().spi);
    ASSERT_NE(setup, nullptr);
    // A setup has a single frame, so closing it closes the document as well, without a separate
    // close call.
    windows.GetFrames(setup).front()->close();
    DeleteClosedFrames();
    EXPECT_TRUE(windows.GetChemicalSetups().empty());

    // One setup and one data document are open together, so CloseAllDocuments() has to deal with
    // both kinds.
    ASSERT_NE(windows.OpenDocumentFile(Station().spi), nullptr);
    ASSERT_NE(windows.OpenDocumentFile(Station().run), nullptr);
    EXPECT_TRUE(windows.CloseAllDocuments());
    EXPECT_TRUE(windows.GetChemicalSetups().empty());
    EXPECT_EQ(windows.CountOpenDocuments(), 0);
    EXPECT_TRUE(windows.GetFrames().empty());
}

// Uses the base fixture directly, so the SetUp() that installs the fake factory does not run.
TEST_F(CWindowsTest, WithoutAFactorySetupsAreNotAvailable)
{
    EXPECT_EQ(windows.OpenDocumentFile(Station().spi), nullptr);
    EXPECT_TRUE(HasBoxContaining("not available in this version"));
    CNewDocumentRequest request;
    request.creationKind = 4;
    // Cleared so that the box from opening the file cannot satisfy the check on the new document
    // below.
    Recorder().Clear();
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_TRUE(HasBoxContaining("not available in this version"));
    EXPECT_EQ(windows.CountOpenDocuments(), 0);
}

} // namespace
