/*
 * Reads numbers out of edit boxes and formats them for display; both readers hand a rejected entry
 * to Refuse, which reports it and returns the user to the box.
 */
#include "plotting/widgets/bound_boxes.h"

#include "platform/user_interaction.h"

#include <QLineEdit>

namespace {

void Refuse(QLineEdit* box, const std::string& message)
{
    ShowMessage(message, MessageIcon::Exclamation);
    box->setFocus();
    box->selectAll();
}

} // namespace

bool ReadIntBox(QLineEdit* box, int minimum, int maximum, int& value)
{
    bool ok = false;
    // Fails for empty text, for "12.5" and for numbers too large for an int.
    const int v = box->text().trimmed().toInt(&ok);
    if (!ok || v < minimum || v > maximum) {
        Refuse(box, "Please enter an integer between " + std::to_string(minimum) + " and " + std::to_string(maximum) + ".");
        return false;
    }
    // Written only after the checks, so a refused entry leaves the caller's value untouched.
    value = v;
    return true;
}

bool ReadDoubleBox(QLineEdit* box, double minimum, double maximum, double& value)
{
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    if (!ok || v < minimum || v > maximum) {
        Refuse(box, "Please enter a number between " + DoubleText(minimum).toStdString() + " and "
                        + DoubleText(maximum).toStdString() + ".");
        return false;
    }
    value = v;
    return true;
}

QString IntText(int value) { return QString::number(value); }
QString DoubleText(double value) { return QString::number(value, 'g', 10); }
