// Chiptunes (VGM, NSF, SPC, GBS and the rest libgme knows) on libgme; a
// chiptune's subsongs are its tracks.

#include <cstdio>
#include <cstring>
#include <string>

#include <gme/gme.h>

#include "internal.h"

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
		uint32_t sinceVersion;
		uint32_t highest;
	};
	// Before version 1.10 the YM2612's clock is the one at 0x10.
	const Clock clocks[] = { { 0x0c, "SN76489", 0, HighestSn76489Clock }, { 0x10, "YM2413", 0, HighestChipClock },
		{ 0x2c, "YM2612", 0x110, HighestChipClock } };
	const uint32_t version = ReadLe32(data, 0x08);
	for (const Clock& clock : clocks)
	{
		if (version < clock.sinceVersion) continue;
		const uint32_t hertz = ReadLe32(data, clock.offset);
		if (hertz != 0 && (hertz < LowestChipClock || hertz > clock.highest))
		{
			return std::string("the ") + clock.chip + " clock of " + std::to_string(hertz) + " Hz is outside " +
				std::to_string(LowestChipClock) + " to " + std::to_string(clock.highest) + " Hz";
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
