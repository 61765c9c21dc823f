#pragma once
// The station's file types on the Linux desktop: a desktop entry that opens files in Sorvane,
// a shared-mime-info package naming the five file types, and the user's default application
// for each type when the user has none yet.
//
//   $XDG_DATA_HOME/applications/sorvane.desktop
//   $XDG_DATA_HOME/mime/packages/sorvane.xml
//   $XDG_CONFIG_HOME/mimeapps.list           ([Default Applications], only types without one)
//   $XDG_DATA_HOME/dbus-1/services/Sorvane.Document.service
//                                            (the session bus starts a hidden Sorvane when a
//                                            client calls "Sorvane.Document" and none runs)

#include <string>
#include <vector>

struct CShellFileType {
    const char* extension; // ".bgd"
    const char* typeId;    // "Sorvane.BackgroundSpectrum"
    const char* typeName;  // "Sorvane Background Spectrum"
};

// The document types (.dat, .spi) and the program's own types (.bgd, .rad, .rlt).
const std::vector<CShellFileType>& SorvaneShellFileTypes();
// "application/x-sorvane-backgroundspectrum" for "Sorvane.BackgroundSpectrum".
std::string MimeTypeForTypeId(const std::string& typeId);

std::string DesktopEntryPath();
std::string MimePackagePath();
std::string MimeAppsListPath();
std::string BusServicePath();
extern const char* const kDesktopEntryName; // "sorvane.desktop"

// File contents. icon is the entry's Icon: a theme name, or an absolute file path.
std::string BuildDesktopEntry(const std::string& programPath, const std::string& icon = "sorvane");
// The types by extension, except ".dat": that extension is common, so a spectrum is known by
// its header's date and time texts at fixed places (the magic), and other .dat files keep
// their own type.
std::string BuildMimePackage();
// The desktop entry's Icon for the program at programPath: the theme name "sorvane" when the
// icon installed beside the program (<prefix>/share/icons/hicolor/scalable/apps/sorvane.svg) is
// under a data folder the desktop searches ($XDG_DATA_HOME, $XDG_DATA_DIRS) or when there is
// none beside it; otherwise that file's absolute path, so that a moved tree shows its icon.
std::string DesktopIconFor(const std::string& programPath);
// "Exec=" the quoted program path and "-Automation".
std::string BuildBusService(const std::string& programPath);
// mimeapps.list with Sorvane added as the default of every type that has none.
std::string AddDefaultApplications(const std::string& mimeAppsList);
// mimeapps.list without Sorvane (other applications of a type stay).
std::string RemoveDefaultApplications(const std::string& mimeAppsList);

enum class DesktopDatabaseUpdate { None, Wait, Background };

// Writes the four files (only those whose content changes) and, when something changed, runs
// update-mime-database and update-desktop-database where installed. False with a message naming
// the file and the cause when a file cannot be written.
bool RegisterShellFileTypes(const std::string& programPath, DesktopDatabaseUpdate update,
                            std::string& error);
// Removes what RegisterShellFileTypes wrote. False with a message when a file cannot be changed.
bool UnregisterShellFileTypes(DesktopDatabaseUpdate update, std::string& error);
