/*
 * Shows and edits the resolution, wavenumber range and path length of a set of processing
 * parameters, and shows a statistics text in a small box of its own. The two pages copy their
 * values out of the parameters when built and work on those copies. On OK the sheet has both pages
 * read their boxes back and then writes the copies into the caller's parameters, so Cancel leaves
 * them untouched.
 */
#include "setup/configuration-dialogs/processing_source_parameters_pages.h"

#include "core/util/string_printf.h"
#include "plotting/widgets/bound_boxes.h"
#include "plotting/widgets/help_topic.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>

// Takes copies of the axis values; nothing here writes to the parameters. With editable false the
// boxes and their labels are greyed but still show the values.
CProcessingSourceParametersDialog::CProcessingSourceParametersDialog(const CProcessingSourceParameters& p,
                                                                     bool editable, QWidget* parent)
    : QWidget(parent), m_editable(editable), m_resolution(p.Axis().GetResolution()), m_start(p.Axis().GetFirstWavenumber()),
      m_stop(p.Axis().GetLastWavenumber())
{
    auto* form = new QFormLayout(this);
    const char* labels[3] = {"Resolution (cm-1):", "Start Frequency (cm-1):", "Stop Frequency (cm-1):"};
    const double values[3] = {m_resolution, m_start, m_stop};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labels[i]), this);
        m_boxes[i] = new QLineEdit(DoubleText(values[i]), this);
        form->addRow(label, m_boxes[i]);
        label->setEnabled(editable);
        m_boxes[i]->setEnabled(editable);
    }
}

bool CProcessingSourceParametersDialog::ReadBack()
{
    // A page that cannot be edited counts as read, so its values cannot keep the sheet from
    // closing on OK.
    if (!m_editable) return true;
    // All three boxes must pass before any member changes; the first refusal ends the reading and
    // leaves the old resolution and range together.
    double r = 0, a = 0, b = 0;
    if (!ReadDoubleBox(m_boxes[0], 0, 1000, r) || !ReadDoubleBox(m_boxes[1], 0, 100000, a)
        || !ReadDoubleBox(m_boxes[2], 0, 100000, b))
        return false;
    m_resolution = r;
    m_start = a;
    m_stop = b;
    return true;
}

CProcessingSourceParametersNonSpectralDialog::CProcessingSourceParametersNonSpectralDialog(
    const CProcessingSourceParameters& p, QWidget* parent)
    : QWidget(parent), m_pathLength(p.Acquisition().Site().GetRoundTripPathLength())
{
    auto* form = new QFormLayout(this);
    m_box = new QLineEdit(IntText(m_pathLength), this);
    form->addRow(new QLabel(QStringLiteral("Round Trip Path Length (meters):"), this), m_box);
}

bool CProcessingSourceParametersNonSpectralDialog::ReadBack()
{
    return ReadIntBox(m_box, 0, 10000, m_pathLength);
}

// The sheet keeps a reference to the parameters, so the caller's object must outlive it.
CProcessingSourceParametersSheet::CProcessingSourceParametersSheet(CProcessingSourceParameters& parameters,
                                                                   bool editable, QWidget* parent)
    : QDialog(parent), m_parameters(parameters)
{
    setWindowTitle(QStringLiteral("Processing Source Parameters"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    m_spectral = new CProcessingSourceParametersDialog(parameters, editable, tabs);
    m_nonSpectral = new CProcessingSourceParametersNonSpectralDialog(parameters, tabs);
    tabs->addTab(m_spectral, QStringLiteral("Spectral"));
    tabs->addTab(m_nonSpectral, QStringLiteral("Non Spectral"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help follows the page in front: tab 0 is "Spectral", so the order of the addTab calls
    // matters here.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this, tabs] {
        ShowHelpTopic(this, tabs->currentIndex() == 0 ? CProcessingSourceParametersDialog::kHelpTopic
                                                : CProcessingSourceParametersNonSpectralDialog::kHelpTopic);
    });
}

void CProcessingSourceParametersSheet::accept()
{
    // Both pages are read before anything is stored. If either refuses, the sheet stays open and
    // the parameters are unchanged; values a page has already taken are read again at the next OK.
    if (!m_spectral->ReadBack() || !m_nonSpectral->ReadBack()) return;
    // The path length is stored whether or not the spectral page can be edited.
    m_parameters.Acquisition().Site().SetRoundTripPathLength(m_nonSpectral->GetPathLength());
    if (m_spectral->IsEditable()) {
        // The order counts: the resolution is set first because the next call reads it back from
        // the axis, and the stop frequency is set last so that the typed value is what remains.
        // The point count and data kind are passed on as they stand.
        m_parameters.Axis().SetResolution(m_spectral->GetResolution());
        m_parameters.Axis().SetFrequencyAxis(m_parameters.Axis().GetResolution(), m_parameters.Axis().GetPointCount(),
                                      m_spectral->GetStartFrequency(), m_parameters.Acquisition().GetDataKind());
        m_parameters.Axis().SetLastWavenumber(m_spectral->GetStopFrequency());
    }
    QDialog::accept();
}

CRmsInfoDialog::CRmsInfoDialog(const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("RMS Info"));
    auto* layout = new QVBoxLayout(this);
    // Text beyond 260 characters is dropped. The output of FormatStatistics fits: its labels and
    // line ends take 41 characters, and five %g numbers need at most about 13 each.
    m_text = new QPlainTextEdit(text.left(260), this);
    m_text->setReadOnly(true);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// Qt keeps the lines as separate blocks and joins them with a plain \n, so the \r\n of
// FormatStatistics does not come back.
QString CRmsInfoDialog::GetText() const { return m_text->toPlainText(); }

QString CRmsInfoDialog::FormatStatistics(double max, double min, double rms, double mean, double sigma)
{
    // %g gives six significant digits and changes to an exponent for large or small values:
    // 1234567 is shown as 1.23457e+06.
    const std::string text =
        StringPrintf("Max = %g\r\nMin = %g\r\nRMS = %g\r\nMean = %g\r\nSigma = %g", max, min, rms, mean, sigma);
    return QString::fromStdString(text);
}
