#include "plotting/frame/kav_view.h"
#include "view-document/view_document.h"

#include "platform/held_files.h"
#include "platform/user_interaction.h"
#include "tests/support-qt/recording_page.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A view whose contents are a red square at the contents origin on white, a blue band at
// y = 100..119, and, when printing, the file block.
class CSquareView : public CKavView {
public:
    void DrawContents(QPainter& painter) override
    {
        painter.fillRect(QRect(0, 0, 200, 200), Qt::white);
        painter.fillRect(QRect(0, 0, 10, 10), Qt::red);
        painter.fillRect(QRect(0, 100, 200, 20), Qt::blue);
        if (IsPrinting(painter)) {
            printed = true;
            blockHeight = DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine | DocumentFileLine, true,
                                          nullptr, true);
        }
    }
    bool printed = false;
    int blockHeight = 0;
};

class CFakeDocument : public IViewDocument {
public:
    std::string GetTitle() const override { return "run1.dat"; }
    std::string GetPathName() const override { return "/data/run1.dat"; }
    int GetViewCount() const override { return 2; }
    std::optional<CPrintedFile> GetSourceFile() const override { return source; }
    std::optional<CPrintedFile> GetBackgroundFile() const override { return background; }
    int GetCurrentFrame() const override { return 12; }
    std::optional<CPrintedFile> source;
    std::optional<CPrintedFile> background;
};

std::uint32_t U32(const std::string& s, std::size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

struct ViewFixture : ::testing::Test {
    ViewFixture()
    {
        view.resize(64, 48);
        view.SetScrollSizes(QSize(200, 200));
        view.show();
    }
    CTestSandbox box;
    CSquareView view;
};
} // namespace

TEST_F(ViewFixture, ExportsBmpFromTheTopOfTheContents)
{
    view.verticalScrollBar()->setValue(90);
    const std::string path = box.Path("view.bmp");
    ASSERT_TRUE(view.ExportBitmap(path));
    const std::string bytes = ReadTextFile(path);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(U32(bytes, 2), bytes.size());
    const std::uint32_t offset = U32(bytes, 10);
    EXPECT_EQ(U32(bytes, 14), 40u);
    EXPECT_EQ(U32(bytes, 18), 64u);
    EXPECT_EQ(U32(bytes, 22), 48u);
    EXPECT_LE(offset, bytes.size());
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red)); // the scroll position is not applied
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white));
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST_F(ViewFixture, ExportsSvgFromTheScrollPosition)
{
    view.verticalScrollBar()->setValue(90);
    ASSERT_EQ(view.GetScrollPosition(), QPoint(0, 90));
    EXPECT_EQ(view.GetVisibleClientRect(), QRect(0, 90, 64, 48));
    const std::string path = box.Path("view.svg");
    ASSERT_TRUE(view.ExportSvg(path));
    const std::string text = ReadTextFile(path);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("viewBox=\"0 0 64 48\""), std::string::npos);
    // The painter is moved up by the scroll position; the generator writes the move either as a
    // translation or as a matrix, depending on how the drawing reached it.
    const bool moved = text.find("translate(0,-90)") != std::string::npos ||
                       text.find("matrix(1,0,0,1,0,-90)") != std::string::npos;
    EXPECT_TRUE(moved) << text.substr(0, 2000);
}

TEST_F(ViewFixture, PrintsOnePagePdfWithTheFileBlock)
{
    CFakeDocument document;
    document.source = CPrintedFile{"/data/run1.dat", "01/02/26 03:04:05"};
    view.SetDocument(&document);
    const std::string path = box.Path("view.pdf");
    ASSERT_TRUE(view.PrintToPdf(path));
    EXPECT_TRUE(view.printed);
    EXPECT_GT(view.blockHeight, 0);
    const std::string pdf = ReadTextFile(path);
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".partial"));
}

namespace {
std::set<std::string> Listing(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
    return names;
}
} // namespace

TEST_F(ViewFixture, FailedExportsNameFileAndCauseAndLeaveNoFile)
{
    ASSERT_TRUE(WriteTextFile(box.Path("plain"), "x"));
    ASSERT_TRUE(fs::create_directory(box.Path("taken")));
    const std::string underFile = box.Path("plain"); // a file, so nothing can be made below it
    const std::string directory = box.Path("taken"); // a folder holds the target's name
    using Run = bool (CKavView::*)(const std::string&);
    struct Case { std::string path; Run run; const char* text; };
    std::vector<Case> cases;
    for (const std::string& path : {underFile + "/view.x", directory}) {
        cases.push_back({path, &CKavView::ExportBitmap, "Cannot Create BMP File"});
        cases.push_back({path, &CKavView::ExportSvg, "Cannot Create SVG File"});
        cases.push_back({path, &CKavView::PrintToPdf, "Cannot Create PDF File"});
    }
    const auto before = Listing(box.Dir());
    for (const Case& c : cases) {
        box.recorder.Clear();
        EXPECT_FALSE((view.*c.run)(c.path));
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u) << c.path;
        const std::string message = box.recorder.BoxTexts()[0];
        EXPECT_EQ(message.rfind(c.text, 0), 0u) << message;
        EXPECT_NE(message.find("File: " + c.path), std::string::npos) << message;
        EXPECT_NE(message.find("I/O Error"), std::string::npos) << message;
        EXPECT_EQ(Listing(box.Dir()), before) << c.text << " " << c.path; // no empty or partial file
    }
    EXPECT_EQ(ReadTextFile(underFile), "x");
}

