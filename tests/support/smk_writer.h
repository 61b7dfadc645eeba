#pragma once
// Smacker files built by hand: balanced Huffman trees over the values a
// fixture uses, frames given as the tree values they read, audio blocks from
// chosen 16-bit samples.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace testsupport
{

class SmkBitWriter
{
public:
	// The first bit written goes to bit 0 of a byte.
	void Put(uint32_t value, int count)
	{
		for (int i = 0; i < count; i++, bit++)
		{
			if ((bit & 7) == 0)
			{
				bytes.push_back(0);
			}
			bytes.back() |= uint8_t(((value >> i) & 1) << (bit & 7));
		}
	}
	std::vector<uint8_t> bytes;

private:
	size_t bit = 0;
};

// A code: its bits in the order read (first in bit 0) and its length.
using SmkCodes = std::map<uint32_t, std::pair<uint32_t, int>>;

inline void SmkWriteTree(SmkBitWriter& out, const std::vector<uint32_t>& values, size_t first, size_t count,
	uint32_t prefix, int length, SmkCodes& codes, int leafBits, const SmkCodes* low, const SmkCodes* high)
{
	if (count == 1)
	{
		out.Put(0, 1);
		const uint32_t value = values[first];
		if (leafBits != 0)
		{
			out.Put(value, leafBits);
		}
		else
		{
			const auto& lowCode = low->at(value & 0xFF);
			const auto& highCode = high->at(value >> 8);
			out.Put(lowCode.first, lowCode.second);
			out.Put(highCode.first, highCode.second);
		}
		codes[value] = { prefix, length };
		return;
	}
	out.Put(1, 1);
	const size_t half = count / 2;
	SmkWriteTree(out, values, first, half, prefix, length + 1, codes, leafBits, low, high);
	SmkWriteTree(out, values, first + half, count - half, prefix | (1u << length), length + 1, codes, leafBits, low,
		high);
}

// An 8-bit tree over distinct byte values.
inline SmkCodes SmkByteTree(SmkBitWriter& out, const std::vector<uint32_t>& values)
{
	SmkCodes codes;
	SmkWriteTree(out, values, 0, values.size(), 0, 0, codes, 8, nullptr, nullptr);
	return codes;
}

// A header (big) tree over distinct 16-bit values; none equals an escape
// (0xFFFD to 0xFFFF). An empty list writes the absent tree.
inline SmkCodes SmkBigTree(SmkBitWriter& out, const std::vector<uint32_t>& values)
{
	SmkCodes codes;
	if (values.empty())
	{
		out.Put(0, 1);
		return codes;
	}
	out.Put(1, 1);
	std::vector<uint32_t> lows, highs;
	for (uint32_t value : values)
	{
		for (auto* list : { &lows, &highs })
		{
			const uint32_t part = list == &lows ? (value & 0xFF) : (value >> 8);
			bool seen = false;
			for (uint32_t v : *list)
			{
				seen |= v == part;
			}
			if (!seen)
			{
				list->push_back(part);
			}
		}
	}
	out.Put(1, 1);
	const SmkCodes low = SmkByteTree(out, lows);
	out.Put(0, 1);
	out.Put(1, 1);
	const SmkCodes high = SmkByteTree(out, highs);
	out.Put(0, 1);
	for (uint32_t escape : { 0xFFFDu, 0xFFFEu, 0xFFFFu })
	{
		out.Put(escape, 16);
	}
	SmkWriteTree(out, values, 0, values.size(), 0, 0, codes, 0, &low, &high);
	out.Put(0, 1);
	return codes;
}

struct SmkFrame
{
	// Palette codes (without the length byte); empty: no palette block.
	std::vector<uint8_t> palette;
	// Per track an audio block's data (unpacked size first); absent tracks
	// have none.
	std::map<int, std::vector<uint8_t>> audio;
	// Values read from the trees: (tree: 0 map, 1 colour, 2 full, 3 type;
	// value), or (-1, bit) for a raw bit.
	std::vector<std::pair<int, uint32_t>> video;
};

struct SmkFile
{
	char signature[5] = "SMK2";
	uint32_t width = 16;
	uint32_t height = 8;
	int32_t rate = 100;
	uint32_t flags = 0;
	uint32_t audioRates[7] = {};
	std::vector<uint32_t> treeValues[4];
	std::vector<SmkFrame> frames;
};

inline void SmkPut32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++)
	{
		out.push_back(uint8_t(value >> (8 * i)));
	}
}

