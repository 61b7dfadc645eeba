#pragma once
// Builds ACS modules for tests: the old format with its directory and string
// list, enhanced and compact modules with chunks, and old headers that carry
// the enhanced marker before their directory. Code is written p-code by
// p-code with the operand widths of the module's format; labels fix up jump
// targets, case tables, and script and function addresses. Raw chunks (with
// any declared size) make hostile fixtures.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

class AcsAssembler
{
public:
	enum class Header
	{
		// "ACS" + 0 with the old directory and string list.
		Old,
		// "ACSE": chunks from the directory offset to the end.
		Enhanced,
		// "ACSe": one-byte p-codes below 240, byte-wide variable operands.
		Compact,
		// "ACS" + 0 whose directory is preceded by the "ACSE" marker.
		OldHeaderEnhanced,
		// "ACS" + 0 whose directory is preceded by the "ACSe" marker.
		OldHeaderCompact,
	};

	struct Label
	{
		int id = -1;
	};

	explicit AcsAssembler(Header header);

	bool Compact() const { return header == Header::Compact || header == Header::OldHeaderCompact; }
	// The byte offset in the module where the next code byte goes.
	uint32_t Here() const { return uint32_t(8 + code.size()); }

	// Code.
	AcsAssembler& Op(int pcode);
	AcsAssembler& Word(uint32_t value);
	AcsAssembler& VarWidth(uint32_t value);
	AcsAssembler& Byte(uint8_t value);
	AcsAssembler& Half(int16_t value);
	AcsAssembler& Bytes(const std::vector<uint8_t>& bytes);
	// A word operand holding the label's address.
	AcsAssembler& WordLabel(Label label);
	Label NewLabel();
	// Binds the label to the current code position.
	AcsAssembler& Bind(Label label);
	// Pads the code to a multiple of four bytes.
	AcsAssembler& Align4();
	// P-code 256's padding and table: count, then value and target pairs.
	AcsAssembler& CaseTable(const std::vector<std::pair<int32_t, Label>>& cases);

	// Common shapes.
	AcsAssembler& Push(int32_t value) { return Op(3).Word(uint32_t(value)); }
	AcsAssembler& Terminate() { return Op(1); }

	// Records.
	void Script(int number, int type, int argCount, Label start, uint16_t flags = 0);
	void ScriptAt(int number, int type, int argCount, uint32_t address);
	// Returns the function's index.
	int Function(int argCount, int localCount, bool hasReturn, Label start, int importNum = 0);
	int FunctionAt(int argCount, int localCount, bool hasReturn, uint32_t address, int importNum);
	// Returns the string's index.
	int String(const std::string& text);
	// With scrambled, the strings go into "STRE" instead of "STRL".
	void ScrambleStrings(bool scrambled = true) { scrambleStrings = scrambled; }

	// Chunks, after the ones the records make, in the order given.
	void Chunk(const char id[4], const std::vector<uint8_t>& data);
	// A chunk whose size field says declaredSize whatever data holds.
	void RawChunk(const char id[4], uint32_t declaredSize, const std::vector<uint8_t>& data);
	// Bytes appended after everything (for lumps longer than their content).
	void Tail(const std::vector<uint8_t>& bytes) { tail = bytes; }

	std::vector<uint8_t> Build() const;

	// Chunk data helpers.
	static std::vector<uint8_t> Words(const std::vector<uint32_t>& words);
	// u32 count, u32 offsets from the data, NUL-terminated texts: "SNAM",
	// "FNAM", "MEXP".
	static std::vector<uint8_t> NameList(const std::vector<std::string>& names);
	// "STRL"/"STRE" data: u32 0, u32 count, u32 0, offsets, texts; scrambled
	// with each string's offset as its key.
	static std::vector<uint8_t> StringList(const std::vector<std::string>& strings, bool scrambled);
	// Little-endian halves and words in sequence: {i16 number; u16 value} entries
	// for "SFLG" and "SVCT".
	static std::vector<uint8_t> HalfPairs(const std::vector<std::pair<int16_t, uint16_t>>& entries);

private:
	struct Fixup
	{
		size_t at;
		int label;
	};
	struct ScriptRecord
	{
		int number;
		int type;
		int argCount;
		int label;
		uint32_t address;
		uint16_t flags;
	};
	struct FunctionRecord
	{
		int argCount;
		int localCount;
		bool hasReturn;
		int importNum;
		int label;
		uint32_t address;
	};
	struct RawChunkRecord
	{
		std::string id;
		uint32_t size;
		std::vector<uint8_t> data;
	};

	uint32_t Resolve(int label, uint32_t address) const;

	Header header;
	std::vector<uint8_t> code;
	std::vector<int64_t> labels;
	std::vector<Fixup> fixups;
	std::vector<ScriptRecord> scripts;
	std::vector<FunctionRecord> functions;
	std::vector<std::string> strings;
	std::vector<RawChunkRecord> chunks;
	std::vector<uint8_t> tail;
	bool scrambleStrings = false;
};

} // namespace testsupport
