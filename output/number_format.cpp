#include "output/number_format.h"

#include <charconv>
#include <ios>
#include <locale>
#include <ostream>
#include <string>

namespace
{
using Iterator = std::ostreambuf_iterator<char>;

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
    Iterator do_put(Iterator out, std::ios_base& io, char fill,
                    unsigned long long v) const override
    {
        return PlainInteger(io) ? Copy(out, v) : num_put::do_put(out, io, fill, v);
    }
    Iterator do_put(Iterator out, std::ios_base& io, char fill, double v) const override
    {
        std::chars_format format;
        if (!PlainFloat(io, format)) return num_put::do_put(out, io, fill, v);
        char text[400];  // a fixed double of 308 digits and its precision
        const std::streamsize precision = io.precision();
        if (precision < 0 || precision > 60) return num_put::do_put(out, io, fill, v);
        const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, format,
                                                     static_cast<int>(precision));
        if (r.ec != std::errc()) return num_put::do_put(out, io, fill, v);
        return CopyText(out, text, r.ptr);
    }

private:
    // Decimal, no sign for positive numbers, no field width.
    static bool PlainInteger(const std::ios_base& io)
    {
        const std::ios_base::fmtflags f = io.flags();
        const std::ios_base::fmtflags base = f & std::ios_base::basefield;
        return (base == std::ios_base::dec || base == 0) && !(f & std::ios_base::showpos) &&
               io.width() == 0;
    }
    // Scientific, fixed or general notation without showpos, showpoint,
    // uppercase or a field width.
    static bool PlainFloat(const std::ios_base& io, std::chars_format& format)
    {
        const std::ios_base::fmtflags f = io.flags();
        if (f & (std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase))
            return false;
        if (io.width() != 0) return false;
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
