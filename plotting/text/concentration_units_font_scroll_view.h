#pragma once
// The font scroll view of every view that shows concentrations or weather values: four display
// options (concentration units, weather units, low-confidence data shown, standard or TO-16
// style), each kept per view kind, and one switch that makes every such view follow a single
// global set of them instead ("GlobalViewOptions" in the per-user profile).

#include "plotting/text/font_scroll_view.h"

#include <QString>

// The global view options, one set for the whole program.
struct CGlobalViewOptions {
    static constexpr const char* kSection = "GlobalViewOptions";
    bool useGlobal = true;
    int concentrationUnits = 0;
    int weatherUnits = 0;
    bool displayLowConfidenceData = true;
    int viewStyle = 0;
};

class CConcentrationUnitsFontScrollView : public CFontScrollView {
    Q_OBJECT
public:
    // Unit commands by code 0 ... 5.
    static constexpr int kIdUnits[6] = {
        ID_UNITS_PPM_METERS, ID_UNITS_PPB_METERS, ID_UNITS_PPM, ID_UNITS_PPB, ID_UNITS_MICROGRAMS_PER_CUBIC_METER,
        ID_UNITS_MILLIGRAMS_PER_CUBIC_METER};

    static constexpr const char* kUseGlobalKey = "UseGlobalViewOptions";
    static constexpr const char* kUnitsKey = "ConcentrationUnits";
    static constexpr const char* kWeatherKey = "WeatherUnits";
    static constexpr const char* kLowConfidenceKey = "DisplayLowConfidenceData";
    static constexpr const char* kStyleKey = "ViewStyle";

    // Reads the global options from the profile (the values in force as defaults).
    explicit CConcentrationUnitsFontScrollView(QWidget* parent = nullptr);

    // The effective options: the global ones while the switch is on, else the view's own.
    int GetConcentrationUnits() const;
    int GetWeatherUnits() const;
    int GetDisplayLowConfidenceData() const;
    int GetViewStyle() const;

    // "%.3g" in the TO-16 style, engineering notation with the digits otherwise.
    QString FormatConcentration(double value, int digits) const;

    const QString& GetNotDetectedText() const { return m_notDetectedText; }

    static const CGlobalViewOptions& GetGlobalViewOptions();
    // The options in force for the whole program, read again from the profile.
    static void ReadGlobalViewOptions();
    // The options as the program starts with them (a new test starts from these).
    static void ResetGlobalViewOptions();

    // The view's own values.
    int GetOwnConcentrationUnits() const { return m_concentrationUnits; }
    int GetOwnWeatherUnits() const { return m_weatherUnits; }
    bool GetOwnDisplayLowConfidenceData() const { return m_displayLowConfidenceData; }
    int GetOwnViewStyle() const { return m_viewStyle; }

    void OnInitialUpdate() override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

protected:
    // Which options the commands apply to; derived views set them in their constructors.
    void SetConcentrationUnitsOffered(bool on) { m_concentrationUnitsOffered = on; }
    void SetWeatherUnitsOffered(bool on) { m_weatherUnitsOffered = on; }
    void SetLowConfidenceOffered(bool on) { m_lowConfidenceOffered = on; }
    void SetViewStyleOffered(bool on) { m_viewStyleOffered = on; }
    void SetNotDetectedText(const QString& text) { m_notDetectedText = text; }

private:
    enum EOption { kUnitsOption, kWeatherOption, kLowConfidenceOption, kStyleOption };
    void SetOption(EOption option, int value);

    QString m_notDetectedText = "ND";
    int m_concentrationUnits = 0;
    bool m_concentrationUnitsOffered = true;
    int m_weatherUnits = 0;
    bool m_weatherUnitsOffered = false;
    bool m_displayLowConfidenceData = true;
    bool m_lowConfidenceOffered = true;
    int m_viewStyle = 0;
    bool m_viewStyleOffered = false;
};
