#pragma once
// The main tool bar's button images, drawn by the program.

#include <QIcon>

QIcon MakeToolBarIcon(unsigned commandId);
