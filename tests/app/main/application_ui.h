#pragma once
// The user-interface services a test of the whole application object runs with: the program's
// interaction, memory pool and network shares, without the long-work box (a long load writes a log line, as in an
// unattended run).

#include "app/remote/mount_table.h"
#include "app/shell/qt_user_interaction.h"
#include "app/shell/ui_services.h"
#include "core/util/memory_pool.h"

#include <memory>

inline CUiServices::SParts ApplicationUiParts()
{
    CUiServices::SParts parts;
    parts.userInteraction = std::make_unique<CQtUserInteraction>();
    parts.memoryPool = std::make_unique<CMemoryPool>();
    parts.networkShares.mayHang = IsOnNetworkShare;
    return parts;
}
