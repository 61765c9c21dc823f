/*
 * Classifies drive space and unlists closing documents through the manager pointer, which may be
 * null.
 */
#include "app/document/no_document_windows.h"

#include "app/document/document_manager.h"
#include "devices/diagnostics/drive_space.h"

int CNoDocumentWindows::SetDriveState(const std::string& /*path*/, uint64_t freeBytes, uint64_t lowThreshold,
                                      uint64_t fullThreshold)
{
    // The path plays no part: the result depends on the byte counts alone.
    return ClassifyDriveSpace(freeBytes, lowThreshold, fullThreshold);
}

void CNoDocumentWindows::CloseDocument(IDataViewDocument& document)
{
    if (m_documents)
        m_documents->RemoveDocument(&document);
}
