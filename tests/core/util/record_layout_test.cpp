/*
 * Field tables map the members of an object to fixed places in a byte record, and these tests pin
 * down the bytes. A table made by Fields pairs codecs such as Number, Text, Raw and Array with
 * members or accessors; Encode returns a new record, Write fills one given by the caller, and Read
 * goes back into an object. Codecs are also tried alone through Put and Get. The layout check runs
 * both in static_assert and at run time, on one table, on several sharing a record, or on bare
 * extents.
 */
#include "core/util/record_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace record_layout;

// Wider than its field: the table stores it in one byte, so a value outside 0 to 255 would not
// come back unchanged.
enum class EColour : int { kRed = 1, kBlue = 7 };

struct CSample {
    int count = 0;               // stored as int16, little-endian
    uint32_t big = 0;            // stored big-endian
    double value = 0.0;
    EColour colour = EColour::kRed;
    std::string name;            // 8-byte field, at most 7 characters
    std::string tag;             // 4-byte field, no room kept for a NUL
    std::array<char, 3> raw{};
    std::array<float, 2> pair{};

    int hidden = 0;
    int GetHidden() const { return hidden; }
    // Takes the stored type while the getter returns int, so the two sides of an accessor pair
    // need not match.
    void SetHidden(uint8_t v) { hidden = v; }
};

// Offsets run without gaps: two bytes at 0, four at 2, eight at 6, one at 14, then 8, 4 and 3
// bytes of text and raw data from 15, eight of floats at 30 and one at 38. Byte 39 belongs to no
// field, and the tests use it to see what happens outside.
constexpr auto kSampleFields = Fields<40>(
    Member(Number<int16_t>{0}, &CSample::count), Member(BigEndian<uint32_t>{2}, &CSample::big),
    Member(Number<double>{6}, &CSample::value), Member(Number<uint8_t>{14}, &CSample::colour),
    Member(Text{15, 8, 7}, &CSample::name), Member(Text{23, 4, 4}, &CSample::tag),
    Member(Raw<3>{27}, &CSample::raw), Member(Array<float, 2>{30}, &CSample::pair),
    Accessors(Number<uint8_t>{38}, &CSample::GetHidden, &CSample::SetHidden));
static_assert(kSampleFields.FitAndDoNotOverlap());

// The values expose mistakes: a negative count, four different bytes in big, a tag that leaves no
// NUL, a NUL inside raw, and 200, which a signed byte would turn negative.
CSample Filled()
{
    CSample s;
    s.count = -2;
    s.big = 0x01020304;
    s.value = 1.5;
    s.colour = EColour::kBlue;
    s.name = "abc";
    s.tag = "wxyz";
    s.raw = {'r', 0, 's'};
    s.pair = {1.0f, -2.0f};
    s.hidden = 200;
    return s;
}

TEST(RecordLayoutTest, WritesEachFieldAtItsOffsetInItsOrder)
{
    const std::array<uint8_t, 40> b = kSampleFields.Encode(Filled());
    const std::vector<uint8_t> expected = {
        0xFE, 0xFF,                                      // -2, little-endian
        0x01, 0x02, 0x03, 0x04,                          // big-endian
        0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                    // 1.5
        7,                                               // the enum
        'a', 'b', 'c', 0, 0, 0, 0, 0,                    // padded with NULs
        'w', 'x', 'y', 'z',                              // filled, no NUL
        'r', 0, 's',                                     // copied as is
        0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0,                 // 1.0f, -2.0f
        200,                                             // through the getter
        0,                                               // outside every field
    };
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), expected);
}

TEST(RecordLayoutTest, ReadGivesBackWhatWasWritten)
{
    const CSample in = Filled();
    const std::array<uint8_t, 40> b = kSampleFields.Encode(in);
    CSample out;
    kSampleFields.Read(b.data(), out);
    EXPECT_EQ(out.count, in.count);
    EXPECT_EQ(out.big, in.big);
    EXPECT_EQ(out.value, in.value);
    EXPECT_EQ(out.colour, in.colour);
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.tag, in.tag);
    EXPECT_EQ(out.raw, in.raw);
    EXPECT_EQ(out.pair, in.pair);
    EXPECT_EQ(out.hidden, in.hidden);
}

