// The FTIR peak amplitude search on the station's bus: the find-peak run makes its document
// through its set-up dialog and walks a 3 x 3 grid with the positioner (Tovadrex on
// positioner-sim), one collection of brantis-sim at each point. The simulator gives each
// collection its own centre-burst peak, so the largest and smallest cells, their angles and
// the search's log are known beforehand.

#include "tests/app/station-bus/station_bus_fixture.h"
#include "app/shell/document_commands.h"
#include "app/shell/station_device_windows.h"

#include "app/shell/command_ids.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "devices/diagnostics/ui/peak_amplitude_search_dialog.h"
#include "devices/diagnostics/ui/peak_amplitude_search_view.h"
#include "devices/site/positioner.h"
#include "platform/status_reporting.h"

#include <QApplication>
#include <QDBusArgument>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

class StationPeakSearchBus : public CStationBusFixture {};

std::string SearchLine(float azimuth, float elevation, float amplitude)
{
    char text[128];
    std::snprintf(text, sizeof text, "FTIR peak amplitude search: azimuth = %7.3f, elevation = %7.3f, amplitude = %6.3f",
                  static_cast<double>(azimuth), static_cast<double>(elevation), static_cast<double>(amplitude));
    return text;
}

std::string MoveText(float azimuth, float elevation)
{
    char text[96];
    std::snprintf(text, sizeof text, "Moving positioner to %.3f az, %.3f el", static_cast<double>(azimuth),
                  static_cast<double>(elevation));
    return text;
}

