// The status panels: lines by document kind, record and setup, colours as pixels, the hardware
// gain asked once, printing, the panel's place, and the status tip.
#include "views/status/status_tip_window.h"
#include "views/status/status_view.h"
#include "views/status/status_view_sources.h"

#include "core/interferogram/interferogram.h"

#include "core/results/result_hdr.h"
#include "core/time/computer_time_zone.h"
#include "core/time/selected_time_zone.h"
#include "platform/settings_store.h"
#include "plotting/frame/view_services.h"

#include "tests/core/time/test_zones.h"
#include "tests/support/test_support.h"
#include "tests/views/report_document.h"
#include "tests/views/view_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QTest>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace {
class StatusViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        document.SetReport(ReportChemicals());
        document.Spectrum().GetScanHeader().SetGain(4);
        document.Spectrum().GetScanHeader().SetScanNumber(7);
    }
    template <typename View>
    std::unique_ptr<View> Draw()
    {
        auto view = std::make_unique<View>();
        view->SetSources(&sources);
        view->SetDocument(&document);
        view->SetRecordTextOutput(true);
        view->resize(260, 900);
        view->show();
        view->OnInitialUpdate();
        Redraw(*view);
        return view;
    }
    // The document tells its views of each change; the panel shows the document as of the last.
    void Redraw(CStatusView& view, EUpdateHint hint = EUpdateHint::kFrameProcessed)
    {
        view.OnUpdate(nullptr, hint);
        view.ClearRecordedText();
        image = view.RenderToImage();
    }
    // Where a recorded text was drawn, as an image point a little inside its first character.
    QColor ColourOf(const CStatusView& view, const QString& text)
    {
        const CTextOutputRecord* r = FindRecord(view, text);
        if (!r) return {};
        // The most saturated pixel of the text's first line band tells its colour.
        QColor best;
        int bestScore = -1;
        for (int y = r->y; y < r->y + 14 && y < image.height(); ++y)
            for (int x = r->x; x < r->x + 40 && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int score = std::abs(c.red() - c.blue()) + std::abs(c.green() - c.blue());
                if (score > bestScore) bestScore = score, best = c;
            }
        return best;
    }
    CTestSandbox box;
    CReportDocument document;
    QImage image;
    // What the program would give the panel; each test fills what it reads.
    CStatusViewSources sources;
};
} // namespace

TEST_F(StatusViewTest, SignalPanelLinesInOrder)
{
    document.Record().SetAlarmLevel(2);
    document.Spectrum().GetSourceParameters().Acquisition().Weather().SetPrecipitation(12);
    document.Spectrum().GetSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
    auto view = Draw<CStatusView>();
    const QStringList texts = RecordedTexts(*view);
    const QStringList order = {"SIGNAL STATUS", "Alarm: ", "MIDDLE", "Interferogram: 7", "Frame: 1 of 12",
                               "File: run1.dat", "Data:  ", "ZPD Position: 1", "Gas Cell:  None", "NEA noise: N/A",
                               "Gain: 4x", "Scans CoAdded: 0", "Scans Discarded: 0", "FTIR SETUP",
                               "Scans to CoAdd: 16", "Coll. Interval: 60 Sec", "Round Trip Path: 200 m", "SITE",
                               "Name: Avery", "Site: North fence", "City: Harlow", "State: ON", "Sensor Dir: 0 deg",
                               "LN2 Controller: Disabled", "WEATHER", "Precip: 12 (Unrecognized value)"};
    int last = -1;
    for (const QString& text : order) {
        const int at = texts.indexOf(text);
        EXPECT_GT(at, last) << text.toStdString();
        last = std::max(last, at);
    }
    EXPECT_FALSE(texts.join("|").contains("Auto background"));
    EXPECT_FALSE(texts.join("|").contains("Stop:"));
    // MIDDLE in orange on the screen.
    const QColor middle = ColourOf(*view, "MIDDLE");
    EXPECT_EQ(middle, QColor(255, 128, 0));
    EXPECT_TRUE(SaveArtifact(image, "status-signal.png"));
}

