#pragma once
// The "Device Configuration" sheet: one tab per page in the order given. Leaving a page (for
// another tab, or with OK) asks the page first; a page that refuses stays in front. The pages
// stay owned by their makers: the sheet hands them back before it goes.

#include <QDialog>

#include <vector>

class CDevicePropertyPage;
class QTabWidget;

class CDeviceConfigurationSheet : public QDialog {
    Q_OBJECT
public:
    explicit CDeviceConfigurationSheet(const std::vector<CDevicePropertyPage*>& pages, QWidget* parent = nullptr);
    ~CDeviceConfigurationSheet() override;

    // OK: the page in front is asked; the sheet closes only when it agrees.
    void accept() override;
    // Hands the pages back to nobody (their makers delete them).
    void ReleasePages();

    QTabWidget* Tabs() const { return m_tabs; }
    const std::vector<CDevicePropertyPage*>& Pages() const { return m_pages; }

private:
    void OnTabChanged(int index);

    QTabWidget* m_tabs;
    std::vector<CDevicePropertyPage*> m_pages;
    int m_current = 0;
    bool m_returning = false;
};