TEST(RecordLayoutTest, WriteLeavesBytesOutsideTheFieldsAlone)
{
    std::array<uint8_t, 40> b;
    // Encode leaves unused bytes zero, so a prefilled buffer is needed to show whether Write
    // touches byte 39.
    b.fill(0xAA);
    kSampleFields.Write(Filled(), b.data());
    EXPECT_EQ(b[39], 0xAA);
}

TEST(RecordLayoutTest, TextIsCutToItsLimitAndReadStopsAtTheFieldsEnd)
{
    struct Case {
        Text field;
        std::string written;
        std::vector<uint8_t> bytes;
        std::string read;
    };
    // The three numbers are offset, field size and character limit; the smaller of the last two
    // decides the cut.
    const Case cases[] = {
        {{0, 4, 3}, "abcdef", {'a', 'b', 'c', 0}, "abc"},     // keeps a NUL
        {{0, 4, 4}, "abcdef", {'a', 'b', 'c', 'd'}, "abcd"},  // fills the field
        {{0, 4, 9}, "abcdef", {'a', 'b', 'c', 'd'}, "abcd"},  // never past the field
        {{0, 4, 3}, "", {0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        // The 0xAA filling makes padding visible: the empty text passes only if Put writes all
        // four NULs.
        std::vector<uint8_t> b(4, 0xAA);
        c.field.Put(b.data(), c.written);
        EXPECT_EQ(b, c.bytes) << c.written << " in " << c.field.maxChars;
        EXPECT_EQ(c.field.Get(b.data()), c.read);
    }
    const uint8_t embedded[] = {'a', 0, 'b', 'c'};
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Text{0, 4, 3}.Get(embedded)), "a");
}

