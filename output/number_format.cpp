#include "output/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <locale>
#include <ostream>
#include <string>
#include <type_traits>

namespace
{
using Iterator = std::ostreambuf_iterator<char>;

// Decimal, no sign for positive numbers, no field width.
bool PlainInteger(const std::ios_base& io)
{
    const std::ios_base::fmtflags f = io.flags();
    const std::ios_base::fmtflags base = f & std::ios_base::basefield;
    return (base == std::ios_base::dec || base == 0) && !(f & std::ios_base::showpos) &&
           io.width() == 0;
}

// Scientific, fixed or general notation without showpos, showpoint,
// uppercase or a field width, at a precision of 0 to 60.
bool PlainFloat(const std::ios_base& io, std::chars_format& format)
{
    const std::ios_base::fmtflags f = io.flags();
    if (f & (std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase))
        return false;
    if (io.width() != 0 || io.precision() < 0 || io.precision() > 60) return false;
    const std::ios_base::fmtflags notation = f & std::ios_base::floatfield;
    if (notation == std::ios_base::scientific)
        format = std::chars_format::scientific;
    else if (notation == std::ios_base::fixed)
        format = std::chars_format::fixed;
    else if (notation == std::ios_base::fmtflags(0))
        format = std::chars_format::general;
    else  // hexadecimal floating point
        return false;
    return true;
}

// Room for a fixed double of 308 digits and its precision.
constexpr std::size_t kDoubleText = 400;

// The decimal digits of an integer as std::to_chars writes them (a '-'
// before a negative one), two digits at a time; the end of the text. The
// result files hold millions of node numbers.
template <class Integer>
char* DecimalText(char* out, Integer value)
{
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    using Unsigned = std::make_unsigned_t<Integer>;
    Unsigned magnitude = static_cast<Unsigned>(value);
    if constexpr (std::is_signed_v<Integer>)
        if (value < 0)
        {
            *out++ = '-';
            magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
        }
    char digits[24];
    char* p = digits + sizeof digits;
    while (magnitude >= 100)
    {
        const unsigned pair = static_cast<unsigned>(magnitude % 100);
        magnitude /= 100;
        p -= 2;
        std::memcpy(p, kPairs + 2 * pair, 2);
    }
    if (magnitude >= 10)
    {
        p -= 2;
        std::memcpy(p, kPairs + 2 * magnitude, 2);
    }
    else
        *--p = static_cast<char>('0' + magnitude);
    const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - p);
    std::memcpy(out, p, n);
    return out + n;
}

// The scientific text of a whole number of at most precision + 1 digits
// (below 2^53 in magnitude): its digits are exact, so the text is its digits
// padded with zeros, which is what the general conversion gives, at a
// fraction of its cost (coordinates and counts are often whole numbers).
// Null for any other value, which takes the general conversion.
char* WholeNumberScientific(char* out, double value, int precision)
{
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    if (!(std::fabs(value) < kExactLimit) || value != std::trunc(value)) return nullptr;
    std::uint64_t m = static_cast<std::uint64_t>(std::fabs(value));
    char digits[20];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (count > precision + 1) return nullptr;
    const int exponent = value == 0.0 ? 0 : count - 1;
    if (std::signbit(value)) *out++ = '-';
    *out++ = digits[count - 1];
    if (precision > 0)
    {
        *out++ = '.';
        for (int k = count - 2; k >= 0; --k) *out++ = digits[k];
        for (int k = count - 1; k < precision; ++k) *out++ = '0';
    }
    *out++ = 'e';
    *out++ = '+';
    if (exponent < 10) *out++ = '0';
    if (exponent >= 10) *out++ = static_cast<char>('0' + exponent / 10);
    *out++ = static_cast<char>('0' + exponent % 10);
    return out;
}

// The double in the notation and precision; the end of the text, null when
// it does not fit.
char* FormatDouble(char* first, char* last, double value, std::chars_format format, int precision)
{
    if (format == std::chars_format::scientific && last - first >= 32)
        if (char* end = WholeNumberScientific(first, value, precision)) return end;
    const std::to_chars_result r = std::to_chars(first, last, value, format, precision);
    return r.ec == std::errc() ? r.ptr : nullptr;
}

