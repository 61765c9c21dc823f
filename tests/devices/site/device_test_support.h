/*
 * Each of the four fakes derives from a dispatch interface and from the call recorder, so a device
 * talks to it as to a bus server while the test reads its calls and changes its answers between
 * steps. The factory gives ownership of a new fake to the device and keeps a raw pointer, through
 * which tests reach it; that pointer is good only while the device holds its server. The fixture
 * classes put sandbox, manual clock, factory, journal, step timer and listener together and pass
 * the clock and listener on as services. Devices built on them must therefore be gone before the
 * fixture's members are.
 */
#pragma once
// What the device tests share: in-process fakes of the four servers (each keeps its calls in
// order and throws the bus error on the method it is told to fail), a factory that hands them
// out, a step timer that keeps its requests, and a journal of the status bar and log lines.

#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device.h"
#include "devices/site/device_clock.h"
#include "tests/devices/site/showing_device_listener.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The calls a fake received and the failure it is to raise.
class CFakeServer {
public:
    // Runs when the owner deletes the fake. The members of the derived fake are already destroyed
    // by then, so the hook may touch only things that live outside the fake.
    ~CFakeServer()
    {
        if (onDestroy) onDestroy();
    }
    // Notes the name before deciding on the failure, so a call that throws is still in the list.
    // The fakes call this first, which means that a failing call changes none of their other
    // state.
    void Hit(const std::string& name)
    {
        calls.push_back(name);
        if (failAll || name == failOn)
            throw CDispatchException("org.freedesktop.DBus.Error.NoReply", name + " got no reply");
    }
    // Counts calls that threw as well, because Hit records them before it throws.
    int Count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }

    std::vector<std::string> calls;
    // One exact method name; failAll makes every recorded call fail whatever this holds.
    std::string failOn;
    bool failAll = false;
    std::function<void()> onDestroy; // the device released its server
};

