#pragma once
// What most tests need: a temporary folder that holds the settings stores and the XDG folders
// for the test's lifetime, and the recording interaction installed.

#include "platform/user_interaction.h"

#include <string>

class CTestSandbox {
public:
    CTestSandbox();
    ~CTestSandbox();
    CTestSandbox(const CTestSandbox&) = delete;
    CTestSandbox& operator=(const CTestSandbox&) = delete;

    // The temporary folder (no trailing '/').
    const std::string& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    CRecordingInteraction recorder;

private:
    std::string m_dir;
    CScopedUserInteraction m_install;
};

// Writes and reads whole files.
bool WriteTextFile(const std::string& path, const std::string& content);
std::string ReadTextFile(const std::string& path);

// ../shared/testdata beside the checkout (or $SORVANE_TESTDATA); empty when absent.
std::string SharedTestDataDir();
// The repository's top folder.
std::string SourceDir();
