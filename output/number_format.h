// Number formatting of the result writers through std::to_chars.
//
// A stream formats every number through its locale's num_put, which for a
// double runs the C library's general conversion (printf's path with its
// multi-precision arithmetic). The result files hold millions of numbers;
// a writer hands its stream to UseFastNumberFormatting once after opening
// it, and from then on the stream formats decimal integers and doubles in
// scientific, fixed and general notation through std::to_chars, which gives
// the same characters (it is specified as printf's conversion in the "C"
// locale, as the stream's is). Numbers under other flags (showpos, a field
// width, hexadecimal, ...) keep the stream's own formatting.
#pragma once

#include <cstddef>
#include <iosfwd>

// Installs the formatting on the stream, unless its locale formats numbers
// other than the "C" locale does (another decimal point, digit grouping).
void UseFastNumberFormatting(std::ostream& os);

// The text of one stretch of a result file, gathered in a buffer and handed
// to the stream in blocks of kilobytes: the numbers are those the stream
// formats (the same characters as UseFastNumberFormatting gives), without
// the stream's work for every value. Numbers take the stream's notation and
// precision; under flags that the formatting above does not cover they go
// through the stream. Raw bytes (the appended data of VTK files) share the
// buffer. The rest is handed over when the object ends.
class BufferedText
{
public:
    explicit BufferedText(std::ostream& os);
    ~BufferedText();
    BufferedText(const BufferedText&) = delete;
    BufferedText& operator=(const BufferedText&) = delete;

    BufferedText& operator<<(double value);
    BufferedText& operator<<(long long value);
    BufferedText& operator<<(unsigned long long value);
    BufferedText& operator<<(long value) { return *this << static_cast<long long>(value); }
    BufferedText& operator<<(unsigned long value)
    {
        return *this << static_cast<unsigned long long>(value);
    }
    BufferedText& operator<<(int value) { return *this << static_cast<long long>(value); }
    BufferedText& operator<<(unsigned value)
    {
        return *this << static_cast<unsigned long long>(value);
    }
    BufferedText& operator<<(char c)
    {
        if (used_ == kSize) Flush();
        buffer_[used_++] = c;
        return *this;
    }
    BufferedText& operator<<(const char* text);
    // n bytes as they are.
    void Bytes(const void* bytes, std::size_t n);
    // Everything gathered so far into the stream.
    void Flush();

private:
    // Room for n more characters.
    char* Room(std::size_t n);
    template <class Integer>
    BufferedText& Put(Integer value);

    std::ostream& os_;
    bool plain_float_;    // the stream's float flags are formatted here
    bool plain_integer_;  // and so are its integer flags
    int float_format_;    // std::chars_format of the stream's notation
    int precision_;
    static constexpr std::size_t kSize = 1 << 16;
    char buffer_[kSize];
    std::size_t used_ = 0;
};
