// Shrink: LZW with codes of 9 to 13 bits, explicit code-size increases and
// partial clearing of the leaf codes.

#include "filesystem/zip_exploder.h"

#include <memory>

namespace FileSys
{

namespace
{

constexpr int MaxCodes = 8192;
constexpr int MaxCodeSize = 13;
constexpr uint16_t ControlCode = 256;
constexpr uint16_t FreeCode = 0x2000;
constexpr uint16_t MarkBit = 0x4000;
constexpr uint16_t CodeMask = 0x1FFF;

struct ShrinkTables
{
	uint16_t parent[MaxCodes];
	uint8_t value[MaxCodes];
	uint8_t stack[MaxCodes];
};

void PartialClear(ShrinkTables& tables)
{
	// Codes that still have children stay; leaves become free.
	for (int code = ControlCode + 1; code < MaxCodes; code++)
	{
		if (tables.parent[code] & FreeCode) continue;
		int parentCode = tables.parent[code] & CodeMask;
		if (parentCode > ControlCode) tables.parent[parentCode] |= MarkBit;
	}
	for (int code = ControlCode + 1; code < MaxCodes; code++)
	{
		if (tables.parent[code] & MarkBit) tables.parent[code] &= uint16_t(~MarkBit);
		else tables.parent[code] = FreeCode;
	}
}

}

int ShrinkLoop(uint8_t* out, uint32_t outsize, FileReader& in, uint32_t insize)
{
	auto tables = std::make_unique<ShrinkTables>();
	for (int code = 0; code < 256; code++)
	{
		tables->parent[code] = ControlCode;
		tables->value[code] = uint8_t(code);
	}
	tables->parent[ControlCode] = 0;
	tables->value[ControlCode] = 0;
	for (int code = ControlCode + 1; code < MaxCodes; code++)
	{
		tables->parent[code] = FreeCode;
		tables->value[code] = 0;
	}

	if (outsize == 0) return 0;
	ZipBitInput bits;
	bits.Reset(in, insize);

	int codeSize = 9;
	uint32_t previous = bits.GetBits(codeSize);
	uint32_t position = 0;
	out[position++] = uint8_t(previous);
	int lastAssigned = ControlCode;

	while (position < outsize)
	{
		// Past the input's end zeros would decode as literal zeros.
		if (bits.RanOut()) return 1;
		uint32_t code = bits.GetBits(codeSize);
		if (code == ControlCode)
		{
			uint32_t control = bits.GetBits(codeSize);
			if (control == 1)
			{
				// Damaged data asking for more than 13 bits ends the member.
				if (++codeSize > MaxCodeSize) break;
			}
			else if (control == 2)
			{
				PartialClear(*tables);
				lastAssigned = ControlCode;
			}
			continue;
		}

		// The string comes out last character first. A code that is not yet
		// defined is the one this step defines: the previous string plus its
		// own first character, which goes to the bottom of the stack.
		bool undefined = (tables->parent[code] & FreeCode) != 0;
		int depth = undefined ? 1 : 0;
		uint32_t walk = undefined ? previous : code;
		bool overflow = false;
		while (walk != ControlCode)
		{
			if (depth >= MaxCodes)
			{
				overflow = true;
				break;
			}
			tables->stack[depth++] = tables->value[walk];
			walk = tables->parent[walk] & CodeMask;
		}
		int stringStart = undefined ? 1 : 0;
		if (overflow || depth == stringStart) break;
		uint8_t firstChar = tables->stack[depth - 1];
		if (undefined) tables->stack[0] = firstChar;

		int freeCode = lastAssigned + 1;
		while (freeCode < MaxCodes && !(tables->parent[freeCode] & FreeCode)) freeCode++;
		bool tableFull = freeCode >= MaxCodes;
		if (!tableFull)
		{
			tables->parent[freeCode] = uint16_t(previous);
			tables->value[freeCode] = firstChar;
			lastAssigned = freeCode;
		}

		while (depth > 0 && position < outsize) out[position++] = tables->stack[--depth];
		previous = code;
		// With no code left to define, the decoder cannot follow the stream
		// any further.
		if (tableFull) break;
	}
	return bits.RanOut() ? 1 : 0;
}

}
