/*
 * Turns the chemical results of running documents and the indicator colours of connected devices
 * into percent levels, and sends them to the DCS boards. An attach must succeed first, since it
 * reads the board layout and lets a lost driver be made again later. Items are then put on
 * channels, and each output cycle computes the levels, keeps them in the definitions and writes
 * those whose item holds a channel. Write answers and the cycle's hardware check come back through
 * callbacks, which compare m_dispatchNumber to tell whether the driver they asked is still the
 * current one.
 */
#include "devices/site/analog_signal.h"

#include "core/util/string_printf.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device.h"
#include "devices/site/hardware_state.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "processing/chemicals/chemical_definitions.h"

#include <algorithm>

namespace {
constexpr const char* kAttachFailed = "Error attaching to the DCS server";

// The hardware status item's level from the machine's connected devices.
double HardwareStatusLevel(const CHardwareState& machine)
{
    // The colours of all connected devices are gathered first, so the worst one wins whatever the
    // device order: one red among several green gives 100. With no connected device, or only other
    // colours, the level is 0.
    bool red = false, yellow = false, green = false;
    for (const DeviceKind kind : kDeviceKinds) {
        const CDevice& device = machine.GetDevice(kind);
        if (!device.IsConnected()) continue;
        const QRgb color = device.GetIndicatorColor();
        red |= color == kDeviceRed;
        yellow |= color == kDeviceYellow;
        green |= color == kDeviceDarkGreen;
    }
    return red ? CAnalogSignal::kLevel1 : yellow ? CAnalogSignal::kLevel2 : green ? CAnalogSignal::kLevel3
                                                                               : CAnalogSignal::kLevel4;
}

// Flagged results are sorted out before the concentration is looked at. Both thresholds are
// inclusive and the trigger is tested first: with warning 5 and trigger 10, a concentration of 10
// gives 100, 7 gives 66.6 and 4 gives 33.3.
double ChemicalLevel(const CArbitratedResult& result, const CChemicalDefinition& definition)
{
    if (result.belowDetectionLimit || result.invalid) return CAnalogSignal::kLevel4;
    if (result.concentration >= definition.triggerLevel) return CAnalogSignal::kLevel1;
    if (result.concentration >= definition.warningLevel) return CAnalogSignal::kLevel2;
    return CAnalogSignal::kLevel3;
}
} // namespace

// --- CAcaoBoard ------------------------------------------------------------------------------

CAcaoBoard::CAcaoBoard(int boardIndex, int channelCount)
    : m_nBoardIndex(boardIndex), m_nChannelCount(std::clamp(channelCount, 0, kMaxChannels))
{
}

bool CAcaoBoard::IsChannelInUse(int channel) const
{
    return channel >= 0 && channel < m_nChannelCount && m_inUse[channel] == 1;
}

std::string CAcaoBoard::GetChannelItem(int channel) const
{
    return channel >= 0 && channel < m_nChannelCount ? m_items[channel] : std::string();
}

void CAcaoBoard::SetChannelItem(int channel, const std::string& item, bool inUse)
{
    // An index out of range is ignored without a message; callers that need one check the range
    // first, as AssignItemToChannel does.
    if (channel < 0 || channel >= m_nChannelCount) return;
    m_items[channel] = item;
    m_inUse[channel] = inUse ? 1 : 0;
}

// A name left on a channel that is not in use does not count as a match. The result is 1-based
// although the slots count from 0, so an item in slot 0 gives 1 and callers can test for a value
// above 0.
int CAcaoBoard::FindItemChannel(const std::string& item) const
{
    for (int channel = 0; channel < m_nChannelCount; ++channel)
        if (m_inUse[channel] == 1 && m_items[channel] == item) return channel + 1;
    return -1;
}

// --- CAnalogSignal ---------------------------------------------------------------------------

CAnalogSignal::CAnalogSignal(IDispatchFactory* dispatch) : m_factory(dispatch) {}
// Pending callbacks hold their own reference to this flag, so they can still read it after the
// object is gone and return before touching a member.
CAnalogSignal::~CAnalogSignal() { *m_alive = false; }

bool CAnalogSignal::AttachDcsServer()
{
    std::string error;
    // Counted up even if no driver results, so that late answers of an earlier driver no longer
    // match.
    ++m_dispatchNumber;
    if (m_factory)
        m_dispatch = m_factory->CreateDcsDispatch(error);
    else
        error = "no server is available";
    if (m_dispatch) {
        try {
            // This may throw, so the attached flag is set only after it. On a failure the catch
            // drops the driver together with the boards read so far, leaving no partial layout.
            ReadBoards();
            m_bAttached = true;
            m_bFailureLogged = false;
            return true;
        } catch (const CDispatchException& e) {
            error = e.what();
            m_dispatch.reset();
            m_boards.clear();
        }
    }
    WriteStatusLog(std::string(kAttachFailed) + ": " + error);
    m_report.Box(kAttachFailed);
    return false;
}

