/*
 * Converts between host numbers and little-endian bytes by shifting an unsigned integer, so the
 * host's byte order plays no part; memcpy then moves the bit pattern to or from the signed or
 * floating type.
 */
#include "control/base/little_endian.h"

#include <cstring>
#include <istream>
#include <ostream>

std::int32_t Int32FromLittleEndian(const unsigned char* bytes)
{
    std::uint32_t bits = 0;
    // The cast comes before the shift because a promoted int cannot hold a byte of 0x80 or more
    // shifted by 24. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes[b]) << (8 * b);
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double DoubleFromLittleEndian(const unsigned char* bytes)
{
    std::uint64_t bits = 0;
    for (int b = 0; b < 8; ++b) bits |= static_cast<std::uint64_t>(bytes[b]) << (8 * b);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteLittleEndianInt32(std::ostream& os, std::int32_t value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[4];
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    os.write(bytes, sizeof bytes);
}

void WriteLittleEndianDouble(std::ostream& os, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    for (int b = 0; b < 8; ++b) bytes[b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    os.write(bytes, sizeof bytes);
}

bool ReadLittleEndianDouble(std::istream& is, double& value)
{
    unsigned char bytes[8];
    // value keeps its old content when fewer than 8 bytes arrive.
    if (!is.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    value = DoubleFromLittleEndian(bytes);
    return true;
}
