// The print command: the file opened, its first shown view printed into a PDF printer, the
// document closed again (one that was open stays); the printer of "-pt" must exist.

#include "app/windows/document_printing.h"

#include "core/util/path_utils.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QFile>
#include <QPrinter>

namespace {

// Returns the first five bytes, enough for the "%PDF-" mark. A file that cannot be opened gives an
// empty array, which is what the case with the missing document expects of its PDF.
QByteArray Head(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
}

TEST_F(CWindowsTest, PrintsTheFirstShownViewIntoAPdfAndClosesTheDocument)
{
    struct Case {
        std::string file;
        bool openBefore;
        bool printed;
    };
    const Case cases[] = {
        {Station().run, false, true},
        {Station().background, true, true},
        {Path("missing.dat"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.openBefore) {
            ASSERT_NE(windows.OpenDocumentFile(c.file), nullptr);
        }
        // Counted after the optional open, so an equal count afterwards means that printing closed
        // what it opened itself and nothing else. For the background file, open beforehand, both
        // counts include it.
        const int before = windows.CountOpenDocuments();
        const std::string pdf = Path(GetPathFileName(c.file) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        EXPECT_EQ(PrintDocumentFile(windows, c.file, printer), c.printed);
        EXPECT_EQ(Head(pdf), c.printed ? QByteArray("%PDF-") : QByteArray());
        EXPECT_EQ(windows.CountOpenDocuments(), before);
        EXPECT_EQ(windows.FindOpenDocument(c.file) != nullptr, c.openBefore);
    }
}

TEST(DocumentPrinting, ANamedPrinterThatDoesNotExistIsRefused)
{
    QPrinter printer;
    // Filled in by the refusal with a sentence that names the printer asked for.
    std::string reason;
    EXPECT_FALSE(SelectCommandLinePrinter(printer, "no-such-printer-here", reason));
    EXPECT_EQ(reason, "The printer no-such-printer-here is not available.");
}

} // namespace
