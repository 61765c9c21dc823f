/*
 * Wraps four devices on the bus in driver classes that send each call through a CBusDocumentClient
 * and convert the reply to plain C++ types. Plain methods return the answer directly, while the
 * Later variants hand it to a callback. The weather station and the LN2 controller can also read a
 * whole group of values with one call, kept in m_readings and m_state; their Client() forgets that
 * group before any other call goes out, so the value getters use m_client directly instead. Where
 * the server does not know the group call, the values are asked for one by one. The positioner and
 * the Dcs driver keep no values between calls.
 */
#include "devices/dispatch/bus_dispatch_drivers.h"
#include "devices/dispatch/bus_ask_later.h"

namespace {
// Keeps the argument a 16-bit integer, bus type "n". A bare short would be promoted to int inside
// QVariant and go out as "i", which does not match a method that takes "n".
QVariant Short(short value) { return QVariant::fromValue<short>(value); }
} // namespace

// --- Wendrel ---------------------------------------------------------------------------------

CBusWeatherStationDispatch::CBusWeatherStationDispatch(int timeoutMs) : m_client(kServer, timeoutMs) {}

CBusWeatherStationDispatch::CBusWeatherStationDispatch(const QDBusMessage& created, int timeoutMs)
    : m_client(kServer, created, timeoutMs)
{
}

void CBusWeatherStationDispatch::IsInitializedLater(DeviceAnswerHandler<bool> done)
{
    // Forget followed by m_client is what Client() does in one step; either way the kept readings
    // are gone before the request leaves.
    m_readings.Forget();
    AskLater<bool>(m_client, "IsInitialized", {}, "b", std::move(done));
}

void CBusWeatherStationDispatch::InitializeLater(short commPortIndex, short stationKind, DeviceAnswerHandler<bool> done)
{
    m_readings.Forget();
    AskLater<bool>(m_client, "Initialize", {Short(commPortIndex), Short(stationKind)}, "b", std::move(done));
}

// The replies of one poll; they answer only while its done runs.
struct CBusWeatherStationDispatch::CPoll {
    QDBusMessage ioStatus, ready, readings;
    // Counts the replies still to come and must equal the number of CallLater calls in PollLater.
    int missing = 3;
    // True only while the poll's done runs; Polled() hides the replies at any other time.
    bool serving = false;
};

const CBusWeatherStationDispatch::CPoll* CBusWeatherStationDispatch::Polled() const
{
    // Null outside a poll's done, which sends the getters to the bus. Inside it they answer from
    // the replies already received and make no further call.
    return m_poll && m_poll->serving ? m_poll.get() : nullptr;
}

// Every call that is not a reading goes through here, so a group of readings fetched before a
// command is not served after it.
CBusDocumentClient& CBusWeatherStationDispatch::Client()
{
    m_readings.Forget();
    return m_client;
}

// Sends three requests at once and runs done when the last reply is in. Inside done, GetIoStatus,
// IsDataReady and the reading getters answer from those replies, so the caller uses the ordinary
// getters without blocking on the bus. A failed reply still counts as received; its error surfaces
// when the matching getter is called.
void CBusWeatherStationDispatch::PollLater(std::function<void()> done)
{
    m_readings.Forget();
    // The replies come even once the driver is gone (its device then finds it dropped): they
    // go to the poll, which the callbacks share, never to the driver.
    auto poll = std::make_shared<CPoll>();
    // The getters see only the newest poll, because a further PollLater replaces this pointer. An
    // earlier poll lives on in its own callbacks until they have run.
    m_poll = poll;
    // The three callbacks share one callable, and whichever reply comes last invokes it.
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    // Builds the callback that files a reply under the given member, so the replies may arrive in
    // any order.
    const auto keep = [poll, shared](QDBusMessage CPoll::*slot) {
        return [poll, shared, slot](const QDBusMessage& reply) {
            (*poll).*slot = reply;
            // With three replies the count goes 3, 2, 1, 0: the first two return here and the
            // third goes on to run done.
            if (--poll->missing > 0) return;
            poll->serving = true;
            (*shared)();
            // The callback holds its own share of the poll, so the flag can be cleared even if
            // done has released the driver.
            poll->serving = false;
        };
    };
    m_client.CallLater("GetIoStatus", {}, keep(&CPoll::ioStatus), CBusDocumentClient::EAfterRelease::kDelivered);
    m_client.CallLater("IsDataReady", {}, keep(&CPoll::ready), CBusDocumentClient::EAfterRelease::kDelivered);
    m_client.CallLater("GetReadings", {}, keep(&CPoll::readings), CBusDocumentClient::EAfterRelease::kDelivered);
}

