#include "utility/natural_compare.h"

namespace
{

// ASCII only: bytes of 0x80 and above are parts of UTF-8 characters and must
// never be skipped or treated as digits, whatever the locale says.
inline bool IsSpace(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

inline char ToUpper(char c)
{
	return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Digit runs with a leading zero read like fractions: "007" < "08".
int CompareLeftAligned(const char* a, const char* b)
{
	for (;; ++a, ++b)
	{
		bool digitA = IsDigit(*a), digitB = IsDigit(*b);
		if (!digitA && !digitB) return 0;
		if (!digitA) return -1;
		if (!digitB) return 1;
		if (*a < *b) return -1;
		if (*a > *b) return 1;
	}
}

// Whole numbers: the longer run is larger, else the first differing digit.
int CompareRightAligned(const char* a, const char* b)
{
	int bias = 0;
	for (;; ++a, ++b)
	{
		bool digitA = IsDigit(*a), digitB = IsDigit(*b);
		if (!digitA && !digitB) return bias;
		if (!digitA) return -1;
		if (!digitB) return 1;
		if (bias == 0 && *a != *b)
		{
			bias = *a < *b ? -1 : 1;
		}
	}
}

int Compare(const char* a, const char* b, bool foldCase)
{
	for (;;)
	{
		while (IsSpace(*a)) ++a;
		while (IsSpace(*b)) ++b;

		char ca = *a, cb = *b;
		if (IsDigit(ca) && IsDigit(cb))
		{
			int result = (ca == '0' || cb == '0') ? CompareLeftAligned(a, b) : CompareRightAligned(a, b);
			if (result != 0) return result;
		}
		if (ca == 0 && cb == 0) return 0;
		if (foldCase)
		{
			ca = ToUpper(ca);
			cb = ToUpper(cb);
		}
		// Signed on purpose: UTF-8 lead bytes sort before all ASCII.
		signed char sa = static_cast<signed char>(ca), sb = static_cast<signed char>(cb);
		if (sa < sb) return -1;
		if (sa > sb) return 1;
		++a;
		++b;
	}
}

}

int NaturalCompare(const char* a, const char* b)
{
	return Compare(a, b, false);
}

int NaturalCompareNoCase(const char* a, const char* b)
{
	return Compare(a, b, true);
}
