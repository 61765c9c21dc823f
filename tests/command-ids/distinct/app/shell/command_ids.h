/*
 * Gives commands numbers that differ from those in the included header.
 */
#pragma once
#include "plotting/frame/view_command_ids.h"

enum CommandId : unsigned {
    ID_FILE_NEW = 57600,
    ID_OPTIONS_COLOR = 32849,
};

class CMainFrame {
public:
    static constexpr int kIdRecentFirst = 32964;
};
