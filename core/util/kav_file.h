#pragma once
// The file object through which data, results and remote access definition files are written
// and read: the path it was opened with, a checkpoint (position and frame count) to which a
// growing file can be cut back, and a whole-file copy. It reports failures through results and
// the caller's exception object and shows no message itself (apart from running out of memory
// in the copy).

#include "core/util/file.h"
#include "platform/user_report.h"

#include <cstdint>
#include <string>

class CKavFile : public CFile {
public:
    CKavFile() = default;
    ~CKavFile() override = default;

    // Remembers the path; with modeCreate the checkpoint goes back to 0. An open file is
    // closed first.
    [[nodiscard]] bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
    // CFile's, remembering the path the file names (the temporary file's until the commit, then
    // its own); the checkpoint goes back to 0.
    [[nodiscard]] bool OpenTemporaryFor(const std::string& path, unsigned flags, CFileException* error = nullptr);
    void CommitTemporary();
    // CFile's reopens, remembering the path as Open does (the checkpoint stays).
    [[nodiscard]] bool OpenIdentified(const std::string& path, unsigned flags, const SFileIdentity& identity,
                                      CFileException* error = nullptr);
    [[nodiscard]] bool OpenMade(const std::string& path, unsigned flags, CFileException* error = nullptr);
    [[nodiscard]] bool OpenExisting(const std::string& path, unsigned flags, EAppendRefusal* refusal,
                                    CFileException* error = nullptr);
    // The path exactly as given to Open (not only its last component).
    std::string GetFileName() const override { return m_fileName; }
    bool IsAtEndOfFile() const;

    virtual int64_t GetSavedPosition() const { return m_savedPosition; }
    virtual int32_t GetSavedFrameCount() const { return m_savedFrameCount; }
    virtual void SetSavedPosition(int64_t position) { m_savedPosition = position; }
    virtual void SetSavedFrameCount(int32_t count) { m_savedFrameCount = count; }

    // Copies the source file to the destination in chunks of at most 65000 bytes, through a
    // temporary file renamed over the destination once whole (only the writer's own file is
    // renamed). False on failure, with the cause in error; the destination is then as it was. A
    // shortage of memory for the chunk goes into report as the internal-error box. A known
    // sourceIdentity: the source is read only as that file (a link or another file put at its
    // name is not copied: kFileReplaced).
    virtual bool CopyWholeFile(const std::string& source, const std::string& destination,
                               CFileException* error, CUserReport& report, const SFileIdentity& sourceIdentity = {});
    // Copies the source file into the open file at its position, in the same chunks; false on
    // failure (what was written stays, for the caller to abandon). sourceIdentity as above.
    static bool CopyFileInto(const std::string& source, CFile& out, CFileException* error, CUserReport& report,
                             const SFileIdentity& sourceIdentity = {});
    // Cuts the file back to the saved position, which newLength receives. False when the file
    // is not open or the length cannot be set (the cause in error).
    virtual bool TruncateToSavedPosition(int64_t& newLength, CFileException* error);

private:
    std::string m_fileName;
    // 64-bit so that a data file that grows past 2 GB can still be cut back correctly.
    int64_t m_savedPosition = 0;
    int32_t m_savedFrameCount = 0;
};
