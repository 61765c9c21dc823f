#pragma once
// A document that follows another station: on each tick of its refresh timer it re-reads the
// station's remote access definition file and its own record there, takes in the result
// records the station has added since the last tick, follows the station to new files after a
// rollover and closes when the station closes the document. The station owns it as its documents'
// IRemoteFollowing; it also maps the station's paths onto the definition file's root and gives
// a follower's title its prefix.
//
// Whatever cannot be read now (the station holds the bytes, the share is away for a moment, a
// header counts a record that is not on the file yet) is tried again at the next tick; only what
// a readable file says closes a follower. Each outage is logged once.

#include "app/document/document_seams.h"
#include "app/remote/remote_access_definition_file.h"

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

class CHardwareState;
class CKavFile;
class CSpectrum;
class CRemoteViewCollection;

class CRemoteFollowing : public IRemoteFollowing {
public:
    // The collection names the stations; postClose closes a document once its step has ended
    // (the File Close command posted to it).
    CRemoteFollowing(CRemoteViewCollection& stations, std::function<void(CKavDoc&)> postClose);

    // How long the follower's reads wait for the station's locks (tests shorten it).
    void SetReaderLockWait(int milliseconds) { m_readerLockWait = milliseconds; }

    std::string MapPathToRoot(const std::string& path, const std::string& definitionPath) override;
    std::string GetTitlePrefix(const CKavDoc& document, bool nameShown) override;
    bool CheckRemoteUpdates(CKavDoc& document) override;

    // The document closes: nothing of it is kept.
    void ForgetDocument(const CKavDoc& document) override;

    // What one tick takes in at most of the records a station added (the rest at the next ones).
    static constexpr int kMostRecordsPerTick = 2000;
    static constexpr std::chrono::milliseconds kLongestCatchUpPerTick{200};

private:
    int m_readerLockWait = CRemoteAccessDefinitionFile::kLockWaitMs;
    bool Close(CKavDoc& document, const char* reason);
    // A failure that the next tick may mend: logged once per outage of the document.
    bool NotNow(CKavDoc& document, const std::string& text);
    bool ReopenSpectrumFile(CKavDoc& document, CKavFile& file, const std::string& path);
    // Reopens the spectrum's file and reads its header, counting only the frames on the file.
    bool RefreshSpectrumHeader(CKavDoc& document, CSpectrum& spectrum, const std::string& path);
    // How far a follower has taken the station's records into its histories.
    struct SFollowed {
        int takenIn = 0;      // the last record taken in
        int failedRecord = 0; // a record that could not be read (said once)
    };
    bool RefreshResults(CKavDoc& document, const std::string& definitionPath, bool changed, SFollowed& followed);

    CRemoteViewCollection& m_stations;
    std::function<void(CKavDoc&)> m_postClose;
    std::set<const CKavDoc*> m_outages;
    std::map<const CKavDoc*, SFollowed> m_followed;
};
