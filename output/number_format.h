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

#include <iosfwd>

// Installs the formatting on the stream, unless its locale formats numbers
// other than the "C" locale does (another decimal point, digit grouping).
void UseFastNumberFormatting(std::ostream& os);
