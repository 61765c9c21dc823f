// The FTIR error texts, the FTIR error report and the rules of the FTIR event window.

#include "devices/dispatch/ftir_device_dispatch.h"
#include "devices/dispatch/ftir_events.h"
#include "core/util/raw_data.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

TEST(FtirErrorText, EachKnownCodeHasItsTextAndOthersAreUnknown)
{
    // Besides the codes with a text, the table holds the gaps in the numbering (-8, -10, -13), the
    // first code past the end (-18), zero and a positive number. Those must give the fallback text
    // with the code in it, not a neighbour's text.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, "The FTIR device is already allocated.\n\nIf a collection was performed for another Sorvane document, "
             "that document must be closed before a new collection can be performed. "},
        {-2, "The FTIR device has not been allocated."},
        {-3, "An FTIR operation has been called with an invalid allocation identifier."},
        {-4, "FTIR device allocation failed."},
        {-5, "An FTIR operation has been called with an invalid window handle."},
        {-6, "Attempted to start a FTIR collection while a collection is in progress."},
        {-7, "Unable to allocate a DMA buffer for FTIR data collection."},
        {-9, "The size of the DMA buffer is too small for the requested number of points for the FTIR data "
             "collection."},
        {-11, "An FTIR operation has been called with an invalid buffer key."},
        {-12, "An FTIR I/O operation has timed out.\n\nMake sure the FTIR device is powered on and the connection "
              "between the computer and the FTIR is secure at both ends."},
        {-14, "An FTIR collection was requested with automatic gain setting requested and a calibration scan was "
              "not requested. To perform automatic gain setting a calibration scan must be requested."},
        {-15, "An FTIR collection has been requested with an invalid gain."},
        {-16, "An FTIR collection is not in progress."},
        {-17, "FTIR device error occurred."},
        {-8, "Unknown FTIR error: -8"},
        {-10, "Unknown FTIR error: -10"},
        {-13, "Unknown FTIR error: -13"},
        {-18, "Unknown FTIR error: -18"},
        {0, "Unknown FTIR error: 0"},
        {3, "Unknown FTIR error: 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFtirErrorText(c.code), c.text) << c.code;
}

// The boxes an FTIR error leaves in the report, with their icons; nothing is shown meanwhile.
TEST(ReportFtirError, TheBoxesLandInTheReportInOrder)
{
    // The numbers are the fixed answers of the fake's four counter getters, so this text also
    // proves that each label gets its own counter.
    const std::string counters = "Additional information for FTIR timeout:\n  Timeout calibration loop count = 25\n"
                                 "  Timeout start scan loop count = 26\n  Last timeout delay count = 27\n"
                                 "  Last timeout maximum delay count = 28";
    // The counters are asked in the order in which the text lists them.
    const std::vector<std::string> kCounterCalls{"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount",
                                                 "GetLastTimeoutDelayCount", "GetLastTimeoutMaximumDelayCount"};
    struct Case {
        const char* name;
        const char* context;
        int code;
        bool driver;
        const char* failOn; // the driver's call that fails
        std::vector<std::string> boxes;
        // The driver calls expected, including one that fails, since the fake logs a call before
        // it throws. When the third counter fails, three calls are listed, the fourth is not made,
        // and the two answers already received are not shown as a partial box.
        std::vector<std::string> calls;
    } const cases[] = {
        {"not a time-out", "An error occurred when allocating the FTIR.", -4, true, "",
         {"An error occurred when allocating the FTIR. FTIR device error:\n\nFTIR device allocation failed."},
         {}},
        {"a time-out with a driver", "Context.", -12, true, "",
         {"Context. FTIR device error:\n\n" + GetFtirErrorText(-12), counters}, kCounterCalls},
        {"a time-out without a driver", "Context.", -12, false, "", {"Context. FTIR device error:\n\n" + GetFtirErrorText(-12)},
         {}},
        {"a time-out whose counters fail", "Context.", -12, true, "GetLastTimeoutDelayCount",
         {"Context. FTIR device error:\n\n" + GetFtirErrorText(-12)},
         {"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount", "GetLastTimeoutDelayCount"}},
    };
    // The report made at once, and the one whose counters are asked without waiting.
    for (const bool later : {false, true})
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + (later ? ", later" : "");
        CRecordingInteraction ui;
        CScopedUserInteraction scoped(ui);
        CFakeFtirDeviceDispatch ftir;
        ftir.failOn = c.failOn;
        CUserReport report;
        // Counts the callbacks. The check follows the call with no event loop run in between, so
        // with this fake the report must arrive before the function returns, and exactly once.
        int reports = 0;
        if (later)
            EXPECT_NO_THROW(ReportFtirErrorLater(c.context, c.code, c.driver ? &ftir : nullptr,
                                                 [&](const CUserReport& made) {
                                                     report = made;
                                                     ++reports;
                                                 }))
                << name;
        else
            EXPECT_NO_THROW(ReportFtirError(c.context, c.code, c.driver ? &ftir : nullptr, report)) << name;
        if (later) {
            EXPECT_EQ(reports, 1) << name;
        }
        // Reporting only fills the report; showing it is left to the caller.
        EXPECT_TRUE(ui.events.empty()) << name << ": shown by the device code itself";
        std::vector<std::string> boxes;
        for (const CUserMessage& message : report.Messages()) {
            EXPECT_EQ(message.kind, CUserMessage::kBox) << name;
            EXPECT_EQ(message.icon, MessageIcon::None) << name;
            boxes.push_back(message.text);
        }
        EXPECT_EQ(boxes, c.boxes) << name;
        // With code -4 a driver is at hand but must not be asked, because the counters belong to
        // time-outs only.
        EXPECT_EQ(ftir.calls, c.calls) << name;
    }
}

