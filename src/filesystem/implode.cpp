// Implode: LZ77 with Shannon-Fano coded literals, lengths and distances.

#include "filesystem/zip_exploder.h"

#include <algorithm>

namespace FileSys
{

namespace
{

uint16_t ReverseBits16(uint16_t code)
{
	uint16_t result = 0;
	for (int i = 0; i < 16; i++)
	{
		result = uint16_t((result << 1) | (code & 1));
		code >>= 1;
	}
	return result;
}

}

bool FZipExploder::buildercmp(const TableBuilder& a, const TableBuilder& b)
{
	if (a.Length != b.Length) return a.Length < b.Length;
	return a.Value < b.Value;
}

unsigned FZipExploder::InitTable(Table& table, int count)
{
	unsigned start = unsigned(table.size());
	table.resize(table.size() + count, HuffNode{ 0, 0, 0 });
	return start;
}

void FZipExploder::InsertCode(Table& table, int position, int bits, uint16_t code, int length, uint8_t value)
{
	int tableStart = position;
	position = tableStart + (code & ((1 << bits) - 1));
	while (bits < length)
	{
		if (table[position].ChildTable != 0)
		{
			tableStart = table[position].ChildTable;
		}
		else
		{
			tableStart = int(InitTable(table, 16));
			table[position] = HuffNode{ 0, uint8_t(bits), uint16_t(tableStart) };
		}
		length -= bits;
		code >>= bits;
		bits = 4;
		position = tableStart + (code & 15);
	}
	// Only the code's own bits pick the first slot; stray bits above them
	// (from a malformed tree) must not move the fill outside this table.
	int first = tableStart + (code & ((1 << length) - 1));
	for (int slot = first; slot < tableStart + (1 << bits); slot += 1 << length)
	{
		table[slot].Value = value;
		table[slot].Length = uint8_t(length);
	}
}

void FZipExploder::BuildDecoder(Table& table, TableBuilder* codes, int count)
{
	std::sort(codes, codes + count, buildercmp);

	// Longest codes get the smallest values; the stream sends each code
	// starting from its most significant bit.
	uint16_t code = 0;
	uint16_t step = 0;
	int lastLength = 0;
	for (int i = count - 1; i >= 0; i--)
	{
		code = uint16_t(code + step);
		if (codes[i].Length != lastLength)
		{
			lastLength = codes[i].Length;
			step = uint16_t(1u << (16 - lastLength));
		}
		codes[i].Code = ReverseBits16(code);
	}

	table.clear();
	InitTable(table, 256);
	for (int i = 0; i < count; i++)
	{
		InsertCode(table, 0, 8, codes[i].Code, codes[i].Length, codes[i].Value);
	}
}

int FZipExploder::DecodeSF(Table& table, int expected)
{
	TableBuilder codes[256];
	int descriptionBytes = int(bits.GetBits(8)) + 1;
	int total = 0;
	for (int i = 0; i < descriptionBytes; i++)
	{
		uint32_t entry = bits.GetBits(8);
		int count = int(entry >> 4) + 1;
		uint8_t length = uint8_t((entry & 15) + 1);
		for (int j = 0; j < count; j++, total++)
		{
			if (total < expected)
			{
				codes[total] = TableBuilder{ uint8_t(total), length, 0 };
			}
		}
	}
	if (total != expected) return 1;
	BuildDecoder(table, codes, expected);
	return 0;
}

int FZipExploder::DecodeSFValue(const Table& table)
{
	// Child tables always lie behind their parent slot, so this walk ends.
	unsigned position = 0;
	int width = 8;
	for (;;)
	{
		const HuffNode& node = table[position + bits.PeekBits(width)];
		bits.DropBits(node.Length);
		if (node.ChildTable == 0) return node.Value;
		position = node.ChildTable;
		width = 4;
	}
}

int FZipExploder::Explode(uint8_t* out, uint32_t outsize, FileReader& in, uint32_t insize, int flags)
{
	bits.Reset(in, insize);
	uint32_t minMatchLength = 2;
	if (flags & 4)
	{
		if (DecodeSF(LiteralDecoder, 256) != 0) return 1;
		minMatchLength = 3;
	}
	if (DecodeSF(LengthDecoder, 64) != 0) return 1;
	if (DecodeSF(DistanceDecoder, 64) != 0) return 1;

	const int lowDistanceBits = (flags & 2) ? 7 : 6;
	uint32_t position = 0;
	while (position < outsize)
	{
		// Past the input's end zeros would decode as matches for as long as
		// the declared size lasts.
		if (bits.RanOut()) return 1;
		if (bits.GetBits(1))
		{
			out[position++] = uint8_t((flags & 4) ? DecodeSFValue(LiteralDecoder) : bits.GetBits(8));
			continue;
		}
		uint32_t lowDistance = bits.GetBits(lowDistanceBits);
		uint32_t distance = (uint32_t(DecodeSFValue(DistanceDecoder)) << lowDistanceBits) | lowDistance;
		uint32_t length = uint32_t(DecodeSFValue(LengthDecoder));
		if (length == 63) length += bits.GetBits(8);
		length += minMatchLength;
		if (length > outsize - position) return 1;

		// A match may reach back before the first byte; that part reads as
		// zeros, and overlapping matches repeat the bytes they produce.
		int64_t source = int64_t(position) - int64_t(distance) - 1;
		for (uint32_t i = 0; i < length; i++, source++)
		{
			out[position++] = source < 0 ? 0 : out[source];
		}
	}
	return bits.RanOut() ? 1 : 0;
}

}
