# The long tests first. With `ctest -j N`, ctest starts the tests in order of their cost: the
# times of the last run (Testing/Temporary/CTestCostData.txt) or, where there is none (a fresh
# build folder, as on CI), the COST property. Without it a fresh build starts the tests in list
# order, and a campaign of 30-50 s that comes last on two cores is a tail the others cannot fill.
# The costs are seconds measured on a 2-core run; only their order matters. The tests that need
# every slot (RUN_SERIAL, or PROCESSORS as many as -j gives) come first of all: ctest starts one
# only when no other test runs, so behind the others it waits for the very end, a tail again.
#
# Most tests are found by gtest_discover_tests when ctest starts (not when CMake configures), so
# COST cannot be set with set_tests_properties here: the costs are written into a ctest script
# that the last folder of the build includes, when every test of the earlier folders is known.
# Included from the top CMakeLists.txt after the folders (a test of the last folder itself
# would not get its cost; that folder holds none).
set(_sorvane_test_costs
    # alone on the machine (RUN_SERIAL, PROCESSORS 2), first: 1000 + their seconds
    StationBus.PeakSearch=1014 DevicesBus.Ln2Bus=1010 StationBus.Warnings=1009 StationBus.Live=1008
    Campaign.Soak=1009 DemoStationRun.ThreeFramesOnTheSimulatedDevices=1005 DevicesBus.PositionerBus=1004
    DevicesBus.FtirBus=1002 DemoStationRun.AFullResultsFolderSkipsTheSavesAndCollectionGoesOn=1001
    DevicesBus.WeatherBus=1001 DemoStationRun.SigtermWhileAFrameIsProcessedEndsCleanly=1001
    DemoStationRun.ClosingTheWindowWhileAFrameIsProcessedEndsCleanly=1001 DevicesBus.DcsBus=1000
    # campaigns, the installed station, the bus tests
    Campaign.KillServers=48 Campaign.PositionerLink=35 Install.InstalledStationRunsHeadless=34
    Campaign.Kill9Creation=34 Campaign.Kill9=23 Campaign.DiskFull=23 Campaign.HeadlessSixFrames=20
    TovadrexBusIntegration=17 Campaign.Kill9CreationCollection=9 AppBus=5 ProcessDemo.FromAFreshProfile=4
    # GoogleTest cases of several seconds
    MenusTest.EveryEnabledItemOfEveryWindowDoesSomething=10
    FollowerTest.FollowsAStationInAnotherProcess=8
    TerminationSignals.SigtermOrAWindowCloseEndTheProgramWithinTwoSecondsDuringALongLoad=7
    TovadrexDocumentTest.ALostLineIsOpenedAgainWithBackOffAndSaidOnceEachWay=6
    TovadrexDocumentTest.TerminatorNoiseNeverHoldsRequestsBack=5
    TovadrexDocumentTest.RefusedOrUnansweredMovesNeverReadAsArrived=5
    OpenerTest.RecordsNamingMissingFilesAreSaidOnceWithTheirCount=4
    TovadrexDocumentTest.DamagedRepliesNeverShowAPositionAndAreTracedOncePerRun=3
    TovadrexDocumentTest.AMoveUnderWayWhenTheLineIsLostGoesOutAgainWhenItIsBack=3
    FftFloat.ForwardMatchesDftForEveryLength=3 FftDouble.LengthLimits=3
    DamagedFiles.HeadersWithBrokenFieldsNeverCrash=3)

set(_script "# Written by cmake/SorvaneTestCosts.cmake: the costs of the long tests.\n")
foreach(_entry IN LISTS _sorvane_test_costs)
  string(REPLACE "=" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _cost)
  string(APPEND _script "set_tests_properties([=[${_name}]=] PROPERTIES COST ${_cost})\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/sorvane_test_costs.cmake CONTENT "${_script}")
get_property(_sorvane_unit_dirs GLOBAL PROPERTY SORVANE_UNIT_DIRS)
list(GET _sorvane_unit_dirs -1 _sorvane_last_dir)
set_property(DIRECTORY ${_sorvane_last_dir} APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/sorvane_test_costs.cmake)
