#pragma once
// "Export Data To File": what of a document to export (the kinds whose data the document
// holds), in which format (the formats that kind allows) and into which file. The document's
// export command writes the file; the dialog remembers the last choice in the per-user profile
// section "ExportDataDialog".

#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <string>

class IDataViewDocument;
struct CExportDataChoice;

// Which data a document can export: each of its six spectra holding data, and how many NEA
// noise results it has.
struct CExportDataAvailability {
    bool signalInterferogram = false;
    bool backgroundInterferogram = false;
    bool absorbance = false;
    bool transmittance = false;
    bool signalSingleBeam = false;
    bool backgroundSingleBeam = false;
    int neaResults = 0;
};

class CExportData : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 166;
    static constexpr const char* kSection = "ExportDataDialog";
    enum {
        IDC_SELECT_FILE = 215,
        IDC_SIGNAL_INTERFEROGRAM = 218,
        IDC_TRANSMITTANCE = 219,
        IDC_ABSORBANCE = 220,
        IDC_GRAMS = 221,
        IDC_GRAMS_MACINTOSH = 224,
        IDC_LABCALC = 225,
        IDC_BACKGROUND_INTERFEROGRAM = 228,
        IDC_SIGNAL_SINGLE_BEAM = 230,
        IDC_BACKGROUND_SINGLE_BEAM = 231,
        IDC_DELIMITED_TEXT = 412,
        IDC_NEA_NOISE = 413,
        IDC_PATH = 414,
        IDC_OK = 1,
        IDC_HELP = 135,
    };

    explicit CExportData(const CExportDataAvailability& availability, QWidget* parent = nullptr);

    void OnDataKind(int id);
    void OnFormat(int id);
    void OnSelectFile();
    // Refuses an empty path, no format, a kind without data, and (on No) an existing file;
    // otherwise stores the choice and closes with OK.
    void accept() override;

    // The choice (button ids and path).
    int GetDataKind() const { return m_kind; }
    int GetFileFormat() const { return m_format; }
    const std::string& GetExportFilePath() const { return m_path; }
    // The texts the document's export command knows the kinds and formats by.
    static std::string DataKindText(int id);
    static std::string FileFormatText(int id);

    // Where "Select File..." opens for a path (empty: "spc", no name, the "Spectrum" filter).
    static CFileDialogStart GetSelectFileStart(const std::string& path);

    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

protected:
    // Runs the "Export File" chooser from the start; false for Cancel. Tests answer it.
    virtual bool ChooseExportFile(const CFileDialogStart& start, std::string& path);

private:
    bool IsKindAvailable(int id) const;

    CExportDataAvailability m_availability;
    CDialogControls m_controls;
    std::string m_path;
    int m_format = 0;
    int m_kind = 0;
};

// What the document holds: each spectrum whose data-present flag is set, and the NEA noise
// results with an output.
CExportDataAvailability ReadExportDataAvailability(const IDataViewDocument& document);
// The document's export command: runs the dialog over the document; true for OK, with the
// choice filled.
bool RunExportDataDialog(IDataViewDocument& document, CExportDataChoice& choice, QWidget* parent = nullptr);
