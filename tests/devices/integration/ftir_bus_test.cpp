// The FTIR driver and the FTIR event window against brantis-sim on the station's bus: the
// server started on demand, a frame's calls and blocks in order, the server's checks and
// injected errors, a slow call, a held call and a server that ends mid-collection.

#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/dispatch/ftir_bus_dispatch.h"
#include "devices/dispatch/ftir_events.h"
#include "core/util/raw_data.h"
#include "tests/devices/integration/bus_test_support.h"

#include <QDBusObjectPath>
#include <QDBusPendingCall>

#include <memory>

namespace {

// Records what the event handler reports, as short words in the order of arrival, so that a test
// can compare a whole frame with one list. largestSample gains one entry per scan and is not
// emptied when a test clears the journal, which is why the tests read its last entry.
class CJournalSink : public IFtirEventSink {
public:
    void OnFtirProgress(const CRawData& raw, const CCalibrationBlock& calibration) override
    {
        journal.push_back("scan");
        // The largest magnitude of either sign; it stays 0 for a scan without points.
        int32_t largest = 0;
        for (int32_t i = 0; i < raw.GetCount(); ++i)
            largest = std::max(largest, std::abs(raw[i]));
        largestSample.push_back(largest);
        scanLength = raw.GetCount();
        lastCalibration = calibration;
    }
    void OnCollectionComplete() override { journal.push_back("complete"); }
    void StopProcessing(const std::string& reason) override { journal.push_back("stop:" + reason); }
    void EndWaitCursor() override {}
    // Constantly true, so the handler finds a collection under way whenever it asks.
    bool IsCollecting() const override { return true; }
    // Stays true from the first "complete" until the journal is cleared. A test that runs several
    // collections has to clear the journal before each further start, or its wait would end at
    // once.
    bool Completed() const { return std::count(journal.begin(), journal.end(), "complete") > 0; }

    std::vector<std::string> journal;
    std::vector<int32_t> largestSample;
    int scanLength = 0;
    CCalibrationBlock lastCalibration;
};

// 6144 points in all, well under the 40000 that the server refuses with -9. The first term, 2048,
// is also the zpdIndex expected in the calibration block.
constexpr int kPoints = 2048 + 4096; // a class-4 frame: a scan takes 106 ms of simulated time

// Gives each test a driver, an event window on the bus and a simulator set back to its normal
// behaviour. Commands go out through ftir; the server's events come back through window to handler
// and on to sink, and they arrive only while the event loop runs, so the tests wait with
// WaitUntil.
class FtirBus : public BusTestBase {
protected:
    void SetUp() override
    {
        BusTestBase::SetUp();
        // Asserted, unlike most of the settings below, so that an unreachable simulator ends the
        // setup here. The test body is then skipped but TearDown still runs, with ftir still null.
        ASSERT_EQ(Control("Brantis", "SetTimeScale", {100.0}).type(), QDBusMessage::ReplyMessage);
        // From here on the settings are put back one by one, so that a server still running from
        // an earlier test brings along no fault, error code or completion event.
        Control("Brantis", "ClearFaults");
        for (const char* method : {"Allocate", "StartCollection", "SetNotifyWindow"})
            Control("Brantis", "SetErrorCode", {QString(method), QVariant::fromValue<short>(0)});
        // The normal completion: with this pair a frame ends in "complete" and no stop follows.
        Control("Brantis", "SetCompletionEvent", {1, 0});
        for (const char* fault : {"beam-block", "clipping", "stop-sending", "exit-mid-collection"})
            Control("Brantis", "SetFault", {QString(fault), false});
        ftir = std::make_unique<CBusFtirDeviceDispatch>();
        window = std::make_unique<CFtirEventsBusObject>(handler);
        ASSERT_TRUE(window->IsRegistered());
    }
    void TearDown() override
    {
        // ftir is null when the setup stopped early or the test dropped the driver itself, and
        // alloc is 0 when there is nothing to give back. An allocation left behind would make the
        // next test's Allocate answer -1 if the same server is still running.
        if (ftir && alloc) {
            try {
                // The call throws when the server ended during the test; the allocation went with
                // it, so there is nothing more to do.
                ftir->Deallocate(alloc);
            } catch (const CDispatchException&) {
            }
        }
        BusTestBase::TearDown();
    }
    // Allocates and registers the window; the identifier.
    short Allocate()
    {
        EXPECT_EQ(ftir->Allocate(0), 0);
        // Allocate returns only a status, so the identifier is asked for separately. It is kept in
        // the fixture so that TearDown can give it back even when an ASSERT ends the test early.
        alloc = ftir->GetAllocationId();
        EXPECT_GT(alloc, 0);
        EXPECT_EQ(ftir->SetNotifyWindow(alloc, handler.GetHandle()), 0);
        return alloc;
    }

