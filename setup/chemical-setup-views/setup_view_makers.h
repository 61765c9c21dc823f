#pragma once
// The views of a setup by class name, for the registry of view classes: the chemical setup text
// view, the region map and the adaptive background filtering setup view.

#include <QString>

#include <utility>
#include <vector>

class CKavView;

const std::vector<std::pair<QString, CKavView* (*)()>>& SetupViewMakers();
