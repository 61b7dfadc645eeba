#include "utility/tarray.h"

#include <climits>

#include "utility/engine_errors.h"
#include "utility/fstring.h"
#include "utility/superfasthash.h"

namespace TArrayDetail
{

unsigned GrowCapacity(unsigned most, size_t needed)
{
	if (needed > UINT_MAX)
	{
		I_FatalError("Array of %zu elements exceeds the 32-bit count", needed);
	}
	size_t capacity = most < 16 ? 16 : size_t(most) + most / 2;
	if (capacity > UINT_MAX)
	{
		capacity = UINT_MAX;
	}
	if (capacity < needed)
	{
		capacity = needed;
	}
	return unsigned(capacity);
}

unsigned MapSizeFor(size_t n)
{
	if (n > (size_t(1) << 31))
	{
		I_FatalError("Map of %zu nodes exceeds the 32-bit count", n);
	}
	unsigned size = 1;
	while (size < n)
	{
		size <<= 1;
	}
	return size;
}

}

hash_t THashTraits<FString>::Hash(const FString& key)
{
	return SuperFastHash(key.GetChars(), key.Len());
}

int THashTraits<FString>::Compare(const FString& left, const FString& right)
{
	// A map's key is usually a copy of the string it is looked up with, and
	// copies share their characters: the common hit needs no walk over them.
	if (left.GetChars() == right.GetChars())
	{
		return 0;
	}
	return strcmp(left.GetChars(), right.GetChars());
}