// Tries three sources in turn: the reply of the running poll, the kept group of readings, and a
// single call of the named method. The index is the value's place in the GetReadings reply, 0 to
// 9, and must agree with the ten doubles of the signature.
float CBusWeatherStationDispatch::Reading(int index, const char* method)
{
    // Only an unknown GetReadings falls through to the other sources. Any other error reply goes
    // to Answers, so the caller learns of the failure instead of getting a value from elsewhere.
    if (const CPoll* poll = Polled(); poll && !(poll->readings.type() == QDBusMessage::ErrorMessage &&
                                                poll->readings.errorName() == kBusErrorUnknownMethod))
        return static_cast<float>(
            CBusDocumentClient::Answers(poll->readings, "GetReadings", "dddddddddd").value(index).toDouble());
    // Uses m_client and not Client(), which would forget the readings between two getters and so
    // defeat the group call. An invalid value means the group has none to offer.
    const QVariant value = m_readings.Value(m_client, index);
    return static_cast<float>(value.isValid() ? value.toDouble() : m_client.CallDouble(method));
}

// In the order of GetReadings.
float CBusWeatherStationDispatch::GetTemperature() { return Reading(0, "GetTemperature"); }
float CBusWeatherStationDispatch::GetReadingDate() { return Reading(1, "GetReadingDate"); }
float CBusWeatherStationDispatch::GetReadingTime() { return Reading(2, "GetReadingTime"); }
float CBusWeatherStationDispatch::GetReadingSeconds() { return Reading(3, "GetReadingSeconds"); }
float CBusWeatherStationDispatch::GetWindSpeed() { return Reading(4, "GetWindSpeed"); }
float CBusWeatherStationDispatch::GetWindDirection() { return Reading(5, "GetWindDirection"); }
float CBusWeatherStationDispatch::GetWindDirectionStdDev() { return Reading(6, "GetWindDirectionStdDev"); }
float CBusWeatherStationDispatch::GetHumidity() { return Reading(7, "GetHumidity"); }
float CBusWeatherStationDispatch::GetPressure() { return Reading(8, "GetPressure"); }
float CBusWeatherStationDispatch::GetValue12() { return Reading(9, "GetValue12"); }

bool CBusWeatherStationDispatch::Initialize(short commPortIndex, short stationKind)
{
    return Client().CallBool("Initialize", {Short(commPortIndex), Short(stationKind)});
}

bool CBusWeatherStationDispatch::StartDataCollection(short seconds)
{
    return Client().CallBool("StartDataCollection", {Short(seconds)});
}

void CBusWeatherStationDispatch::StartDataCollectionLater(short seconds, DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(Client(), "StartDataCollection", {Short(seconds)}, "b", std::move(done));
}

bool CBusWeatherStationDispatch::IsDataReady()
{
    // During a poll's done this answers from the stored reply and leaves m_readings alone;
    // otherwise it is a normal call that forgets them.
    if (const CPoll* poll = Polled()) return CBusDocumentClient::Answer(poll->ready, "IsDataReady", "b").toBool();
    return Client().CallBool("IsDataReady");
}

bool CBusWeatherStationDispatch::IsInitialized() { return Client().CallBool("IsInitialized"); }

short CBusWeatherStationDispatch::GetIoStatus()
{
    if (const CPoll* poll = Polled()) return CBusDocumentClient::Answer(poll->ioStatus, "GetIoStatus", "n").value<short>();
    return Client().CallShort("GetIoStatus");
}
short CBusWeatherStationDispatch::GetStationKindCount() { return Client().CallShort("GetStationKindCount"); }

std::string CBusWeatherStationDispatch::GetStationKindName(short kind)
{
    return Client().CallString("GetStationKindName", {Short(kind)});
}

// --- Tovadrex --------------------------------------------------------------------------------

CBusPositionerDispatch::CBusPositionerDispatch(int timeoutMs) : m_client("Tovadrex", timeoutMs) {}

