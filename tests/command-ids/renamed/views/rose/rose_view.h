/*
 * Names command number 32818 as a compile-time constant of the class.
 */
#pragma once
class CRoseView {
public:
    static constexpr int kIdDetailedReport = 32818;
};
