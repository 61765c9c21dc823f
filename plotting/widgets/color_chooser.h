#pragma once
// The colour dialog of the system, behind a seam so that tests answer it without a window: the
// pages that ask for a colour take a chooser from their owner.

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

// The chosen colour, or nothing when the user cancelled.
using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

// Asks the chooser, or the colour dialog when it is empty.
std::optional<QColor> ChooseColor(const ColorChooser& chooser, const QColor& initial, QWidget* parent);
