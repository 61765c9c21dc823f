// What the windows show after a live run is ended in the middle of a collection that gets no
// scan: Control > End through the menu while brantis-sim holds a collection whose only scan was
// discarded (a blocked beam), then every view's reading, through the view-document interfaces
// the views read and the Status window's own text, against the results file's last record.

#include "tests/app/station-bus/station_bus_fixture.h"

#include "app/shell/command_ids.h"
#include "core/interferogram/single_beam.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/frame_parameter_records.h"
#include "reports/lookups/results_lookups.h"
#include "views/status/status_view.h"

#include <QAction>
#include <QDir>

#include <string>

namespace {

class StationViewsBus : public CStationBusFixture {
protected:
    void SetUp() override
    {
        CStationBusFixture::SetUp();
        // A fatal gtest failure in the base SetUp would return only from that function, so this
        // one still goes on and has to test frame before using it.
        if (frame) frame->show();
    }
    void Trigger(unsigned id)
    {
        QAction* action = frame->FindAction(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    CStatusView* StatusWindowOf(CKavDoc* document) const
    {
        // Documents are matched by the address of their read interface; null means no signal
        // Status window is open for this one.
        for (CStatusView* view : frame->findChildren<CStatusView*>())
            if (view->GetDocument() == &document->Reads() && view->IsSignalStatus()) return view;
        return nullptr;
    }
};

QStringList PanelTexts(const CStatusView& view)
{
    QStringList texts;
    for (const CStatusPanelItem& item : view.GetPanel().items) texts << item.text;
    return texts;
}

} // namespace

TEST_F(StationViewsBus, AfterEndInADroppedCollectionEveryViewShowsTheLastStoredFrame)
{
    const std::string path = sandbox.Path("views.rlt");
    CKavDoc* run = NewResultsRun("views.rlt");
    ASSERT_NE(run, nullptr) << Recent();
    Trigger(ID_DOC_RUN_START);
    CResultsFileReader reader;
    // Counts the records as the file stands at each call, through a fresh reader. A file that
    // cannot be opened yet gives -1, so the wait below simply polls again. quiet is declared
    // before install so that it outlives the scope that uses it.
    const auto records = [&] {
        CRecordingInteraction quiet;
        CScopedUserInteraction install(quiet);
        CResultsFileReader counting;
        return counting.OpenHeader(path) == CResultsFileReader::kOk ? counting.GetHeader().GetRecordCount() : -1;
    };
    // With two or more records, the first stored frame and the last are different frames, so
    // showing the wrong one can be told apart.
    ASSERT_TRUE(WaitUntil([&] { return records() >= 2; }, kFrameLimitMs)) << Recent();

    // Blocked beam: collections end with no scan accepted, the run goes on. Then the server
    // sends one (discarded) scan of the next collection and holds it.
    ASSERT_EQ(Control("Brantis", "SetFault", {QString("beam-block"), true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return Logged("no raw scan was accepted; the frame is not processed or saved"); },
                          kFrameLimitMs))
        << Recent();
    ASSERT_EQ(Control("Brantis", "SetFault", {QString("stop-sending"), true}).type(), QDBusMessage::ReplyMessage);
    CInterferogram& collected = *run->Reads().GetSignalInterferogram();
    // Holding here leaves the collected interferogram with 0 co-added scans and at least one
    // discarded, while the file's last record describes an earlier frame. A view that read the
    // unfinished collection would therefore show other numbers.
    ASSERT_TRUE(WaitUntil([&] {
        return run->RunControl().IsCollectingFrame() && collected.GetScanHeader().GetScansDiscarded() >= 1 &&
               collected.GetScanHeader().GetScansCoAdded() == 0;
    }, kFrameLimitMs)) << Recent();
    // Counted only once the server holds the collection, so no further record can arrive. With
    // kept = 2, the collection under way is frame 3, the log names frame 3 as dropped, and after
    // the end the current frame is back at 2.
    const int kept = records();
    EXPECT_EQ(run->Reads().GetCurrentFrame(), kept + 1) << "the collection under way is numbered";

    Trigger(ID_DOC_RUN_END);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy() && !run->RunControl().IsCollectingFrame(); }, kFrameLimitMs))
        << Recent();
    EXPECT_TRUE(Logged("Frame " + std::to_string(kept + 1) + ": no raw scan was accepted")) << Recent();
    Control("Brantis", "ClearFaults");
    // Delivers events still queued by the end of the run before the views are read.
    QApplication::processEvents();

    ASSERT_EQ(reader.Open(path), CResultsFileReader::kOk);
    ASSERT_EQ(reader.GetRecordCount(), kept) << "the dropped collection is not in the file";
    ASSERT_TRUE(reader.ReadFrame(kept));
    // stored comes from the reader's current record, so the reader stays on this frame until the
    // last comparison.
    const CFrameDependentParametersResultsRecord* stored = GetFrameParameters(reader.GetRecord());
    ASSERT_NE(stored, nullptr);
    const uint32_t storedTime = reader.GetRecord().GetFrameTime();

    // The document's reads, as every view makes them.
    IDataViewDocument& reads = run->Reads();
    EXPECT_EQ(reads.GetCurrentFrame(), kept);
    CSpectrum* source = reads.GetProcessingSource();
    ASSERT_NE(source, nullptr);
    const CScanHdr& scan = source->GetScanHeader();
    EXPECT_EQ(scan.GetScanNumber(), stored->GetScanNumber());
    EXPECT_EQ(scan.GetScansCoAdded(), stored->GetScansCoAdded());
    EXPECT_EQ(scan.GetScansDiscarded(), stored->GetScansDiscarded());
    EXPECT_EQ(scan.GetScanTime(), stored->GetScanTime());
    EXPECT_EQ(scan.GetWeatherValid(), stored->GetWeatherValid());
    EXPECT_EQ(static_cast<uint32_t>(source->GetTime(nullptr)), storedTime);
    // The casts give the list one element type; a null pointer stays null through them and is
    // caught by the ASSERT.
    for (CSpectrum* computed : {static_cast<CSpectrum*>(reads.GetSignalSingleBeam()), static_cast<CSpectrum*>(reads.GetAbsorbance())}) {
        ASSERT_NE(computed, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(computed->GetTime(nullptr)), storedTime);
    }
    ASSERT_NE(reads.GetResults(), nullptr);
    EXPECT_EQ(reads.GetResults()->GetFrameTime(), storedTime);

    // The Status window's own text.
    CStatusView* status = StatusWindowOf(run);
    ASSERT_NE(status, nullptr);
    // Renders the window now, so the panel is read after a paint and not as it stood before the
    // run ended.
    status->viewport()->grab();
    const QStringList texts = PanelTexts(*status);
    // arg() replaces both %1 marks: with kept = 2 the text is "Frame: 2 of 2".
    EXPECT_TRUE(texts.contains(QString("Frame: %1 of %1").arg(kept))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QString("Scans CoAdded: %1").arg(stored->GetScansCoAdded()))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QString("Scans Discarded: %1").arg(stored->GetScansDiscarded()))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QString("Interferogram: %1").arg(stored->GetScanNumber()))) << texts.join(" | ").toStdString();
    // Saving a picture does not create its folder.
    QDir().mkpath(QStringLiteral(SORVANE_ARTIFACTS_DIR));
    EXPECT_TRUE(status->window()->grab().save(QStringLiteral(SORVANE_ARTIFACTS_DIR "/status_after_end_mid_collection.png")));
}
