# The long tests first. With `ctest -j N`, ctest starts the tests in order of their cost: the
# times of the last run (Testing/Temporary/CTestCostData.txt) or, where there is none (a fresh
# build folder, as on CI), the COST property. Without it a fresh build starts the tests in list
# order, and a campaign of 30-50 s that comes last on two cores is a tail the others cannot fill.
# The costs are seconds measured on a 2-core run; only their order matters. The tests that need
# every slot (RUN_SERIAL, or PROCESSORS as many as -j gives) are not listed: ctest starts one only
# when no other test runs, which is at the end whatever their cost (a fixture's setup test, such
# as chains_results_writer, is always started first), and they take the same time there.
#
# Most tests are found by gtest_discover_tests when ctest starts (not when CMake configures), so
# COST cannot be set with set_tests_properties here: the costs are written into a ctest script
# that the last folder of the build includes, when every test of the earlier folders is known.
# Included from the top CMakeLists.txt after the folders (a test of the last folder itself
# would not get its cost; that folder holds none).
set(_sorvane_test_costs
    # campaigns, the installed station, the bus tests
    Campaign.KillServers=37 Campaign.PositionerLink=31 Campaign.OutputDoors=22
    Install.InstalledStationRunsHeadless=11 Campaign.Kill9Creation=17 Campaign.Kill9=10 Campaign.DiskFull=14
    Campaign.HeadlessSixFrames=13
    TovadrexBusIntegration=15 Campaign.Kill9CreationCollection=4 AppBus=4 ProcessDemo.FromAFreshProfile=3
    # the bus tests that run beside others, one at a time (their lock)
    StationBus.PeakSearch=17 StationBus.Warnings=11
    DemoStationRun.ANeaTestRunsItsOwnDocumentAloneAndStampsEachFrame=8
    DemoStationRun.ThreeFramesOnTheSimulatedDevices=6 DevicesBus.PositionerBus=4
    DemoStationRun.ANeaTestThatTheDcsCheckRefusesSaysSoOnceAndWaits=4
    DevicesBus.FtirBus=2 DemoStationRun.AFullResultsFolderSkipsTheSavesAndCollectionGoesOn=2
    DemoStationRun.SigtermWhileAFrameIsProcessedEndsCleanly=2
    DemoStationRun.ClosingTheWindowWhileAFrameIsProcessedEndsCleanly=2
    # the members of every class of the product, counted by clang
    ClassMembers=31
    # every source of the fuzz targets' clang build read by clang (its own threads, one per core)
    ClangSyntax=155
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
    DamagedFiles.HeadersWithBrokenFieldsNeverCrash=3
    # the same as suites, with SORVANE_TEST_BATCHES (cmake/SorvaneTestBatches.cmake)
    TovadrexDocumentTest=24 MenusTest=7 FollowerTest=8 TerminationSignals=5 OpenerTest=4
    MainFrameDocumentsTest=2 DamagedFiles=2 FftFloat=3 FftDouble=2
    # scripts and packaging against stand-ins (a few hundred processes each), the program's doors
    InstallDepsFreshMachine=40 Macros/Doors=30 Macros/DoorsKeep=11 Macros/DoorsNames=8 Macros/DoorsHeld=6
    Package.ServiceWrapper=20
    HelpBoxInFrontUnderAWindowManager=12 ScriptsNameTheFailedStep=4 Package.ServiceUnits=4
    Install.ConsoleStartsWithoutADisplay=4 Help.EveryTopicHasAPage=4
    # the clang cases of the member counter, suites of several seconds
    ClassMembers.RefusesAHeaderClangCannotReadAmongOthers=10 ClassMembers.EachHeaderOfAUnitCountsItsOwnClasses=6
    ClassMembers.RefusesALargeClassWithoutReason=5 ClassMembers.AReasonPassesALargeClass=4
    ClassMembers.RefusesAHeaderClangCannotRead=4
    UnattendedRunResultsFolder=24 UnattendedRunReady=11 UnattendedRunWatchdog=9 UnattendedRunStart=3
    UnattendedRunFirstDocument=2 MainFrameWindowsTest=7 PnnDemoData=6 DocumentWindowsTest=5 MolForm=5 Program=5
    CrashSafety=5 LibrarySearchRun=5 LibrarySearchViewsTest=5 TwiddleCache=4 FrameMacroRun=4
    NumberFormat=4 KavApp=4 GoldenDemo.DemoRunNumbers=4 DemoRun=4 AllNamesTaken=4
    Each/MacroProcedure=4 Rollover=4)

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