// A graphic export or a printed PDF named as a file the station holds (the running macro, the
// status log, a document's file) is refused and the file stays; one that holds data of another
// kind (an earlier run's results) is replaced only on a Yes.
TEST_F(ViewFixture, ExportsNeverReplaceAHeldFileNorDataUnasked)
{
    const std::string results = ReadTextFile(SourceDir() + "/tests/data/results/three_frames_v1_17.rlt");
    ASSERT_FALSE(results.empty());
    using Run = bool (CKavView::*)(const std::string&);
    struct Export {
        Run run;
        const char* kind;
        std::string label;  // what the refusal calls the file
    };
    const Export exports[] = {{&CKavView::ExportBitmap, "BMP", "export file"},
                              {&CKavView::ExportSvg, "SVG", "export file"},
                              {&CKavView::PrintToPdf, "PDF", "PDF file"}};
    struct Case {
        const char* name;
        std::string content;
        bool held;
        MessageAnswer answer;  // to the question about the data it holds (none is put about a held file)
        bool replaced;
    };
    const Case cases[] = {
        {"the running macro", "Start();\n", true, MessageAnswer::Yes, false},
        {"an earlier run's results, No", results, false, MessageAnswer::No, false},
        {"an earlier run's results, Yes", results, false, MessageAnswer::Yes, true},
    };
    for (const auto& [run, kind, label] : exports) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + " over " + c.name);
            const std::string path = box.Path("target");
            ASSERT_TRUE(WriteTextFile(path, c.content));
            CHeldFile held;
            if (c.held) held = CHeldFile("running macro", path);
            box.recorder.Clear();
            if (!c.held) box.recorder.QueueAnswer(c.answer);
            const bool written = (view.*run)(path);
            EXPECT_EQ(written, c.replaced);
            EXPECT_EQ(ReadTextFile(path) != c.content, c.replaced);
            const std::vector<std::string> boxes = box.recorder.BoxTexts();
            if (c.held) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0], "The " + label + " " + path + " is the same file as the running macro " + path +
                                        ". The export does not write over it: choose another path.");
            } else {
                ASSERT_FALSE(boxes.empty());
                EXPECT_NE(boxes[0].find("already exists and holds a results file"), std::string::npos) << boxes[0];
            }
        }
    }
}

TEST_F(ViewFixture, ExistingFileIsReplacedWhole)
{
    const std::string path = box.Path("old.bmp");
    ASSERT_TRUE(WriteTextFile(path, "old contents"));
    ASSERT_TRUE(view.ExportBitmap(path));
    EXPECT_EQ(ReadTextFile(path).substr(0, 2), "BM");
}

TEST_F(ViewFixture, EmptyViewCannotBuildABitmap)
{
    view.resize(0, 0);
    const std::string path = box.Path("empty.bmp");
    EXPECT_FALSE(view.ExportBitmap(path));
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "ERROR\n  Can not build BMP file.\nPossible unsupported driver.");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ViewFixture, CopyPutsTheImageOnTheClipboard)
{
    view.OnEditCopy();
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
}

TEST_F(ViewFixture, CommandsByIdAndScreenPainting)
{
    EXPECT_FALSE(view.HandleCommand(12345));
    EXPECT_TRUE(view.IsArrangeable());
    view.verticalScrollBar()->setValue(95);
    // The screen shows the contents from the scroll position: the blue band at the top.
    const QImage shown = view.viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(20, 6), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(20, 30), QColor(Qt::white));
}

namespace {
struct PrintHeaderCase {
    unsigned lines;
    bool source;
    bool background;
    std::vector<QString> labels; // the lines drawn, top down
};

// The file block of the case drawn at the foot of a page of 600 x 800; its band's height.
int DrawBlock(CRecordingPage& page, CFakeDocument& document, const PrintHeaderCase& c)
{
    document.source = c.source ? std::optional<CPrintedFile>(CPrintedFile{"/d/src.dat", "01/02/26 03:04:05"}) : std::nullopt;
    document.background = c.background ? std::optional<CPrintedFile>(CPrintedFile{"/d/bg.bgd", ""}) : std::nullopt;
    CSquareView view;
    view.SetDocument(&document);
    QPainter painter(&page);
    return view.DrawPrintHeader(painter, c.lines, true, nullptr, true);
}
} // namespace

