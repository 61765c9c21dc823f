#pragma once
// Unit conversions of the weather values shown with a frame (single precision in and out).

float ConvertMphToMetersPerSecond(float mph);
float ConvertInchesHgToMillibar(float inchesHg);
float ConvertMillibarToInchesHg(float millibar);
// (x - 273) x 1.8 + 32 (273, not 273.15).
float ConvertKelvinToFahrenheit(float kelvin);