TEST_F(StationPeakSearchBus, TheFindPeakRunFindsTheLargestCellOfAThreeByThreeGrid)
{
    StartPositionerSim(positionerSim, 10.0, 2.0);
    // The station's positioner is connected and has read where it stands before the run.
    CPositioner* positioner = frame->DeviceWindows().m_HardwareState.GetPositioner();
    ASSERT_NE(positioner, nullptr);
    ASSERT_TRUE(ServerStarted("Tovadrex"));
    ASSERT_TRUE(positioner->AttachServer());
    ASSERT_TRUE(positioner->Connect());
    ASSERT_TRUE(WaitUntil(
        [&] {
            positioner->ReadCurrentPosition();
            return positioner->IsPositionKnown();
        },
        kFrameLimitMs));
    // Centre (10, 2), extent and step 0.5: columns at azimuth 9.5, 10, 10.5, rows at elevation
    // 1.5, 2, 2.5. The walk: the start point, then per column its approach point and its rows.
    //   collection  0: (8.5, 1.0) start      5: (10.0, 1.0) approach   9: (10.5, 1.0) approach
    //               1: (9.5, 1.0) approach   6-8: column 1, rows 0-2  10-12: column 2, rows 0-2
    //               2-4: column 0, rows 0-2
    // The approach point of column 1 has the largest peak of all: it must not be recorded.
    const QList<double> peaks{1.0, 1.0, 1.2, 1.4, 1.1, 2.5, 1.3, 1.5, 0.6, 1.0, 2.0, 1.6, 0.9};
    ASSERT_EQ(Control("Brantis", "SetPeakAmplitudes", {QVariant::fromValue(QList<double>{-1.0})}).type(),
              QDBusMessage::ErrorMessage)
        << "a negative peak is refused";
    ASSERT_EQ(Control("Brantis", "SetPeakAmplitudes", {QVariant::fromValue(peaks)}).type(), QDBusMessage::ReplyMessage);
    const int collectionsBefore = Control("Brantis", "GetCollectionsStarted").arguments().value(0).toInt();

    CPeakAmplitudeSearchSettings settings;
    settings.initialAzimuth = 10.0f;
    settings.initialElevation = 2.0f;
    settings.extent = 0.5f;
    settings.step = 0.5f;
    settings.Save();
    // The set-up dialog opens on the profile's values and is accepted as shown.
    bool dialogSeen = false;
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CFtirPeakAmplitudeSearchDialog*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            dialog->accept();
        }
    });
    accept.start(50);
    ASSERT_TRUE(frame->FindAction(ID_TOOLS_FIND_FTIR_PEAK)->isEnabled());
    frame->ExecuteCommand(ID_TOOLS_FIND_FTIR_PEAK);
    accept.stop();
    ASSERT_TRUE(dialogSeen);

    CKavDoc* document = nullptr;
    for (CKavDoc* d : dynamic_cast<CDocumentManager&>(*seams.documents).GetDocuments())
        if (d && d->Reads().GetPeakAmplitudeSearch() && d->Reads().GetPeakAmplitudeSearch()->GetGrid().GetRows() > 0)
            document = d;
    ASSERT_NE(document, nullptr) << "the run made its document";
    const CFtirPeakAmplitudeSearchData& search = *document->Reads().GetPeakAmplitudeSearch();
    ASSERT_TRUE(WaitUntil([&] { return !search.IsActive() && !document->Reads().IsBusy(); }, 40000))
        << "recorded " << search.GetRecordedCount() << " at frame " << document->Reads().GetCurrentFrame() << "\n"
        << Recent();

    EXPECT_TRUE(Logged(CFtirPeakAmplitudeSearchData::kCompleteText));
    EXPECT_EQ(Control("Brantis", "GetCollectionsStarted").arguments().value(0).toInt() - collectionsBefore, 13);
    EXPECT_EQ(search.GetRecordedCount(), 9);
    ASSERT_EQ(search.GetGrid().GetRows(), 3);
    ASSERT_EQ(search.GetGrid().GetColumns(), 3);

    // The positioner was aimed at every point in the walk's order and ends at the last one.
    const float aims[13][2] = {{8.5f, 1.0f},  {9.5f, 1.0f},  {9.5f, 1.5f},  {9.5f, 2.0f},  {9.5f, 2.5f},
                               {10.0f, 1.0f}, {10.0f, 1.5f}, {10.0f, 2.0f}, {10.0f, 2.5f}, {10.5f, 1.0f},
                               {10.5f, 1.5f}, {10.5f, 2.0f}, {10.5f, 2.5f}};
    const auto texts = sandbox.recorder.StatusTexts();
    auto from = texts.begin();
    for (const auto& aim : aims) {
        from = std::find(from, texts.end(), MoveText(aim[0], aim[1]));
        EXPECT_NE(from, texts.end()) << MoveText(aim[0], aim[1]) << " (in order)";
        if (from == texts.end()) break;
    }
    EXPECT_NEAR(positioner->GetCurrentAzimuth(), 10.5f, 0.011f);
    EXPECT_NEAR(positioner->GetCurrentElevation(), 2.5f, 0.011f);

    // The largest cell is column 2, row 0 (the collection of 2.0 V peak), the smallest column
    // 1, row 2 (0.6 V).
    const CPeakToPeakAmplitudeInformation largest = search.GetMaximum();
    EXPECT_FLOAT_EQ(largest.azimuth, 10.5f);
    EXPECT_FLOAT_EQ(largest.elevation, 1.5f);
    const CPeakToPeakAmplitudeInformation smallest = search.GetMinimum();
    EXPECT_FLOAT_EQ(smallest.azimuth, 10.0f);
    EXPECT_FLOAT_EQ(smallest.elevation, 2.5f);
    // Every cell was measured, and the amplitudes follow the peaks the simulator was given (the
    // peak-to-peak amplitude is proportional to the centre-burst peak).
    const double cellPeaks[3][3] = {{1.2, 1.3, 2.0}, {1.4, 1.5, 1.6}, {1.1, 0.6, 0.9}}; // [row][column]
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const CPeakToPeakAmplitudeInformation& cell = search.GetGrid().At(row, column);
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            EXPECT_TRUE(cell.valid);
            EXPECT_FLOAT_EQ(cell.azimuth, search.GetColumnAzimuth(column));
            EXPECT_FLOAT_EQ(cell.elevation, search.GetRowElevation(row));
            EXPECT_NEAR(cell.amplitude / largest.amplitude, cellPeaks[row][column] / 2.0, 0.03);
            EXPECT_TRUE(Logged(SearchLine(cell.azimuth, cell.elevation, cell.amplitude)));
        }
    EXPECT_GT(largest.amplitude, 0.5f);
    EXPECT_TRUE(Logged(SearchLine(10.5f, 1.5f, largest.amplitude)));

    // The search window the run opened shows the grid.
    const auto views = frame->findChildren<CFtirPeakAmplitudeSearchView*>();
    ASSERT_FALSE(views.isEmpty());
    const std::filesystem::path picture = std::filesystem::path(SORVANE_BUILD_DIR) / "artifacts/peak-amplitude-search.png";
    std::filesystem::create_directories(picture.parent_path());
    QWidget* window = views.front();
    while (window->parentWidget() && !qobject_cast<QMdiSubWindow*>(window)) window = window->parentWidget();
    window->resize(720, 560);
    EXPECT_TRUE(window->grab().save(QString::fromStdString(picture.string())));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

} // namespace