void CAnalogSignal::ReadBoards()
{
    // Clearing the boards also discards the items assigned to their channels. Only a full attach
    // comes through here; Reattach leaves m_boards alone, so assignments outlive a lost server.
    m_boards.clear();
    const int boards = m_dispatch->GetBoardCount();
    for (int board = 0; board < boards; ++board) {
        const int channels = m_dispatch->GetChannelCount(static_cast<short>(board));
        // The raw count is only logged here; the CAcaoBoard constructor does the limiting. A
        // report of 12 channels becomes 8, and -1 becomes 0.
        if (channels > CAcaoBoard::kMaxChannels || channels < 0)
            WriteStatusLog(StringPrintf("DCS board %d reports %d channels; %d are used", board + 1, channels,
                                            std::clamp(channels, 0, CAcaoBoard::kMaxChannels)));
        m_boards.emplace_back(board, channels);
    }
}

// Later failures stay silent until the flag is cleared, which happens on a successful attach or a
// successful write, so a server that stays away does not fill the log each cycle.
void CAnalogSignal::ReportFailure(const std::string& text)
{
    if (m_bFailureLogged) return;
    WriteStatusLog(text);
    m_bFailureLogged = true;
}

// Counting the number up along with the reset makes the outstanding answers of the dropped driver
// stale, so their failures cannot drop its successor.
void CAnalogSignal::ServerFailed(const CDispatchException& error)
{
    ReportFailure(std::string("DCS server failed: ") + error.what());
    m_dispatch.reset();
    ++m_dispatchNumber;
}

// m_bAttached stays true when a driver is dropped, which is what permits a new one here; before
// the first successful attach nothing is made. Getting a driver does not clear the logged-failure
// flag, because only a write that succeeds shows that the server works again.
bool CAnalogSignal::Reattach()
{
    if (m_dispatch) return true;
    if (!m_bAttached) return false;
    std::string error;
    ++m_dispatchNumber;
    if (m_factory)
        m_dispatch = m_factory->CreateDcsDispatch(error);
    else
        error = "no server is available";
    if (!m_dispatch) ReportFailure(std::string(kAttachFailed) + ": " + error);
    return m_dispatch != nullptr;
}

// Waits for the server's answer, unlike the check in UpdateOutputsWhenPresent. An exception drops
// the driver, and the next call tries to make a new one.
bool CAnalogSignal::IsDcsHardwarePresent()
{
    if (!m_bAttached || !Reattach()) return false;
    try {
        return m_dispatch->IsHardwarePresent();
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        return false;
    }
}

bool CAnalogSignal::IsItemDefined(const std::string& name) const { return m_definitions.count(name) != 0; }

// Channel assignments are not touched. An item that stays on a channel but has no definition any
// more gets no level from ComputeLevels and so is no longer written.
void CAnalogSignal::DefineItems(const std::vector<std::string>& names)
{
    m_definitions.clear();
    for (const std::string& name : names) m_definitions[name] = CAnalogSignalDefinition();
}

double CAnalogSignal::GetItemLevel(const std::string& item) const
{
    const auto it = m_definitions.find(item);
    return it == m_definitions.end() ? 0.0 : it->second.m_dLevel;
}

bool CAnalogSignal::AssignItemToChannel(int board, int channel, const std::string& item, bool showMessages)
{
    const int boards = static_cast<int>(m_boards.size());
    if (board < 1 || board > boards) {
        if (showMessages)
            m_report.Box(StringPrintf("DCS board %d does not exist. The computer contains %d DCS boards.", board, boards));
        return false;
    }
    CAcaoBoard& target = m_boards[board - 1];
    const int channels = target.GetChannelCount();
    if (channel < 1 || channel > channels) {
        if (showMessages)
            m_report.Box(StringPrintf("DCS board %d does have a channel numbered %d. DCS board %d has %d channels "
                                         "numbered 1 through %d.",
                                         board, channel, board, channels, channels));
        return false;
    }
    target.SetChannelItem(channel - 1, item, true);
    // The fresh definition puts the item's level back to 0 until the next output cycle; nothing is
    // written to the channel here.
    m_definitions[item] = CAnalogSignalDefinition();
    return true;
}

// Both outputs are set only when the item is found; otherwise they keep the caller's values.
bool CAnalogSignal::FindItemChannel(const std::string& item, int& board, int& channel) const
{
    for (size_t b = 0; b < m_boards.size(); ++b) {
        const int found = m_boards[b].FindItemChannel(item);
        if (found > 0) {
            board = static_cast<int>(b) + 1;
            channel = found;
            return true;
        }
    }
    return false;
}