// --- the event window ------------------------------------------------------------------------

class CRecordingSink : public IFtirEventSink {
public:
    void OnFtirProgress(const CRawData& raw, const CCalibrationBlock& calibration) override
    {
        std::vector<int32_t> samples;
        // The samples are copied out, so the checks do not depend on how long the handler keeps
        // its raw data.
        for (int32_t i = 0; i < raw.GetCount(); ++i) samples.push_back(raw[i]);
        scans.push_back(samples);
        // Pushed together with the scan, so blocks[i] is the calibration that came with scans[i].
        blocks.push_back(calibration);
        journal.push_back("progress");
    }
    void OnCollectionComplete() override { journal.push_back("complete"); }
    void StopProcessing(const std::string& reason) override { journal.push_back("stop:" + reason); }
    void EndWaitCursor() override { journal.push_back("cursor"); }
    bool IsCollecting() const override { return collecting; }

    // The handler learns through IsCollecting whether to act on what it receives; a test clears
    // this to play a document that is not collecting.
    bool collecting = true;
    std::vector<std::vector<int32_t>> scans;
    std::vector<CCalibrationBlock> blocks;
    // One list for the different callbacks, so a comparison checks their order as well as their
    // presence.
    std::vector<std::string> journal;
};

class FtirEventHandlerTest : public ::testing::Test {
protected:
    CRecordingInteraction ui;
    CScopedUserInteraction scoped{ui};
    // Declared before the handler, which holds its address: members are destroyed in reverse
    // order, so the sink outlives the handler.
    CRecordingSink sink;
    // Shown at once, as the live collection does.
    CFtirEventHandler handler{&sink, ShowUserMessage};
};

TEST_F(FtirEventHandlerTest, HandlesArePositiveAndUnique)
{
    // Made without sink or listener; it lives alongside the fixture's handler, so the two handles
    // are in use at the same time.
    CFtirEventHandler other;
    EXPECT_GT(handler.GetHandle(), 0);
    EXPECT_GT(other.GetHandle(), 0);
    EXPECT_NE(handler.GetHandle(), other.GetHandle());
}

TEST_F(FtirEventHandlerTest, CalibrationBlockOfSixteenBytesIsKeptAndGoesWithTheRawScans)
{
    // Numbers are read low byte first: 0x10, 0x01 gives the index 0x110 (272), and the run of 0xFF
    // bytes gives the sign -1.
    const uint8_t block[16] = {0x10, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 1, 0, 9, 9, 9, 9};
    EXPECT_TRUE(handler.CopyData(1, block, 16));
    const int32_t samples[3] = {5, -6, 7};
    // Room for three samples of 4 bytes plus 3 bytes over: 15 / 4 gives 3 whole samples.
    uint8_t bytes[15];
    std::memcpy(bytes, samples, 12);
    bytes[12] = bytes[13] = bytes[14] = 0x7F; // a trailing part of a sample is ignored
    // Id 2 carries raw samples and id 1 the calibration. The calibration has to arrive first,
    // because the handler passes on the block it holds at the moment the scan comes in.
    EXPECT_TRUE(handler.CopyData(2, bytes, sizeof bytes));
    // An assertion that ends the test, since the lines below index the first entry.
    ASSERT_EQ(sink.scans.size(), 1u);
    EXPECT_EQ(sink.scans[0], (std::vector<int32_t>{5, -6, 7}));
    EXPECT_EQ(sink.blocks[0].zpdIndex, 0x110);
    EXPECT_EQ(sink.blocks[0].centreBurstSign, -1);
    EXPECT_EQ(sink.blocks[0].gain, 3);
    EXPECT_TRUE(sink.blocks[0].IsValid());
    EXPECT_TRUE(ui.BoxTexts().empty());
}