    // The order of these members matters: handler holds the address of sink, and window is built
    // on handler. Being destroyed in reverse, window goes before the objects it passes events to.
    CJournalSink sink;
    CFtirEventHandler handler{&sink};
    std::unique_ptr<CBusFtirDeviceDispatch> ftir;
    std::unique_ptr<CFtirEventsBusObject> window;
    // 0 means that nothing is allocated. A test that gives the allocation back itself, or loses it
    // with the server, has to set this to 0 again.
    short alloc = 0;
};

TEST_F(FtirBus, TheServerStartsOnDemandAndTellsItsFixedConfiguration)
{
    EXPECT_TRUE(ServerRunning("Brantis"));
    EXPECT_DOUBLE_EQ(ftir->GetLaserWavenumber(), 15798.0);
    EXPECT_EQ(ftir->GetVersionMajor(), 3);
    EXPECT_EQ(ftir->GetVersionMinor(), 2);
    EXPECT_EQ(ftir->GetVersionRevision(), 7);
    Allocate();
    // 262144 is 2 to the power of 18.
    EXPECT_EQ(ftir->GetFullScaleCount(alloc), 262144);
    EXPECT_FLOAT_EQ(ftir->GetFullScaleVoltage(alloc), 10.0f);
    EXPECT_DOUBLE_EQ(ftir->GetHardwareGain(80), 80.0);
    // The factor is returned as a plain double with no status beside it, so a gain the server does
    // not accept comes as an exception. StartCollection answers -15 for the same 200.
    EXPECT_THROW(ftir->GetHardwareGain(200), CDispatchException);
}

TEST_F(FtirBus, AFrameSendsTheCalibrationBlockEachScanAndTheEndInOrder)
{
    Allocate();
    EXPECT_TRUE(ftir->IsAllocated(alloc));
    // The last argument is the number of scans: 3 has to give three "scan" entries and a single
    // "complete".
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 3), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Completed(); }, kAnswerMs));
    EXPECT_EQ(sink.journal, (std::vector<std::string>{"scan", "scan", "scan", "complete"}));
    EXPECT_EQ(sink.scanLength, kPoints);
    EXPECT_EQ(sink.lastCalibration.zpdIndex, 2048);
    EXPECT_TRUE(sink.lastCalibration.IsValid());
    EXPECT_EQ(ftir->Deallocate(alloc), 0);
    EXPECT_FALSE(ftir->IsAllocated(alloc));
    // Keeps TearDown from giving the same identifier back a second time.
    alloc = 0;
}

TEST_F(FtirBus, TheServersChecksAnswerTheirErrorCodes)
{
    Allocate();
    // These refusals are ordinary return values; the driver throws only when the call itself
    // fails. Each line breaks one condition and leaves the others intact, so that the code can be
    // traced to it.
    EXPECT_EQ(ftir->Allocate(0), -1) << "another identifier finds the FTIR taken";
    EXPECT_EQ(ftir->Deallocate(static_cast<short>(alloc + 1)), -3);
    EXPECT_EQ(ftir->SetNotifyWindow(alloc, 0), -5);
    EXPECT_EQ(ftir->StartCollection(alloc, false, true, 0, kPoints, 1), -14);
    EXPECT_EQ(ftir->StartCollection(alloc, true, false, 200, kPoints, 1), -15);
    EXPECT_EQ(ftir->StartCollection(alloc, true, true, 0, 40000, 1), -9);
    // -16 is the answer when no collection is running, so this also shows that none of the three
    // refused starts above began one.
    EXPECT_EQ(ftir->StopCollection(alloc), -16);
    // A collection that never ends, so that a loaded machine cannot let it finish between calls.
    Control("Brantis", "SetFault", {QString("stop-sending"), true});
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 20), 0);
    EXPECT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 20), -6);
    // 0 instead of the earlier -16: this time there was a collection to stop, and the second start
    // refused with -6 had left it running.
    EXPECT_EQ(ftir->StopCollection(alloc), 0);
}