// Readings are fixed numbers, while the status answers are fields that a test may change at any
// time. The Later methods either go ahead at once or, with their hold flag set, park one handler
// until the test releases it. There is one slot per kind of request: a second held request
// replaces the first, whose handler then does not run.
class CFakeWeatherDispatch : public CWeatherStationDispatch, public CFakeServer {
public:
    float GetTemperature() override { return Reading("GetTemperature", 77.0f); }
    float GetReadingDate() override { return Reading("GetReadingDate", 1231.0f); }
    float GetReadingTime() override { return Reading("GetReadingTime", 2359.0f); }
    float GetReadingSeconds() override { return Reading("GetReadingSeconds", 30.0f); }
    float GetWindSpeed() override { return Reading("GetWindSpeed", 5.5f); }
    float GetWindDirection() override { return Reading("GetWindDirection", 270.0f); }
    float GetWindDirectionStdDev() override { return Reading("GetWindDirectionStdDev", 12.0f); }
    float GetHumidity() override { return Reading("GetHumidity", 40.0f); }
    float GetPressure() override { return Reading("GetPressure", 1010.0f); }
    float GetValue12() override { return Reading("GetValue12", 3.0f); }
    // The flag follows the answer, so a refused initialization also makes IsInitialized answer
    // false, even if it was true before.
    bool Initialize(short commPort, short kind) override
    {
        Hit("Initialize");
        initializedWith = {commPort, kind};
        initialized = initializeAnswer;
        return initializeAnswer;
    }
    // The interval is kept even when startAnswer is false, so a test can see what was asked for in
    // a refused start.
    bool StartDataCollection(short seconds) override
    {
        Hit("StartDataCollection");
        collectionSeconds = seconds;
        return startAnswer;
    }
    // With holdStart, the start's answer waits for AnswerStart, as a bus server's comes later.
    void StartDataCollectionLater(short seconds, DeviceAnswerHandler<bool> done) override
    {
        if (!holdStart) return CWeatherStationDispatch::StartDataCollectionLater(seconds, std::move(done));
        // Only the arguments are kept for now. The base class gets the request when AnswerStart
        // runs this, so whatever comes of it, a bus error included, happens then and not here.
        heldStart = [this, seconds, done = std::move(done)] { CWeatherStationDispatch::StartDataCollectionLater(seconds, done); };
    }
    // With holdInitialized, IsInitialized's answer (asked when called) waits for AnswerInitialized,
    // which may give the bus's failure instead.
    void IsInitializedLater(DeviceAnswerHandler<bool> done) override
    {
        if (!holdInitialized) return CWeatherStationDispatch::IsInitializedLater(std::move(done));
        // Asked now, so the call is recorded and the value frozen at this moment; a later change
        // of the flag does not alter the held answer. If failOn names IsInitialized, the error is
        // thrown from here and nothing is held.
        const bool value = IsInitialized();
        heldInitialized = [value, done = std::move(done)](bool failed) {
            CDeviceAnswer<bool> answer;
            answer.value = value;
            if (failed) answer.failure = CDispatchException("org.freedesktop.DBus.Error.NoReply", "IsInitialized got no reply");
            done(answer);
        };
    }
    void AnswerInitialized(bool failed)
    {
        // The handler is taken out and the slot cleared before it runs, so a handler that asks
        // again can have its new request held without this method wiping it out. The explicit
        // reset is needed because a moved-from std::function has an unspecified value.
        auto answer = std::move(heldInitialized);
        heldInitialized = nullptr;
        if (answer) answer(failed);
    }
    // With holdPoll, a poll's answers wait for AnswerPoll.
    void PollLater(std::function<void()> done) override
    {
        // Without the hold, the handler runs inside the caller's own call, before PollLater
        // returns.
        if (!holdPoll) return done();
        heldPoll = std::move(done);
    }
    // Releases one poll, in the same order as AnswerInitialized: a handler that starts the next
    // poll while holdPoll is set leaves that one waiting for the next release. With nothing held
    // it does nothing.
    void AnswerPoll()
    {
        auto answer = std::move(heldPoll);
        heldPoll = nullptr;
        if (answer) answer();
    }
    // Sends the held start to the base class with its original arguments. A second call finds the
    // slot empty and does nothing.
    void AnswerStart()
    {
        auto answer = std::move(heldStart);
        heldStart = nullptr;
        if (answer) answer();
    }
    bool IsDataReady() override
    {
        Hit("IsDataReady");
        return ready;
    }
    bool IsInitialized() override
    {
        Hit("IsInitialized");
        return initialized;
    }
    short GetIoStatus() override
    {
        Hit("GetIoStatus");
        return ioStatus;
    }
    short GetStationKindCount() override
    {
        Hit("GetStationKindCount");
        return static_cast<short>(kinds.size());
    }
    std::string GetStationKindName(short kind) override
    {
        Hit("GetStationKindName");
        // An index outside the list, negative ones included, raises std::out_of_range, which is
        // not the bus error, so a device that asks for a kind beyond the count does not pass for
        // one with a failed server.
        return kinds.at(kind);
    }

    bool initialized = false, initializeAnswer = true, startAnswer = true, ready = true;
    bool holdStart = false, holdPoll = false, holdInitialized = false;
    std::function<void()> heldStart, heldPoll;
    std::function<void(bool failed)> heldInitialized;
    short ioStatus = 0;
    short collectionSeconds = 0;
    // Stays at -1, -1 until an Initialize call gets past Hit, so a test can tell "not asked" from
    // a request with real numbers.
    std::pair<short, short> initializedWith{-1, -1};
    // The count is the size of this list: with two entries GetStationKindCount answers 2 and the
    // valid indexes are 0 and 1.
    std::vector<std::string> kinds{"Tower", ""};

private:
    // Common path of the ten readings: the call is recorded, and may throw, before the fixed value
    // is given.
    float Reading(const char* name, float value)
    {
        Hit(name);
        return value;
    }
};

