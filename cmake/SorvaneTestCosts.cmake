# The long tests first. With `ctest -j N`, ctest starts the tests in order of their cost: the
# times of the last run (Testing/Temporary/CTestCostData.txt) or, where there is none (a fresh
# build folder, as on CI), the COST property. Without it a fresh build starts the tests in list
# order, and a campaign of 30-50 s that comes last on two cores is a tail the others cannot fill.
# The costs are seconds measured on a cold 2-core run of the whole test command (the suites
# with SORVANE_TEST_BATCHES, the campaigns one at a time); only their order matters, and a test
# of several seconds left out starts wherever its folder lists it. The tests that need every
# slot (RUN_SERIAL, or PROCESSORS as many as -j gives) are not listed: ctest starts one only when
# no other test runs, which is at the end whatever their cost (a fixture's setup test, such as
# chains_results_writer, is always started first), and they take the same time there.
#
# Most tests are found by gtest_discover_tests when ctest starts (not when CMake configures), so
# COST cannot be set with set_tests_properties here: the costs are written into a ctest script
# that the last folder of the build includes, when every test of the earlier folders is known.
# Included from the top CMakeLists.txt after the folders (a test of the last folder itself
# would not get its cost; that folder holds none).
set(_sorvane_test_costs
    # campaigns, the installed station, the bus tests
    Campaign.OutputDoors=90 Campaign.KillServers=54 Campaign.PositionerLink=39
    Campaign.Kill9Creation=28 Campaign.Kill9=22 Campaign.DiskFull=18 Campaign.HeadlessSixFrames=16
    Campaign.Kill9CreationCollection=11 Install.InstalledStationRunsHeadless=11
    # (these from eight-core and two-core runs of the whole command: where they stand among the others)
    Campaign.StationFiles=45 Campaign.DiskFullEndsNoWatchdog=74 Campaign.NoFrameRestarts=25
    Campaign.DiskFullEnds=23 Campaign.HungFtir=31 Campaign.Soak=6 Campaign.SigtermInPreparation=3
    TovadrexBusIntegration=16 AppBus=6 ProcessDemo.FromAFreshProfile=5
    # the bus tests that run beside others, one at a time (their lock)
    StationBus.Live=25 StationBus.PeakSearch=19 StationBus.Warnings=16 StationBus.Ln2=15 StationBus.Close=12
    DevicesBus.Ln2Bus=12
    DemoStationRun.ANeaTestRunsItsOwnDocumentAloneAndStampsEachFrame=9
    DemoStationRun.ThreeFramesOnTheSimulatedDevices=7 DevicesBus.PositionerBus=4
    DemoStationRun.ANeaTestThatTheDcsCheckRefusesSaysSoOnceAndLeavesNoDocument=4
    DevicesBus.FtirBus=3 DemoStationRun.AFullResultsFolderSkipsTheSavesAndCollectionGoesOn=2
    DemoStationRun.SigtermWhileAFrameIsProcessedEndsCleanly=2
    DemoStationRun.ClosingTheWindowWhileAFrameIsProcessedEndsCleanly=2
    # the members of every class of the product, counted by clang
    ClassMembers=42
    # every source of the fuzz targets' clang build read by clang (its own threads, one per core)
    ClangSyntax=136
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
    TovadrexDocumentTest=24 MenusTest=12 FollowerTest=9 TerminationSignals=8 OpenerTest=2
    MainFrameDocumentsTest=6 DamagedFiles=4 FftFloat=5 FftDouble=3
    # scripts and packaging against stand-ins (a few hundred processes each), the program's doors
    InstallDepsFreshMachine=31 Macros/Doors=18 Macros/DoorsKeep=16 Macros/DoorsNames=10 Macros/DoorsHeld=8
    Package.ServiceWrapper=37
    # the package in a clean Debian root (only when the packaging changed): it started midway
    # through an eight-core run and ended last, 273 s after its start
    Package.CleanDebianRoot=240
    HelpBoxInFrontUnderAWindowManager=13 OperatorWalkUnderAWindowManager=40 ScriptsNameTheFailedStep=3
    NewWindowsWalkUnderAWindowManager=60 WindowsInSightWalkUnderAWindowManager=53
    CloseWalkUnderAWindowManager=45
    Package.ServiceUnits=2
    Install.ConsoleStartsWithoutADisplay=11 Help.EveryTopicHasAPage=2
    # the checks over the tree and their own small trees
    FrameRoad=10 WriteOpens=6
    ClangSyntax.RefusesWhatOnlyGccAccepts=6 ClangSyntax.ReadsTheUnitsOfTheLibrariesATargetLinks=6
    ClangSyntax.UnitsOfAKindShareAHeaderAndKeepTheirOwnDefinesAndFolders=5
    ClangSyntax.ReadsTheUnitsOfTheTargetsNamed=3
    ClassMembers.AHeaderIsReadWithItsOwnLibrarysFolders=7
    ClassMembers.RefusesAHeaderClangCannotReadAmongOthers=7 ClassMembers.RefusesAHeaderClangCannotRead=5
    ClassMembers.EachHeaderOfAUnitCountsItsOwnClasses=4 ClassMembers.AReasonPassesALargeClass=4
    ClassMembers.RefusesALargeClassWithoutReason=2
    # the unattended stations' stop walk: eleven processed and three live runs to their end
    UnattendedRunStops=146
    UnattendedRunResultsFolder=13 UnattendedRunWatchdog=17 UnattendedRunReady=10 UnattendedRunStart=4
    UnattendedRunFirstDocument=3 MainFrameWindowsTest=7 DemoRun=7 GoldenLibrarySearch=5
    GoldenDemo.DemoRunNumbers=5 ChemicalSetupDocument=5 LibrarySearchViewsTest=5 PnnDemoData=4
    CrashSafety=4 FrameMacroRun=4 DocumentWindowsTest=3 Each/MacroProcedure=3 LibrarySearchRun=3
    Program=2 NumberFormat=2 TwiddleCache=2 KavApp=2 MolForm=1 AllNamesTaken=1 Rollover=1)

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
