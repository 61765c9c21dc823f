#pragma once
// Number boxes read back with a range check: a value that does not parse or lies outside the
// range shows the range message, puts the focus on the box with its text selected, and gives
// false.

#include <QString>

class QLineEdit;

bool ReadIntBox(QLineEdit* box, int minimum, int maximum, int& value);
bool ReadDoubleBox(QLineEdit* box, double minimum, double maximum, double& value);

// The number as the boxes show it.
QString IntText(int value);
QString DoubleText(double value);