// A positioner whose answers the test sets between steps.
class CFakePositionerDispatch : public CPositionerDispatch, public CFakeServer {
public:
    bool InitializePositioner(short commPort) override
    {
        Hit("InitializePositioner");
        port = commPort;
        initialized = initializeAnswer;
        return initializeAnswer;
    }
    // The target is recorded even when the move is refused. Nothing here changes the azimuth, the
    // elevation or atPosition: the test has to set them itself to let the positioner arrive.
    bool MoveToPosition(float az, float el, bool flag) override
    {
        Hit("MoveToPosition");
        moves.push_back({az, el});
        moveFlag = flag;
        return moveAnswer;
    }
    bool ReadPosition() override
    {
        Hit("ReadPosition");
        return readAnswer;
    }
    float GetCurrentAzimuth() override
    {
        Hit("GetCurrentAzimuth");
        return azimuth;
    }
    float GetCurrentElevation() override
    {
        Hit("GetCurrentElevation");
        return elevation;
    }
    bool IsPositionerAtSpecifiedPosition() override
    {
        Hit("IsPositionerAtSpecifiedPosition");
        return atPosition;
    }
    bool IsPositionerInitialized() override
    {
        Hit("IsPositionerInitialized");
        return initialized;
    }
    bool IsPositionerCommandComplete() override
    {
        Hit("IsPositionerCommandComplete");
        // Counts down one per question. With 3, the first two questions answer false (3 to 2, 2 to
        // 1); the third reaches 0, sets complete and answers true, and later questions then read
        // that flag.
        if (completeAfter > 0) return --completeAfter == 0 ? (complete = true) : false;
        return complete;
    }

    // Away from azimuth 90, elevation 0, where the fill cycle sends the positioner, so a move is
    // needed unless a test changes this.
    float azimuth = 10.0f, elevation = 2.0f;
    bool atPosition = false, complete = true, initialized = false;
    bool initializeAnswer = true, moveAnswer = true, readAnswer = true, moveFlag = false;
    int completeAfter = 0; // the n-th question answers complete (0: answer complete as set)
    short port = -1;
    std::vector<std::pair<float, float>> moves;
};

// A controller whose levels come from a queue (the last one stays) and whose fill status
// follows the requests as the test sets it up.
class CFakeLn2Dispatch : public CLn2ControllerDispatch, public CFakeServer {
public:
    bool IsProbe2Valid() override
    {
        Hit("IsProbe2Valid");
        return probe2Valid;
    }
    float GetDetectorLevel() override
    {
        Hit("GetDetectorLevel");
        // Takes one level per question but leaves the last in place: {5, 5, 6} answers 5, 5, 6, 6
        // and so on. The queue must not be empty, as front() on an empty deque is undefined.
        const float level = levels.front();
        if (levels.size() > 1) levels.pop_front();
        return level;
    }
    float GetDetectorLossRate() override
    {
        Hit("GetDetectorLossRate");
        return detectorLossRate;
    }
    float GetSupplyLevel() override
    {
        Hit("GetSupplyLevel");
        return supplyLevel;
    }
    float GetSupplyLossRate() override
    {
        Hit("GetSupplyLossRate");
        return supplyLossRate;
    }
    short GetFillStatus() override
    {
        Hit("GetFillStatus");
        return fillStatus;
    }
    bool SetFillStatus(short request) override
    {
        Hit("SetFillStatus");
        // Recorded before the decision, so refused requests are listed too. A request that fails
        // in Hit is not: it shows up in calls only.
        requests.push_back(request);
        if (requestsOut) requestsOut->push_back(request);
        if (!acceptRequests) return false;
        // An accepted request normally moves the status to its own number. Clearing startsFilling
        // or stopsFilling gives a server that says yes while its valve stays as it was, which is a
        // different case from a refusal through acceptRequests.
        if (request == 1 && startsFilling) fillStatus = 1;
        if (request == 3 && stopsFilling) fillStatus = 3;
        return true;
    }
    bool Initialize(short commPort) override
    {
        Hit("Initialize");
        port = commPort;
        initialized = true;
        return true;
    }
    bool IsInitialized() override
    {
        Hit("IsInitialized");
        return initialized;
    }
    bool AreStateValuesValid() override
    {
        Hit("AreStateValuesValid");
        return valuesValid;
    }
    bool ReadStateValues() override
    {
        Hit("ReadStateValues");
        return readAnswer;
    }
    bool IsCommandComplete() override
    {
        Hit("IsCommandComplete");
        return commandComplete;
    }

