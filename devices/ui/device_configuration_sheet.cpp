/*
 * Shows borrowed pages in a tab widget and lets the front page veto a move away. Qt reports a tab
 * change only after making it, so m_current keeps the last accepted tab and a refusal switches
 * back to it. Pages must outlive the sheet or be released first, as the destructor still touches
 * them.
 */
#include "devices/ui/device_configuration_sheet.h"

#include "devices/ui/device_configuration_pages.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CDeviceConfigurationSheet::CDeviceConfigurationSheet(const std::vector<CDevicePropertyPage*>& pages, QWidget* parent)
    : QDialog(parent), m_pages(pages)
{
    setWindowTitle(tr("Device Configuration"));
    setObjectName("DeviceConfigurationSheet");
    m_tabs = new QTabWidget(this);
    for (CDevicePropertyPage* page : m_pages)
        m_tabs->addTab(page, page->windowTitle());
    // Every device's tab is in sight: the sheet is made wide enough for all of them rather than
    // hiding the last ones behind scroll arrows.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this, [this] {
        if (auto* page = qobject_cast<CDevicePropertyPage*>(m_tabs->currentWidget()))
            page->OnHelp();
    });
    // Connected after the tabs are added: the first addTab makes tab 0 current, which m_current
    // already says and which leaves no page.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CDeviceConfigurationSheet::OnTabChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CDeviceConfigurationSheet::~CDeviceConfigurationSheet() { ReleasePages(); }

void CDeviceConfigurationSheet::ReleasePages()
{
    // Taking the pages out is no leaving of a page.
    m_tabs->blockSignals(true);
    for (CDevicePropertyPage* page : m_pages) {
        const int index = m_tabs->indexOf(page);
        if (index >= 0)
            m_tabs->removeTab(index);
        // removeTab neither deletes nor unparents the page; still parented, it would be deleted by
        // Qt with the sheet.
        page->setParent(nullptr);
    }
    m_pages.clear();
}

void CDeviceConfigurationSheet::OnTabChanged(int index)
{
    if (m_returning)
        return;
    auto* left = m_current >= 0 && m_current < static_cast<int>(m_pages.size()) ? m_pages[m_current] : nullptr;
    if (left && index != m_current && !left->OnKillActive()) {
        // setCurrentIndex re-enters this slot. If page 0 refuses a move to tab 2, the nested call
        // gets 0 and returns at the guard.
        m_returning = true;
        m_tabs->setCurrentIndex(m_current);
        m_returning = false;
        return;
    }
    m_current = index;
}

void CDeviceConfigurationSheet::accept()
{
    // Pages behind were asked when they were left.
    if (auto* page = qobject_cast<CDevicePropertyPage*>(m_tabs->currentWidget()); page && !page->OnKillActive())
        return;
    QDialog::accept();
}
