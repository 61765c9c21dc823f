/*
 * Numbers calls through a static that outlives them: 1, then 2.
 */
#include "core/util/planted.h"
int NextNumber()
{
    static int next = 0;
    return ++next;
}
