#pragma once
// Classes whose members are known, read in one unit with counted_user.h: a nested class is
// counted apart from its outer class, a template and a class in a namespace by their own
// definitions, and what the compiler declares implicitly not at all.
#include <string>

class CCountedOuter {
public:
    CCountedOuter();
    ~CCountedOuter();
    int Value() const;
    struct CCountedInner {
        int m_inner = 0;
    };

private:
    int m_a = 0;
    std::string m_b;
};

namespace counted {
template <class T>
class CCountedTemplate {
public:
    T Get() const { return m_value; }
    void Set(T v) { m_value = v; }
    T m_value{};
};
}  // namespace counted
