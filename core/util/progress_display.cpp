/*
 * Keeps one process-wide, non-owning tool bar pointer, atomic so that threads can exchange it.
 */
#include "core/util/progress_display.h"

#include <atomic>

namespace {
std::atomic<IProgressToolBar*> g_toolBar{nullptr};
} // namespace

IProgressToolBar* GetProgressToolBar() { return g_toolBar.load(); }
void InstallProgressToolBar(IProgressToolBar* toolBar) { g_toolBar.store(toolBar); }
