#pragma once
// The station's analog status outputs to a plant's distributed control system (DCS): the
// boards of the server "Quelta.Document", the items assigned to their channels ("Hardware
// Status", "Chemical Status" and chemical names) and the level of each item, written to the
// boards after every processed frame. Levels: 100 (a chemical at its trigger threshold, a
// device in failure), 66.6 (at the warning threshold, a device warning), 33.3 (a chemical
// below both, devices normal) and 0 (a flagged result, nothing known).
//
// A board's channel count from the server is not trusted beyond the 8 slots a board has: a
// larger count is logged and taken as 8. A write that fails is logged (once, until a write
// succeeds again) and never stops a frame; a server that refused a call or left the bus is
// attached again at the next output cycle. The frame does not wait for the writes: their answers
// come back through the event loop, and a failure is logged when its answer is in.

#include "core/results/arbitrated_result.h"
#include "devices/dispatch/dcs_dispatch.h"
#include "platform/user_report.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IDispatchFactory;
class CChemicalDefinitions;
class CDispatchException;
class CHardwareState;

class CAcaoBoard {
public:
    static constexpr int kMaxChannels = 8;

    CAcaoBoard() = default;
    CAcaoBoard(int boardIndex, int channelCount);

    int GetBoardIndex() const { return m_nBoardIndex; }
    int GetChannelCount() const { return m_nChannelCount; }
    // Channels count from 0 here; out of range reads as free.
    bool IsChannelInUse(int channel) const;
    std::string GetChannelItem(int channel) const;
    void SetChannelItem(int channel, const std::string& item, bool inUse);
    // The 1-based channel that holds the item in use, -1 when none.
    int FindItemChannel(const std::string& item) const;

private:
    int m_nBoardIndex = 0;
    int m_nChannelCount = 0;
    std::string m_items[kMaxChannels];
    int m_inUse[kMaxChannels] = {};
};

class CAnalogSignalDefinition {
public:
    int m_nFirst = 1;  // not read by the outputs
    int m_nSecond = 1; // not read by the outputs
    double m_dLevel = 0.0;
};

// One running processing document's current frame, as the output cycle reads it.
struct SDcsFrameResults {
    const std::vector<CArbitratedResult>* results = nullptr;
    const CChemicalDefinitions* definitions = nullptr;
};

class CAnalogSignal {
public:
    static constexpr const char* kHardwareStatusItem = "Hardware Status";
    static constexpr const char* kChemicalStatusItem = "Chemical Status";
    static constexpr double kLevel1 = 100.0;
    static constexpr double kLevel2 = static_cast<double>(66.6f);
    static constexpr double kLevel3 = static_cast<double>(33.3f);
    static constexpr double kLevel4 = 0.0;

    // The DCS server's driver is made by the factory (none: the server is not there).
    explicit CAnalogSignal(IDispatchFactory* dispatch = nullptr);
    ~CAnalogSignal();

    // Makes the driver and reads the boards; failure: box "Error attaching to the DCS server",
    // left in Report().
    bool AttachDcsServer();
    bool IsAttached() const { return m_bAttached; }
    // FALSE when no server is attached or it failed; else the server's answer.
    bool IsDcsHardwarePresent();

    bool IsItemDefined(const std::string& name) const;
    // Every definition is replaced by one of level 0 for each name.
    void DefineItems(const std::vector<std::string>& names);
    // Puts the item on the channel (both 1-based) and defines it anew; with messages, a board
    // or channel that does not exist is left as a box in Report(). FALSE then.
    bool AssignItemToChannel(int board, int channel, const std::string& item, bool showMessages);
    // The first board, then channel, that holds the item in use (1-based); false when none.
    bool FindItemChannel(const std::string& item, int& board, int& channel) const;

    // The output cycle: every item's level from the running processing documents' frames and
    // the local machine's connected devices, then written to its channel.
    void UpdateOutputs(const std::vector<SDcsFrameResults>& runningDocuments, const CHardwareState& localMachine);
    // The output cycle of a frame on hardware that is there: the levels are taken from the
    // frames now; the server is asked whether its hardware is present without waiting, and the
    // levels are kept and written once it says so (a failure is the server's, as in
    // IsDcsHardwarePresent). Nothing while no server is attached.
    void UpdateOutputsWhenPresent(const std::vector<SDcsFrameResults>& runningDocuments,
                                  const CHardwareState& localMachine);

    // The macro procedure AssignDcsChannel: attach when needed, hardware present, a valid item
    // name ("Hardware Status", "Chemical Status" or a monitored chemical), then the
    // assignment with messages. FALSE ends the macro (its message is in Report()).
    bool AssignDcsChannelForMacro(int board, int channel, const std::string& item,
                                  const std::vector<std::string>& detectedChemicals);

    const std::vector<CAcaoBoard>& GetBoards() const { return m_boards; }
    std::vector<CAcaoBoard>& GetBoards() { return m_boards; }
    // The item's level; 0 for an item without a definition.
    double GetItemLevel(const std::string& item) const;

    // The boxes of the attach and the assignments, in order, for the caller facing the user to
    // show (ShowAndClearUserReport). The output cycle's failures are logged, not reported here.
    CUserReport& Report() { return m_report; }

private:
    // Logs a failure once until something succeeds again.
    void ReportFailure(const std::string& text);
    void ServerFailed(const CDispatchException& error);
    // True with a driver; a driver lost by a failure is made again (after an attachment).
    bool Reattach();
    // Throws CDispatchException.
    void ReadBoards();
    void WriteLevel(int board, int channel, double level);
    using Levels = std::map<std::string, double>;
    // Every defined item's level for these frames.
    Levels ComputeLevels(const std::vector<SDcsFrameResults>& runningDocuments,
                         const CHardwareState& localMachine) const;
    // Keeps the levels and writes each to its channel.
    void ApplyLevels(const Levels& levels);

    std::map<std::string, CAnalogSignalDefinition> m_definitions;
    IDispatchFactory* m_factory;
    std::unique_ptr<CDcsDispatch> m_dispatch;
    // Which driver a write's answer is of (a failed one is dropped, once); answers that come
    // after the outputs are gone are not looked at.
    unsigned m_dispatchNumber = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<CAcaoBoard> m_boards;
    bool m_bAttached = false;
    bool m_bFailureLogged = false;
    CUserReport m_report;
};