// Edit > Copy of the panel: its picture and its lines as text, one per line.
TEST_F(StatusViewTest, CopyGivesThePanelAsText)
{
    document.Record().SetAlarmLevel(1);
    auto view = Draw<CStatusView>();
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(view->HandleCommand(CKavView::kIdEditCopy));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    const QStringList lines = data->text().split('\n');
    const QStringList expected = {"SIGNAL STATUS", "Alarm: WARNING", "Interferogram: 7", "Frame: 1 of 12"};
    EXPECT_EQ(lines.mid(0, 4), expected) << data->text().toStdString();
    EXPECT_TRUE(lines.contains("Data:"));
    EXPECT_TRUE(lines.contains("LN2 Controller: Disabled"));
}

TEST_F(StatusViewTest, BackgroundPanel)
{
    document.currentFrame = 5;
    auto view = Draw<CStatusBackView>();
    const QStringList texts = RecordedTexts(*view);
    EXPECT_TRUE(texts.contains("BACKGROUND STATUS"));
    // The header counts no frame yet: never a count below the frame shown.
    EXPECT_TRUE(texts.contains("Frame: 1 of 1"));
    EXPECT_TRUE(texts.contains("Single Beam: 0"));
    EXPECT_TRUE(texts.contains("NEA noise: N/A"));
    EXPECT_TRUE(texts.contains("Auto background: Off"));
    EXPECT_FALSE(texts.join("|").contains("Stop:"));
    EXPECT_FALSE(view->IsArrangeable());
    EXPECT_EQ(view->GetViewTitle(), "Status");
    EXPECT_TRUE(SaveArtifact(image, "status-background.png"));
}

TEST_F(StatusViewTest, FullScaleZeroAndQualityBox)
{
    document.Spectrum().GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(0.0f);
    auto view = Draw<CStatusView>();
    const QStringList texts = RecordedTexts(*view);
    EXPECT_TRUE(texts.contains("ZPD P-P: N/A"));
    EXPECT_TRUE(texts.contains("% Full Scale: N/A"));
    // The quality box right of "Data:  " is dark green inside.
    const CTextOutputRecord* data = FindRecord(*view, "Data:  ");
    ASSERT_NE(data, nullptr);
    bool green = false;
    for (int x = data->x; x < data->x + 200 && x < image.width(); ++x)
        green |= image.pixelColor(x, data->y + 5) == QColor(0, 128, 0);
    EXPECT_TRUE(green);
}

TEST_F(StatusViewTest, LiveGainAsksTheServerOncePerSettingAndStopsAfterAFailure)
{
    document.storedData = false;
    document.collecting = true;
    CStatusCollectionSetup setup{true, true, 25, false, 8};
    sources.collectionSetup = [&](IDataViewDocument&, bool) { return setup; };
    int asked = 0;
    bool fail = false;
    sources.hardwareGain = [&](int gain, CStatusViewSources::HardwareGainAnswer answer) {
        ++asked;
        answer(fail ? std::nullopt : std::optional<double>(gain * 1.25));
    };
    auto view = Draw<CStatusView>();
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Manual, 8x (Hw: 10.0)"));
    EXPECT_TRUE(RecordedTexts(*view).contains("Stop: after 25 intfgms"));
    Redraw(*view);
    EXPECT_EQ(asked, 1);

    setup.manualGain = 2;
    fail = true;
    Redraw(*view);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Manual, 2x"));
    EXPECT_TRUE(view->IsHardwareGainUnavailable());
    setup.manualGain = 8;
    Redraw(*view);
    EXPECT_EQ(asked, 2); // never again
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Manual, 8x"));

    setup.automaticGain = true;
    document.currentFrame = 0;
    Redraw(*view);
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Auto, N/A"));
    setup.valid = false;
    Redraw(*view);
    EXPECT_TRUE(RecordedTexts(*view).contains("Stop: N/A"));
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: N/A"));
}