TEST(RecordLayoutTest, NumbersKeepTheirByteOrderWhateverTheHost)
{
    uint8_t b[8] = {};
    Number<uint32_t>{0}.Put(b, 0x11223344u);
    BigEndian<uint32_t>{4}.Put(b, 0x11223344u);
    const uint8_t expected[8] = {0x44, 0x33, 0x22, 0x11, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(0, std::memcmp(b, expected, 8));
    EXPECT_EQ(Number<uint32_t>{0}.Get(b), 0x11223344u);
    EXPECT_EQ(BigEndian<uint32_t>{4}.Get(b), 0x11223344u);
    // Element 1 of two-byte numbers starts at byte 2, where 0x22 and 0x11 lie, read high byte
    // first.
    EXPECT_EQ((Array<uint16_t, 2, std::endian::big>{0}.Get(b, 1)), 0x2211u);
}

TEST(RecordLayoutTest, ConstantAndWriteOnlyFieldsAreNotRead)
{
    struct CSource {
        int value = 0;
        int Value() const { return value; }
    };
    constexpr auto fields = Fields<4>(Constant(Number<uint16_t>{0}, uint16_t{9}), WriteOnly(Number<int16_t>{2}, &CSource::Value));
    CSource source;
    source.value = 5;
    const std::array<uint8_t, 4> b = fields.Encode(source);
    EXPECT_EQ(b, (std::array<uint8_t, 4>{9, 0, 5, 0}));
    CSource read;
    fields.Read(b.data(), read);
    // The record holds 5 here, so 0 means Read skipped the field rather than copied an equal
    // value.
    EXPECT_EQ(read.value, 0);
}

// The check a table makes at compile time, over the extents it would hand it.
TEST(RecordLayoutTest, OverlapCheckFindsFieldsThatShareAByteOrLeaveTheRecord)
{
    struct Case {
        const char* what;
        std::array<Extent, 2> extents;
        bool fits;
    };
    // An extent is an offset and a size, and its end is exclusive: 6 + 2 = 8 fits a record of 8, 7
    // + 2 = 9 does not. A size of 0 is refused even where nothing else lies.
    const Case cases[] = {
        {"adjacent", {{{0, 2}, {2, 2}}}, true},
        {"last byte shared", {{{0, 3}, {2, 2}}}, false},
        {"one inside the other", {{{0, 8}, {2, 2}}}, false},
        {"same offset", {{{4, 1}, {4, 2}}}, false},
        {"ends at the record's end", {{{0, 2}, {6, 2}}}, true},
        {"past the record's end", {{{0, 2}, {7, 2}}}, false},
        {"starts past the end", {{{0, 2}, {9, 1}}}, false},
        {"empty field", {{{0, 2}, {4, 0}}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FitAndDoNotOverlap(8, c.extents), c.fits) << c.what;
    // Tables of two objects sharing one record are checked together.
    struct CHead {
        int count = 0;
    };
    constexpr auto head = Fields<8>(Member(Number<int16_t>{0}, &CHead::count));
    // The head takes bytes 0 and 1, so a float at 2 is clear of it and one at 1 shares a byte.
    static_assert(FitAndDoNotOverlap(8, head, Fields<8>(Number<float>{2})));
    static_assert(!FitAndDoNotOverlap(8, head, Fields<8>(Number<float>{1})));
    static_assert(!Fields<4>(Number<uint32_t>{0}, Number<uint8_t>{3}).FitAndDoNotOverlap());
    static_assert(!Fields<4>(Number<uint32_t>{1}).FitAndDoNotOverlap());
    static_assert(Fields<6>(Number<uint32_t>{0}, Text{4, 2, 1}).FitAndDoNotOverlap());
}

TEST(RecordLayoutTest, ArraysOfNumbersFillBuiltInAndStandardArrays)
{
    struct CPairs {
        int16_t words[3] = {};
        std::array<double, 2> values{};
    };
    constexpr auto fields = Fields<22>(Member(Array<int16_t, 3, std::endian::big>{0}, &CPairs::words),
                                       Member(Array<double, 2>{6}, &CPairs::values));
    static_assert(fields.FitAndDoNotOverlap());
    CPairs in;
    in.words[0] = 1;
    in.words[1] = -1;
    in.words[2] = 0x0203;
    in.values = {0.5, -4.0};
    const std::array<uint8_t, 22> b = fields.Encode(in);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 6), (std::vector<uint8_t>{0, 1, 0xFF, 0xFF, 2, 3}));
    CPairs out;
    fields.Read(b.data(), out);
    // Built-in arrays would compare by address, so the elements are copied into vectors first.
    EXPECT_EQ(std::vector<int16_t>(out.words, out.words + 3), std::vector<int16_t>(in.words, in.words + 3));
    EXPECT_EQ(out.values, in.values);
}

TEST(RecordLayoutTest, RawBytesGoThroughAccessorsAsAnArray)
{
    class CMemo {
    public:
        const std::array<uint8_t, 4>& Bytes() const { return m_bytes; }
        void SetBytes(const std::array<uint8_t, 4>& bytes) { m_bytes = bytes; }

    private:
        std::array<uint8_t, 4> m_bytes{};
    };
    // Four bytes at offset 1 of 6 leave one free on either side, which Encode leaves zero.
    constexpr auto fields = Fields<6>(Accessors(Raw<4>{1}, &CMemo::Bytes, &CMemo::SetBytes));
    CMemo in;
    in.SetBytes({'m', 0, 0xFF, 'o'});
    const std::array<uint8_t, 6> b = fields.Encode(in);
    EXPECT_EQ(b, (std::array<uint8_t, 6>{0, 'm', 0, 0xFF, 'o', 0}));
    CMemo out;
    fields.Read(b.data(), out);
    EXPECT_EQ(out.Bytes(), in.Bytes()); // the NUL inside does not end the bytes
}

} // namespace
