/*
 * Turns the open documents into the entries that the warning windows list. WalkWarningDocuments
 * lets the caller's select function accept a document and fill in its chemicals, then adds the
 * station line and label. The order of openDocuments is kept, which lets the panel group
 * neighbours of one station.
 */
#include "views/warnings/warning_documents.h"

#include "view-document/data_view_document.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/path_utils.h"

QString WarningDocumentLabel(const CWarningSources& sources, IDataViewDocument& document)
{
    std::string path = document.GetPathName();
    std::string resolved;
    // The path is replaced only when resolving succeeds; otherwise the document's own path
    // supplies the file name.
    if (GetShellResolvedPath(path, resolved)) path = resolved;
    const std::string fileName = GetPathFileName(path);
    const CProcessingSourceParameters* source = document.GetProcessingSourceParameters();
    const std::string location = source ? source->Acquisition().Site().GetLocation() : std::string();
    const auto& format = sources.formatViewTitle;
    // Without a formatter the label is the bare file name and the location is dropped.
    return QString::fromStdString(format ? format(fileName, location) : fileName);
}

QString WarningStationLine(const CWarningSources& sources, IDataViewDocument& document)
{
    if (!document.IsRemoteViewer() || !sources.stationComputerName) return {};
    const std::string computer = sources.stationComputerName(document.GetRemoteAccessDefinitionPath());
    if (computer.empty()) return {};
    // A network name is shown as the volume display shows it; a plain computer name as it is.
    const std::string shown = computer.rfind("//", 0) == 0 ? GetDriveDisplayName(computer) : computer;
    // Falls back to the raw computer name if the display name comes back empty, so a known station
    // still gets its line.
    return QString::fromStdString(shown.empty() ? computer : shown);
}

std::vector<CWarningDocument> WalkWarningDocuments(
    const CWarningSources& sources,
    const std::function<bool(IDataViewDocument&, std::vector<CWarningChemical>&)>& select)
{
    std::vector<CWarningDocument> listed;
    if (!sources.openDocuments) return listed;
    for (IDataViewDocument* document : sources.openDocuments()) {
        if (!document) continue;
        // A fresh entry for each document means that chemicals pushed by a select that then
        // returns false are discarded with it.
        CWarningDocument entry;
        if (!select(*document, entry.chemicals)) continue;
        entry.document = document;
        entry.station = WarningStationLine(sources, *document);
        entry.label = WarningDocumentLabel(sources, *document);
        listed.push_back(std::move(entry));
    }
    return listed;
}