// The server's answer comes through the event loop: the panel is composed without waiting for
// it, shows the suffix at its next update, asks once while it is on the way, and a view closed
// meanwhile takes nothing.
TEST_F(StatusViewTest, LiveGainAnsweredLaterShowsWhenItComes)
{
    document.storedData = false;
    document.collecting = true;
    CStatusCollectionSetup setup{true, true, 25, false, 8};
    sources.collectionSetup = [&](IDataViewDocument&, bool) { return setup; };
    std::vector<CStatusViewSources::HardwareGainAnswer> onTheWay;
    sources.hardwareGain = [&](int, CStatusViewSources::HardwareGainAnswer answer) { onTheWay.push_back(answer); };
    auto view = Draw<CStatusView>();
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Manual, 8x"));
    Redraw(*view);
    ASSERT_EQ(onTheWay.size(), 1u);

    onTheWay.front()(10.0);
    Redraw(*view);
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Manual, 8x (Hw: 10.0)"));
    EXPECT_EQ(onTheWay.size(), 1u);

    setup.manualGain = 2;
    Redraw(*view);
    ASSERT_EQ(onTheWay.size(), 2u);
    onTheWay.back()(std::nullopt);
    Redraw(*view);
    EXPECT_TRUE(view->IsHardwareGainUnavailable());
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Manual, 2x"));

    setup.manualGain = 4;
    auto closed = Draw<CStatusView>();
    ASSERT_EQ(onTheWay.size(), 3u);
    closed.reset();
    onTheWay.back()(5.0);
}

TEST_F(StatusViewTest, WithoutTheServerTheGainHasNoSuffix)
{
    document.storedData = false;
    sources.collectionSetup = [](IDataViewDocument&, bool) { return CStatusCollectionSetup{true, false, 0, true, 1}; };
    auto view = Draw<CStatusView>();
    EXPECT_TRUE(RecordedTexts(*view).contains("Gain: Auto, 4x"));
}

