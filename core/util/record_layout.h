#pragma once
// A binary record declared once, as a table of its fields: where each field lies, how it is
// stored (a fixed-width number in little- or big-endian order, NUL-padded text, raw bytes, an
// array of numbers) and which member or accessor pair of the object holds it. Reading
// (bytes -> object), writing (object -> bytes) and the check that the fields fit the record and
// do not overlap all follow from that one table:
//
//     constexpr auto kRecordFields = record_layout::Fields<288>(
//         record_layout::Member(record_layout::Text{0, 260, 260}, &CRecord::m_strPath),
//         record_layout::Member(record_layout::Number<int16_t>{260}, &CRecord::m_nState), ...);
//     static_assert(kRecordFields.FitAndDoNotOverlap());
//     kRecordFields.Read(bytes, record);   kRecordFields.Write(record, bytes);
//
// A record that keeps its raw bytes lists its fields without members and reads them one at a
// time through the field (`kScanNumber.Get(m_bytes)`).

#include "core/util/byte_order.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>

namespace record_layout {

// The bytes a field covers.
struct Extent {
    size_t offset;
    size_t width;
};

// A number stored in sizeof(Stored) bytes in the given order.
template <typename Stored, std::endian Order = std::endian::little>
struct Number {
    static_assert(std::is_arithmetic_v<Stored>);
    using Value = Stored;
    size_t offset;

    constexpr Extent Where() const { return {offset, sizeof(Stored)}; }
    Stored Get(const uint8_t* record) const { return byte_order::Get<Stored, Order>(record + offset); }
    void Put(uint8_t* record, Stored value) const { byte_order::Put<Stored, Order>(record + offset, value); }

    // Into and out of a member of another arithmetic or enum type, as static_cast converts.
    template <typename M>
    void Read(const uint8_t* record, M& member) const { member = static_cast<M>(Get(record)); }
    template <typename M>
    void Write(uint8_t* record, const M& member) const { Put(record, static_cast<Stored>(member)); }
};

template <typename Stored>
using BigEndian = Number<Stored, std::endian::big>;

// Text in a field of `width` bytes: read up to the first NUL or the field's end; written cut to
// `maxChars` characters and NUL-padded to the field's end (maxChars == width leaves no room for
// a terminating NUL, as some formats do).
struct Text {
    using Value = std::string;
    size_t offset;
    size_t width;
    size_t maxChars;

    constexpr Extent Where() const { return {offset, width}; }
    std::string Get(const uint8_t* record) const { return byte_order::GetText(record + offset, width); }
    void Put(uint8_t* record, const std::string& text) const
    {
        byte_order::PutText(record + offset, width, text, maxChars);
    }

    void Read(const uint8_t* record, std::string& member) const { member = Get(record); }
    void Write(uint8_t* record, const std::string& member) const { Put(record, member); }
};

// N bytes copied as they are (a char or byte array of the object).
template <size_t N>
struct Raw {
    using Value = std::array<uint8_t, N>;
    size_t offset;

    constexpr Extent Where() const { return {offset, N}; }
    template <typename Array>
    void Read(const uint8_t* record, Array& member) const
    {
        static_assert(sizeof(member) == N && std::is_trivially_copyable_v<Array>);
        std::memcpy(&member, record + offset, N);
    }
    template <typename Array>
    void Write(uint8_t* record, const Array& member) const
    {
        static_assert(sizeof(member) == N && std::is_trivially_copyable_v<Array>);
        std::memcpy(record + offset, &member, N);
    }
};

// N numbers one after another, each as Number<Stored, Order>.
template <typename Stored, size_t N, std::endian Order = std::endian::little>
struct Array {
    using Element = Number<Stored, Order>;
    size_t offset;

    constexpr Extent Where() const { return {offset, N * sizeof(Stored)}; }
    constexpr Element At(size_t i) const { return Element{offset + i * sizeof(Stored)}; }
    Stored Get(const uint8_t* record, size_t i) const { return At(i).Get(record); }
    void Put(uint8_t* record, size_t i, Stored value) const { At(i).Put(record, value); }

    // Into and out of an array member (std::array or a built-in array) of N elements.
    template <typename Container>
    void Read(const uint8_t* record, Container& member) const
    {
        static_assert(sizeof(member) / sizeof(member[0]) == N);
        for (size_t i = 0; i < N; ++i) At(i).Read(record, member[i]);
    }
    template <typename Container>
    void Write(uint8_t* record, const Container& member) const
    {
        static_assert(sizeof(member) / sizeof(member[0]) == N);
        for (size_t i = 0; i < N; ++i) At(i).Write(record, member[i]);
    }
};

// A field held by a data member of the record's object.
template <typename Field, typename Object, typename M>
struct MemberField {
    Field field;
    M Object::*member;

