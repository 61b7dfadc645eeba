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
	WadBuilder& lump(const std::string& name, const std::vector<uint8_t>& data);
	WadBuilder& lump(const std::string& name, const std::string& text);
	WadBuilder& marker(const std::string& name) { return lump(name, std::vector<uint8_t>{}); }
	std::vector<uint8_t> build() const;

private:
	struct Entry { std::string name; std::vector<uint8_t> data; };
	bool isIwad;
	std::vector<Entry> entries;
};

// Builds the bytes of a ZIP archive in memory, members stored or deflated.
class ZipBuilder
{
public:
	enum Method : uint16_t { Stored = 0, Deflated = 8 };
	ZipBuilder& member(const std::string& name, const std::vector<uint8_t>& data, Method method = Stored);
	ZipBuilder& member(const std::string& name, const std::string& text, Method method = Stored);
	std::vector<uint8_t> build() const;

private:
	struct Entry { std::string name; std::vector<uint8_t> data; Method method; };
	std::vector<Entry> entries;
};

// Raw deflate (no zlib header), as ZIP members store it.
std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data);

void putLE16(std::vector<uint8_t>& out, uint16_t value);
void putLE32(std::vector<uint8_t>& out, uint32_t value);

}