// The program's source reads the FTIR setup each collection's interferogram was given: the
// signal panel the signal's, the background panel the background's.
TEST_F(StatusViewTest, TheProgramsSetupSourceReadsEachCollectionsInterferogram)
{
    document.storedData = false;
    document.collecting = true;
    document.SetHasBackground(true);
    document.BackgroundSpectrum().GetScanHeader().SetGain(2);
    sources.collectionSetup = DocumentCollectionSetup;
    CFtirSetup manual;
    manual.stopAfterCount = true;
    manual.framesToCollect = 25;
    manual.automaticGain = false;
    manual.gain = 8;
    CInterferogram signal, background, notSetUp;
    signal.ApplyFtirSetup(manual);
    background.ApplyFtirSetup(CFtirSetup{}); // automatic gain, stopped by the button

    struct Case {
        const char* what;
        CInterferogram* signal;
        QStringList expected;
    };
    const Case cases[] = {
        {"manual gain, stop after a count", &signal, {"Gain: Manual, 8x", "Stop: after 25 intfgms"}},
        {"automatic gain, stop by the button", &background, {"Gain: Auto, 4x", "Stop: via Stop button"}},
        {"an interferogram the setup never reached", &notSetUp, {"Gain: N/A", "Stop: N/A"}},
        {"no interferogram", nullptr, {"Gain: N/A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.spectra.signalInterferogram = c.signal;
        document.spectra.backgroundInterferogram = nullptr;
        auto view = Draw<CStatusView>();
        for (const QString& text : c.expected)
            EXPECT_TRUE(RecordedTexts(*view).contains(text)) << text.toStdString();
    }

    document.spectra.signalInterferogram = &signal;
    document.spectra.backgroundInterferogram = &background;
    auto back = Draw<CStatusBackView>();
    EXPECT_TRUE(RecordedTexts(*back).contains("Gain: Auto, 2x"));
}

TEST_F(StatusViewTest, NoSpectrumAndPrinting)
{
    auto view = Draw<CStatusView>();
    EXPECT_EQ(PrintedPdfPages(*view, box.Path("status.pdf")), 1);
    view->ClearRecordedText();
    ASSERT_TRUE(view->PrintToPdf(box.Path("status.pdf")));
    EXPECT_TRUE(RecordedTexts(*view).contains("SIGNAL STATUS"));
    document.DropSpectrum();
    Redraw(*view);
    EXPECT_EQ(RecordedTexts(*view), QStringList{"No status data available"});
}

// A live document counts the next frame as soon as its collection starts, while the buffer
// still holds the last finished frame until the frame is processed. Whatever the panel hears in
// between, its frame number and the values a collection changes stay one frame's.
TEST_F(StatusViewTest, FrameNumberAndValuesAlwaysComeFromOneFrame)
{
    document.storedData = false;
    document.collecting = true;
    document.state.playback = false; // a live run, not its playback
    document.currentFrame = 3;
    CSpectrum& spectrum = document.Spectrum();
    CScanHdr& scan = spectrum.GetScanHeader();
    const auto finishFrame = [&](int scanNumber, int64_t time, float celsius) {
        scan.SetScanNumber(static_cast<uint16_t>(scanNumber));
        scan.SetScansCoAdded(16);
        scan.SetWeatherValid(1);
        scan.SetTemperatureCelsius(celsius);
        scan.SetScanTime(static_cast<int32_t>(time));
        spectrum.SetTime(time);
        spectrum.SetValid(1);
    };
    finishFrame(48, 1'700'000'000, 20.0f);
    auto view = Draw<CStatusView>();
    const QStringList frame3 = RecordedTexts(*view);
    ASSERT_TRUE(frame3.contains("Frame: 3 of 12"));
    ASSERT_TRUE(frame3.contains("Interferogram: 48"));
    ASSERT_TRUE(frame3.contains("Scans CoAdded: 16"));
    const QString time3 = frame3.filter(QRegularExpression("^Time: ")).value(0);
    ASSERT_FALSE(time3.isEmpty());

    // Frame 4's collection starts: the counter moves, the scan counts start again.
    document.currentFrame = 4;
    scan.SetScansCoAdded(0);
    scan.SetScanNumber(49);
    struct Notice {
        const char* what;
        EUpdateHint hint;
    };
    const Notice notices[] = {
        {"the run's state after the step", EUpdateHint::kRunState},
        {"a raw scan", EUpdateHint::kRawScan},
        {"an option changed", EUpdateHint::kFullRefresh},
        {"a setup changed", EUpdateHint::kSetup},
        {"colours changed", EUpdateHint::kDisplay},
        {"histories rebuilt", EUpdateHint::kHistory},
    };
    for (const Notice& n : notices) {
        SCOPED_TRACE(n.what);
        scan.SetScansCoAdded(static_cast<uint16_t>(scan.GetScansCoAdded() + 3));
        Redraw(*view, n.hint);
        const QStringList texts = RecordedTexts(*view);
        EXPECT_TRUE(texts.contains("Frame: 3 of 12")) << texts.join("|").toStdString();
        EXPECT_TRUE(texts.contains("Interferogram: 48"));
        EXPECT_TRUE(texts.contains("Scans CoAdded: 16"));
        EXPECT_TRUE(texts.contains(time3));
    }
    // A paint of its own (the window uncovered) shows the same.
    view->ClearRecordedText();
    image = view->RenderToImage();
    EXPECT_TRUE(RecordedTexts(*view).contains("Frame: 3 of 12"));
    // The weather units apply at once, to the finished frame's values.
    ASSERT_TRUE(view->HandleCommand(ID_WEATHER_ENGLISH));
    view->ClearRecordedText();
    image = view->RenderToImage();
    EXPECT_TRUE(RecordedTexts(*view).contains("Temp: 68 deg. F")) << RecordedTexts(*view).join("|").toStdString();
    EXPECT_TRUE(RecordedTexts(*view).contains("Frame: 3 of 12"));
    ASSERT_TRUE(view->HandleCommand(ID_WEATHER_METRIC));

    // Frame 4 is done: everything moves together.
    finishFrame(64, 1'700'000'060, 21.0f);
    Redraw(*view, EUpdateHint::kFrameProcessed);
    const QStringList frame4 = RecordedTexts(*view);
    EXPECT_TRUE(frame4.contains("Frame: 4 of 12"));
    EXPECT_TRUE(frame4.contains("Interferogram: 64"));
    EXPECT_FALSE(frame4.contains(time3));
    EXPECT_TRUE(frame4.contains("Temp: 294 deg. K")) << frame4.join("|").toStdString();

    // A document of stored frames reads its frame whole before any notice: a setup change
    // shows the frame the document is on.
    document.collecting = false;
    document.storedData = true;
    document.currentFrame = 7;
    Redraw(*view, EUpdateHint::kSetup);
    EXPECT_TRUE(RecordedTexts(*view).contains("Frame: 7 of 12"));
}

// Options > Font... with a larger font widens the panel until its lines show whole, never past
// half the MDI client area; a smaller font leaves the panel as it is.
TEST_F(StatusViewTest, ALargerFontWidensThePanelToItsLines)
{
    struct Case {
        const char* what;
        int height;
        int client;
        bool widens;
    };
    const Case cases[] = {
        {"large font", -24, 2000, true},
        {"large font, narrow client", -24, 700, true},
        {"small font", -9, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sources.clientRect = [&] { return QRect(0, 0, c.client, 900); };
        auto view = Draw<CStatusView>();
        view->resize(200, 900);
        const int before = view->width();
        view->SetFontChooser([&](CLogFont& font, QWidget*) {
            font.height = c.height;
            return true;
        });
        ASSERT_TRUE(view->HandleCommand(ID_FONT));
        view->SetFontChooser(nullptr);
        sources.clientRect = nullptr;
        EXPECT_EQ(view->width() > before, c.widens);
        EXPECT_LE(view->width(), std::max(before, c.client / 2));
        if (c.client / 2 < view->GetDrawnExtent().width()) continue; // capped: the panel scrolls
        Redraw(*view, EUpdateHint::kDisplay);
        for (const CTextOutputRecord& r : view->GetRecordedText())
            EXPECT_LE(r.left + r.width, view->viewport()->width()) << r.text.toStdString() << " is cut";
        if (c.height == -24) {
            EXPECT_TRUE(SaveArtifact(image, "status-large-font.png"));
        }
    }
}

TEST(StatusViewPlace, LeftFifthOfTheClientFullHeight)
{
    EXPECT_EQ(CStatusView::PanelGeometry(QRect(0, 0, 1004, 600)), QRect(0, 0, 200, 600));
    EXPECT_EQ(CStatusView::PanelGeometry(QRect(10, 20, 9, 50)), QRect(10, 20, 1, 50));
}

TEST(StatusTip, GeometryKeepsRightAndBottomOnScreenOnly)
{
    const QSize screen(1000, 800);
    const QSize label(40, 12), value(30, 14);
    // W = 30 + 40 + 1 + 4, H = 14 + 4.
    EXPECT_EQ(CStatusTipWindow::TipGeometry(100, 200, label, value, 1, screen), QRect(100, 182, 75, 18));
    EXPECT_EQ(CStatusTipWindow::TipGeometry(990, 200, label, value, 1, screen).right() + 1, 1000);
    EXPECT_EQ(CStatusTipWindow::TipGeometry(100, 900, label, value, 1, screen).bottom() + 1, 800);
    const QRect corner = CStatusTipWindow::TipGeometry(-20, 5, label, value, 1, screen);
    EXPECT_EQ(corner.left(), -20);
    EXPECT_EQ(corner.top(), 5 - 18);
    EXPECT_EQ(CStatusTipWindow::TipGeometry(0, 50, QSize(0, 0), QSize(0, 0), 1, screen).width(), 5);
}

TEST(StatusTip, OneFontAndItsColoursAsPixels)
{
    CStatusTipWindow tip;
    ASSERT_TRUE(tip.Create(nullptr, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 192)));
    const QFont* font = tip.GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pointSize(), 8);
    ASSERT_TRUE(tip.Create(nullptr, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 192)));
    EXPECT_EQ(tip.GetFont(), font);
    tip.Show(200, 300, "LN2 Status: ", "Filling");
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry().bottom() + 1, 300);
    EXPECT_EQ(tip.geometry().left(), 200);
    const QImage image = tip.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 192));
    EXPECT_TRUE(SaveArtifact(image, "status-tip.png"));
}


