#pragma once
// The colour dialog of the system, behind a seam so that tests answer it without a window.

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

// The chosen colour, or nothing when the user cancelled.
using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

std::optional<QColor> ChooseColor(const QColor& initial, QWidget* parent);
// Installs a chooser; an empty one restores the colour dialog.
void SetColorChooser(ColorChooser chooser);
