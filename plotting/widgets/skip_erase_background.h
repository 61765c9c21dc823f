#pragma once
// Windows that paint their whole area themselves (views, list controls, samples) have no
// background erased before they paint.

#include <QWidget>

inline void SkipEraseBackground(QWidget* window)
{
    window->setAttribute(Qt::WA_OpaquePaintEvent);
    window->setAttribute(Qt::WA_NoSystemBackground);
}