// A frame that changes some lines of the panel paints those lines again, not the panel, and
// draws no text of the lines between them; what the screen then shows is the whole panel of
// the new frame, as a paint of all of it draws it.
TEST_F(StatusViewTest, AChangedLineAloneIsPaintedAgain)
{
    document.Spectrum().GetScanHeader().SetScansCoAdded(16);
    // A frame's own time, not the clock's, which may tick on between two frames.
    document.Spectrum().GetScanHeader().SetScanTime(1'700'000'000);
    document.Spectrum().SetValid(1);
    // The file's line is the widest of the panel.
    CAcquisitionMetadata& acquisition = document.Spectrum().GetSourceParameters().Acquisition();
    acquisition.SetFilePath("/data/site/a-run-of-the-north-fence-station-with-a-long-name.dat");
    auto view = Draw<CStatusView>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    Settle();
    const QRect whole = view->viewport()->rect();
    const int lineHeight = QFontMetrics(view->GetScreenTextFont(), view->viewport()).height();
    enum ERepaint { kNothing, kTheLines, kAll };
    struct Case {
        const char* what;
        std::function<void()> change;
        ERepaint repaint;
        QStringList lines;  // the lines that changed, as drawn after the change
    };
    CScanHdr& scan = document.Spectrum().GetScanHeader();
    const Case cases[] = {
        {"nothing changed", [] {}, kNothing, {}},
        {"one value", [&] { scan.SetScansCoAdded(17); }, kTheLines, {"Scans CoAdded: 17"}},
        {"a longer value", [&] { scan.SetScansCoAdded(12345); }, kTheLines, {"Scans CoAdded: 12345"}},
        {"a shorter value", [&] { scan.SetScansCoAdded(5); }, kTheLines, {"Scans CoAdded: 5"}},
        {"the alarm's word and colour", [&] { document.Record().SetAlarmLevel(2); }, kTheLines, {"Alarm: "}},
        {"two lines far apart", [&] { scan.SetScanNumber(8), scan.SetScansCoAdded(6); }, kTheLines,
         {"Interferogram: 8", "Scans CoAdded: 6"}},
        // The panel's text grows wider: the scroll range follows, the rest stays as shown.
        {"the widest line a character longer",
         [&] { acquisition.SetFilePath("/data/site/a-run-of-the-north-fence-station-with-a-long-name-2.dat"); },
         kTheLines, {"File: a-run-of-the-north-fence-station-with-a-long-name-2.dat"}},
        {"the widest line a character shorter",
         [&] { acquisition.SetFilePath("/data/site/a-run-of-the-north-fence-station-with-a-long-nam.dat"); },
         kTheLines, {"File: a-run-of-the-north-fence-station-with-a-long-nam.dat"}},
        {"the weather units", [&] { ASSERT_TRUE(view->HandleCommand(ID_WEATHER_ENGLISH)); }, kAll, {}},
        {"the weather units back", [&] { ASSERT_TRUE(view->HandleCommand(ID_WEATHER_METRIC)); }, kAll, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPaintRegions paints(view->viewport());
        const QPoint scroll = view->GetScrollPosition();
        c.change();
        view->OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        Settle();
        const QRegion painted = paints.painted.translated(scroll);
        switch (c.repaint) {
        case kNothing: EXPECT_TRUE(paints.regions.empty()); break;
        case kAll: EXPECT_EQ(paints.Bounds(), whole); break;
        case kTheLines: {
            QRegion rows;
            for (const QString& text : c.lines) {
                const CTextOutputRecord* line = FindRecord(*view, text);
                ASSERT_NE(line, nullptr) << text.toStdString();
                EXPECT_TRUE(painted.contains(QRect(scroll.x(), line->y, whole.width(), line->height))) << "the whole line";
                // (a neighbour's ink may reach into the line)
                rows += QRect(scroll.x(), line->y - lineHeight, whole.width(), line->height + 2 * lineHeight);
            }
            int height = 0;
            for (const QRect& r : painted) height += r.height();
            EXPECT_LE(height, 2 * lineHeight * c.lines.size()) << "no more than the lines";
            for (const CTextOutputRecord& r : view->GetRecordedText())
                if (r.drawn) {
                    EXPECT_TRUE(rows.contains(QRect(scroll.x(), r.y, 1, r.height))) << "drawn: " << r.text.toStdString();
                }
            break;
        }
        }
        view->ClearRecordedText();
        const QImage full = view->RenderToImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = ShownOnScreen(*view);
        EXPECT_EQ(shown, full) << "the screen shows the panel of the last frame whole";
        if (c.repaint == kTheLines && c.lines.front() == "Alarm: ") {
            EXPECT_TRUE(SaveArtifact(shown, "status-panel-one-line-painted.png"));
        }
    }
}

// The texts are laid out once and drawn from that layout: to the pixel what shaping them at
// every paint draws.
TEST_F(StatusViewTest, KeptShapingDrawsWhatShapingEachTimeDraws)
{
    document.Record().SetAlarmLevel(1);
    auto view = Draw<CStatusView>();
    for (const auto& [units, command] : {std::pair{"metric", ID_WEATHER_METRIC}, {"english", ID_WEATHER_ENGLISH}}) {
        SCOPED_TRACE(units);
        ASSERT_TRUE(view->HandleCommand(command));
        view->SetKeepShapedText(false);
        const QImage shapedEachTime = view->RenderToImage();
        view->SetKeepShapedText(true);
        view->RenderToImage();  // the first paint shapes, the second draws what was kept
        const QImage kept = view->RenderToImage();
        EXPECT_EQ(kept, shapedEachTime);
    }
    ASSERT_TRUE(view->HandleCommand(ID_WEATHER_METRIC));
}

// The panel shows a frame's time in the zone the program hands it (Options > Time Zone), not in
// the choice saved in the settings nor in one installed for the whole process.
TEST_F(StatusViewTest, TimeIsShownInTheZoneThePanelIsGiven)
{
    ResetSettingsStores();
    const CScopedComputerTimeZone computer(CentralEuropeZone().GetInformation());
    CSpectrum& spectrum = document.Spectrum();
    spectrum.GetSourceParameters().Acquisition().TimeZone().SetTimeZone(EasternZone());
    spectrum.GetScanHeader().SetScanTime(1'700'000'000); // 14 Nov 2023 22:13:20 UTC
    spectrum.SetTime(1'700'000'000);
    spectrum.SetValid(1);
    WriteProfileInt("SelectedTimeZone", "TimeZoneSource", CSelectedTimeZone::kComputer);
    const CSelectedTimeZone given;
    WriteProfileInt("SelectedTimeZone", "TimeZoneSource", CSelectedTimeZone::kAssociated);
    CViewServices services;
    services.timeZone = &given;
    const auto timeLine = [&](CStatusView& view) {
        Redraw(view);
        return RecordedTexts(view).filter(QRegularExpression("^Time: ")).value(0).toStdString();
    };

    auto view = Draw<CStatusView>();
    EXPECT_EQ(timeLine(*view), "Time: 11/14/23 17:13:20 EST"); // the data's own zone, as saved
    view->SetServices(&services);
    EXPECT_EQ(timeLine(*view), "Time: 11/14/23 23:13:20 CET"); // the computer's, as given
    ResetSettingsStores();
}