    // 50 % lies above the default start level of 10 %, so a fresh fake needs no automatic fill
    // until a test lowers this.
    std::deque<float> levels{50.0f};
    float supplyLevel = 60.0f, detectorLossRate = 1.5f, supplyLossRate = 0.5f;
    bool probe2Valid = true, valuesValid = true, readAnswer = true, commandComplete = true, initialized = false;
    bool acceptRequests = true, startsFilling = true, stopsFilling = true;
    short fillStatus = 0;
    short port = -1;
    std::vector<short> requests;
    std::vector<short>* requestsOut = nullptr; // also kept here (outlives the fake)
};

// Keeps the levels written, in order, and answers 0 to each write. The board count is the size of
// the channel list, whose entries are the channel counts by board index.
class CFakeDcsDispatch : public CDcsDispatch, public CFakeServer {
public:
    struct SWrite {
        short board, channel;
        double level;
    };
    bool IsHardwarePresent() override
    {
        Hit("IsHardwarePresent");
        return present;
    }
    short WriteLevel(short board, short channel, double level) override
    {
        Hit("WriteLevel");
        writes.push_back({board, channel, level});
        return 0;
    }
    short GetBoardCount() override
    {
        Hit("GetBoardCount");
        return static_cast<short>(channels.size());
    }
    short GetChannelCount(short board) override
    {
        Hit("GetChannelCount");
        return channels.at(board);
    }

    bool present = true;
    std::vector<short> channels{8, 8};
    std::vector<SWrite> writes;
};

// Hands out one fake per creation (made by the test's maker, so that a failure's new
// attachment gets a fresh one); fails creations while unavailable.
class CFakeDispatchFactory : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string& error) override
    {
        return Make(weather, makeWeather, error);
    }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string& error) override
    {
        return Make(positioner, makePositioner, error);
    }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string& error) override
    {
        return Make(ln2, makeLn2, error);
    }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string& error) override { return Make(dcs, makeDcs, error); }

    // The fakes last handed out (owned by their device).
    CFakeWeatherDispatch* weather = nullptr;
    CFakePositionerDispatch* positioner = nullptr;
    CFakeLn2Dispatch* ln2 = nullptr;
    CFakeDcsDispatch* dcs = nullptr;
    // Replace a maker to prepare a fake before the device gets hold of it, or to hand out a
    // derived one. Whatever a maker captures by reference must live as long as it can still be
    // called.
    std::function<std::unique_ptr<CFakeWeatherDispatch>()> makeWeather = [] { return std::make_unique<CFakeWeatherDispatch>(); };
    std::function<std::unique_ptr<CFakePositionerDispatch>()> makePositioner = [] {
        return std::make_unique<CFakePositionerDispatch>();
    };
    std::function<std::unique_ptr<CFakeLn2Dispatch>()> makeLn2 = [] { return std::make_unique<CFakeLn2Dispatch>(); };
    std::function<std::unique_ptr<CFakeDcsDispatch>()> makeDcs = [] { return std::make_unique<CFakeDcsDispatch>(); };
    bool available = true;
    // Counts the fakes handed out; attempts made while unavailable are not included.
    int creations = 0;

private:
    // Shared by the four creators; the returned pointer converts to the interface type there.
    // While unavailable it sets the error and returns null without running the maker, so the
    // pointer to the last fake and the count stay as they were.
    template <typename Fake>
    std::unique_ptr<Fake> Make(Fake*& last, const std::function<std::unique_ptr<Fake>()>& maker, std::string& error)
    {
        if (!available) {
            error = "org.freedesktop.DBus.Error.ServiceUnknown: no such name";
            return nullptr;
        }
        ++creations;
        auto fake = maker();
        // The raw pointer is noted before ownership goes to the caller. It dangles once the device
        // drops that server, until the next creation overwrites it.
        last = fake.get();
        return fake;
    }
};

// A device whose state the test sets.
class CFakeSiteDevice : public CDevice {
public:
    CFakeSiteDevice(bool connected, QRgb color, std::string status = "OK") : m_color(color), m_status(std::move(status))
    {
        SetConnected(connected);
    }
    std::string GetStatusText() const override { return m_status; }
    QRgb GetIndicatorColor() const override { return m_color; }
    void GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const override
    {
        GetCommonStatusTip(prefix, labels, values);
    }
    std::string GetShortName() const override { return "FAKE"; }
    // Reports the state given at construction or set since; it does not try to change it.
    bool Connect() override { return IsConnected(); }

private:
    QRgb m_color;
    std::string m_status;
};

