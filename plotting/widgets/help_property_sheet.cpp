#include "plotting/widgets/help_property_sheet.h"

#include "plotting/widgets/dialog_ids.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(caption);
}

void CPropertyPage::showEvent(QShowEvent* event)
{
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QWidget::showEvent(event);
}

CHelpPropertySheet::CHelpPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this)),
      m_selectPage(selectPage)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CHelpPropertySheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CHelpPropertySheet::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &CHelpPropertySheet::OnHelp);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CHelpPropertySheet::OnCurrentChanged);
}

void CHelpPropertySheet::AddPage(CPropertyPage* page)
{
    m_switching = true;
    m_tabs->addTab(page, page->windowTitle());
    m_switching = false;
    if (m_activeIndex < 0) m_activeIndex = m_tabs->currentIndex();
}

int CHelpPropertySheet::GetPageCount() const { return m_tabs->count(); }

CPropertyPage* CHelpPropertySheet::GetPage(int index) const
{
    return qobject_cast<CPropertyPage*>(m_tabs->widget(index));
}

CPropertyPage* CHelpPropertySheet::GetActivePage() const { return GetPage(m_tabs->currentIndex()); }

int CHelpPropertySheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

bool CHelpPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_tabs->count()) return false;
    m_tabs->setCurrentIndex(index);
    return m_tabs->currentIndex() == index;
}

void CHelpPropertySheet::OnCurrentChanged(int index)
{
    if (m_switching) return;
    CPropertyPage* leaving = GetPage(m_activeIndex);
    if (leaving && m_activeIndex != index && !leaving->OnKillActive()) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_activeIndex);
        m_switching = false;
        return;
    }
    m_activeIndex = index;
}

void CHelpPropertySheet::showEvent(QShowEvent* event)
{
    if (m_selectPage > 0 && m_selectPage < m_tabs->count()) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_selectPage);
        m_switching = false;
        m_activeIndex = m_selectPage;
    }
    m_selectPage = 0;
    QDialog::showEvent(event);
}

int CHelpPropertySheet::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QPushButton* CHelpPropertySheet::OkButton() const { return m_buttons->button(QDialogButtonBox::Ok); }
QPushButton* CHelpPropertySheet::CancelButton() const { return m_buttons->button(QDialogButtonBox::Cancel); }
QPushButton* CHelpPropertySheet::HelpButton() const { return m_buttons->button(QDialogButtonBox::Help); }

void CHelpPropertySheet::accept()
{
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (CPropertyPage* page = GetPage(i)) page->OnOK();
    QDialog::accept();
}

void CHelpPropertySheet::reject()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (CPropertyPage* page = GetPage(i)) page->OnCancel();
    QDialog::reject();
}

void CHelpPropertySheet::OnHelp()
{
    if (CPropertyPage* page = GetActivePage()) page->OnHelp();
}
