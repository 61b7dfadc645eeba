#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

// Builds the bytes of a WAD file in memory. Lumps are written in the order
// they are added, the directory after them.
class WadBuilder
{
public:
	explicit WadBuilder(bool iwad = false) : isIwad(iwad) {}
	// Header and directory numbers in big-endian byte order, as some console
	// ports wrote them.
	WadBuilder& bigEndian(bool on = true)
	{
		isBigEndian = on;
		return *this;
	}
	WadBuilder& lump(const std::string& name, const std::vector<uint8_t>& data);
	WadBuilder& lump(const std::string& name, const std::string& text);
	WadBuilder& marker(const std::string& name) { return lump(name, std::vector<uint8_t>{}); }
	std::vector<uint8_t> build() const;

private:
	struct Entry { std::string name; std::vector<uint8_t> data; };
	bool isIwad;
	bool isBigEndian = false;
	std::vector<Entry> entries;
};

// Builds the bytes of a ZIP archive in memory, members stored or deflated.
class ZipBuilder
{
public:
	enum Method : uint16_t { Stored = 0, Deflated = 8 };
	// A member written exactly as given: its stored bytes, method, flags and
	// declared size need not agree, so damaged and unusual records can be made.
	struct RawMember
	{
		std::string name;
		std::vector<uint8_t> stored;
		uint16_t method = Stored;
		uint16_t flags = 0;
		uint32_t size = 0;
		uint32_t crc = 0;
		std::vector<uint8_t> localExtra;
		std::vector<uint8_t> centralExtra;
	};
	ZipBuilder& member(const std::string& name, const std::vector<uint8_t>& data, Method method = Stored);
	ZipBuilder& member(const std::string& name, const std::string& text, Method method = Stored);
	ZipBuilder& raw(const RawMember& member);
	// The archive comment after the end record (at most 65535 bytes).
	ZipBuilder& comment(const std::vector<uint8_t>& bytes);
	// Writes every size and offset through ZIP64 extra fields and the ZIP64
	// end record, with the classic fields set to their "see ZIP64" values.
	ZipBuilder& zip64(bool on = true);
	std::vector<uint8_t> build() const;
	// Offset of each member's local header in the last build.
	const std::vector<uint32_t>& localOffsets() const { return offsets; }

private:
	std::vector<RawMember> entries;
	std::vector<uint8_t> archiveComment;
	bool useZip64 = false;
	mutable std::vector<uint32_t> offsets;
};

// The ZIP64 extended-information extra field: sizes and local header offset.
std::vector<uint8_t> zip64Extra(uint64_t size, uint64_t compressedSize, uint64_t localOffset);
void putLE64(std::vector<uint8_t>& out, uint64_t value);

// Raw deflate (no zlib header), as ZIP members store it.
std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data);

void putLE16(std::vector<uint8_t>& out, uint16_t value);
void putLE32(std::vector<uint8_t>& out, uint32_t value);

}
