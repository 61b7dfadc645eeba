#pragma once
// Deluxe Paint ANM files built by hand: one large page holding every record.

#include <cstdint>
#include <vector>

namespace testsupport
{

inline void anmPut16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
	out[at] = uint8_t(value);
	out[at + 1] = uint8_t(value >> 8);
}

// The records' delta codes (each record gets its 4-byte header, no extra
// data); palette entry i is (red i, green 255 - i, blue i / 2). descriptorCount
// is the number of records page 0 claims (-1: all of them).
inline std::vector<uint8_t> MakeAnm(const std::vector<std::vector<uint8_t>>& records, int descriptorCount = -1)
{
	std::vector<uint8_t> file(2816, 0);
	file[0] = 'L';
	file[1] = 'P';
	file[2] = 'F';
	file[3] = ' ';
	anmPut16(file, 6, 1);
	const uint32_t count = uint32_t(records.size());
	for (int i = 0; i < 4; i++) file[8 + i] = uint8_t(count >> (8 * i));
	for (int i = 0; i < 256; i++)
	{
		file[256 + i * 4] = uint8_t(i / 2);
		file[256 + i * 4 + 1] = uint8_t(255 - i);
		file[256 + i * 4 + 2] = uint8_t(i);
	}
	std::vector<std::vector<uint8_t>> bodies;
	size_t total = 0;
	for (const auto& codes : records)
	{
		std::vector<uint8_t> body = { 0x42, 0, 0, 0 };
		body.insert(body.end(), codes.begin(), codes.end());
		total += body.size();
		bodies.push_back(body);
	}
	const uint16_t claimed = uint16_t(descriptorCount < 0 ? records.size() : size_t(descriptorCount));
	anmPut16(file, 1280, 0);
	anmPut16(file, 1282, claimed);
	anmPut16(file, 1284, uint16_t(total));
	// The size table has an entry per claimed record.
	std::vector<uint8_t> page(8 + 2 * size_t(claimed), 0);
	anmPut16(page, 0, 0);
	anmPut16(page, 2, claimed);
	anmPut16(page, 4, uint16_t(total));
	for (size_t i = 0; i < bodies.size() && i < claimed; i++) anmPut16(page, 8 + 2 * i, uint16_t(bodies[i].size()));
	for (const auto& body : bodies) page.insert(page.end(), body.begin(), body.end());
	file.insert(file.end(), page.begin(), page.end());
	return file;
}

} // namespace testsupport