inline std::vector<uint8_t> MakeSmk(const SmkFile& file)
{
	SmkBitWriter treeBits;
	SmkCodes codes[4];
	for (int t = 0; t < 4; t++)
	{
		codes[t] = SmkBigTree(treeBits, file.treeValues[t]);
	}
	std::vector<std::vector<uint8_t>> packets;
	std::vector<uint8_t> types;
	for (const SmkFrame& frame : file.frames)
	{
		std::vector<uint8_t> packet;
		uint8_t type = 0;
		if (!frame.palette.empty())
		{
			type |= 1;
			const size_t length = (frame.palette.size() + 1 + 3) / 4 * 4;
			packet.push_back(uint8_t(length / 4));
			packet.insert(packet.end(), frame.palette.begin(), frame.palette.end());
			packet.resize(length, 0);
		}
		for (const auto& [track, data] : frame.audio)
		{
			type |= uint8_t(2 << track);
			SmkPut32(packet, uint32_t(data.size() + 4));
			packet.insert(packet.end(), data.begin(), data.end());
		}
		SmkBitWriter video;
		for (const auto& [tree, value] : frame.video)
		{
			if (tree < 0)
			{
				video.Put(value, 1);
			}
			else if (!codes[tree].empty())
			{
				const auto& code = codes[tree].at(value);
				video.Put(code.first, code.second);
			}
		}
		packet.insert(packet.end(), video.bytes.begin(), video.bytes.end());
		packet.resize((packet.size() + 3) / 4 * 4, 0);
		packets.push_back(packet);
		types.push_back(type);
	}
	std::vector<uint8_t> out(file.signature, file.signature + 4);
	SmkPut32(out, file.width);
	SmkPut32(out, file.height);
	SmkPut32(out, uint32_t(file.frames.size()) - (file.flags & 1));
	SmkPut32(out, uint32_t(file.rate));
	SmkPut32(out, file.flags);
	for (int i = 0; i < 7; i++)
	{
		SmkPut32(out, 0);
	}
	SmkPut32(out, uint32_t(treeBits.bytes.size()));
	for (int t = 0; t < 4; t++)
	{
		SmkPut32(out, uint32_t(4 * (2 * file.treeValues[t].size() + 1)));
	}
	for (uint32_t rate : file.audioRates)
	{
		SmkPut32(out, rate);
	}
	SmkPut32(out, 0);
	for (const auto& packet : packets)
	{
		SmkPut32(out, uint32_t(packet.size()));
	}
	out.insert(out.end(), types.begin(), types.end());
	out.insert(out.end(), treeBits.bytes.begin(), treeBits.bytes.end());
	for (const auto& packet : packets)
	{
		out.insert(out.end(), packet.begin(), packet.end());
	}
	return out;
}

// An audio block of 16-bit samples (interleaved when stereo), delta coded
// with a low-byte and a high-byte tree per channel.
inline std::vector<uint8_t> SmkAudioBlock(const std::vector<int16_t>& samples, bool stereo)
{
	const int channels = stereo ? 2 : 1;
	std::vector<uint32_t> lows[2], highs[2];
	std::vector<uint16_t> deltas(samples.size());
	for (size_t i = size_t(channels); i < samples.size(); i++)
	{
		deltas[i] = uint16_t(samples[i] - samples[i - size_t(channels)]);
		const int c = int(i % size_t(channels));
		for (auto [list, part] : { std::pair { &lows[c], uint32_t(deltas[i] & 0xFF) },
				 std::pair { &highs[c], uint32_t(deltas[i] >> 8) } })
		{
			bool seen = false;
			for (uint32_t v : *list)
			{
				seen |= v == part;
			}
			if (!seen)
			{
				list->push_back(part);
			}
		}
	}
	SmkBitWriter bits;
	bits.Put(1, 1);
	bits.Put(stereo ? 1 : 0, 1);
	bits.Put(1, 1);
	SmkCodes lowCodes[2], highCodes[2];
	for (int c = 0; c < channels; c++)
	{
		for (auto* list : { &lows[c], &highs[c] })
		{
			if (list->empty())
			{
				list->push_back(0);
			}
		}
		bits.Put(0, 1);
		lowCodes[c] = SmkByteTree(bits, lows[c]);
		bits.Put(0, 1);
		highCodes[c] = SmkByteTree(bits, highs[c]);
	}
	for (int c = channels - 1; c >= 0; c--)
	{
		const uint16_t start = uint16_t(samples[size_t(c)]);
		bits.Put(uint32_t((start >> 8) | ((start & 0xFF) << 8)), 16);
	}
	for (size_t i = size_t(channels); i < samples.size(); i++)
	{
		const int c = int(i % size_t(channels));
		const auto& low = lowCodes[c].at(deltas[i] & 0xFF);
		const auto& high = highCodes[c].at(deltas[i] >> 8);
		bits.Put(low.first, low.second);
		bits.Put(high.first, high.second);
	}
	std::vector<uint8_t> block;
	SmkPut32(block, uint32_t(samples.size() * 2));
	block.insert(block.end(), bits.bytes.begin(), bits.bytes.end());
	return block;
}

} // namespace testsupport
