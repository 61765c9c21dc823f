/*
 * Hosts pages in a tab widget and lets the active page veto being left. User input on the tabs is
 * caught in eventFilter before Qt handles it and sent through SetActivePage, which asks the page's
 * OnKillActive and only then changes the tab. OK asks the active page the same question and then
 * calls OnOK on each page; Cancel asks nothing and calls OnCancel on each. Pages fill themselves
 * on their first show event, so their set-up must be ready before the sheet opens.
 */
#include "plotting/widgets/help_property_sheet.h"

#include "plotting/widgets/dialog_ids.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(caption);
}

void CPropertyPage::showEvent(QShowEvent* event)
{
    if (!m_initialized) {
        // Set before the call, so a show event raised from within OnInitDialog cannot initialise
        // the page a second time. Returning to the tab later shows the page again and skips this
        // block.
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
    // Key presses can arrive at the bar or at the tab widget, depending on the focus, so both are
    // watched.
    m_tabs->tabBar()->installEventFilter(this);
    m_tabs->installEventFilter(this);
}

void CHelpPropertySheet::AddPage(CPropertyPage* page)
{
    // Adding the first page makes it current and emits currentChanged; the flag makes
    // OnCurrentChanged ignore this, and the index is stored once at the end.
    m_switching = true;
    const int index = m_tabs->addTab(page, page->windowTitle());
    // The starting page can be selected only once it exists: with selectPage 2, the first page
    // stays current until the third is added.
    if (index == m_selectPage) m_tabs->setCurrentIndex(index);
    m_switching = false;
    m_activeIndex = m_tabs->currentIndex();
}

int CHelpPropertySheet::GetPageCount() const { return m_tabs->count(); }

CPropertyPage* CHelpPropertySheet::GetPage(int index) const
{
    // Gives null for an index out of range, as widget() returns null there and the cast passes it
    // on; callers test for it.
    return qobject_cast<CPropertyPage*>(m_tabs->widget(index));
}

CPropertyPage* CHelpPropertySheet::GetActivePage() const { return GetPage(m_tabs->currentIndex()); }

int CHelpPropertySheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

bool CHelpPropertySheet::CanLeaveActivePage(int newIndex)
{
    // Nothing is being left in these cases, so OnKillActive is not called; it may validate or show
    // messages.
    if (newIndex == m_tabs->currentIndex() || newIndex < 0 || newIndex >= m_tabs->count()) return true;
    CPropertyPage* page = GetActivePage();
    return !page || page->OnKillActive();
}

bool CHelpPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_tabs->count()) return false;
    if (!CanLeaveActivePage(index)) return false;
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    m_activeIndex = index;
    return true;
}

bool CHelpPropertySheet::eventFilter(QObject* watched, QEvent* event)
{
    // A page is asked before the tab changes, so that a page that refuses is never left.
    if (watched == m_tabs->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int index = m_tabs->tabBar()->tabAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && index >= 0 && index != m_tabs->currentIndex()) {
            SetActivePage(index);
            // The press is consumed even when the page refused, otherwise the tab bar would go on
            // to switch by itself.
            return true;
        }
    }
    // The wheel would change tabs without asking the page, so it is swallowed.
    if (watched == m_tabs->tabBar() && event->type() == QEvent::Wheel) return true;
    if ((watched == m_tabs || watched == m_tabs->tabBar()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int count = m_tabs->count();
        int step = 0;
        if (key->modifiers() & Qt::ControlModifier) {
            // Qt reports Tab with Shift held as Key_Backtab, so Ctrl+Shift+Tab steps backwards.
            if (key->key() == Qt::Key_Tab) step = 1;
            else if (key->key() == Qt::Key_Backtab) step = -1;
        } else if (watched == m_tabs->tabBar()) {
            if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down) step = 1;
            else if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up) step = -1;
        }
        if (step != 0 && count > 0) {
            // Adding count keeps the sum from going negative and wraps both ways: with 3 tabs,
            // stepping back from 0 gives (0 - 1 + 3) % 3 = 2.
            SetActivePage((m_tabs->currentIndex() + step + count) % count);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CHelpPropertySheet::OnCurrentChanged(int index)
{
    if (m_switching) return;
    m_activeIndex = index;
}

int CHelpPropertySheet::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QPushButton* CHelpPropertySheet::OkButton() const { return m_buttons->button(QDialogButtonBox::Ok); }
QPushButton* CHelpPropertySheet::CancelButton() const { return m_buttons->button(QDialogButtonBox::Cancel); }
QPushButton* CHelpPropertySheet::HelpButton() const { return m_buttons->button(QDialogButtonBox::Help); }

void CHelpPropertySheet::accept()
{
    // Only the active page is asked, since pages left through SetActivePage gave their consent
    // then. A refusal returns before any OnOK has run, so no page applies its values while the
    // sheet stays open.
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (CPropertyPage* page = GetPage(i)) page->OnOK();
    QDialog::accept();
}

void CHelpPropertySheet::reject()
{
    // Escape and the window's close button also reach this through QDialog, so pages hear of those
    // as a Cancel.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (CPropertyPage* page = GetPage(i)) page->OnCancel();
    QDialog::reject();
}

void CHelpPropertySheet::OnHelp()
{
    if (CPropertyPage* page = GetActivePage()) page->OnHelp();
}
