#pragma once
// The pages of the site devices in the "Device Configuration" sheet: "Liquid Nitrogen
// Controller", "Positioner" and "Weather Station". A page shows the values it is made with;
// leaving it (another page, or OK) keeps the new values or refuses: a comm port or station kind
// left unselected keeps the page open without a message, a level outside its range says so and
// puts the focus, with its text selected, on that field.
//
// CDeviceConfigurationPages makes the three pages of a machine's devices and, when the sheet has
// ended, hands their values back to the devices.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CHardwareState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CDevicePropertyPage : public QWidget {
    Q_OBJECT
public:
    CDevicePropertyPage(const QString& caption, unsigned helpContext, QWidget* parent);
    // Leaving the page: false keeps it open.
    virtual bool OnKillActive() = 0;
    // The page's Help: the help topic of its context number.
    void OnHelp() const;
    unsigned GetHelpContext() const { return m_helpContext; }

protected:
    // The comm-port combo (control 242) under "Comm port:" with "COM1" to "COM6", each with the
    // Linux device it stands for; an index off the list shows COM1.
    QComboBox* AddCommPortCombo(int commPort);

private:
    unsigned m_helpContext;
};

class CPositionerConfigurationDialog : public CDevicePropertyPage {
    Q_OBJECT
public:
    static constexpr unsigned kHelpContext = 152;
    explicit CPositionerConfigurationDialog(short commPort, QWidget* parent = nullptr);
    bool OnKillActive() override;
    short GetCommPort() const { return m_nCommPort; }
    QComboBox* CommPortCombo() const { return m_commPort; }

private:
    QComboBox* m_commPort;
    short m_nCommPort;
};

class CWeatherStationConfigurationDialog : public CDevicePropertyPage {
    Q_OBJECT
public:
    static constexpr unsigned kHelpContext = 153;
    CWeatherStationConfigurationDialog(short commPort, short stationKind, const std::vector<std::string>& kindNames,
                                       QWidget* parent = nullptr);
    bool OnKillActive() override;
    short GetCommPort() const { return m_nCommPort; }
    short GetStationKind() const { return m_nStationKind; }
    QComboBox* CommPortCombo() const { return m_commPort; }
    QListWidget* KindList() const { return m_kinds; }

private:
    QComboBox* m_commPort;
    QListWidget* m_kinds;
    short m_nCommPort;
    short m_nStationKind;
};

class CLn2ControllerConfigurationDialog : public CDevicePropertyPage {
    Q_OBJECT
public:
    static constexpr unsigned kHelpContext = 151;
    CLn2ControllerConfigurationDialog(short commPort, float startFillLevel, float stopFillLevel, bool probe2Connected,
                                      float probe2WarningLevel, QWidget* parent = nullptr);
    bool OnKillActive() override;

    short GetCommPort() const { return m_nCommPort; }
    float GetStartFillLevel() const { return m_fStartFillLevel; }
    float GetStopFillLevel() const { return m_fStopFillLevel; }
    bool GetProbe2Connected() const { return m_bProbe2Connected; }
    float GetProbe2WarningLevel() const { return m_fProbe2WarningLevel; }

    QComboBox* CommPortCombo() const { return m_commPort; }
    QLineEdit* StartFillEdit() const { return m_startFill; }
    QLineEdit* StopFillEdit() const { return m_stopFill; }
    QCheckBox* Probe2Check() const { return m_probe2; }
    QLineEdit* WarningEdit() const { return m_warning; }
    QLabel* WarningLabel() const { return m_warnLabel; }
    QLabel* WarningUnitLabel() const { return m_warnUnit; }

private:
    void EnableWarning(bool on);
    // The float in the field within the range; otherwise the range message, the focus on the
    // field and false.
    bool ReadLevel(QLineEdit* edit, float lowest, float highest, float& value);

    QComboBox* m_commPort;
    QLineEdit* m_startFill;
    QLineEdit* m_stopFill;
    QCheckBox* m_probe2;
    QLabel* m_warnLabel;
    QLineEdit* m_warning;
    QLabel* m_warnUnit;
    short m_nCommPort;
    float m_fStartFillLevel, m_fStopFillLevel, m_fProbe2WarningLevel;
    bool m_bProbe2Connected;
};

// The machine's device pages for one run of the sheet.
class CDeviceConfigurationPages {
public:
    explicit CDeviceConfigurationPages(CHardwareState& machine);
    ~CDeviceConfigurationPages();

    // The pages in the sheet's order (liquid-nitrogen controller, positioner, weather station),
    // made anew from the devices' settings (the weather station's kinds from its server, which
    // is attached for it). Owned here; parented to nothing until the sheet takes them.
    std::vector<CDevicePropertyPage*> CreatePages();
    // After the sheet: with IDOK each device, in the same order, takes its page's values and
    // writes them; any other result writes nothing. The pages are deleted.
    void EndConfiguration(int sheetResult);

    CLn2ControllerConfigurationDialog* GetLn2Page() const { return m_ln2.get(); }
    CPositionerConfigurationDialog* GetPositionerPage() const { return m_positioner.get(); }
    CWeatherStationConfigurationDialog* GetWeatherPage() const { return m_weather.get(); }

private:
    CHardwareState& m_machine;
    std::unique_ptr<CLn2ControllerConfigurationDialog> m_ln2;
    std::unique_ptr<CPositionerConfigurationDialog> m_positioner;
    std::unique_ptr<CWeatherStationConfigurationDialog> m_weather;
};
