// Chiptunes (VGM, NSF, SPC, GBS and the rest libgme knows) on libgme; a
// chiptune's subsongs are its tracks.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gme/gme.h>

#include "tonary/src/internal.h"

namespace
{
using namespace tonary;

// A song whose file gives no length plays this long when it does not loop.
constexpr int UnknownLengthMilliseconds = 150000;

// The clocks of the sound chips these files were made for lie between about
// 1 and 8 MHz. libgme takes any clock and ends the process in an assertion
// of its own when one is far outside (an SN76489 at 262 Hz overflows its
// sample buffer), so a VGM's clocks are checked before it sees them.
constexpr uint32_t LowestChipClock = 100000;
constexpr uint32_t HighestChipClock = 16000000;
// libgme's buffer for the SN76489 holds no more than 10 * 2^20 clocks a
// second: one clock above it ends the process in gme_start_track whatever the
// file's commands and the output rate. Real parts run near 3.6-4 MHz.
constexpr uint32_t HighestSn76489Clock = 10 * 1024 * 1024;

uint32_t ReadLe32(const std::vector<uint8_t>& data, size_t at)
{
	return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
}

// The complaint about the first chip clock of a VGM that libgme would use
// and that is out of range, or an empty text. A clock of 0 means no chip.
std::string VgmClockFault(const std::vector<uint8_t>& data)
{
	if (data.size() < 0x40 || memcmp(data.data(), "Vgm ", 4) != 0) return {};
	struct Clock
	{
		size_t offset;
		const char* chip;
		uint32_t highest;
	};
	// Before version 1.10 the YM2612's clock is the one at 0x10, but libgme
	// takes the one at 0x2c of any version too.
	const Clock clocks[] = { { 0x0c, "SN76489", HighestSn76489Clock }, { 0x10, "YM2413", HighestChipClock },
		{ 0x2c, "YM2612", HighestChipClock } };
	for (const Clock& clock : clocks)
	{
		const uint32_t hertz = ReadLe32(data, clock.offset);
		if (hertz != 0 && (hertz < LowestChipClock || hertz > clock.highest))
		{
			return std::string("the ") + clock.chip + " clock of " + std::to_string(hertz) + " Hz is outside " +
				std::to_string(LowestChipClock) + " to " + std::to_string(clock.highest) + " Hz";
		}
	}
	return {};
}

// The length of a command libgme does not act on, by its own table.
size_t VgmSkippedCommandLength(uint8_t command)
{
	switch (command >> 4)
	{
	case 0x3:
	case 0x4: return 2;
	case 0x5:
	case 0xA:
	case 0xB: return 3;
	case 0xC:
	case 0xD: return 4;
	case 0xE:
	case 0xF: return 5;
	default: return 1;
	}
}

// libgme reads a VGM's commands without checking them: a write to the
// YM2612 of a file that gives that chip no clock runs an emulator it never
// made, one to a second SN76489 breaks its time, and the sample-data
// commands read wherever a seek points. The
// commands are walked here as libgme reads them, from the data's start and
// from the loop's, for the first such command; an empty text when there is
// none.
// Whether libgme made a YM2612 is its own decision (a file before version
// 1.10 names one clock for it and the YM2413, and libgme guesses which from
// the commands), so it is asked: an emulator of the SN76489 alone has four
// voices.
std::string VgmCommandFault(const std::vector<uint8_t>& data, bool hasYm2612)
{
	if (data.size() < 0x40 || memcmp(data.data(), "Vgm ", 4) != 0) return {};
	const uint32_t version = ReadLe32(data, 0x08);
	const uint32_t dataOffset = version >= 0x150 ? ReadLe32(data, 0x34) : 0;
	const size_t start = dataOffset != 0 ? 0x34 + size_t(dataOffset) : 0x40;
	const uint32_t loopOffset = ReadLe32(data, 0x1c);
	const size_t end = data.size();
	const size_t passes[] = { start, loopOffset != 0 ? 0x1c + size_t(loopOffset) : end };
	for (const size_t from : passes)
	{
		// The sample data starts at the commands until a data block says
		// otherwise. Every pass of a loop reads on from where the last left
		// off unless it seeks first, and so runs past the data in time.
		// A loop that takes no time is played again and again within one
		// moment, for ever.
		const bool loopPass = &from != &passes[0];
		bool sought = false;
		bool waited = false;
		size_t samples = start;
		size_t sample = start;
		size_t at = from;
		while (at < end)
		{
			const uint8_t command = data[at++];
			if (command == 0x66)
			{
				if (loopPass && !waited) return "its loop takes no time";
				break;
			}
			switch (command)
			{
			case 0x62:
			case 0x63: waited = true; break;
			case 0x30:
			case 0x3f:
				// libgme takes these for a second SN76489 whatever the header
				// says, and trips over its time; a file of two (a flag in the
				// clock) is refused by the clock's bound already.
				return "it writes to a second SN76489, which it does not have";
			case 0x4f:
			case 0x50: at += 1; break;
			case 0x64:
				waited = waited || (at < end && data[at] != 0);
				at += 1;
				break;
			case 0x61:
				waited = waited || (end - at >= 2 && (data[at] != 0 || data[at + 1] != 0));
				at += 2;
				break;
			case 0x51: at += 2; break;
			case 0x52:
			case 0x53:
			case 0xa2:
			case 0xa3:
				// Port 0's register 0x2a is the sample output, which needs no
				// emulator; libgme takes a second chip's ports (0xa2, 0xa3)
				// for the first's.
				if (!hasYm2612 && (command != 0x52 || (at < end && data[at] != 0x2a)))
					return "it writes to the YM2612 but gives that chip no clock";
				at += 2;
				break;
			case 0x67:
			{
				if (end - at < 6) return {};
				const size_t size = ReadLe32(data, at + 2);
				const bool sampleBlock = data[at + 1] == 0;
				at += 6;
				if (sampleBlock) samples = sample = at;
				at += size;
				break;
			}
			case 0xe0:
				if (end - at < 4) return {};
				sample = samples + ReadLe32(data, at);
				sought = true;
				at += 4;
				break;
			default:
				if ((command & 0xf0) == 0x70 || ((command & 0xf0) == 0x80 && (command & 0x0f) != 0)) waited = true;
				if ((command & 0xf0) == 0x80)
				{
					if (loopPass && !sought) return "its loop reads sample data without seeking to it";
					if (sample >= end) return "its sample data is read past the end of the file";
					sample++;
				}
				else if ((command & 0xf0) == 0x50)
					at += 2;
				else if ((command & 0xf0) != 0x70)
					at += VgmSkippedCommandLength(command) - 1;
			}
		}
	}
	return {};
}

class ChiptunePlayer : public SongPlayer
{
public:
	~ChiptunePlayer() override
	{
		if (emulator != nullptr) gme_delete(emulator);
	}

