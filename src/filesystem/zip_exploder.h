#pragma once
// Decoders for the two legacy ZIP methods no library handles: implode
// (method 6) and shrink (method 1). Both decode a whole member in one pass.

#include "filesystem/files.h"

#include <vector>

namespace FileSys
{

// Bit input shared by both decoders: bytes come through a 256-byte buffer,
// bits are taken least-significant first, and nothing past the member's
// compressed size is read. Missing bytes read as zero, so that a peek near
// the end works; taking any of their bits means the input ran out.
class ZipBitInput
{
public:
	void Reset(FileReader& reader, uint32_t compressedSize);
	uint32_t PeekBits(int count);
	void DropBits(int count);
	uint32_t GetBits(int count)
	{
		uint32_t value = PeekBits(count);
		DropBits(count);
		return value;
	}
	bool RanOut() const { return ranOut; }

private:
	// Answers -1 past the member's end.
	int ReadByte();

	FileReader* input = nullptr;
	uint32_t bytesLeft = 0;
	uint8_t buffer[256] = {};
	uint32_t bufferPos = 0;
	uint32_t bufferFill = 0;
	uint32_t bitBuffer = 0;
	int bitCount = 0;
	// Bits at the top of bitBuffer that stand for bytes the input lacks.
	int missingBits = 0;
	bool ranOut = false;
};

class FZipExploder
{
public:
	struct HuffNode
	{
		uint8_t Value;
		uint8_t Length;
		uint16_t ChildTable;
	};

	struct TableBuilder
	{
		uint8_t Value;
		uint8_t Length;
		uint16_t Code;
	};

	// `flags` is the member's general-purpose flags & 6. Answers 0 on success,
	// 1 for damaged data, including input that ends before `outsize` bytes.
	int Explode(uint8_t* out, uint32_t outsize, FileReader& in, uint32_t insize, int flags);

private:
	using Table = std::vector<HuffNode>;

	int DecodeSF(Table& table, int expected);
	int DecodeSFValue(const Table& table);
	void BuildDecoder(Table& table, TableBuilder* codes, int count);
	static void InsertCode(Table& table, int position, int bits, uint16_t code, int length, uint8_t value);
	static unsigned InitTable(Table& table, int count);
	static bool buildercmp(const TableBuilder& a, const TableBuilder& b);

	ZipBitInput bits;
	Table LiteralDecoder;
	Table LengthDecoder;
	Table DistanceDecoder;
};

// Answers 1 when the input ends before `outsize` bytes, else 0; other damage
// yields wrong bytes, never a read or write outside `out` or the decoder's
// tables.
int ShrinkLoop(uint8_t* out, uint32_t outsize, FileReader& in, uint32_t insize);

}
