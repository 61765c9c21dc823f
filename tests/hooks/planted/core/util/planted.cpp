/*
 * Keeps one file-local pointer, null until installed; each install replaces the last.
 */
#include "core/util/planted.h"
namespace {
IPlanted* g_planted = nullptr;
}
void InstallPlanted(IPlanted* planted) { g_planted = planted; }