TEST_F(FtirEventHandlerTest, CalibrationBlockOfAnotherSizeIsRefusedAndTheOldOneStays)
{
    uint8_t first[16] = {};
    // Becomes the index 42, a mark that tells the kept block from the zeros sent next.
    first[0] = 42;
    handler.CopyData(1, first, 16);
    uint8_t wrong[17] = {};
    // Refused, yet answered true: the caller learns of the bad size only through the box. Had the
    // 17 zero bytes been taken, the index below would be 0 instead of 42. One byte too few is
    // refused in the same way.
    EXPECT_TRUE(handler.CopyData(1, wrong, 17));
    EXPECT_TRUE(handler.CopyData(1, wrong, 15));
    EXPECT_EQ(handler.GetCalibrationBlock().zpdIndex, 42);
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{
                                 "Calibration data message size mismatch, expected 16 bytes, got 17 bytes.",
                                 "Calibration data message size mismatch, expected 16 bytes, got 15 bytes."}));
}

TEST_F(FtirEventHandlerTest, UnknownBlockIdIsReportedAndAnsweredTrue)
{
    uint8_t data[4] = {};
    // The id alone decides here; the answer is still true, and the sink hears nothing.
    EXPECT_TRUE(handler.CopyData(9, data, 4));
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Received unknown FTIR server message, id = 9"}));
    EXPECT_TRUE(sink.journal.empty());
}

TEST_F(FtirEventHandlerTest, EventsCompleteStopOrOnlyShowABox)
{
    // Type 0 only shows a box and leaves the collection running. Types 1 and -12 end it normally,
    // with complete and then cursor. The other rows also stop the processing, between those two
    // steps. The cause is printed in hex for types 2 to 5 (255 becomes ff, 16 becomes 10).
    const struct {
        int type;
        int cause;
        // Empty for -12 because a time-out is told as a status text, not as a box.
        std::vector<std::string> box;
        std::vector<std::string> journal;
    } cases[] = {
        {0, 0, {"Got unexpected SCAN_DONE message."}, {}},
        {1, 0, {}, {"complete", "cursor"}},
        {-12, 0, {}, {"complete", "cursor"}},
        {2, 255, {"TRANS_ENABLE received.\n lCause = ff hex"}, {"complete", "stop:Stop due to FTIR error", "cursor"}},
        {3, 16, {"TRANS_DISABLE received.\n lCause = 10 hex"}, {"complete", "stop:Stop due to FTIR error", "cursor"}},
        {4, 1, {"DMA_LOCK received.\n lCause = 1 hex"}, {"complete", "stop:Stop due to FTIR error", "cursor"}},
        {5, 0, {"DMA_UNLOCK received.\n lCause = 0 hex"}, {"complete", "stop:Stop due to FTIR error", "cursor"}},
        {-11, 4, {"An FTIR operation has been called with an invalid buffer key., cause = 4"},
         {"complete", "stop:Stop due to FTIR error", "cursor"}},
        {-13, 2, {"Unknown FTIR error: -13, cause = 2"}, {"complete", "stop:Stop due to FTIR error", "cursor"}},
        {6, 3, {"Unrecognized driver message type 6, cause = 3"}, {"complete", "stop:Stop due to FTIR error", "cursor"}},
    };
    for (const auto& c : cases) {
        // The rows share one handler, sink and recorder, so what the row before left behind must
        // go first.
        ui.Clear();
        sink.journal.clear();
        // The answer is 0 for errors too; the outcome is told through the box and the sink.
        EXPECT_EQ(handler.DllMessage(c.type, c.cause), 0);
        EXPECT_EQ(ui.BoxTexts(), c.box) << c.type;
        EXPECT_EQ(sink.journal, c.journal) << c.type;
    }
}