TEST_F(FtirBus, InjectedErrorCodesAndEvents)
{
    Control("Brantis", "SetErrorCode", {QString("Allocate"), QVariant::fromValue<short>(-4)});
    EXPECT_EQ(ftir->Allocate(0), -4);
    // Taken back before the helper is called, because the helper expects Allocate to succeed.
    Control("Brantis", "SetErrorCode", {QString("Allocate"), QVariant::fromValue<short>(0)});
    Allocate();
    Control("Brantis", "SetErrorCode", {QString("StartCollection"), QVariant::fromValue<short>(-7)});
    EXPECT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 1), -7);
    Control("Brantis", "SetErrorCode", {QString("StartCollection"), QVariant::fromValue<short>(0)});

    Control("Brantis", "SetCompletionEvent", {-12, 0});
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Completed(); }, kAnswerMs));
    EXPECT_EQ(sink.journal.back(), "complete") << "a time-out ends the collection and the run goes on";

    // Without this Completed() would still be true from the collection before, and the wait below
    // would not wait for the new one.
    sink.journal.clear();
    Control("Brantis", "SetCompletionEvent", {-11, 2});
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Completed(); }, kAnswerMs));
    // The wait above ends on "complete", so for this event both entries are expected, with the
    // stop after the completion.
    EXPECT_EQ(sink.journal.back(), "stop:Stop due to FTIR error");
}

TEST_F(FtirBus, BeamBlockAndClippingShowInTheScans)
{
    Allocate();
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Completed(); }, kAnswerMs));
    const int32_t clear = sink.largestSample.back();
    // The undisturbed signal has to exceed 10000, or the clipping check below, which allows at
    // most 10000, would pass without any clipping.
    EXPECT_GT(clear, 10000);

    sink.journal.clear();
    Control("Brantis", "SetFault", {QString("clipping"), true});
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Completed(); }, kAnswerMs));
    EXPECT_LE(sink.largestSample.back(), 10000);
    // Switched off before the beam is blocked, so that the last scan shows the effect of one fault
    // alone.
    Control("Brantis", "SetFault", {QString("clipping"), false});

    sink.journal.clear();
    Control("Brantis", "SetFault", {QString("beam-block"), true});
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Completed(); }, kAnswerMs));
    // Measured against the undisturbed scan of this same run: had that peaked at 20000, a blocked
    // beam would have to stay below 200.
    EXPECT_LT(sink.largestSample.back(), clear / 100);
}

// The first frame's constants and a Stop's stop asked without waiting answer what the blocking
// calls answer (the voltage kept as the float they give), through the event loop, and a refused
// call comes as its failure.
TEST_F(FtirBus, TheConstantsAndTheStopAskedWithoutWaitingAnswerAsTheBlockingCalls)
{
    Allocate();
    CDeviceAnswer<int32_t> count;
    CDeviceAnswer<float> voltage;
    CDeviceAnswer<short> stop;
    int answers = 0;
    ftir->GetFullScaleCountLater(alloc, [&](const CDeviceAnswer<int32_t>& a) { count = a, ++answers; });
    ftir->GetFullScaleVoltageLater(alloc, [&](const CDeviceAnswer<float>& a) { voltage = a, ++answers; });
    ftir->StopCollectionLater(alloc, [&](const CDeviceAnswer<short>& a) { stop = a, ++answers; });
    // No event loop has run since the three calls, so an answer counted by now would have come
    // from inside the call. A caller may rely on its callback not running before the call returns.
    EXPECT_EQ(answers, 0) << "answered through the event loop";
    ASSERT_TRUE(WaitUntil([&] { return answers == 3; }, kAnswerMs));
    ASSERT_FALSE(count.Failed() || voltage.Failed() || stop.Failed());
    EXPECT_EQ(count.value, ftir->GetFullScaleCount(alloc));
    // Compared exactly and not within a tolerance: both ways have to arrive at the same float.
    EXPECT_EQ(voltage.value, ftir->GetFullScaleVoltage(alloc));
    EXPECT_EQ(stop.value, ftir->StopCollection(alloc)) << "no collection: -16 both ways";

    ASSERT_EQ(Control("Brantis", "SetMethodFault", {QString("GetFullScaleVoltage"), QString("refuse"), 0}).type(),
              QDBusMessage::ReplyMessage);
    // Set back so that the wait sees the new answer. voltage still holds the successful one from
    // above, so the failure found below can only come from this call.
    answers = 0;
    ftir->GetFullScaleVoltageLater(alloc, [&](const CDeviceAnswer<float>& a) { voltage = a, ++answers; });
    ASSERT_TRUE(WaitUntil([&] { return answers == 1; }, kAnswerMs));
    EXPECT_TRUE(voltage.Failed());
    Control("Brantis", "ClearFaults");
}

