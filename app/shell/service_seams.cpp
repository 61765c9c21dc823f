/*
 * Builds the services that the shell starts with. CServiceSeams fills in the documents, the macro
 * interpreter and the definition file and leaves its other members empty or null.
 * CStationDefinitionFile holds no state but the CRemoteAccessDefinitionFile it makes on
 * construction, to which its methods pass their calls.
 */
#include "app/shell/service_seams.h"

#include "app/shell/main_frame_macro_host.h"

#include "app/remote/remote_access_definition_file.h"

#include "platform/string_table.h"
#include "platform/user_interaction.h"

namespace {
// Registered while statics are built; OpenDocumentFile loads the text by the same number, so both
// must change together.
const CStringTableRegistration kServiceTexts{{59215, "Cannot open the document."}};
} // namespace

bool CNoDocuments::OpenDocumentFile(const std::string& path)
{
    (void)path;
    ShowMessage(LoadStringResource(59215));
    return false;
}

CServiceSeams::CServiceSeams()
    : documents(std::make_unique<CNoDocuments>()),
      macroInterpreter(std::make_unique<CStationMacroInterpreter>()),
      stationDefinitionFile(std::make_unique<CStationDefinitionFile>())
{
}

// The station finds its own records by their paths as written: no mapping.
CStationDefinitionFile::CStationDefinitionFile() : m_file(std::make_unique<CRemoteAccessDefinitionFile>(false)) {}
// Defined here because deleting the held file needs its complete class, which the header only
// declares.
CStationDefinitionFile::~CStationDefinitionFile() = default;
bool CStationDefinitionFile::OpenActiveFile(const std::string& folder) { return m_file->OpenActiveFile(folder); }
bool CStationDefinitionFile::IsOpen() const { return m_file->IsOpen(); }
// Closing maps to the file's Abort, not to a call of the same name.
void CStationDefinitionFile::Close() { m_file->Abort(); }
bool CStationDefinitionFile::WriteHeader() { return m_file->WriteHeader(); }
int CStationDefinitionFile::WriteRecord(const std::string& path, int state, int next, int previous)
{
    return m_file->WriteRecord(path, state, next, previous);
}
bool CStationDefinitionFile::FindRecordIndex(const std::string& path, int& index)
{
    return m_file->FindRecordIndex(path, index);
}
bool CStationDefinitionFile::UpdateRecord(const std::string& path) { return m_file->UpdateRecord(path); }
void CStationDefinitionFile::SetHardwareStateSource(std::function<const CHardwareState*()> source)
{
    m_file->SetHardwareStateSource(std::move(source));
}
void CStationDefinitionFile::SetBeamBlockLookup(std::function<bool(const std::string&, CBeamBlockData&)> lookup)
{
    m_file->SetBeamBlockLookup(std::move(lookup));
}
