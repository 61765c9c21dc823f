#pragma once
// What a macro's procedures do, as the application carries them out: one call per built-in
// procedure, each with its arguments already read into their types. The statement loop
// (macro_execution.h) calls them; the application implements them.
//
// Each returns true when the procedure was carried out. False means it could not be (its own
// message has been shown): the macro then ends rather than go on with a step left out. This
// covers the procedures that end the macro on failure and also those that act on the macro's
// document when there is none.

#include <cstdint>
#include <string>

struct SAssignDcsChannelArguments {
    int32_t board = 0;    // 1-based
    int32_t channel = 0;  // 1-based
    std::string itemName;
};

struct SConvertResultsToDelimitedAsciiTextArguments {
    std::string resultsFilePath;
    std::string textFilePath;
};

// The options of the every-N-frames conversion; parameters left out take these defaults.
struct SDelimitedTextConversionOptions {
    bool frameParameters = true;
    bool weatherData = true;
    bool arbitratedResults = true;
    bool clsAverageResults = true;
    bool clsRegionResults = false;
    bool emissionRateResults = true;
    bool librarySearchAverageResults = true;
    bool librarySearchRegionResults = false;
    int32_t concentrationUnits = 0;
    int32_t weatherUnits = 0;
    bool includeLowConfidenceData = true;
    bool includeInterferentRegions = false;
    int32_t maximumOutputColumns = 256;
};

struct SConvertResultsAtFrameRateArguments {
    int32_t frameInterval = 0;  // above 0: convert every N frames; otherwise stop converting
    SDelimitedTextConversionOptions options;
};

// Delay (a duration) and DelayUntil (a time of day).
struct SDelayArguments {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
};

// Parameters 2 to 6 of NewCollectAndProcess and NewCollectWithoutProcessing.
struct SAutomaticFileNaming {
    int32_t enabled = 0;
    int32_t interval = 0;
    int32_t intervalUnits = 0;
    std::string fileNameLetter;
    std::string dataFolder;
};

struct SNewCollectAndProcessArguments {
    std::string dataToSaveList;  // as the value function DataToSave builds it
    int32_t framesToSave = 0;
    SAutomaticFileNaming naming;
};

struct SNewCollectWithoutProcessingArguments {
    std::string interferogramFilePath;
    int32_t framesToSave = 0;
    SAutomaticFileNaming naming;
};

struct SNewProcessDataFromFileArguments {
    std::string sourceFilePath;
    std::string dataToSaveList;
    int32_t framesToSave = 0;
};

// The time of day read from "H:M" text, checked to lie within 0:00 to 23:59.
struct SFileChangeSynchronizationTime {
    int32_t hours = 0;
    int32_t minutes = 0;
};

struct SSetupAlgorithmsArguments {
    int32_t processingMode = 0;
    std::string backgroundFilePath;
    std::string processingParametersFilePath;  // .spi
};

struct SAveragingInterval {
    int32_t averagingTime = 0;
    int32_t units = 0;
    int32_t startIndex = 0;
    int32_t endIndex = 0;
};

struct SSetupConcentrationAveragingArguments {
    int32_t intervalCount = 0;
    int32_t averagingType = 0;
    int32_t writeFlag = 0;
    std::string averagingFilePath;
    SAveragingInterval intervals[3];  // those not supplied are 0
};

struct SSetupFtirArguments {
    int16_t coAddedScans = 0;
    int32_t collectionStartInterval = 0;  // seconds
    int16_t pathLength = 0;               // round trip, metres
    int16_t ftirMode = 0;                 // 0 passive, 1 active
    int32_t resolution = 0;               // 0 to 6
    int32_t automaticStop = 0;
    int32_t stopCount = 0;
    int32_t automaticGain = 0;
    int16_t gain = 0;
    std::string memo;                     // the interferogram keeps 64 characters
    int32_t alignmentMode = 0;
};

