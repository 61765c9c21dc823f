#pragma once
// An array of 16-bit points, zeroed at construction.

#include "platform/user_report.h"

#include <cstdint>

class CShortArray {
public:
    // n zeroed points; when they cannot be had IsValid() is false and GetReport() holds the box.
    explicit CShortArray(int32_t n = 32768);
    ~CShortArray();
    CShortArray(const CShortArray&) = delete;
    CShortArray& operator=(const CShortArray&) = delete;

    int32_t GetCount() const { return m_count; }
    bool IsValid() const { return m_valid; }
    const CUserReport& GetReport() const { return m_report; }
    int16_t* GetData() { return m_points; }
    const int16_t* GetData() const { return m_points; }
    int16_t& operator[](int32_t i) { return m_points[i]; }
    int16_t operator[](int32_t i) const { return m_points[i]; }

private:
    int32_t m_count = 0;
    int16_t* m_points = nullptr;
    bool m_valid = false;
    CUserReport m_report;
};
