/*
 * Gives one view command its number, 32818, in an int-based enum.
 */
#pragma once
enum ViewCommandId : int {
    ID_DETAILED_RESULTS = 32818,
};
