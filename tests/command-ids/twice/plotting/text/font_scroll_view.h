/*
 * Declares 32867 as a class-scoped command constant, readable without an object.
 */
#pragma once
class CFontScrollView {
public:
    static constexpr int kIdFont = 32867;
};
