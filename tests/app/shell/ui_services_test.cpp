#include "app/shell/ui_services.h"

#include "app/shell/qt_user_interaction.h"
#include "core/spectra/scan_header.h"
#include "core/time/selected_time_zone.h"
#include "core/util/memory_pool.h"
#include "platform/long_work.h"
#include "platform/user_interaction.h"
#include "tests/support/test_support.h"
#include "view-document/document_dialogs.h"

#include <gtest/gtest.h>

namespace {
class QuietBox : public ILongWorkBox {
public:
    void Open(const std::string&, int, ELongWorkBox) override {}
    void Show(int) override {}
    bool WasCancelled() const override { return false; }
    void Close() override {}
};

} // namespace

// Made, the services install the parts they were given; at their end everything they or the
// frame installed through them is gone and what was there before them is back.
TEST(UiServices, InstallTheirPartsAndPutBackWhatWasThereBefore)
{
    CTestSandbox box;
    CRecordingFutureScanTimeWarning warning;
    CSelectedTimeZone zone;
    {
        CUiServices::SParts parts;
        parts.userInteraction = std::make_unique<CQtUserInteraction>();
        parts.memoryPool = std::make_unique<CMemoryPool>();
        parts.longWorkBox = std::make_unique<QuietBox>();
        const void* interaction = parts.userInteraction.get();
        const void* pool = parts.memoryPool.get();
        const void* longWork = parts.longWorkBox.get();
        CUiServices ui(std::move(parts));
        EXPECT_EQ(&UserInteraction(), interaction);
        EXPECT_EQ(ui.UserInteraction(), interaction);
        EXPECT_EQ(ui.MemoryPool(), pool);
        EXPECT_EQ(ui.LongWork().box, longWork);
        // The status panels read a live document's gain and stop condition from its FTIR setup.
        ASSERT_NE(ui.ViewContext().statusSources, nullptr);
        EXPECT_TRUE(ui.ViewContext().statusSources->collectionSetup);

        ui.SetFutureScanTimeWarning(&warning);
        // The documents' dialogs answer Cancel until the services make the program's.
        EXPECT_EQ(&ui.DocumentDialogs(), &CancellingDocumentDialogs());
        ui.MakeDocumentDialogs(nullptr);
        EXPECT_NE(&ui.DocumentDialogs(), &CancellingDocumentDialogs());
        EXPECT_EQ(&FutureScanTimeWarning(), &warning);
        // The views, the documents and the results tools convert times in the zone the frame sets.
        ui.SetTimeZoneSelection(&zone);
        EXPECT_EQ(ui.ViewContext().services->timeZone, &zone);
        EXPECT_EQ(ui.TimeZone(), &zone);
    }
    EXPECT_EQ(&UserInteraction(), &box.recorder);
    EXPECT_NE(&FutureScanTimeWarning(), &warning);
}

// Parts left empty leave those hooks alone (a test keeps its own interaction), and a hook taken
// out through the services stays when another one has replaced theirs in the meantime.
TEST(UiServices, LeaveAloneWhatIsNotTheirs)
{
    CTestSandbox box;
    CRecordingFutureScanTimeWarning mine, another;
    {
        CUiServices ui;
        EXPECT_EQ(&UserInteraction(), &box.recorder);
        EXPECT_EQ(ui.UserInteraction(), nullptr);
        ui.SetFutureScanTimeWarning(&mine);
        InstallFutureScanTimeWarning(&another);
        ui.SetFutureScanTimeWarning(nullptr);
        EXPECT_EQ(&FutureScanTimeWarning(), &another);
    }
    EXPECT_EQ(&FutureScanTimeWarning(), &another);
    EXPECT_EQ(&UserInteraction(), &box.recorder);
    InstallFutureScanTimeWarning(nullptr);
}
