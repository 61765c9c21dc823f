/*
 * Keeps command number 32867 as a compile-time constant of its class.
 */
#pragma once
class CBaselineDistortionView {
public:
    static constexpr int kIdFont = 32867;
};
