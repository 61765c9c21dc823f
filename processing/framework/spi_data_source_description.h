#pragma once
// The version of the setup (.spi) file being read, handed to every algorithm's reader so that a
// section whose layout changed between versions is read by version.

class CSpiDataSourceDescription {
public:
    CSpiDataSourceDescription() = default;
    CSpiDataSourceDescription(int major, int minor) : m_major(major), m_minor(minor) {}
    virtual ~CSpiDataSourceDescription() = default;
    CSpiDataSourceDescription(const CSpiDataSourceDescription&) = default;
    CSpiDataSourceDescription& operator=(const CSpiDataSourceDescription&) = default;

    int GetMajorVersion() const { return m_major; }
    int GetMinorVersion() const { return m_minor; }
    void SetVersion(int major, int minor)
    {
        m_major = major;
        m_minor = minor;
    }
    // Version 2.1 and later: a major version above 2, or 2 with a minor version other than 0.
    bool IsAtLeastVersion21() const { return m_major > 2 || (m_major == 2 && m_minor != 0); }

private:
    // A new set describes the version it writes.
    int m_major = 2;
    int m_minor = 1;
};
