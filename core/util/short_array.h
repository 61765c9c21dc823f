#pragma once
// An array of 16-bit points, zeroed at construction.

#include <cstdint>

class CShortArray {
public:
    // n zeroed points; when they cannot be had a message box says so and IsValid() is false.
    explicit CShortArray(int32_t n = 32768);
    ~CShortArray();
    CShortArray(const CShortArray&) = delete;
    CShortArray& operator=(const CShortArray&) = delete;

    int32_t GetCount() const { return m_count; }
    bool IsValid() const { return m_valid; }
    int16_t* GetData() { return m_points; }
    const int16_t* GetData() const { return m_points; }
    int16_t& operator[](int32_t i) { return m_points[i]; }
    int16_t operator[](int32_t i) const { return m_points[i]; }

private:
    int32_t m_count = 0;
    int16_t* m_points = nullptr;
    bool m_valid = false;
};
