/*
 * Checks the pair of functions that keep stored reference paths independent of where the library
 * lies. On writing, the root in front of the reference folder becomes a token, and on reading the
 * token becomes the current root; paths without either pass through unchanged.
 */
#include "processing/cls_setup/reference_library_path.h"

#include <gtest/gtest.h>

TEST(ReferenceLibraryPath, WritingReplacesTheRootOnlyBeforeTheReferenceFolder)
{
    const std::string root = "/srv/Library/";
    struct Case {
        std::string path;
        std::string written;
    };
    // The match ignores case while the rest of the path keeps its own:
    // /SRV/library/reffile/Sub/co.spc becomes the token followed by /reffile/Sub/co.spc.
    const Case cases[] = {
        {"/srv/Library/RefFile/co.spc", "<ReferenceLibraryRoot>/RefFile/co.spc"},
        {"/SRV/library/reffile/Sub/co.spc", "<ReferenceLibraryRoot>/reffile/Sub/co.spc"},
        {"/srv/Library/co.spc", "/srv/Library/co.spc"},
        {"/srv/Library/Other/co.spc", "/srv/Library/Other/co.spc"},
        {"/elsewhere/RefFile/co.spc", "/elsewhere/RefFile/co.spc"},
        {"/srv/Library/", "/srv/Library/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceReferenceLibraryRoot(c.path, root), c.written) << c.path;
}

TEST(ReferenceLibraryPath, ReadingPutsTheCurrentRootInPlaceOfTheToken)
{
    const std::string root = "/data/refs/";
    struct Case {
        std::string stored;
        std::string read;
    };
    // Backslashes after the token come out as slashes, and one slash separates root and rest
    // whether or not the token had one. A bare token has no path behind it and stays as it is.
    const Case cases[] = {
        {"<ReferenceLibraryRoot>/RefFile/co.spc", "/data/refs/RefFile/co.spc"},
        {"<ReferenceLibraryRoot>\\RefFile\\Gases\\co.spc", "/data/refs/RefFile/Gases/co.spc"},
        {"<referencelibraryroot>/RefFile/co.spc", "/data/refs/RefFile/co.spc"},
        {"<ReferenceLibraryRoot>", "<ReferenceLibraryRoot>"},
        {"/plain/path.spc", "/plain/path.spc"},
        {"<ReferenceLibraryRoot>RefFile/co.spc", "/data/refs/RefFile/co.spc"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandReferenceLibraryRoot(c.stored, root), c.read) << c.stored;
    EXPECT_EQ(ExpandReferenceLibraryRoot("<ReferenceLibraryRoot>/RefFile/a.spc", "/no/slash"),
              "/no/slash/RefFile/a.spc");
}

TEST(ReferenceLibraryPath, RoundTripMovesWithTheRoot)
{
    const std::string written = ReplaceReferenceLibraryRoot("/old/root/RefFile/nh3.spc", "/old/root/");
    EXPECT_EQ(ExpandReferenceLibraryRoot(written, "/new/place/"), "/new/place/RefFile/nh3.spc");
}
