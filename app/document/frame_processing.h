#pragma once
// Processes a data document's frame: the three chains over the frame's spectra, the results
// record with its averages, alarms and sounds, the histories, the station's windows and
// outputs, then the record and the selected spectra saved, and the results file converted to
// text every n frames. It works on the document's parts and tells the document when a frame
// was processed.

#include "app/document/processing_scope.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "reports/conversion/convert_options.h"

#include <functional>
#include <memory>
#include <string>

class CAutomaticFileNameScheduler;
class CDataToSave;
class CDocumentProcessing;
class CFrameSpectra;
class CFrameWriter;
class CKavFile;
class CResultsHistories;
class CDocumentRunState;
struct CDocumentProfile;
class IDocumentWindowHost;
class IStationHost;
class CFrameDependentParametersResultsRecord;
class CScanHdr;
class CResults;
class CSelectedTimeZone;
class CSpectrum;

// The frame-dependent parameters of a frame's results from its scan header: the weather and
// signal values back from their fixed-point form (/ 512, / 128, / 32, x 0.125).
CFrameDependentParametersResultsRecord FrameParametersFromScanHeader(const CScanHdr& scan);
// What a processing run writes into a frame's record between the chains (the road's stamp): the
// source frame's time in the zone and its frame-dependent parameters, flagged.
void StampFrameRecord(CResults& record, CSpectrum& source, const CSelectedTimeZone* zone);

class CFrameProcessor {
public:
    // The parts a frame's processing reads and writes, and the document's own tables.
    struct CParts {
        const CDocumentRunState& run;
        CDocumentProfile& profile;
        CFrameSpectra& spectra;
        CDocumentProcessing& processing;
        CResultsHistories& histories;
        CFrameWriter& writer;
        CDataToSave& dataToSave;
        CAutomaticFileNameScheduler& scheduler;
        // The results file's path (the document's path name).
        const std::string& pathName;
        // The run control's processing of a frame begins (under way while the scope lives).
        std::function<CProcessingScope()> enterProcessing;
    };

    // frameProcessed tells the document's views that a frame was processed.
    CFrameProcessor(IStationHost& station, IDocumentWindowHost& windows, CParts parts, std::function<void()> frameProcessed);
    ~CFrameProcessor();
    CFrameProcessor(const CFrameProcessor&) = delete;
    CFrameProcessor& operator=(const CFrameProcessor&) = delete;

    void ProcessFrame();
    // ProcessFrame under the wait cursor, then the views told.
    void ProcessFrameTimed();
    // The sound of the current record's alarm level or detection, when enabled.
    void PlayAlarmSounds();

    // Conversion of the results to text every n saved frames (on when n > 0).
    void SetConvertEveryFrames(bool on, int frames);
    void SetConvertToAsciiOptions(const CConvertResultsToDelimitedAsciiTextOptions& options) { m_ConvertOptions = options; }
    const CConvertResultsToDelimitedAsciiTextOptions& GetConvertOptions() const { return m_ConvertOptions; }
    CToolBarProgressMeterCallback& GetProgressCallback() { return m_ProgressCallback; }

private:
    void ConvertResultsToText();

    IStationHost& m_station;
    IDocumentWindowHost& m_windows;
    const CDocumentRunState& m_run;
    std::function<CProcessingScope()> m_enterProcessing;
    CDocumentProfile& m_profile;
    CFrameSpectra& m_spectra;
    CDocumentProcessing& m_processing;
    CResultsHistories& m_histories;
    CFrameWriter& m_writer;
    CDataToSave& m_DataToSave;
    CAutomaticFileNameScheduler& m_Scheduler;
    const std::string& m_strPathName;
    std::function<void()> m_frameProcessed;
    CToolBarProgressMeterCallback m_ProgressCallback;
    bool m_bConvertResultsToText = false;
    int m_nConvertEveryFrames = 0;
    CConvertResultsToDelimitedAsciiTextOptions m_ConvertOptions = CConvertResultsToDelimitedAsciiTextOptions::DocumentDefaults();
    std::unique_ptr<CKavFile> m_ResultsTextFile;
};