// The time-out counters and a gain's factor asked without waiting answer what the blocking calls
// answer; a counter refused ends the reading there (the counters after it are not asked), and a
// driver dropped while a counter is on its way asks no more.
TEST_F(FtirBus, TheTimeOutCountersAndAGainAskedWithoutWaitingAnswerAsTheBlockingCalls)
{
    const char* const methods[] = {"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount",
                                   "GetLastTimeoutDelayCount", "GetLastTimeoutMaximumDelayCount"};
    // Takes the server's call count for each of the four methods, in the order in which they are
    // asked. The counts include the blocking calls of this test, so only differences from an
    // earlier reading are compared.
    const auto calls = [&] {
        std::vector<int> counts;
        for (const char* method : methods)
            counts.push_back(MethodCalls("Brantis", method));
        return counts;
    };
    CDeviceAnswer<CFtirTimeoutCounters> counters;
    CDeviceAnswer<double> gain;
    int answers = 0;
    ftir->GetTimeoutCountersLater([&](const CDeviceAnswer<CFtirTimeoutCounters>& a) { counters = a, ++answers; });
    ftir->GetHardwareGainLater(8, [&](const CDeviceAnswer<double>& a) { gain = a, ++answers; });
    EXPECT_EQ(answers, 0) << "answered through the event loop";
    ASSERT_TRUE(WaitUntil([&] { return answers == 2; }, kAnswerMs));
    ASSERT_FALSE(counters.Failed() || gain.Failed());
    EXPECT_EQ(counters.value.calibrationLoops, ftir->GetTimeoutCalibrationLoopCount());
    EXPECT_EQ(counters.value.startScanLoops, ftir->GetTimeoutStartScanLoopCount());
    EXPECT_EQ(counters.value.lastDelay, ftir->GetLastTimeoutDelayCount());
    EXPECT_EQ(counters.value.lastMaximumDelay, ftir->GetLastTimeoutMaximumDelayCount());
    EXPECT_EQ(gain.value, ftir->GetHardwareGain(8));

    ASSERT_EQ(Control("Brantis", "SetMethodFault", {QString(methods[2]), QString("refuse"), 0}).type(),
              QDBusMessage::ReplyMessage);
    std::vector<int> before = calls();
    answers = 0;
    ftir->GetTimeoutCountersLater([&](const CDeviceAnswer<CFtirTimeoutCounters>& a) { counters = a, ++answers; });
    ASSERT_TRUE(WaitUntil([&] { return answers == 1; }, kAnswerMs));
    EXPECT_TRUE(counters.Failed());
    // The refused third call still counts, because it reached the server. The fourth count is
    // unchanged, which shows that the counters are asked one after another and that the reading
    // ends at the first failure.
    EXPECT_EQ(calls(), (std::vector<int>{before[0] + 1, before[1] + 1, before[2] + 1, before[3]}));

    Control("Brantis", "ClearFaults");
    // The delay of 200 ms keeps the first counter on its way while the driver is dropped below.
    ASSERT_EQ(Control("Brantis", "SetMethodFault", {QString(methods[0]), QString("slow"), 200}).type(),
              QDBusMessage::ReplyMessage);
    before = calls();
    answers = 0;
    // Another document keeps the server running once this driver's is released.
    CBusFtirDeviceDispatch other;
    ftir->GetTimeoutCountersLater([&](const CDeviceAnswer<CFtirTimeoutCounters>& a) { counters = a, ++answers; });
    // Dropping the driver must not swallow the callback: it is still called once, with a failure,
    // so that whoever asked is not left waiting.
    ftir.reset();
    ASSERT_TRUE(WaitUntil([&] { return answers == 1; }, kAnswerMs));
    EXPECT_TRUE(counters.Failed());
    // Only the first counter was asked; its answer, arriving after the driver had gone, must not
    // set off the second question.
    EXPECT_EQ(calls(), (std::vector<int>{before[0] + 1, before[1], before[2], before[3]}));
    Control("Brantis", "ClearFaults");
}

