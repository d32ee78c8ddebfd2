// Number texts of the files exchanged with the outside reservoir simulators:
// the numbers in file names, the fixed-decimal mantissas and the values of an
// ECLIPSE restart array.
#pragma once

#include <string>

// The value in the general format with 6 significant digits, lengthened to
// width characters: with leading zeros a "0" goes in front (after the minus
// sign of a negative number); without, a "." is appended when the text has
// none, else a "0". (7, 4, true) gives "0007", (5, 3, false) "5.0".
std::string NumberToPaddedString(double value, int width, bool leading_zeros);

// 10^-n floor(10^n x + 0.5).
double RoundToDecimals(double x, int n);

// x = mantissa 10^exponent with n significant digits and |mantissa| in
// [0.1, 1), or 1 when the digits round up (0.999999999 gives 1 and 0).
struct SignificantDigits
{
    double mantissa = 0.0;
    int exponent = 0;
};
// A value that is not finite ends the run (its scaling would not end).
SignificantDigits RoundToSignificantDigits(double x, int n);

// The value in the general format with precision n + 5. Padded (integers):
// zeros in front, after a leading minus, up to n characters ((-3, 3) gives
// "-03"). Not padded: exactly n decimals, rounded when there are more
// ((0.123456784, 8) gives "0.12345678", (1, 8) "1.00000000").
std::string NumberToFixedString(double x, int n, bool padded);

// One value of an ECLIPSE restart array: three blanks, the mantissa with
// eight decimals, "E" and the signed exponent of at least two digits
// ("   0.12345678E+03", "   0.50000000E-01").
std::string RestartValueText(double value);
