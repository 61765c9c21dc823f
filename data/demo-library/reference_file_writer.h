#pragma once
// Writes an absorbance spectrum as a one-frame IDA data file (.dat), the form in which the
// CLS reads its reference spectra.

#include <string>
#include <vector>

struct CReferenceFileInfo {
    double resolution = 0.0;   // cm-1; the points are resolution / 2 apart
    double first = 0.0;        // wavenumber of the first point, cm-1
    std::string memo;          // first memo line (what the spectrum holds)
};

// True when the whole file was written; a failure is reported by the file code and leaves no
// file behind.
bool WriteReferenceAbsorbanceFile(const std::string& path, const CReferenceFileInfo& info,
                                  const std::vector<double>& values);