// The driver asked for without waiting comes through the event loop and answers as one made
// waiting does; its reads of the fixed configuration answer a refused call as its failure, with
// the bus error's text, instead of throwing it.
TEST_F(FtirBus, TheDriverMadeWithoutWaitingAnswersAndItsReadsCarryAFailure)
{
    CBusDispatchFactory factory(5000);
    std::unique_ptr<CFtirDeviceDispatch> made;
    std::string error;
    bool answered = false;
    // The driver is handed over to the callback, which has to move it out to keep it. Without a
    // driver the text says why, and it is printed by the check below.
    factory.CreateFtirDeviceDispatchLater([&](std::unique_ptr<CFtirDeviceDispatch> driver, const std::string& e) {
        made = std::move(driver);
        error = e;
        answered = true;
    });
    EXPECT_FALSE(answered) << "answered through the event loop";
    ASSERT_TRUE(WaitUntil([&] { return answered; }, kAnswerMs));
    ASSERT_TRUE(made) << error;
    const CDeviceAnswer<CFtirServerVersion> version = made->ReadVersion(true);
    ASSERT_FALSE(version.Failed()) << version.failure->what();
    EXPECT_EQ(version.value.major, 3);
    EXPECT_EQ(version.value.minor, 2);
    EXPECT_EQ(version.value.revision, 7);
    const CDeviceAnswer<double> wavenumber = made->ReadLaserWavenumber();
    ASSERT_FALSE(wavenumber.Failed());
    EXPECT_DOUBLE_EQ(wavenumber.value, 15798.0);

    // One method is refused at a time while both reads are made. The version read has to fail
    // although only its minor number is refused, and the other read has to succeed, which shows
    // that a failure belongs to its own read and does not spoil the driver.
    for (const char* method : {"GetVersionMinor", "GetLaserWavenumber"}) {
        ASSERT_EQ(Control("Brantis", "SetMethodFault", {QString(method), QString("refuse"), 0}).type(),
                  QDBusMessage::ReplyMessage);
        const CDeviceAnswer<CFtirServerVersion> refusedVersion = made->ReadVersion(false);
        const CDeviceAnswer<double> refusedWavenumber = made->ReadLaserWavenumber();
        const bool versionRefused = std::string(method) == "GetVersionMinor";
        EXPECT_EQ(refusedVersion.Failed(), versionRefused) << method;
        EXPECT_EQ(refusedWavenumber.Failed(), !versionRefused) << method;
        const auto& failure = versionRefused ? refusedVersion.failure : refusedWavenumber.failure;
        ASSERT_TRUE(failure.has_value()) << method;
        EXPECT_FALSE(failure->GetErrorName().empty()) << method;
        // The text must contain the bus error's name, so that a message built from what() alone
        // still tells which error it was.
        EXPECT_NE(std::string(failure->what()).find(failure->GetErrorName()), std::string::npos) << method;
        // Cleared within the loop, or the first method would still be refused in the second pass
        // and both reads would fail.
        Control("Brantis", "ClearFaults");
    }
}

