#pragma once
// The property sheet "Processing Source Parameters": the "Spectral" page (resolution and
// wavenumber range; only shown when not editable) and the "Non Spectral" page (round-trip path
// length).

#include "core/spectra/processing_source_parameters.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;

class CProcessingSourceParametersDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 126;
    CProcessingSourceParametersDialog(const CProcessingSourceParameters& parameters, bool editable,
                                      QWidget* parent = nullptr);

    // Reads the boxes back (only when editable); false when one is out of range.
    bool ReadBack();

    bool IsEditable() const { return m_editable; }
    double GetResolution() const { return m_resolution; }
    double GetStartFrequency() const { return m_start; }
    double GetStopFrequency() const { return m_stop; }
    QLineEdit* ResolutionBox() const { return m_boxes[0]; }
    QLineEdit* StartBox() const { return m_boxes[1]; }
    QLineEdit* StopBox() const { return m_boxes[2]; }

private:
    bool m_editable;
    double m_resolution, m_start, m_stop;
    QLineEdit* m_boxes[3] = {};
};

class CProcessingSourceParametersNonSpectralDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 127;
    explicit CProcessingSourceParametersNonSpectralDialog(const CProcessingSourceParameters& parameters,
                                                          QWidget* parent = nullptr);
    bool ReadBack();
    int GetPathLength() const { return m_pathLength; }
    QLineEdit* PathLengthBox() const { return m_box; }

private:
    int m_pathLength;
    QLineEdit* m_box = nullptr;
};

// The sheet: OK reads both pages back and stores the path length, the resolution and the range
// into the parameters (the range and resolution only from an editable "Spectral" page).
class CProcessingSourceParametersSheet : public QDialog {
    Q_OBJECT
public:
    CProcessingSourceParametersSheet(CProcessingSourceParameters& parameters, bool editable, QWidget* parent = nullptr);
    void accept() override;
    CProcessingSourceParametersDialog* SpectralPage() const { return m_spectral; }
    CProcessingSourceParametersNonSpectralDialog* NonSpectralPage() const { return m_nonSpectral; }

private:
    CProcessingSourceParameters& m_parameters;
    CProcessingSourceParametersDialog* m_spectral;
    CProcessingSourceParametersNonSpectralDialog* m_nonSpectral;
};

// "RMS Info": the statistics text of a marked region of a plot.
class CRmsInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit CRmsInfoDialog(const QString& text, QWidget* parent = nullptr);
    QString GetText() const;

    // The text the plot passes.
    static QString FormatStatistics(double max, double min, double rms, double mean, double sigma);

private:
    class QPlainTextEdit* m_text = nullptr;
};
