// The TXT record reader on any bytes, as any device on the network may
// send them. Every entry it gives must be one the writer can write again,
// the written record must read back the same, and the log form of what it
// read must stay one line.

#include <cstdlib>

#include "multiplayer/txt_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const TXTDictionary dictionary = DecodeTXTRecord(std::span(data, size));
	for (const auto& [key, value] : dictionary)
	{
		if (key.empty() || key.find('=') != std::string::npos || key.size() + 1 + value.size() > MaxTXTEntrySize)
			abort();
	}
	if (DecodeTXTRecord(EncodeTXTRecord(dictionary)) != dictionary)
		abort();
	const std::string line = DescribeTXTDictionary(dictionary);
	for (const char character : line)
	{
		if (uint8_t(character) < 0x20 || character == 0x7F)
			abort();
	}
	return 0;
}