// Keeps the delays but does not fire: the test moves the clock on and takes the next step itself.
class CRecordingStepTimer : public IDeviceStepTimer {
public:
    void StartStepTimer(int milliseconds) override { requests.push_back(milliseconds); }
    // The latest delay asked for, or -1 when there was no request.
    int Last() const { return requests.empty() ? -1 : requests.back(); }
    std::vector<int> requests;
};

// The status bar texts and the log lines, each in order.
class CDeviceJournal : public IStatusLogSink {
public:
    // The previous sink and flag are read in the initializer list, before the body replaces them,
    // so that the destructor can put them back. Journals may be nested, provided the inner one is
    // destroyed first.
    CDeviceJournal() : m_previousSink(GetStatusLogSink()), m_previousOn(GetLogStatusMessages())
    {
        SetStatusLogSink(this);
        SetLogStatusMessages(true);
    }
    ~CDeviceJournal() override
    {
        SetStatusLogSink(m_previousSink);
        SetLogStatusMessages(m_previousOn);
    }
    void Write(const std::string& text) override { log.push_back(text); }
    // Compares whole lines; LoggedStart is for lines whose end varies.
    bool Logged(const std::string& text) const { return std::find(log.begin(), log.end(), text) != log.end(); }
    bool LoggedStart(const std::string& start) const
    {
        // rfind with position 0 can match only at the very beginning of the line, so this is a
        // prefix test.
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }
    std::vector<std::string> log;

private:
    IStatusLogSink* m_previousSink;
    bool m_previousOn;
};

// A sandbox with the fakes, a manual clock (at a fixed time) and the journal installed; the
// devices made with services run on the clock and show their lines through the sandbox.
class CDeviceTestBase {
public:
    static constexpr int64_t kStartMs = 1'700'000'000'000;
    CDeviceTestBase() : clock(kStartMs) {}

    // Compares whole texts and looks through all that the recorder holds, so an earlier step may
    // have shown the text.
    bool Shown(const std::string& text) const
    {
        const auto texts = sandbox.recorder.StatusTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::vector<std::string> Boxes() const { return sandbox.recorder.BoxTexts(); }
    // The boxes a device left in its report, which it then empties; the device itself must have
    // shown none.
    std::vector<std::string> ReportedBoxes(CUserReport& report) const
    {
        EXPECT_TRUE(Boxes().empty()) << "shown by the device itself";
        std::vector<std::string> texts;
        for (const CUserMessage& message : report.Messages())
            if (message.kind == CUserMessage::kBox) texts.push_back(message.text);
        // The texts were copied above, as clearing the report drops its messages.
        report.Clear();
        return texts;
    }

    // Members are built in this order and destroyed in reverse: the journal restores the old sink
    // while the sandbox still exists, and the services are made after the listener and clock whose
    // addresses they carry.
    CTestSandbox sandbox;
    CManualDeviceClock clock;
    CFakeDispatchFactory factory;
    CDeviceJournal journal;
    CRecordingStepTimer timer;
    CShowingDeviceListener listener;
    CDeviceServices services{nullptr, &listener, &clock};
};

// A liquid-nitrogen controller whose fake server is attached and connected at first use.
class CLn2TestBase : public CDeviceTestBase {
public:
    // Attaching waits until first use so that a test can change the maker or the settings before.
    // After a server failure the next call attaches a new fake, so don't keep using a reference
    // obtained earlier. It returns the fake the factory handed out last, which is this
    // controller's own only if no other one has attached since.
    CFakeLn2Dispatch& Server()
    {
        if (!ln2.IsAttached()) {
            EXPECT_TRUE(ln2.AttachServer());
            EXPECT_TRUE(ln2.Connect());
        }
        return *factory.ln2;
    }
    // Being a member of the derived class, the controller is destroyed before the factory and the
    // clock in the base, which it may still need while closing.
    CLiquidNitrogenController ln2{&factory, services};
};
