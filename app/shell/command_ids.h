#pragma once
// Numeric command ids of the menus and the tool bar. Macros, the window table and posted
// commands name commands by these numbers; each QAction keeps its id as its data. The data
// document's commands (run, save, close, arrange all, run complete) are its own ids
// (app/document/kav_doc.h), the macro language's in app/macro/macro_command_ids.h, Copy the
// view's (plotting/frame/kav_view.h), the views' own in plotting/frame/view_command_ids.h, the
// windows' in view-document/window_command_ids.h: each id is defined once.

#include "app/document/kav_doc.h"
#include "app/macro/macro_command_ids.h"
#include "plotting/frame/kav_view.h"
#include "view-document/window_command_ids.h"

enum CommandId : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57666,
    ID_CONTEXT_HELP = 57669,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,

    ID_OPTIONS_FILE_LOCATIONS = 32771,
    ID_TOOLS_FIND_FTIR_PEAK = 32772,
    ID_WINDOW_ORIGINAL_DOCUMENT = 32796,
    ID_TOOLS_CREATE_SPECTRUM = 32845,
    ID_TOOLS_RESULTS_TO_ASCII = 32846,
    ID_OPTIONS_COLOR = 32849,
    ID_TOOLS_CREATE_PNN = 32855,
    ID_TOOLS_CREATE_INTERFEROGRAM = 32856,
    ID_OPTIONS_DIAGNOSTICS = 32860,
    ID_TOOLS_NEA_NOISE_TEST = 32870,
    ID_OPTIONS_SOUND = 32874,
    ID_TOOLS_ALIGNMENT = 32877,
    ID_OPTIONS_DISPLAY_COLLECTING_VIEWS = 32892,
    ID_OPTIONS_PROMPT_MISSING_FILES = 32903,
    ID_TOOLS_AVERAGES = 32914,
    ID_OPTIONS_DEVICE_CONFIGURATION = 32916,
    ID_TOOLS_IDA_TO_SPC = 32920,
    ID_OPTIONS_REMOTE_VIEWING = 32922,
    ID_OPTIONS_DETECTED_CHEMICALS = 32926,
    ID_SETUP_DCS = 32929,
    ID_OPTIONS_VIEW_TITLE = 32930,
    ID_OPTIONS_TIME_ZONE = 32956,
    ID_OPTIONS_AUTOMATIC_START = 32957,
    ID_OPTIONS_ADVANCED_SYSTEM = 32961,
    ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS = 32963,
    ID_OPTIONS_LIBRARY_SEARCH = 32982,
    // Closes the active window (Ctrl+F4).
    ID_WINDOW_CLOSE_ACTIVE = 33002,
};
