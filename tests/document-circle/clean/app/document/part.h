#pragma once
class IPartLink;
class CDoc; // declared, never called: no edge
class CPart {
public:
    explicit CPart(IPartLink& link) : m_link(link) {}
    void Close();
private:
    IPartLink& m_link;
};
