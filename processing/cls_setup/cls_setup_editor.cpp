/*
 * Keeps one program-wide editor pointer, null until set and never deleted here.
 */
#include "processing/cls_setup/cls_setup_editor.h"

namespace {
IClsSetupEditor* g_editor = nullptr;
} // namespace

IClsSetupEditor* GetClsSetupEditor()
{
    return g_editor;
}

void SetClsSetupEditor(IClsSetupEditor* editor)
{
    g_editor = editor;
}
