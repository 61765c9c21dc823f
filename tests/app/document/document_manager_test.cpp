// The open documents as the application shell sees them.

#include "app/document/document_manager.h"
#include "tests/app/document/document_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentManager, OpensEachFileOnceAndClosesAll)
{
    CTestSandbox sandbox;
    CManualClock clock;
    CHeadlessHost host;
    CDocumentManager manager(CDocumentHosts{&host, &host}, [&clock](CDocumentHosts h) { return std::make_unique<CManualEventTarget>(clock, h); });
    host.anyBusy = [&] { return manager.IsAnyDocumentBusy(); };
    host.allIdle = [&] { return manager.AreAllDocumentsIdle(); };
    host.closeDocument = [&](IDataViewDocument& document) { manager.RemoveDocument(&document); };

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

    document->RunControl().OnStart();
    EXPECT_FALSE(manager.AreAllDocumentsIdle()) << "its timer is armed";
    clock.RunUntilIdle();
    EXPECT_TRUE(manager.AreAllDocumentsIdle());

    EXPECT_FALSE(manager.OpenDocumentFile(sandbox.Path("missing.dat")));
    EXPECT_EQ(manager.CountOpenDocuments(), 1) << "a file that does not open leaves no document";

    document->OnCommand(ID_DOC_FILE_CLOSE);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    EXPECT_TRUE(manager.OpenDocumentFile(path));
    EXPECT_TRUE(manager.CloseAllDocuments());
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

} // namespace