TEST_F(FtirBus, ASlowCallFailsAtTheTimeLimit)
{
    // A limit of 1000 ms against an answer delayed by 2500 ms, so the call has to give up well
    // before the answer is due.
    CBusFtirDeviceDispatch quick(1000);
    ASSERT_EQ(Control("Brantis", "SetMethodFault", {QString("GetLaserWavenumber"), QString("slow"), 2500}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_THROW(quick.GetLaserWavenumber(), CDispatchException);
    Control("Brantis", "ClearFaults");
    // Asked through the same driver: a call that ran out of time must leave it usable for the next
    // one.
    EXPECT_DOUBLE_EQ(quick.GetLaserWavenumber(), 15798.0);
}

TEST_F(FtirBus, AServerThatEndsMidCollectionFailsTheNextCallAndStartsAgainOnDemand)
{
    Allocate();
    Control("Brantis", "SetFault", {QString("exit-mid-collection"), true});
    ASSERT_EQ(ftir->StartCollection(alloc, true, true, 0, kPoints, 3), 0);
    ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Brantis"); }, kAnswerMs));
    // The server left before all three scans were delivered, so no completion may have been
    // reported.
    EXPECT_FALSE(sink.Completed());
    // The old driver has to fail here and not quietly reach a new server, which would know nothing
    // of its allocation.
    EXPECT_THROW(ftir->IsAllocated(alloc), CDispatchException);
    // The allocation ended with the server process, so there is nothing for TearDown to give back.
    alloc = 0;
    ftir = std::make_unique<CBusFtirDeviceDispatch>();
    EXPECT_DOUBLE_EQ(ftir->GetLaserWavenumber(), 15798.0);
    // The new server starts with nothing allocated, so the identifier 1 is unknown to it.
    EXPECT_FALSE(ftir->IsAllocated(1));
}

// A call given the "hold" fault is carried out at once and answered only when the test releases
// it, the oldest first; a call of another method after it is answered meanwhile, and clearing the
// faults sends what is still held.
TEST_F(FtirBus, AHeldCallIsAnsweredOnlyWhenReleased)
{
    // Plain bus calls are used in place of the driver because the test has to look at the pending
    // calls themselves, finished or not.
    QDBusConnection session = QDBusConnection::sessionBus();
    const QDBusMessage created = session.call(
        QDBusMessage::createMethodCall("Brantis.Document", "/Brantis", "Brantis.Document", "CreateDocument"), QDBus::Block,
        kAnswerMs);
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString document = created.arguments().value(0).value<QDBusObjectPath>().path();
    // The reply's service is the sender's own bus name, so these calls go to the very process that
    // created the document.
    const auto call = [&](const char* method) {
        return QDBusMessage::createMethodCall(created.service(), document, "Brantis.Document", method);
    };
    ASSERT_EQ(Control("Brantis", "SetMethodFault", {QString("GetVersionMajor"), QString("hold"), 0}).type(),
              QDBusMessage::ReplyMessage);
    QDBusPendingCall first = session.asyncCall(call("GetVersionMajor"), kAnswerMs);
    QDBusPendingCall second = session.asyncCall(call("GetVersionMajor"), kAnswerMs);
    ASSERT_TRUE(WaitUntil([] { return HeldCalls("Brantis").size() == 2; }, kAnswerMs)) << HeldCalls("Brantis").join(' ').toStdString();
    // Both calls are counted although neither is answered: the hold keeps back the answer, not the
    // work.
    EXPECT_EQ(MethodCalls("Brantis", "GetVersionMajor"), 2);
    // The server takes the calls in order: the answer of a later call comes after any answer of
    // the held ones would have.
    const QDBusMessage minor = session.call(call("GetVersionMinor"), QDBus::Block, kAnswerMs);
    ASSERT_EQ(minor.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(minor.arguments().value(0).toInt(), 2);
    EXPECT_FALSE(first.isFinished());
    EXPECT_FALSE(second.isFinished());

    // The count of 1 releases the older call alone, which is checked by the first call finishing
    // while the second stays open.
    EXPECT_EQ(ReleaseHeld("Brantis", 1), 1);
    first.waitForFinished();
    ASSERT_FALSE(first.isError()) << first.error().message().toStdString();
    EXPECT_EQ(first.reply().arguments().value(0).toInt(), 3);
    EXPECT_EQ(HeldCalls("Brantis"), QStringList{"GetVersionMajor"});
    EXPECT_FALSE(second.isFinished());

    Control("Brantis", "ClearFaults");
    second.waitForFinished();
    ASSERT_FALSE(second.isError()) << second.error().message().toStdString();
    EXPECT_EQ(second.reply().arguments().value(0).toInt(), 3);
    EXPECT_TRUE(HeldCalls("Brantis").isEmpty());
    // Clearing the faults has already sent the last held answer, so nothing is left to release.
    EXPECT_EQ(ReleaseHeld("Brantis"), 0);
    // This document was created by hand and has no driver to release it. The test needs nothing
    // from the answer, so the call is sent without waiting.
    session.send(call("Release"));
}

} // namespace
