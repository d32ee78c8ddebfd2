// Fixed-width little-endian numbers, the unit of every binary file the
// program reads or writes: 4-byte integers and 8-byte IEEE doubles, byte by
// byte, whatever the host's own byte order.
#pragma once

#include <cstdint>
#include <iosfwd>

// The number whose little-endian bytes start at `bytes` (the caller checks
// that 4 or 8 bytes are there).
std::int32_t Int32FromLittleEndian(const unsigned char* bytes);
double DoubleFromLittleEndian(const unsigned char* bytes);

void WriteLittleEndianInt32(std::ostream& os, std::int32_t value);
void WriteLittleEndianDouble(std::ostream& os, double value);
// False when the stream fails or ends before the 8 bytes.
bool ReadLittleEndianDouble(std::istream& is, double& value);
