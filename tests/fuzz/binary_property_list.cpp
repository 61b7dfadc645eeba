// The binary property-list reader on any bytes. What it reads must write
// back, and that writing must read again into the same bytes once more: a
// value the reader accepts is one the store can keep.

#include <cstdlib>

#include "shared/plist/binary_property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string error;
	const auto value = ReadBinaryPropertyList(std::span(data, size), &error);
	if (!value)
	{
		if (error.rfind("unreadable property list: ", 0) != 0)
			abort();
		return 0;
	}
	const auto written = WriteBinaryPropertyList(*value);
	if (!written)
		abort();
	const auto again = ReadBinaryPropertyList(*written);
	if (!again || WriteBinaryPropertyList(*again) != written)
		abort();
	return 0;
}
