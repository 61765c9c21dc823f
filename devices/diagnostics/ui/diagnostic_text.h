#pragma once
// A text a diagnostic window drew at its last paint: where (contents coordinates) and what.
// Tests and screenshots read them.

#include <QString>

struct CDiagnosticText {
    int x = 0;
    int y = 0;
    QString text;
};