bool CBusPositionerDispatch::InitializePositioner(short commPortIndex)
{
    return m_client.CallBool("InitializePositioner", {Short(commPortIndex)});
}

bool CBusPositionerDispatch::MoveToPosition(float azimuth, float elevation, bool flag)
{
    // The bus type for these is double, so both floats are widened before they are sent.
    const QList<QVariant> three{static_cast<double>(azimuth), static_cast<double>(elevation), flag};
    QDBusMessage reply = m_client.CallMessage("MoveToPosition", three);
    // Servers differ in the number of arguments they take. For example, (90, 45, true) goes out
    // first; if the server rejects the method or its arguments, (90, 45, true, false) follows. No
    // other error leads to a second request, so a move that failed for another reason is not sent
    // twice.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == kBusErrorUnknownMethod || reply.errorName() == kBusErrorInvalidArgs))
        reply = m_client.CallMessage("MoveToPosition", three + QList<QVariant>{false});
    return CBusDocumentClient::Answer(reply, "MoveToPosition", "b").toBool();
}

bool CBusPositionerDispatch::ReadPosition() { return m_client.CallBool("ReadPosition"); }
float CBusPositionerDispatch::GetCurrentAzimuth() { return static_cast<float>(m_client.CallDouble("GetCurrentAzimuth")); }

float CBusPositionerDispatch::GetCurrentElevation()
{
    return static_cast<float>(m_client.CallDouble("GetCurrentElevation"));
}

bool CBusPositionerDispatch::IsPositionerAtSpecifiedPosition()
{
    return m_client.CallBool("IsPositionerAtSpecifiedPosition");
}

bool CBusPositionerDispatch::IsPositionerInitialized() { return m_client.CallBool("IsPositionerInitialized"); }
bool CBusPositionerDispatch::IsPositionerCommandComplete() { return m_client.CallBool("IsPositionerCommandComplete"); }

// --- Colvey ----------------------------------------------------------------------------------

CBusLn2ControllerDispatch::CBusLn2ControllerDispatch(int timeoutMs) : m_client(kServer, timeoutMs) {}

CBusLn2ControllerDispatch::CBusLn2ControllerDispatch(const QDBusMessage& created, int timeoutMs)
    : m_client(kServer, created, timeoutMs)
{
}

// Commands, status queries and the validity check go through here, so the next value getter does
// not answer from state values read before them.
CBusDocumentClient& CBusLn2ControllerDispatch::Client()
{
    m_state.Forget();
    return m_client;
}

// Takes the value from the kept group if there is one, otherwise calls the single method and
// checks the reply against the signature. It avoids Client() so that getters called in a row can
// share one group.
QVariant CBusLn2ControllerDispatch::StateValue(int index, const char* method, const char* signature)
{
    const QVariant value = m_state.Value(m_client, index);
    return value.isValid() ? value : CBusDocumentClient::Answer(m_client.CallMessage(method), method, signature);
}

// In the order of GetStateValues.
bool CBusLn2ControllerDispatch::IsProbe2Valid() { return StateValue(0, "IsProbe2Valid", "b").toBool(); }
float CBusLn2ControllerDispatch::GetDetectorLevel() { return StateValue(1, "GetDetectorLevel", "d").toFloat(); }
float CBusLn2ControllerDispatch::GetDetectorLossRate() { return StateValue(2, "GetDetectorLossRate", "d").toFloat(); }
float CBusLn2ControllerDispatch::GetSupplyLevel() { return StateValue(3, "GetSupplyLevel", "d").toFloat(); }
float CBusLn2ControllerDispatch::GetSupplyLossRate() { return StateValue(4, "GetSupplyLossRate", "d").toFloat(); }
short CBusLn2ControllerDispatch::GetFillStatus() { return Client().CallShort("GetFillStatus"); }

bool CBusLn2ControllerDispatch::SetFillStatus(short request)
{
    return Client().CallBool("SetFillStatus", {Short(request)});
}

bool CBusLn2ControllerDispatch::Initialize(short commPortIndex)
{
    return Client().CallBool("Initialize", {Short(commPortIndex)});
}

