#pragma once
// Small helpers of the text view tests: a PDF through a printer and its page count, and where
// screenshots go.

#include "plotting/frame/kav_view.h"

#include "tests/support/test_support.h"

#include <QImage>
#include <QPrinter>

#include <filesystem>
#include <string>

// Prints the view into a PDF file and returns the number of pages the file holds.
inline int PrintedPdfPages(CKavView& view, const std::string& path)
{
    if (!view.PrintToPdf(path)) return -1;
    const std::string pdf = ReadTextFile(path);
    // The page tree's count: "/Count n".
    const auto at = pdf.find("/Count ");
    if (at == std::string::npos) return -1;
    return std::stoi(pdf.substr(at + 7));
}

// Saves a screenshot under the build's artifacts folder; false when it cannot be written.
inline bool SaveArtifact(const QImage& image, const std::string& name)
{
    const std::string dir = SORVANE_ARTIFACTS_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return image.save(QString::fromStdString(dir + "/" + name));
}
