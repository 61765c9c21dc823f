#pragma once
// The main window's commands that the macro language owns: the tool's "Macro..." command, the
// arrangement of the macro document's windows and the wait for idle documents it schedules.
// The data document's own commands (Start, Save, Close, Run complete, Stop all) are its own ids
// in app/document/kav_doc.h.

enum MacroCommandId : unsigned {
    ID_WAIT_FOR_DOCUMENTS_IDLE = 1029,
    ID_WINDOW_ARRANGE_DOCUMENT = 32779,
    ID_RUN_MACRO = 32872,
};
