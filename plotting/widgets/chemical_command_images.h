#pragma once
// Drawn button images of the chemical-list commands that the concentration history and rose
// tool bars share (sort kinds, stepping through the chemicals, low-confidence data, the rose's
// scaling and averaging): small pictures, no letters.

#include <QPixmap>

// The image of a command id at the size given (transparent background); a blank image for an id
// it does not know.
QPixmap MakeChemicalCommandImage(int id, int width, int height);
// Whether the drawer knows the command.
bool HasChemicalCommandImage(int id);