// The band is as high as the asked-for lines and one more, plus a quarter line, in the font the
// view really draws with (whatever family that turned out to be on this machine); each drawn
// line sits in its row of that height, the rows at the foot of the page, nothing above them.
TEST(KavViewPrintHeader, BandHeightAndLines)
{
    CFakeDocument document;
    const QString source = "Source file:  ", background = "Background file:  ", file = "Document file:  ";
    const PrintHeaderCase cases[] = {
        {7, true, true, {source, background, file}},
        {4, true, true, {file}},
        {3, false, false, {}}, // not a data document: nothing but the document line
        {7, false, false, {file}},
        {1, true, false, {source}},
    };
    // The block's font, learnt from the block with every line.
    QFont font;
    {
        CRecordingPage page(600, 800);
        DrawBlock(page, document, cases[0]);
        ASSERT_FALSE(page.Texts().empty());
        font = page.Texts().front().font;
    }
    for (const auto& c : cases) {
        CRecordingPage page(600, 800);
        const int height = DrawBlock(page, document, c);
        const QFontMetrics fm(font, &page);
        const int h = fm.height();
        int n = 0;
        for (unsigned flag : {1u, 2u, 4u}) n += (c.lines & flag) ? 1 : 0;
        EXPECT_EQ(height, (n + 1) * h + h / 4) << c.lines;

        // Label and value of each line, in the block's font, on the line's baseline.
        const int y0 = 800 - (n + 1) * h;
        std::vector<QString> labels;
        for (const CDrawnText& t : page.Texts()) {
            EXPECT_EQ(t.font, font) << c.lines << " " << t.text.toStdString();
            const int row = (static_cast<int>(t.origin.y()) - fm.ascent() - y0) / h;
            EXPECT_EQ(t.origin.y(), y0 + row * h + fm.ascent()) << c.lines << " " << t.text.toStdString();
            if (t.origin.x() == 0) labels.push_back(t.text);
        }
        EXPECT_EQ(labels, c.labels) << c.lines;
        EXPECT_EQ(page.Texts().size(), 2 * c.labels.size()) << c.lines;

        // On the page: ink in each drawn line's row and in no other, nothing above the block.
        const QImage& image = page.Image();
        auto inkIn = [&image](int top, int bottom, int step) {
            for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
                for (int x = 0; x < image.width(); x += step)
                    if (image.pixelColor(x, y) != QColor(Qt::white)) return true;
            return false;
        };
        for (int row = 0; row <= n; ++row)
            EXPECT_EQ(inkIn(y0 + row * h, y0 + (row + 1) * h, 1), row < static_cast<int>(c.labels.size()))
                << c.lines << " row " << row;
        EXPECT_FALSE(inkIn(0, y0, 3)) << c.lines;
    }
}

TEST(KavViewPrintHeader, NoDocumentNoBlock)
{
    CSquareView view;
    QImage page(100, 100, QImage::Format_RGB32);
    QPainter painter(&page);
    EXPECT_EQ(view.DrawPrintHeader(painter, 7, true, nullptr, true), 0);
}

// A view shows the context menu its owner gave it, at the mouse or at client (5, 5) for the
// menu key; a view given none passes the event on, whatever its neighbour was given.
TEST(KavView, ContextMenuComesFromTheViewsOwner)
{
    CSquareView given, none;
    for (CSquareView* v : {&given, &none}) {
        v->resize(64, 48);
        v->show();
    }
    std::vector<std::pair<CKavView*, QPoint>> shown;
    given.SetContextMenuHandler([&](CKavView& view, const QPoint& at) { shown.emplace_back(&view, at); });

    struct Case {
        QContextMenuEvent::Reason reason;
        QPoint at;
        QPoint clientExpected;
    };
    const Case cases[] = {{QContextMenuEvent::Keyboard, QPoint(30, 20), QPoint(5, 5)},
                          {QContextMenuEvent::Mouse, QPoint(30, 20), QPoint(30, 20)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        shown.clear();
        QContextMenuEvent toGiven(c.reason, c.at, given.viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(given.viewport(), &toGiven);
        EXPECT_TRUE(toGiven.isAccepted());
        QContextMenuEvent toNone(c.reason, c.at, none.viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(none.viewport(), &toNone);
        EXPECT_FALSE(toNone.isAccepted());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, &given);
        EXPECT_EQ(shown[0].second, given.viewport()->mapToGlobal(c.clientExpected));
    }
}

TEST(KavView, CharSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const QSize size = CKavView::GetCharSize(font);
    const QFontMetrics fm(font);
    EXPECT_EQ(size, QSize(fm.maxWidth(), fm.height() + fm.leading()));
}