	bool Open(const std::vector<uint8_t>& data)
	{
		const std::string clockFault = VgmClockFault(data);
		if (!clockFault.empty())
		{
			SetError("Damaged chiptune: " + clockFault);
			return false;
		}
		if (const char* error = gme_open_data(data.data(), long(data.size()), &emulator, DefaultSampleRate))
		{
			SetError(std::string("Damaged chiptune: ") + error);
			emulator = nullptr;
			return false;
		}
		const std::string commandFault = VgmCommandFault(data, gme_voice_count(emulator) > 4);
		if (!commandFault.empty())
		{
			SetError("Damaged chiptune: " + commandFault);
			return false;
		}
		return true;
	}

	int SampleRate() const override { return DefaultSampleRate; }

	bool Start(int subsong, bool loop) override
	{
		if (subsong < 0 || subsong >= gme_track_count(emulator))
		{
			SetError("The chiptune has no track " + std::to_string(subsong));
			return false;
		}
		if (const char* error = gme_start_track(emulator, subsong))
		{
			SetError(std::string("The chiptune could not be started: ") + error);
			return false;
		}
		track = subsong;
		looping = loop;
		started = true;
		if (!loop)
		{
			int length = UnknownLengthMilliseconds;
			gme_info_t* info = nullptr;
			if (gme_track_info(emulator, &info, subsong) == nullptr && info != nullptr)
			{
				if (info->length > 0)
					length = info->length;
				else if (info->loop_length > 0)
					length = info->intro_length + 2 * info->loop_length;
			}
			gme_free_info(info);
			gme_set_fade(emulator, length);
		}
		SettingChanged(ChiptuneStereoDepth, SettingsSnapshot());
		return true;
	}

	int Render(float* out, int frames) override
	{
		if (!started) return 0;
		if (gme_track_ended(emulator))
		{
			if (!looping || gme_start_track(emulator, track) != nullptr)
			{
				started = false;
				return 0;
			}
		}
		scratch.resize(size_t(frames) * 2);
		if (gme_play(emulator, frames * 2, scratch.data()) != nullptr)
		{
			started = false;
			return 0;
		}
		ShortsToFloats(scratch.data(), out, scratch.size());
		return frames;
	}

	std::string Stats() const override
	{
		const int milliseconds = gme_tell(emulator);
		char line[100];
		snprintf(line, sizeof(line), "Chiptune: track %d of %d, %d:%02d", track + 1, gme_track_count(emulator),
			milliseconds / 60000, milliseconds / 1000 % 60);
		return line;
	}

	bool SettingChanged(int id, const Settings& settings) override
	{
		if (id == ChiptuneStereoDepth) gme_set_stereo_depth(emulator, settings.Float(ChiptuneStereoDepth));
		return false;
	}

private:
	Music_Emu* emulator = nullptr;
	std::vector<int16_t> scratch;
	int track = 0;
	bool looping = false;
	bool started = false;
};

}

namespace tonary
{

bool IsChiptune(const std::vector<uint8_t>& data)
{
	if (data.size() < 4) return false;
	const char* type = gme_identify_header(data.data());
	return type != nullptr && *type != 0;
}

std::unique_ptr<SongPlayer> OpenChiptunePlayer(const std::vector<uint8_t>& data)
{
	auto player = std::make_unique<ChiptunePlayer>();
	if (!player->Open(data)) return nullptr;
	return player;
}

}
