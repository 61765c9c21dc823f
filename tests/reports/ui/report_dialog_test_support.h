#pragma once
// What the report dialog tests share: zones of the time-zone database, results files of a
// short series, the control that has the focus and screenshots under build/artifacts.

#include "core/time/time_zone.h"
#include "core/time/time_zone_database.h"
#include "core/time/zoned_time.h"
#include "tests/reports/support/results_file_builder.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

inline CTimeZone DatabaseZone(const char* name)
{
    TIME_ZONE_INFORMATION information{};
    EXPECT_TRUE(FindTimeZoneByName(name, information)) << name;
    return CTimeZone(information);
}

inline const std::vector<CTestChemical>& TestChemicals()
{
    static const std::vector<CTestChemical> chemicals = {{"Benzene", 78.11f, 5.0f, 10.0f, 0.5f},
                                                         {"Toluene", 92.14f, 50.0f, 100.0f, 1.0f}};
    return chemicals;
}

inline int64_t LocalTime(const CTimeZone& zone, int year, int month, int day, int hour = 0)
{
    return CZonedTime(year, month, day, hour, 0, 0, 0, zone).GetTime().ToTimeT();
}

// Frames every `step` seconds, `count` of them, from `from`, with two results and the weather.
inline void WriteResultsSeries(const std::string& path, const CTimeZone& zone, int64_t from, int count,
                               int64_t step = 3600, int pathLength = 100)
{
    CResultsFileBuilder builder(path, MakeTestSource(zone, pathLength), TestChemicals());
    for (int i = 0; i < count; ++i) {
        CTestFrame frame;
        frame.time = from + i * step;
        frame.results = {{1.0 + i, 0.3, 0.2, 0, 0}, {20.0 + i, 2.0, 1.0, i % 2 ? int16_t(1) : int16_t(0), 0}};
        frame.weather = CTestWeather{};
        frame.scanNumber = static_cast<uint16_t>(i + 1);
        builder.Append(frame);
    }
    builder.Close();
}

// The number of the control that has the focus within the dialog, or -1.
inline int FocusedControl(const QWidget* dialog)
{
    QWidget* widget = dialog->focusWidget();
    while (widget && widget != dialog && !widget->objectName().startsWith("control")) widget = widget->parentWidget();
    return widget && widget != dialog ? widget->objectName().mid(7).toInt() : -1;
}

inline void SaveScreenshot(QWidget& widget, const char* name)
{
    QDir().mkpath(SORVANE_ARTIFACTS_DIR);
    widget.adjustSize();
    EXPECT_TRUE(widget.grab().save(QString(SORVANE_ARTIFACTS_DIR) + "/" + name)) << name;
}
