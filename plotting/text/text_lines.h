#pragma once
// The text a view wrote, as plain text for the clipboard: the pieces that share a line joined
// left to right (a blank where the drawing leaves about a blank, a tab between columns), lines in
// the order they stand, and an empty line where the drawing leaves one.

#include "plotting/text/font_scroll_view.h"

#include <QString>

#include <vector>

QString LineUpText(const std::vector<CTextOutputRecord>& records);
