/*
 * Adds to CFile a remembered path, a checkpoint and whole-file copying. The opening methods record
 * the path and leave the file work to CFile; those that start a new file also clear the
 * checkpoint, while plain reopens keep it, so a growing file can be closed, reopened and still cut
 * back. CopyWholeFile fills a temporary file through CopyFileInto and commits it only when
 * complete. CFile's exceptions are caught here and handed over through the caller's error object,
 * except in CommitTemporary, which lets them pass.
 */
#include "core/util/kav_file.h"

#include "core/util/array_file_io.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unistd.h>

namespace {
// Registered here too so that the text is linked in wherever this file is.
const CStringTableRegistration kKavFileTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};
} // namespace

bool CKavFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    m_fileName = path;
    if (flags & modeCreate) {
        // Cleared before the open is tried, so the old checkpoint is gone even when the open
        // fails.
        m_savedPosition = 0;
        m_savedFrameCount = 0;
    }
    if (IsOpen()) Abort();
    return CFile::Open(path, flags, error);
}

bool CKavFile::OpenTemporaryFor(const std::string& path, unsigned flags, CFileException* error)
{
    m_savedPosition = 0;
    m_savedFrameCount = 0;
    const bool opened = CFile::OpenTemporaryFor(path, flags, error);
    // After a failure the name is the requested path, as no temporary file exists to be named.
    m_fileName = opened ? GetFilePath() : path;
    return opened;
}

void CKavFile::CommitTemporary()
{
    // Must come first: GetFilePath gives the final path only after the commit. If this throws,
    // m_fileName keeps the temporary name.
    CFile::CommitTemporary();
    m_fileName = GetFilePath();
}

bool CKavFile::OpenIdentified(const std::string& path, unsigned flags, const SFileIdentity& identity, CFileException* error)
{
    m_fileName = path;
    return CFile::OpenIdentified(path, flags, identity, error);
}

bool CKavFile::OpenMade(const std::string& path, unsigned flags, CFileException* error)
{
    m_fileName = path;
    return CFile::OpenMade(path, flags, error);
}

bool CKavFile::OpenExisting(const std::string& path, unsigned flags, EAppendRefusal* refusal, CFileException* error)
{
    m_fileName = path;
    return CFile::OpenExisting(path, flags, refusal, error);
}

bool CKavFile::IsAtEndOfFile() const
{
    try {
        return GetPosition() >= GetLength();
    } catch (const CFileException&) {
        // A position or length that cannot be had counts as the end, so a loop reading until the
        // end stops.
        return true;
    }
}

bool CKavFile::TruncateToSavedPosition(int64_t& newLength, CFileException* error)
{
    if (!IsOpen()) return false;
    try {
        newLength = m_savedPosition;
        // A negative position cuts to 0; cast directly it would become a huge unsigned length.
        SetLength(static_cast<uint64_t>(std::max<int64_t>(m_savedPosition, 0)));
        return true;
    } catch (const CFileException& e) {
        if (error) *error = e;
        return false;
    }
}

bool CKavFile::CopyWholeFile(const std::string& source, const std::string& destination, CFileException* error,
                             CUserReport& report, const SFileIdentity& sourceIdentity)
{
    CFile out;
    if (!out.OpenTemporaryFor(destination, modeReadWrite | shareDenyWrite | typeBinary, error)) return false;
    // Name and identity are taken while the file is open, because the removal below needs them
    // after Abort.
    const std::string temporary = out.GetFilePath();
    const SFileIdentity made = out.GetIdentity();
    if (!CopyFileInto(source, out, error, report, sourceIdentity)) {
        // A partial copy must not pass for the whole file; only the writer's own name goes.
        out.Abort();
        RemoveOwnTemporary(temporary, made);
        return false;
    }
    try {
        out.CommitTemporary();
        out.Close();
    } catch (const CFileException& e) {
        if (error) *error = e;
        out.Abort();
        return false;
    }
    return true;
}

bool CKavFile::CopyFileInto(const std::string& source, CFile& out, CFileException* error, CUserReport& report,
                            const SFileIdentity& sourceIdentity)
{
    CFile in;
    if (!(sourceIdentity.IsKnown() ? in.OpenIdentified(source, modeRead | shareDenyNone | typeBinary, sourceIdentity, error)
                                   : in.Open(source, modeRead | shareDenyNone | typeBinary, error)))
        return false;
    try {
        // Read once: bytes appended to the source during the copy are left out.
        uint64_t length = in.GetLength();
        in.SeekToBegin();
        const uint64_t chunk = std::min<uint64_t>(length, 65000);
        // An empty source still gets a one-byte buffer, and the loop below then never runs.
        // nothrow turns a shortage into null, which is reported without touching error.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunk ? chunk : 1]);
        if (!buffer) {
            report.InternalError(LoadStringResource(kTextInsufficientMemory), "Kavfile", 324);
            return false;
        }
        // 150000 bytes are asked for as 65000, 65000 and 20000. A short read lowers left only by
        // what arrived, so the rest is asked for again.
        for (uint64_t left = length; left > 0;) {
            unsigned ask = static_cast<unsigned>(std::min(chunk, left));
            unsigned got = in.Read(buffer.get(), ask);
            // A source that shrinks while it is copied would otherwise loop for ever.
            if (got == 0) throw CFileException(kFileEndOfFile, 0, source);
            out.Write(buffer.get(), got);
            left -= got;
        }
    } catch (const CFileException& e) {
        if (error) *error = e;
        return false;
    }
    return true;
}
