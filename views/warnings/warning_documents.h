#pragma once
// What the saturation and detected-chemicals windows read of the station: the open data
// documents in order, the computer name of a followed station, the view-title format and the
// sound events. Whoever makes the windows gives them the sources (the main frame's warning
// windows hold theirs); one walk over the qualifying documents, with one label and station
// line each, serves both windows.

#include "plotting/widgets/color_ref.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class IDataViewDocument;
class CResults;

struct CWarningSources {
    // Every open document of every template, in template and document order.
    std::function<std::vector<IDataViewDocument*>()> openDocuments;
    // The computer name of the followed station's entry in the remote view collection, by the
    // document's remote access definition path; empty when the collection has no such entry.
    std::function<std::string(const std::string& remoteDefinitionPath)> stationComputerName;
    // The document title as the main frame formats view titles (file name, location name).
    std::function<std::string(const std::string& fileName, const std::string& locationName)> formatViewTitle;
    // Plays a sound event of the station's sound configuration (6 "SaturationDetected").
    std::function<void(int event, const std::string& name)> playSoundEvent;
};

// One listed chemical and its band colour (the window's background when it has none).
struct CWarningChemical {
    QString name;
    COLORREF band = 0;
    bool hasBand = false;
};

// One qualifying document: its station line (empty for a local document or one whose station
// the collection does not know), its label and the chemicals it lists.
struct CWarningDocument {
    IDataViewDocument* document = nullptr;
    QString station;
    QString label;
    std::vector<CWarningChemical> chemicals;
};

// The document's label: the view title from its resolved path's file name and its location.
QString WarningDocumentLabel(const CWarningSources& sources, IDataViewDocument& document);
// The station line of a followed remote station, as the volume display shows the computer name.
QString WarningStationLine(const CWarningSources& sources, IDataViewDocument& document);

// Walks the open documents; `select` fills the chemicals of a document (false: not listed).
std::vector<CWarningDocument> WalkWarningDocuments(
    const CWarningSources& sources,
    const std::function<bool(IDataViewDocument&, std::vector<CWarningChemical>&)>& select);

// What a warning panel draws, and where, for tests and screenshots.
struct CWarningTextRecord {
    int x = 0;
    int y = 0;
    QString text;
};
