/*
 * Numbers two view commands, 32867 and 32818, in an int-based enum.
 */
#pragma once
enum ViewCommandId : int {
    ID_FONT = 32867,
    ID_DETAILED_RESULTS = 32818,
};
