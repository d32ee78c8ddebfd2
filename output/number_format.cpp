#include "output/number_format.h"

#include <charconv>
#include <cstring>
#include <ios>
#include <locale>
#include <ostream>
#include <string>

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
        const std::to_chars_result r =
            std::to_chars(text, text + sizeof text, v, format, static_cast<int>(io.precision()));
        if (r.ec != std::errc()) return num_put::do_put(out, io, fill, v);
        return CopyText(out, text, r.ptr);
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
    const std::to_chars_result r =
        std::to_chars(first, first + kDoubleText, value,
                      static_cast<std::chars_format>(float_format_), precision_);
    used_ += static_cast<std::size_t>(r.ptr - first);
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
    used_ += static_cast<std::size_t>(std::to_chars(first, first + 24, value).ptr - first);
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

BufferedText& BufferedText::operator<<(char c)
{
    *Room(1) = c;
    ++used_;
    return *this;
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
