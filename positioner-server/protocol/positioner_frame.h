#pragma once
// Frames of the positioner's serial protocol, host to positioner:
//   STX 00 cmd data... checksum ETX
// The checksum is the XOR of address, command and data. Between STX and ETX the five control
// bytes (STX, ETX, ACK, NAK, ESC) go out as ESC followed by the byte + 0x80.

#include <cstdint>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

namespace positioner {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kAddress = 0x00;
constexpr std::uint8_t kCommandQuery = '1';
constexpr std::uint8_t kCommandMove = '3';

// True for the bytes that are escaped on the line.
bool IsControlByte(std::uint8_t b);

// Hundredths of a degree, truncated toward zero (0.29f gives 28: the float lies just below).
std::int32_t EncodeAngleHundredths(float degrees);
// The three low bytes of the encoded angle, least significant first (24-bit two's complement).
void AppendAngle(ByteVector& out, float degrees);
// Three bytes, least significant first, sign from bit 7 of the third, divided by 100.
float DecodeAngle(const std::uint8_t* threeBytes);

std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t count);

// The move frame before escaping (11 bytes).
ByteVector BuildMoveFrame(float azimuth, float elevation);
// Escapes the bytes between the leading STX and the trailing ETX of a frame.
ByteVector EscapeFrame(const ByteVector& frame);
// The move command as it goes on the line.
ByteVector EncodeMoveCommand(float azimuth, float elevation);
// The fixed 12-byte position query, sent as it stands.
const ByteVector& PositionQuery();

// Undoes the escaping: ESC b stands for b + 0x80 (mod 256). A trailing lone ESC is dropped.
ByteVector Unescape(const std::uint8_t* bytes, std::size_t count);

} // namespace positioner