    constexpr Extent Where() const { return field.Where(); }
    void Read(const uint8_t* record, Object& object) const { field.Read(record, object.*member); }
    void Write(uint8_t* record, const Object& object) const { field.Write(record, object.*member); }
};

template <typename Field, typename Object, typename M>
constexpr MemberField<Field, Object, M> Member(Field field, M Object::*member)
{
    return {field, member};
}

// A field reached through a getter and a setter (member functions or callables taking the
// object); the setter is handed the stored value.
template <typename Field, typename Getter, typename Setter>
struct AccessorField {
    Field field;
    Getter get;
    Setter set;

    constexpr Extent Where() const { return field.Where(); }
    template <typename Object>
    void Read(const uint8_t* record, Object& object) const
    {
        typename Field::Value value{};
        field.Read(record, value);
        std::invoke(set, object, value);
    }
    template <typename Object>
    void Write(uint8_t* record, const Object& object) const
    {
        field.Write(record, std::invoke(get, object));
    }
};

template <typename Field, typename Getter, typename Setter>
constexpr AccessorField<Field, Getter, Setter> Accessors(Field field, Getter get, Setter set)
{
    return {field, get, set};
}

// A field only written, from a getter (its bytes are ignored on reading).
template <typename Field, typename Getter>
struct WrittenField {
    Field field;
    Getter get;

    constexpr Extent Where() const { return field.Where(); }
    template <typename Object>
    void Read(const uint8_t*, Object&) const {}
    template <typename Object>
    void Write(uint8_t* record, const Object& object) const { field.Write(record, std::invoke(get, object)); }
};

template <typename Field, typename Getter>
constexpr WrittenField<Field, Getter> WriteOnly(Field field, Getter get)
{
    return {field, get};
}

// A field that always holds the same value when written (its bytes are ignored on reading).
template <typename Field>
struct ConstantField {
    Field field;
    typename Field::Value value;

    constexpr Extent Where() const { return field.Where(); }
    template <typename Object>
    void Read(const uint8_t*, Object&) const {}
    template <typename Object>
    void Write(uint8_t* record, const Object&) const { field.Write(record, value); }
};

template <typename Field>
constexpr ConstantField<Field> Constant(Field field, typename Field::Value value)
{
    return {field, value};
}

// Every extent inside [0, size) and no two sharing a byte.
template <size_t N>
constexpr bool FitAndDoNotOverlap(size_t size, const std::array<Extent, N>& extents)
{
    for (size_t i = 0; i < N; ++i) {
        if (extents[i].width == 0 || extents[i].offset > size || extents[i].width > size - extents[i].offset)
            return false;
        for (size_t j = i + 1; j < N; ++j) {
            const Extent& a = extents[i];
            const Extent& b = extents[j];
            if (a.offset < b.offset + b.width && b.offset < a.offset + a.width) return false;
        }
    }
    return true;
}

// The table of a record of Size bytes.
template <size_t Size, typename... F>
class Table {
public:
    static constexpr size_t kSize = Size;

    constexpr explicit Table(F... fields) : m_fields(fields...) {}

    constexpr std::array<Extent, sizeof...(F)> Extents() const
    {
        return std::apply([](const auto&... f) { return std::array<Extent, sizeof...(F)>{f.Where()...}; }, m_fields);
    }

    constexpr bool FitAndDoNotOverlap() const { return record_layout::FitAndDoNotOverlap(Size, Extents()); }

    // Each field from the record's bytes into the object; bytes outside the fields are not looked at.
    template <typename Object>
    void Read(const uint8_t* record, Object& object) const
    {
        std::apply([&](const auto&... f) { (f.Read(record, object), ...); }, m_fields);
    }

    // Each field from the object into the record's bytes; bytes outside the fields are left as they are.
    template <typename Object>
    void Write(const Object& object, uint8_t* record) const
    {
        std::apply([&](const auto&... f) { (f.Write(record, object), ...); }, m_fields);
    }

    // The whole record: the fields, every other byte 0.
    template <typename Object>
    std::array<uint8_t, Size> Encode(const Object& object) const
    {
        std::array<uint8_t, Size> bytes{};
        Write(object, bytes.data());
        return bytes;
    }

private:
    std::tuple<F...> m_fields;
};

template <size_t Size, typename... F>
constexpr Table<Size, F...> Fields(F... fields)
{
    return Table<Size, F...>(fields...);
}

// For a record whose fields come from more than one object, each with its table: together they
// fit the record and share no byte.
template <typename... T>
constexpr bool FitAndDoNotOverlap(size_t size, const T&... tables)
{
    constexpr size_t count = (std::tuple_size_v<decltype(tables.Extents())> + ...);
    std::array<Extent, count> all{};
    size_t n = 0;
    ([&] {
        for (const Extent& e : tables.Extents()) all[n++] = e;
    }(), ...);
    return FitAndDoNotOverlap(size, all);
}

} // namespace record_layout
