// The open documents as the application shell sees them.

#include "app/document/document_manager.h"
#include "app/station/station.h"
#include "tests/app/document/document_test_support.h"

#include <gtest/gtest.h>

namespace {

// Takes one document through the manager: opened, opened again, run, closed by its own command,
// then reopened and closed with all the others. The manager finds documents by path, so a second
// open succeeds without raising the count. All event targets share one manual clock, which decides
// when the document is idle.
TEST(DocumentManager, OpensEachFileOnceAndClosesAll)
{
    CTestSandbox sandbox;
    CManualClock clock;
    // The factory gives each document an event target on this test's clock, so running the clock
    // until idle also plays the document to its end.
    CDocumentManager manager(CDocumentHosts{}, [&clock](CDocumentHosts h) { return std::make_unique<CManualEventTarget>(clock, h); });
    // The station without windows: a closed document leaves the manager.
    CUnopenedStationDefinitionFile definitionFile;
    CStation station(manager, definitionFile);
    station.SetClock([] { return int64_t(0); });
    station.options.promptForMissingFilesOnOpen = true;

    const std::string path = sandbox.Path("a.dat");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 3));
    EXPECT_TRUE(manager.OpenDocumentFile(path));
    EXPECT_TRUE(manager.OpenDocumentFile(path));
    EXPECT_EQ(manager.CountOpenDocuments(), 1);
    CKavDoc* document = manager.FindDocument(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Reads().GetViewCount(), 1) << "the hidden event view";
    EXPECT_FALSE(manager.IsAnyDocumentCollecting());
    EXPECT_TRUE(manager.AreAllDocumentsIdle());

    EXPECT_TRUE(document->RunControl().OnStart());
    EXPECT_FALSE(manager.AreAllDocumentsIdle()) << "its timer is armed";
    clock.RunUntilIdle();
    EXPECT_TRUE(manager.AreAllDocumentsIdle());

    EXPECT_FALSE(manager.OpenDocumentFile(sandbox.Path("missing.dat")));
    EXPECT_EQ(manager.CountOpenDocuments(), 1) << "a file that does not open leaves no document";

    // The document leaves the manager here, so the pointer found above must not be used any more.
    document->OnCommand(ID_DOC_FILE_CLOSE);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    EXPECT_TRUE(manager.OpenDocumentFile(path));
    EXPECT_TRUE(manager.CloseAllDocuments());
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

} // namespace
