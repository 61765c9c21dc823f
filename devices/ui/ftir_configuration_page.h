#pragma once
// The station's FTIR configuration: whether the file-server program is started when the
// station connects to the FTIR, and its path ("FtirConfiguration" in the machine-wide store),
// with its page, the first of the "Device Configuration" sheet.

#include "devices/ui/device_configuration_pages.h"

#include <memory>
#include <string>

class CFtirDeviceDispatch;
class QCheckBox;
class QLineEdit;

class CFtirEcotConfigurationDialog : public CDevicePropertyPage {
public:
    static constexpr unsigned kHelpContext = 121;
    // The driver (not owned; none when the server is not attached) answers the fixed
    // configuration.
    CFtirEcotConfigurationDialog(CFtirDeviceDispatch* ftir, bool launch, const std::string& path,
                                 QWidget* parent = nullptr);
    // Keeps the values; with the launch box ticked, an empty path or one that does not exist is
    // refused with its message and the focus on the path.
    bool OnKillActive() override;
    // "Fixed Configuration...": the server's version and laser wavenumber.
    void OnFixedConfiguration();
    // "...": a file-open dialog for the program.
    void OnBrowse();
    // "Set To Default".
    void OnSetToDefault();

    bool GetLaunch() const { return m_bLaunch; }
    const std::string& GetPath() const { return m_strPath; }
    QCheckBox* LaunchCheck() const { return m_launch; }
    QLineEdit* PathEdit() const { return m_path; }

private:
    CFtirDeviceDispatch* m_pFtir;
    QCheckBox* m_launch;
    QLineEdit* m_path;
    bool m_bLaunch;
    std::string m_strPath;
};

class CFtirEcotConfiguration {
public:
    static constexpr const char* kSection = "FtirConfiguration";
    // Reads both values from the machine-wide store.
    CFtirEcotConfiguration();
    ~CFtirEcotConfiguration();

    static std::string GetDefaultPath();
    bool GetLaunch() const { return m_bLaunch; }
    const std::string& GetPath() const { return m_strPath; }

    // A new page (a page left from before is deleted) with the driver and the values.
    CFtirEcotConfigurationDialog* CreateConfigurationPage(CFtirDeviceDispatch* ftir);
    // With IDOK (1) the page's values are kept and written; the page is deleted in every case.
    void EndConfiguration(int result);

private:
    std::unique_ptr<CFtirEcotConfigurationDialog> m_page;
    bool m_bLaunch = true;
    std::string m_strPath;
};
