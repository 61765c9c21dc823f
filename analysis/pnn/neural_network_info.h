#pragma once
// The neural-network setup: per chemical the PNN weight files to run, kept in setup files as
// the section "[NN_SETUP_PARAMETERS]":
//   two empty lines, "[NN_SETUP_PARAMETERS]", the chemical count, an empty line, then per
//   chemical its name, its weight-file count, one line per path and an empty line.

#include "platform/user_report.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CNeuralNetworkMolSetup {
public:
    static constexpr std::size_t kMaxNameLength = 30;
    static constexpr std::size_t kMaxPathLength = 259;
    enum DatabaseState { kUnmodifiedDatabase = 0, kModifiedDatabase = 1, kUserDefined = 2 };

    // The chemical's three lines groups; false when the stream is not usable.
    bool Write(std::ostream& out) const;
    // Reads the name line, the count line, the path lines and the empty line that ends the
    // chemical, each a whole line. False for a name over 30 or a path over 259 bytes, a count
    // that is not a number or is negative, or a section that ends before its last path.
    bool Read(std::istream& in);

    std::string name;
    int databaseState = kUnmodifiedDatabase;  // not stored in the setup file
    std::vector<std::string> weightFiles;
};

class CNeuralNetworkInfo {
public:
    static constexpr char kSectionName[] = "[NN_SETUP_PARAMETERS]";
    // What edits the chemicals (the setup dialog): true on OK, with the list as edited.
    using Editor = std::function<bool(std::vector<CNeuralNetworkMolSetup>&)>;

    // Appends the section to the file; false with the open-error box in the report, or with no
    // chemicals (nothing written, the file not opened).
    bool Write(const std::string& path, CUserReport& report) const;
    // Reads the section: false when the file does not open (its box in the report), the
    // section is missing, or it is damaged. A damaged section leaves the setup empty.
    bool Read(const std::string& path, CUserReport& report);
    // As Read, telling a missing section (found false) from a damaged one.
    bool Read(const std::string& path, bool& found, CUserReport& report);
    // Runs the editor on a copy of the chemicals; on OK they are replaced. False without an
    // editor or on Cancel.
    bool Edit(const Editor* editor);

    std::vector<CNeuralNetworkMolSetup> chemicals;
};