struct SSetupSiteArguments {
    std::string retroLocationName;  // the interferogram keeps 19 characters
    std::string locationName;       // 19
    std::string city;               // 16
    std::string state;              // 2
    std::string country;            // 3
    double pressure = 0.0;          // inches of mercury
    int16_t humidity = 0;
    int16_t manualWeatherValue = 0;
    int16_t temperature = 0;        // K
    int16_t windDirection = 0;      // degrees
    int16_t windSpeed = 0;          // mph
    std::string operatorName;       // 9
    int16_t sensorDirection = 0;    // degrees
    int32_t useWeatherStation = 0;
    int32_t usePositioner = 0;
    float azimuth = 0.0f;           // degrees
    float elevation = 0.0f;         // degrees
    int32_t useLiquidNitrogenController = 0;
};

struct STruncateSavedDataArguments {
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
};

class CMacroProcedures {
public:
    virtual ~CMacroProcedures() = default;

    virtual bool ArrangeAllDocumentsWindows() = 0;
    virtual bool ArrangeDocumentWindows() = 0;
    virtual bool AssignDcsChannel(const SAssignDcsChannelArguments& arguments) = 0;
    // Saves and closes the active document, then "Complete" resumes the macro.
    virtual bool Close() = 0;
    virtual bool CloseWindow(const std::string& windowName) = 0;
    virtual bool ConvertResultsToDelimitedAsciiText(const SConvertResultsToDelimitedAsciiTextArguments& arguments) = 0;
    virtual bool ConvertResultsToDelimitedAsciiTextAtFrameRate(const SConvertResultsAtFrameRateArguments& arguments) = 0;
    virtual bool ConvertToSpcWhenFilesComplete(int32_t dataKind) = 0;
    // Schedules "Complete" after the duration, respectively at the time of day.
    virtual bool Delay(const SDelayArguments& arguments) = 0;
    virtual bool DelayUntil(const SDelayArguments& arguments) = 0;
    virtual bool NewCollectAndProcess(const SNewCollectAndProcessArguments& arguments) = 0;
    virtual bool NewCollectWithoutProcessing(const SNewCollectWithoutProcessingArguments& arguments) = 0;
    virtual bool NewProcessDataFromFile(const SNewProcessDataFromFileArguments& arguments) = 0;
    virtual bool NextDefaultFileNumber() = 0;
    virtual bool Open(const std::string& filePath) = 0;
    virtual bool OpenWindow(const std::string& windowName) = 0;
    // The interpreter has gone back to the file's first statement. The application lets
    // "Complete" arrive at once (as a wait that is already due), so that the repeated macro
    // returns to the event loop each round and a user Stop still cancels it.
    virtual bool ResetMacro() = 0;
    virtual bool RunAlignment() = 0;
    virtual bool RunNeaNoiseTest() = 0;
    virtual bool SetFileChangeSynchronizationTime(const SFileChangeSynchronizationTime& time) = 0;
    virtual bool SetupAlgorithms(const SSetupAlgorithmsArguments& arguments) = 0;
    virtual bool SetupConcentrationAveraging(const SSetupConcentrationAveragingArguments& arguments) = 0;
    virtual bool SetupFtir(const SSetupFtirArguments& arguments) = 0;
    virtual bool SetupSite(const SSetupSiteArguments& arguments) = 0;
    virtual bool Start() = 0;
    // Stops the runs, then "Complete" resumes the macro once every document is idle.
    virtual bool Stop() = 0;
    virtual bool TruncateSavedData(const STruncateSavedDataArguments& arguments) = 0;
    // Nothing to do: the macro waits for "Complete".
    virtual bool Wait() = 0;

    // The paths of the value functions DefaultBackgroundFilePath, DefaultInterferogramFilePath
    // and DefaultResultsFilePath.
    virtual std::string MakeDefaultBackgroundFilePath(const std::string& name) = 0;
    virtual std::string MakeDefaultInterferogramFilePath(const std::string& name) = 0;
    virtual std::string MakeDefaultResultsFilePath(const std::string& name) = 0;
};