// Levels start at 0 and are raised to the maximum over the documents: a chemical at 33.3 in one
// and 100 in another ends at 100. Documents without results are skipped, so the hardware item too
// stays at 0 unless at least one document has some.
CAnalogSignal::Levels CAnalogSignal::ComputeLevels(const std::vector<SDcsFrameResults>& runningDocuments,
                                                  const CHardwareState& localMachine) const
{
    Levels levels;
    for (const auto& [item, definition] : m_definitions) levels[item] = kLevel4;
    if (!m_definitions.empty()) {
        for (const SDcsFrameResults& document : runningDocuments) {
            if (!document.results || !document.definitions || document.results->empty()) continue;
            double highest = kLevel4;
            bool leaveDocument = false;
            for (auto& [item, level] : levels) {
                bool found = false;
                for (const CArbitratedResult& result : *document.results) {
                    const CChemicalDefinition* chemical = document.definitions->Lookup(result.GetName());
                    if (!chemical) {
                        // A result without a chemical definition ends the work on this document
                        // for the remaining items as well; levels already raised are kept.
                        leaveDocument = true;
                        break;
                    }
                    const double chemicalLevel = ChemicalLevel(result, *chemical);
                    highest = std::max(highest, chemicalLevel);
                    if (result.GetName() == item) {
                        level = std::max(level, chemicalLevel);
                        found = true;
                        break;
                    }
                }
                if (leaveDocument) break;
                if (found) continue;
                // Reached only when no result bears the item's name, so the loop above has gone
                // through all results and highest covers the whole document. The hardware level is
                // assigned rather than maximised because the machine is the same for each
                // document.
                if (item == kHardwareStatusItem) level = HardwareStatusLevel(localMachine);
                else if (item == kChemicalStatusItem) level = std::max(level, highest);
            }
        }
    }
    return levels;
}

void CAnalogSignal::ApplyLevels(const Levels& levels)
{
    for (const auto& [item, level] : levels) {
        // The levels may have waited for the hardware answer while the definitions changed.
        // Looking the item up, instead of indexing the map, keeps a removed item from being
        // defined again.
        const auto defined = m_definitions.find(item);
        if (defined != m_definitions.end()) defined->second.m_dLevel = level;
    }
    for (const auto& [item, level] : levels) {
        int board = 0, channel = 0;
        if (FindItemChannel(item, board, channel)) WriteLevel(board - 1, channel - 1, level);
    }
}

// Does not ask whether hardware is present; each write makes sure of a driver itself.
void CAnalogSignal::UpdateOutputs(const std::vector<SDcsFrameResults>& runningDocuments,
                                  const CHardwareState& localMachine)
{
    ApplyLevels(ComputeLevels(runningDocuments, localMachine));
}

void CAnalogSignal::UpdateOutputsWhenPresent(const std::vector<SDcsFrameResults>& runningDocuments,
                                             const CHardwareState& localMachine)
{
    if (!m_bAttached || !Reattach()) return;
    const unsigned driver = m_dispatchNumber;
    m_dispatch->IsHardwarePresentLater(
        [this, alive = m_alive, driver, levels = ComputeLevels(runningDocuments, localMachine)](
            const CDeviceAnswer<bool>& present) {
            if (!*alive) return;
            if (present.Failed()) {
                // A driver dropped meanwhile had its failure logged then.
                if (driver == m_dispatchNumber) ServerFailed(*present.failure);
                return;
            }
            // When the server reports no hardware, the levels are neither written nor kept, and
            // GetItemLevel goes on giving the previous ones.
            if (present.value) ApplyLevels(levels);
        });
}

// Board and channel count from 0 here, while the log text adds 1 to each to match the numbers used
// in assignments.
void CAnalogSignal::WriteLevel(int board, int channel, double level)
{
    if (!Reattach()) return;
    // Ties the answer to the driver that was asked. If two writes to driver 3 fail, the first
    // drops it and moves the number to 4; the second still carries 3 and leaves any newer driver
    // alone.
    const unsigned driver = m_dispatchNumber;
    m_dispatch->WriteLevelLater(
        static_cast<short>(board), static_cast<short>(channel), level,
        [this, alive = m_alive, driver, board, channel, level](const CDispatchException* failure) {
            if (!*alive) return;
            if (!failure) {
                // The return of the server is logged only if its failure was, so the two messages
                // come in pairs.
                if (m_bFailureLogged) WriteStatusLog("DCS server is back.");
                m_bFailureLogged = false;
                return;
            }
            ReportFailure(StringPrintf("Writing %.1f %% to DCS board %d channel %d failed: %s", level, board + 1,
                                       channel + 1, failure->what()));
            // The writes sent after it to the same driver fail with it: it is dropped once.
            if (driver == m_dispatchNumber) {
                m_dispatch.reset();
                ++m_dispatchNumber;
            }
        });
}

// The checks run from the server to the name to the channel, and the first that fails leaves its
// own box and ends the procedure. Chemical names must match an entry of detectedChemicals exactly.
bool CAnalogSignal::AssignDcsChannelForMacro(int board, int channel, const std::string& item,
                                             const std::vector<std::string>& detectedChemicals)
{
    if (!m_bAttached && !AttachDcsServer()) return false;
    if (!IsDcsHardwarePresent()) {
        m_report.Box("Cannot assign DCS channels since this computer does not contain any DCS hardware or the DCS "
                    "hardware is not working properly.");
        return false;
    }
    const bool valid = item == kHardwareStatusItem || item == kChemicalStatusItem ||
                       std::find(detectedChemicals.begin(), detectedChemicals.end(), item) != detectedChemicals.end();
    if (!valid) {
        m_report.Box(item + " is not a valid DCS item name.");
        return false;
    }
    return AssignItemToChannel(board, channel, item, true);
}
