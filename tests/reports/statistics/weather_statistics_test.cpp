/*
 * Feeds pairs of weather samples into the statistics, finishes them in one of two unit systems and
 * checks means, highs and lows. Getters are read after Finish, which takes the unit choice: 0 for
 * metric, 1 for English.
 */
#include "reports/statistics/weather_statistics.h"

#include <gtest/gtest.h>

namespace {

// Pressure, humidity and direction deviation are fixed here, so their means are 1005, 55 and 6 in
// every test that uses this helper.
CWeatherStatistics Two(double t1, double t2, double wind1 = 10, double wind2 = 10, double dir1 = 90, double dir2 = 90)
{
    CWeatherStatistics w;
    w.Add(t1, 1000, 50, wind1, dir1, 5);
    w.Add(t2, 1010, 60, wind2, dir2, 7);
    return w;
}

} // namespace

TEST(WeatherStatisticsTest, WindDirectionIsTheVectorMean)
{
    CWeatherStatistics w = Two(10, 20, 10, 10, 350, 10);
    ASSERT_TRUE(w.Finish(0));
    const double d = w.GetWindDirectionMean();
    // The plain average of 350 and 10 would be 180, the opposite direction. The vector mean is
    // north, and rounding may put it just above 0 or just below 360, so both are accepted.
    EXPECT_TRUE(d < 1e-6 || d > 360 - 1e-6) << d;

    CWeatherStatistics west = Two(10, 20, 10, 10, 260, 280);
    west.Finish(0);
    EXPECT_NEAR(west.GetWindDirectionMean(), 270, 1e-6);
    EXPECT_DOUBLE_EQ(west.GetWindDirectionStdDevMean(), 6);
}

TEST(WeatherStatisticsTest, UnitsOfTemperaturePressureAndWindSpeed)
{
    CWeatherStatistics metric = Two(10, 20);
    ASSERT_TRUE(metric.Finish(0));
    // The mean of 15 degrees Celsius becomes 15 + 273 = 288; the offset is the whole number 273.
    EXPECT_DOUBLE_EQ(metric.GetTemperatureMean(), 288);
    EXPECT_DOUBLE_EQ(metric.GetTemperatureHigh(), 293);
    EXPECT_DOUBLE_EQ(metric.GetTemperatureLow(), 283);
    EXPECT_NEAR(metric.GetWindSpeedMean(), 4.4704, 1e-5);
    EXPECT_DOUBLE_EQ(metric.GetPressureMean(), 1005);
    EXPECT_DOUBLE_EQ(metric.GetHumidityMean(), 55);
    EXPECT_DOUBLE_EQ(metric.GetHumidityHigh(), 60);
    EXPECT_DOUBLE_EQ(metric.GetHumidityLow(), 50);

    CWeatherStatistics english = Two(10, 20);
    ASSERT_TRUE(english.Finish(1));
    // 15 x 1.8 + 32 = 59. Wind speed is sampled in miles per hour already, so English units leave
    // it at 10.
    EXPECT_NEAR(english.GetTemperatureMean(), 59, 1e-4);
    EXPECT_NEAR(english.GetTemperatureHigh(), 68, 1e-4);
    EXPECT_NEAR(english.GetTemperatureLow(), 50, 1e-4);
    EXPECT_DOUBLE_EQ(english.GetWindSpeedMean(), 10);
    EXPECT_NEAR(english.GetPressureMean(), 1005 * 0.02953, 1e-4);
    EXPECT_NEAR(english.GetPressureHigh(), 1010 * 0.02953, 1e-4);
}

TEST(WeatherStatisticsTest, HighsAndLowsStartAtTheFirstSample)
{
    // A day below freezing: the high is the warmest sample, not 0 degrees Celsius.
    CWeatherStatistics cold = Two(-5, -10, 3, 4);
    cold.Finish(1);
    // -5 degrees Celsius is 23 Fahrenheit, and -10 is 14.
    EXPECT_NEAR(cold.GetTemperatureHigh(), 23, 1e-4);
    EXPECT_NEAR(cold.GetTemperatureLow(), 14, 1e-4);
    EXPECT_DOUBLE_EQ(cold.GetWindSpeedLow(), 3);
    EXPECT_DOUBLE_EQ(cold.GetWindSpeedHigh(), 4);
}

TEST(WeatherStatisticsTest, NoSampleFinishesNothing)
{
    CWeatherStatistics none;
    EXPECT_FALSE(none.Finish(0));
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetTemperatureMean(), 0);
    EXPECT_EQ(none.GetTemperatureHigh(), 0);
    // Without samples the starting values stay, unconverted: 0 for the high, 9999 for the low.
    // Callers need the result of Finish to know that these are not readings.
    EXPECT_EQ(none.GetTemperatureLow(), 9999);
}
