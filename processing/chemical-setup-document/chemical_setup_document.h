#pragma once
// CChemicalSetupDocument: a measurement setup (.spi file) opened as a document of its own. It
// holds the set being edited and a processing source (an interferogram of the station's point
// spacing, so the set can be validated without data), and derives from the set what the setup
// views show: the chemical definitions, the CLS summary, the adaptive background filtering
// parameters and the spectral library search parameters. No widget here; the windowed document
// wraps it.

#include "platform/user_report.h"
#include "processing/spi/signal_processing_information.h"

#include <functional>
#include <memory>
#include <string>

class CAdaptiveBackgroundFilteringAlgorithmParameters;
class CChemicalDefinitions;
class CClsAlgorithmParameters;
class CProcessingSourceParameters;
class CSpectrum;
class IClsChemicalSets;

// The spectral point spacing of the instrument: the configured laser wavenumber
// (GetApplicationLaserWaveNumber, 15031.5 in a fresh store) / 32768.
double GetPointSpacing();

class CChemicalSetupDocument {
public:
    // The library search parameters live with the search, above processing: whoever composes
    // the algorithms tells how to copy them out of the search algorithm (null: not that
    // algorithm). They are handed back as the chemical sets the definitions are loaded from.
    using LibrarySearchParametersCopier = std::function<std::unique_ptr<IClsChemicalSets>(const CAlgorithm&)>;

    // A new set; the processing source an interferogram whose resolution is the point spacing.
    // copier: how its owner copies the library search parameters out (none: a set's search
    // gives no chemical sets).
    explicit CChemicalSetupDocument(LibrarySearchParametersCopier copier = {});
    virtual ~CChemicalSetupDocument();
    CChemicalSetupDocument(const CChemicalSetupDocument&) = delete;
    CChemicalSetupDocument& operator=(const CChemicalSetupDocument&) = delete;

    // Reads the set from the file and derives the setups; false when either fails (the reader
    // showed its own reason; the derivation's is in GetReport()).
    bool OnOpenDocument(const std::string& path);
    // A new document (File New): the set as made, its setups derived; untitled and unmodified.
    // False when the derivation fails (the reason in GetReport()).
    bool OnNewDocument();
    // Writes the set; only once the file is written does the document take the path (and its
    // title follows). False, path unchanged, when the write fails, with the reason in report.
    bool OnSaveDocument(const std::string& path, CUserReport& report);
    // The processing source takes the exact resolution of the set's index; the derived setups
    // are made anew from the set. False with "Error loading chemical definitions." or "Error
    // loading CLS algorithm parameters." added to GetReport().
    bool LoadDerivedSetups(CSignalProcessingInformation& set);
    // The edited copy of the set replaces the set: the document is modified and the setups are
    // derived again.
    bool ApplySignalProcessingInformation(const CSignalProcessingInformation& edited);
    // What the last open or apply has to tell the user, for the window that ran it to show.
    const CUserReport& GetReport() const { return m_report; }

    // --- what the views read ---------------------------------------------------------------
    const CChemicalDefinitions* GetChemicalDefinitions() const { return m_definitions.get(); }
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const { return m_clsParameters.get(); }
    const CProcessingSourceParameters* GetProcessingSourceParameters() const;
    // Null unless adaptive background filtering is selected in the set (the copy taken when the
    // setups were derived may outlive the selection).
    const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const;
    // Null unless the spectral library search is selected in the set.
    const IClsChemicalSets* GetLibrarySearchChemicalSets() const;

    CSignalProcessingInformation& GetSet() { return *m_set; }
    const CSignalProcessingInformation& GetSet() const { return *m_set; }
    CSpectrum* GetProcessingSource() const { return m_source.get(); }
    bool IsOpened() const { return m_opened; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    const std::string& GetPathName() const { return m_path; }
    // The file name of the path ("Untitled" without one).
    std::string GetTitle() const;
    // A path taken without writing (a document made for a new file).
    void SetPathName(const std::string& path) { m_path = path; }

private:
    LibrarySearchParametersCopier m_copier;
    std::unique_ptr<CSignalProcessingInformation> m_set;
    std::unique_ptr<CSpectrum> m_source;
    bool m_opened = false;
    bool m_modified = false;
    std::string m_path;
    std::unique_ptr<CChemicalDefinitions> m_definitions;
    std::unique_ptr<CClsAlgorithmParameters> m_clsParameters;
    std::unique_ptr<CAdaptiveBackgroundFilteringAlgorithmParameters> m_abfParameters;
    std::unique_ptr<IClsChemicalSets> m_librarySearchSets;
    CUserReport m_report;
};

// The exact resolution of a resolution index at the laser wavenumber implied by the spectrum's
// current resolution, given to the spectrum (its axis is reset). Nothing without a spectrum.
// A refusal's text goes to the report.
void SetSourceResolutionIndex(CSpectrum* source, int resolutionIndex, CUserReport& report);