TEST_F(FtirEventHandlerTest, TimeoutIsLoggedTwiceAndShown)
{
    std::vector<std::string> log;
    struct CSink : IStatusLogSink {
        // A pointer, because a local class cannot use the local variables of the function around
        // it.
        std::vector<std::string>* lines;
        void Write(const std::string& text) override { lines->push_back(text); }
    } logSink;
    logSink.lines = &log;
    SetStatusLogSink(&logSink);
    // The setting outlives this test, so its old value is kept and put back below.
    const bool wasLogging = GetLogStatusMessages();
    SetLogStatusMessages(true);
    handler.DllMessage(-12, 0);
    // The log sink is a local object, so it must be unregistered before the test returns, or later
    // status messages would be written through a dangling pointer. Nothing between setting and
    // clearing it leaves the test early.
    SetStatusLogSink(nullptr);
    SetLogStatusMessages(wasLogging);
    EXPECT_EQ(std::count(log.begin(), log.end(), "FTIR collection timed out !"), 2);
    EXPECT_EQ(ui.LastStatus(), "FTIR collection timed out !");
}

// What the handler tells goes to its listener before the sink hears of the event; the handler
// itself shows nothing, and without a listener keeps it in its report.
TEST_F(FtirEventHandlerTest, MessagesGoToTheListenerBeforeTheSinkHears)
{
    // The listener writes into the sink's own journal, which puts messages and sink calls into one
    // list and makes their order visible.
    CFtirEventHandler told{&sink, [this](const CUserMessage& message) {
                               sink.journal.push_back((message.kind == CUserMessage::kBox ? "box:" : "status:") +
                                                      message.text);
                           }};
    CFtirEventHandler kept{&sink};
    // Three bytes serve two rows: the wrong size under id 1, and mere filler under id 7, where the
    // id is already unknown.
    const uint8_t wrongBlock[3] = {};
    const struct {
        const char* name;
        // Takes the handler as an argument, so the same event can be sent to the one with a
        // listener and the one without.
        std::function<void(CFtirEventHandler&)> send;
        std::vector<std::string> journal;
    } cases[] = {
        {"a block of the wrong size", [&](CFtirEventHandler& h) { h.CopyData(1, wrongBlock, 3); },
         {"box:Calibration data message size mismatch, expected 16 bytes, got 3 bytes."}},
        {"an unknown block", [&](CFtirEventHandler& h) { h.CopyData(7, wrongBlock, 3); },
         {"box:Received unknown FTIR server message, id = 7"}},
        {"a time-out", [](CFtirEventHandler& h) { h.DllMessage(-12, 0); },
         {"status:FTIR collection timed out !", "complete", "cursor"}},
        {"a server error", [](CFtirEventHandler& h) { h.DllMessage(-11, 4); },
         {"box:An FTIR operation has been called with an invalid buffer key., cause = 4", "complete",
          "stop:Stop due to FTIR error", "cursor"}},
    };
    for (const auto& c : cases) {
        sink.journal.clear();
        c.send(told);
        // Must come before the event is sent to the second handler, which shares this sink and
        // would add its own complete and cursor entries.
        EXPECT_EQ(sink.journal, c.journal) << c.name;

        c.send(kept);
        // Exactly one message per event; the test ends here otherwise, since the next check reads
        // the first message.
        ASSERT_EQ(kept.Report().Messages().size(), 1u) << c.name;
        // The message comes first in each expected journal, so that entry also serves as the
        // expected content of the report.
        EXPECT_EQ(c.journal[0], (kept.Report().Messages()[0].kind == CUserMessage::kBox ? "box:" : "status:") +
                                    kept.Report().Messages()[0].text)
            << c.name;
        // The report gathers messages from event to event, so without this the next row would find
        // two.
        kept.Report().Clear();
    }
    EXPECT_TRUE(ui.events.empty()) << "shown by the handler itself";
    EXPECT_TRUE(told.Report().IsEmpty()) << "a listener's messages are not kept";
}

TEST_F(FtirEventHandlerTest, BlocksAndEventsWhileNotCollectingAreIgnored)
{
    sink.collecting = false;
    uint8_t block[16] = {};
    // Would show as index 5 if the block were taken in spite of the sink not collecting.
    block[0] = 5;
    const int32_t samples[2] = {1, 2};
    handler.CopyData(1, block, 16);
    // Two whole samples, a scan that would put progress into the journal during a collection.
    handler.CopyData(2, reinterpret_cast<const uint8_t*>(samples), 8);
    handler.DllMessage(1, 0);
    // An error code as well as the normal end above: neither a box nor a stop may come from an
    // event outside a collection.
    handler.DllMessage(-11, 0);
    EXPECT_TRUE(sink.journal.empty());
    // Still the index of a handler that has received no calibration.
    EXPECT_EQ(handler.GetCalibrationBlock().zpdIndex, 0);
    EXPECT_TRUE(ui.BoxTexts().empty());
}

} // namespace
