/*
 * Obtains a colour from the supplied chooser if there is one, otherwise from a modal dialog.
 */
#include "plotting/widgets/color_chooser.h"

#include <QColorDialog>

std::optional<QColor> ChooseColor(const ColorChooser& chooser, const QColor& initial, QWidget* parent)
{
    if (chooser) return chooser(initial, parent);
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}
