/*
 * Only builds the path; the status log's Open creates the folder.
 */
#include "positioner-server/serial/tovadrex_folders.h"

#include "platform/xdg_folders.h"

std::string TovadrexStateFolder()
{
    return XdgStateHome() + "/tovadrex";
}