bool CBusLn2ControllerDispatch::IsInitialized() { return Client().CallBool("IsInitialized"); }
bool CBusLn2ControllerDispatch::AreStateValuesValid() { return Client().CallBool("AreStateValuesValid"); }
bool CBusLn2ControllerDispatch::ReadStateValues() { return Client().CallBool("ReadStateValues"); }
bool CBusLn2ControllerDispatch::IsCommandComplete() { return Client().CallBool("IsCommandComplete"); }

void CBusLn2ControllerDispatch::ReadStateValuesLater(DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(Client(), "ReadStateValues", {}, "b", std::move(done));
}

void CBusLn2ControllerDispatch::IsCommandCompleteLater(DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(Client(), "IsCommandComplete", {}, "b", std::move(done));
}

void CBusLn2ControllerDispatch::GetFillStatusLater(DeviceAnswerHandler<short> done)
{
    AskLater<short>(Client(), "GetFillStatus", {}, "n", std::move(done));
}

void CBusLn2ControllerDispatch::SetFillStatusLater(short request, DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(Client(), "SetFillStatus", {Short(request)}, "b", std::move(done));
}

void CBusLn2ControllerDispatch::IsInitializedLater(DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(Client(), "IsInitialized", {}, "b", std::move(done));
}

void CBusLn2ControllerDispatch::InitializeLater(short commPortIndex, DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(Client(), "Initialize", {Short(commPortIndex)}, "b", std::move(done));
}

// Delivers the validity and the five values in one answer, by one of two routes. A server known to
// lack GetStateValues is asked for the validity and then for each value; otherwise the validity
// and the group are requested together.
void CBusLn2ControllerDispatch::GetStateValuesLater(DeviceAnswerHandler<CLn2StateValues> done)
{
    if (!m_state.IsSupported()) {
        // The validity first, then the values one a call (all sent at once).
        AskLater<bool>(Client(), "AreStateValuesValid", {}, "b",
                       [this, alive = m_alive, done = std::move(done)](const CDeviceAnswer<bool>& valid) {
                           CDeviceAnswer<CLn2StateValues> answer;
                           answer.failure = valid.failure;
                           answer.value.valid = valid.value;
                           // The reply may come after the driver is gone, so the shared alive flag
                           // is read before the member call below touches this.
                           if (valid.Failed() || !valid.value || !*alive) return done(answer);
                           GetStateValuesOneByOne(done);
                       });
        return;
    }
    // Both go out at once: the values asked for nothing are not looked at.
    struct CAsked {
        QDBusMessage valid, values;
        int missing = 2;
    };
    auto asked = std::make_shared<CAsked>();
    // Both callbacks need the handler, so done is copied into them, not moved.
    const auto keep = [this, asked, alive = m_alive, done](QDBusMessage CAsked::*slot) {
        return [this, asked, alive, done, slot](const QDBusMessage& reply) {
            (*asked).*slot = reply;
            if (--asked->missing > 0) return;
            CDeviceAnswer<CLn2StateValues> answer;
            try {
                answer.value.valid = CBusDocumentClient::Answer(asked->valid, "AreStateValuesValid", "b").toBool();
                // Without valid values the second reply is not examined, so an error in it does
                // not become a failure of the answer.
                if (!answer.value.valid) return done(answer);
                if (asked->values.type() == QDBusMessage::ErrorMessage &&
                    asked->values.errorName() == kBusErrorUnknownMethod) {
                    // An older server: from now on one value a call.
                    if (!*alive) throw CDispatchException("Sorvane.Dispatch.ServerLost", "the driver was released");
                    // Remembered for later calls, which then take the first route and skip the
                    // request this server does not know.
                    m_state.MarkUnsupported();
                    // Hands done over to the single calls, which will run it; returning here keeps
                    // it from being called a second time below.
                    return GetStateValuesOneByOne(done);
                }
                const QList<QVariant> values = CBusDocumentClient::Answers(asked->values, "GetStateValues", "bdddd");
                answer.value.probe2Valid = values.value(0).toBool();
                answer.value.detectorLevel = values.value(1).toFloat();
                answer.value.detectorLossRate = values.value(2).toFloat();
                answer.value.supplyLevel = values.value(3).toFloat();
                answer.value.supplyLossRate = values.value(4).toFloat();
            } catch (const CDispatchException& failure) {
                // Also catches the exception thrown above for a released driver. The validity may
                // already be true at this point, so a handler must check for failure before it
                // looks at the values.
                answer.failure = failure;
            }
            done(answer);
        };
    };
    // Called only for its effect of forgetting the kept state, once for both requests.
    Client();
    m_client.CallLater("AreStateValuesValid", {}, keep(&CAsked::valid), CBusDocumentClient::EAfterRelease::kDelivered);
    m_client.CallLater("GetStateValues", {}, keep(&CAsked::values), CBusDocumentClient::EAfterRelease::kDelivered);
}

