/*
 * Pins down how output names are formed: the name derived from a signal file and a spectrum type,
 * the base path for one or several files, the frame number put before the extension, and the
 * resolution suffix of interferogram files. The expected names are exact.
 */
#include "processing/file-tools/output_names.h"

#include <gtest/gtest.h>

TEST(SpectrumOutputNames, DerivedNamesCarryTheTypeSuffix)
{
    // Slash and backslash both end the folder part, only the last extension is dropped (a.b.bgd
    // gives a.b), and an unknown type such as 7 gets a question mark.
    struct Case { std::string signal; int type; const char* expected; };
    const Case cases[] = {
        {"/d/run.dat", 0, "run_a.spc"},  {"/d/run.dat", 1, "run_t.spc"},   {"/d/run.dat", 2, "run_s.spc"},
        {"/d/run.dat", 3, "run_da.spc"}, {"/d/run.dat", 7, "run_?.spc"},   {"/d/a.b.bgd", 0, "a.b_a.spc"},
        {"/d/nodot", 2, "nodot_s.spc"},  {"c:\\x\\old.spc", 0, "old_a.spc"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpectrumOutputNameFromSignal(c.signal, c.type), c.expected) << c.signal;
}

TEST(SpectrumOutputNames, BaseIsTheOutputPathForOneFileAndInTheFolderForSeveral)
{
    EXPECT_EQ(SpectrumBaseOutputName("/out/mine.spc", "/d/run.dat", 0, false), "/out/mine.spc");
    // A folder without a trailing slash gets one; the next case shows that one already there is
    // not doubled.
    EXPECT_EQ(SpectrumBaseOutputName("/out", "/d/run.dat", 0, true), "/out/run_a.spc");
    EXPECT_EQ(SpectrumBaseOutputName("/out/", "/d/run.dat", 3, true), "/out/run_da.spc");
}

TEST(SpectrumOutputNames, NumberedNamesHaveAsManyDigitsAsTheFrameCount)
{
    // 120 has three digits, so 8 is padded to 008.
    const int digits120 = DecimalDigits(120);
    EXPECT_EQ(NumberedOutputName("/o/out.spc", 8, digits120), "/o/out008.spc");
    EXPECT_EQ(NumberedOutputName("/o/out.spc", 12, digits120), "/o/out012.spc");
    EXPECT_EQ(NumberedOutputName("/o/out.spc", 1, DecimalDigits(250)), "/o/out001.spc");
    EXPECT_EQ(NumberedOutputName("/o/out.spc", 250, DecimalDigits(250)), "/o/out250.spc");
    EXPECT_EQ(NumberedOutputName("/o/out.spc", 3, DecimalDigits(9)), "/o/out3.spc");
    EXPECT_EQ(NumberedOutputName("/o/out.spc", 10000, DecimalDigits(32000)), "/o/out10000.spc");
}

TEST(SpectrumOutputNames, InterferogramNamesGetTheResolutionSuffixOnlyWhenSeveral)
{
    EXPECT_EQ(InterferogramOutputName("/d/low.dat", 0, false), "/d/low.dat");
    // Index 0 is written _5; 3 and 6 give the two-digit 04 and 32.
    EXPECT_EQ(InterferogramOutputName("/d/low.dat", 0, true), "/d/low_5.dat");
    EXPECT_EQ(InterferogramOutputName("/d/low.dat", 3, true), "/d/low04.dat");
    EXPECT_EQ(InterferogramOutputName("/d/low.dat", 6, true), "/d/low32.dat");
}
