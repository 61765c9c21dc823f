#pragma once
// A tabbed sheet of property pages with OK, Cancel and Help, where Help reaches the page that
// is shown so that each page gives its own help.

#include <QDialog>
#include <QWidget>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

// One page of a sheet; its tab shows the page's window title. A page is initialised the first
// time it is shown.
class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);

    // Help while this page is the active one.
    virtual void OnHelp() {}
    // The page is left (another tab chosen, or OK): false keeps it active.
    virtual bool OnKillActive() { return true; }
    // The sheet closed with OK or Cancel (pages never shown included).
    virtual void OnOK() {}
    virtual void OnCancel() {}

    bool IsInitialized() const { return m_initialized; }

protected:
    // Fills the page's controls from its members (once, before it is first shown).
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialized = false;
};

class CHelpPropertySheet : public QDialog {
    Q_OBJECT
public:
    // The sheet shows the page of index selectPage first.
    explicit CHelpPropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Switches pages as a click on the tab would; false when the active page refuses.
    bool SetActivePage(int index);

    // IDOK or IDCANCEL.
    int DoModal();

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;
    QPushButton* HelpButton() const;

public slots:
    void accept() override;
    void reject() override;
    // Sends the help request to the active page.
    void OnHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CanLeaveActivePage(int newIndex);
    void OnCurrentChanged(int index);

    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
    int m_selectPage;
    int m_activeIndex = -1;
    bool m_switching = false;
};
