/*
 * Lets the user set an X range by typing two numbers or picking a listed region, and hands the
 * result back through the getters. The constructor fills the edits from the profile; a caller may
 * then replace those texts with SetRange. The list's selection decides which source counts:
 * eventFilter clears it when an edit gets the focus, and accept reads the edits when nothing is
 * selected. The numbers and the profile change in accept, so Cancel leaves both as they were.
 */
#include "plotting/graph/line_scale_dlg.h"

#include "plotting/widgets/help_topic.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <cstdlib>

namespace {
float ReadFloat(const QString& text)
{
    // The byte array needs a name so that the pointer given to strtof stays valid. Parsing stops
    // at the first character that does not fit a number, and empty or non-numeric text gives 0.
    const QByteArray bytes = text.toLatin1();
    return std::strtof(bytes.constData(), nullptr);
}
} // namespace

CLineScaleDlg::CLineScaleDlg(std::optional<std::vector<CFrequencyRange>> regions, QWidget* parent)
    : QDialog(parent), m_regions(std::move(regions)), m_endText("0"), m_startText("0")
{
    setWindowTitle("Zoom Coordinates");
    m_startText = QString::fromStdString(GetProfileString(kSection, "Start", m_startText.toStdString()));
    m_endText = QString::fromStdString(GetProfileString(kSection, "End", m_endText.toStdString()));

    auto* layout = new QVBoxLayout(this);
    auto* axis = new QGroupBox("X Axis", this);
    auto* form = new QFormLayout(axis);
    m_startEdit = new QLineEdit(m_startText.left(kTextLength), axis);
    m_startEdit->setMaxLength(kTextLength);
    m_endEdit = new QLineEdit(m_endText.left(kTextLength), axis);
    m_endEdit->setMaxLength(kTextLength);
    form->addRow("Start", m_startEdit);
    form->addRow("End", m_endEdit);
    layout->addWidget(axis);

    m_regionGroup = new QGroupBox("Regions", this);
    auto* regionLayout = new QVBoxLayout(m_regionGroup);
    m_list = new QListWidget(m_regionGroup);
    regionLayout->addWidget(m_list);
    layout->addWidget(m_regionGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    // accept is virtual, so this connection still reaches the override below, which reads the
    // values before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });

    if (m_regions) {
        for (const CFrequencyRange& region : *m_regions) {
            // accept parses this text back, so the format must stay readable by its "%f %f". The
            // picked range is therefore the rounded one: 10.456 comes back as 10.46.
            const std::string line = StringPrintf("%.2f\t%.2f", region.GetStart(), region.GetEnd());
            m_list->addItem(QString::fromStdString(line));
        }
        connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    } else {
        // No regions: the group goes and the dialog ends where it began.
        m_regionGroup->hide();
        layout->removeWidget(m_regionGroup);
    }
    m_list->setCurrentRow(-1);
    // Typing in either edit forgets the chosen region.
    m_startEdit->installEventFilter(this);
    m_endEdit->installEventFilter(this);
    adjustSize();
}

// Drops decimals until the text fits: 12345.678 gives "12345.68" with eight characters, then
// "12345.7" with seven. The sign and the point count too.
QString CLineScaleDlg::FormatCoordinate(double value)
{
    for (int decimals = 2; decimals >= 0; --decimals) {
        const QString text = QString::fromStdString(StringPrintf("%.*f", decimals, value));
        if (text.size() <= kTextLength) return text;
    }
    return QString::fromStdString(StringPrintf("%.0f", value));
}

void CLineScaleDlg::SetRange(double start, double end)
{
    for (auto [edit, value] : {std::pair{m_startEdit, start}, std::pair{m_endEdit, end}}) {
        // The limit has to be widened before setText, which would otherwise cut the text; accept
        // reads this same limit back.
        const QString text = FormatCoordinate(value);
        // A value too large for the field keeps all its digits rather than losing some.
        edit->setMaxLength(std::max(kTextLength, static_cast<int>(text.size())));
        edit->setText(text);
    }
}

bool CLineScaleDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_startEdit || watched == m_endEdit)) {
        // accept goes by the selection, so a region left selected here would override whatever is
        // typed next.
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }
    return QDialog::eventFilter(watched, event);
}

void CLineScaleDlg::accept()
{
    m_startText = m_startEdit->text().left(m_startEdit->maxLength());
    m_endText = m_endEdit->text().left(m_endEdit->maxLength());
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_listSelection = selected.isEmpty() ? -1 : m_list->row(selected.first());
    if (m_listSelection < 0) {
        m_start = ReadFloat(m_startText);
        m_end = ReadFloat(m_endText);
    } else {
        // The zeros stand if the row's text cannot be parsed.
        float start = 0.0f, end = 0.0f;
        const QByteArray line = selected.first()->text().toLatin1();
        std::sscanf(line.constData(), "%f %f", &start, &end);
        m_start = start;
        m_end = end;
        // The texts follow the chosen region, so the profile and the text getters agree with the
        // numbers.
        m_startText = QString::fromStdString(StringPrintf("%.2f", static_cast<double>(start)));
        m_endText = QString::fromStdString(StringPrintf("%.2f", static_cast<double>(end)));
    }
    WriteProfileString(kSection, "Start", m_startText.toStdString());
    WriteProfileString(kSection, "End", m_endText.toStdString());
    QDialog::accept();
}