class ToCharsNumPut : public std::num_put<char, Iterator>
{
protected:
    Iterator do_put(Iterator out, std::ios_base& io, char fill, long v) const override
    {
        return PlainInteger(io) ? Copy(out, v) : num_put::do_put(out, io, fill, v);
    }
    Iterator do_put(Iterator out, std::ios_base& io, char fill, unsigned long v) const override
    {
        return PlainInteger(io) ? Copy(out, v) : num_put::do_put(out, io, fill, v);
    }
    Iterator do_put(Iterator out, std::ios_base& io, char fill, long long v) const override
    {
        return PlainInteger(io) ? Copy(out, v) : num_put::do_put(out, io, fill, v);
    }
    Iterator do_put(Iterator out, std::ios_base& io, char fill, unsigned long long v) const override
    {
        return PlainInteger(io) ? Copy(out, v) : num_put::do_put(out, io, fill, v);
    }
    Iterator do_put(Iterator out, std::ios_base& io, char fill, double v) const override
    {
        std::chars_format format;
        if (!PlainFloat(io, format)) return num_put::do_put(out, io, fill, v);
        char text[kDoubleText];
        char* end = FormatDouble(text, text + sizeof text, v, format, static_cast<int>(io.precision()));
        if (!end) return num_put::do_put(out, io, fill, v);
        return CopyText(out, text, end);
    }

private:
    template <class Integer>
    static Iterator Copy(Iterator out, Integer v)
    {
        char text[24];
        const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
        return CopyText(out, text, r.ptr);
    }
    static Iterator CopyText(Iterator out, const char* first, const char* last)
    {
        for (; first != last; ++first) *out++ = *first;
        return out;
    }
};

// The stream's locale formats numbers as the "C" locale does.
bool FormatsLikeTheCLocale(const std::locale& locale)
{
    const std::numpunct<char>& punctuation = std::use_facet<std::numpunct<char>>(locale);
    return punctuation.decimal_point() == '.' && punctuation.grouping().empty();
}
}  // namespace

void UseFastNumberFormatting(std::ostream& os)
{
    const std::locale locale = os.getloc();
    if (!FormatsLikeTheCLocale(locale)) return;
    os.imbue(std::locale(locale, new ToCharsNumPut));
}

BufferedText::BufferedText(std::ostream& os) : os_(os)
{
    std::chars_format format = std::chars_format::general;
    plain_float_ = PlainFloat(os, format) && FormatsLikeTheCLocale(os.getloc());
    plain_integer_ = PlainInteger(os) && FormatsLikeTheCLocale(os.getloc());
    float_format_ = static_cast<int>(format);
    precision_ = static_cast<int>(os.precision());
}

BufferedText::~BufferedText()
{
    Flush();
}

void BufferedText::Flush()
{
    if (used_ > 0) os_.write(buffer_, static_cast<std::streamsize>(used_));
    used_ = 0;
}

char* BufferedText::Room(std::size_t n)
{
    if (used_ + n > kSize) Flush();
    return buffer_ + used_;
}

BufferedText& BufferedText::operator<<(double value)
{
    if (!plain_float_)
    {
        Flush();
        os_ << value;
        return *this;
    }
    char* first = Room(kDoubleText);
    char* end = FormatDouble(first, first + kDoubleText, value,
                             static_cast<std::chars_format>(float_format_), precision_);
    if (!end)
    {
        Flush();
        os_ << value;
        return *this;
    }
    used_ += static_cast<std::size_t>(end - first);
    return *this;
}

template <class Integer>
BufferedText& BufferedText::Put(Integer value)
{
    if (!plain_integer_)
    {
        Flush();
        os_ << value;
        return *this;
    }
    char* first = Room(24);
    used_ += static_cast<std::size_t>(DecimalText(first, value) - first);
    return *this;
}

BufferedText& BufferedText::operator<<(long long value)
{
    return Put(value);
}

BufferedText& BufferedText::operator<<(unsigned long long value)
{
    return Put(value);
}

BufferedText& BufferedText::operator<<(const char* text)
{
    Bytes(text, std::strlen(text));
    return *this;
}

void BufferedText::Bytes(const void* bytes, std::size_t n)
{
    if (n > kSize)
    {
        Flush();
        os_.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
        return;
    }
    std::memcpy(Room(n), bytes, n);
    used_ += n;
}
