#pragma once
// What the database targets share: the input becomes the data source's SQLite file in a
// data-source folder of the target's own (named in its private machine-wide store), read
// through Qt SQL as the station reads it.

#include "core/util/data_sources.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "platform/settings_store.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

// Writes the input as the data source's file; returns its path.
inline std::string WriteDataSourceInput(const std::string& dataSourceName, const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        // Qt SQL finds its drivers through the application object.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        const std::string folder = EnterFuzzInputFolder() + "/data-sources";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return WriteMachineProfileString(kDataSourcesSection, kDataSourcesFolderEntry, folder);
    }();
    if (!ready) std::abort();
    const std::string path = GetDataSourcePath(dataSourceName);
    const std::string written = WriteFuzzInputFile("data-sources/" + dataSourceName + ".sqlite", data, size);
    if (written != path) std::abort(); // the station would read another file
    return path;
}
