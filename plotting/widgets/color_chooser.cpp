#include "plotting/widgets/color_chooser.h"

#include <QColorDialog>

namespace {
ColorChooser& Installed()
{
    static ColorChooser chooser;
    return chooser;
}
} // namespace

std::optional<QColor> ChooseColor(const QColor& initial, QWidget* parent)
{
    if (Installed()) return Installed()(initial, parent);
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

void SetColorChooser(ColorChooser chooser) { Installed() = std::move(chooser); }