// To be called only after the server has reported its values valid, since the answer is marked
// valid without asking again. The callbacks hold the shared record and done but not the driver, so
// they can finish after it is gone.
void CBusLn2ControllerDispatch::GetStateValuesOneByOne(DeviceAnswerHandler<CLn2StateValues> done)
{
    struct CAsked {
        CDeviceAnswer<CLn2StateValues> answer;
        // Must match the number of requests below: with a larger count done would never run, with
        // a smaller one it would run before all values are in.
        int missing = 5;
    };
    auto asked = std::make_shared<CAsked>();
    asked->answer.value.valid = true;
    // Each value's answer; the first failure in the order asked is the answer's.
    const auto keep = [asked, done](auto store) {
        // The generic parameter lets one callback serve both the double answers and the bool
        // answer; store puts the value in its own field.
        return [asked, done, store](const auto& value) {
            // A later failure does not replace the one already recorded. The values that did
            // arrive are still stored, and done waits for all five replies either way.
            if (value.Failed() && !asked->answer.Failed()) asked->answer.failure = value.failure;
            if (!value.Failed()) store(asked->answer.value, value.value);
            if (--asked->missing == 0) done(asked->answer);
        };
    };
    AskLater<double>(m_client, "GetSupplyLossRate", {}, "d",
                     keep([](CLn2StateValues& s, double v) { s.supplyLossRate = static_cast<float>(v); }));
    AskLater<double>(m_client, "GetSupplyLevel", {}, "d",
                     keep([](CLn2StateValues& s, double v) { s.supplyLevel = static_cast<float>(v); }));
    AskLater<double>(m_client, "GetDetectorLossRate", {}, "d",
                     keep([](CLn2StateValues& s, double v) { s.detectorLossRate = static_cast<float>(v); }));
    AskLater<double>(m_client, "GetDetectorLevel", {}, "d",
                     keep([](CLn2StateValues& s, double v) { s.detectorLevel = static_cast<float>(v); }));
    AskLater<bool>(m_client, "IsProbe2Valid", {}, "b", keep([](CLn2StateValues& s, bool v) { s.probe2Valid = v; }));
}

// --- Quelta ----------------------------------------------------------------------------------

CBusDcsDispatch::CBusDcsDispatch(int timeoutMs) : m_client("Quelta", timeoutMs) {}

bool CBusDcsDispatch::IsHardwarePresent() { return m_client.CallBool("IsHardwarePresent"); }

void CBusDcsDispatch::IsHardwarePresentLater(DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(m_client, "IsHardwarePresent", {}, "b", std::move(done));
}

short CBusDcsDispatch::WriteLevel(short board, short channel, double level)
{
    return m_client.CallShort("WriteLevel", {Short(board), Short(channel), level});
}

void CBusDcsDispatch::WriteLevelLater(short board, short channel, double level,
                                      std::function<void(const CDispatchException*)> done)
{
    // Only success or failure is passed on; the number the server returns is checked for its type
    // and then dropped. Unlike AskLater, this leaves the client's default in force for replies
    // that come after the driver is released.
    m_client.CallLater("WriteLevel", {Short(board), Short(channel), level}, [done = std::move(done)](const QDBusMessage& reply) {
        try {
            CBusDocumentClient::Answer(reply, "WriteLevel", "n");
        } catch (const CDispatchException& failure) {
            // The pointer refers to the exception being handled here, so done must copy what it
            // wants to keep.
            done(&failure);
            return;
        }
        // Stands outside the try block so that a CDispatchException thrown by done itself is not
        // mistaken for a failed write and reported through a second call of done.
        done(nullptr);
    });
}

short CBusDcsDispatch::GetBoardCount() { return m_client.CallShort("GetBoardCount"); }
short CBusDcsDispatch::GetChannelCount(short board) { return m_client.CallShort("GetChannelCount", {Short(board)}); }
