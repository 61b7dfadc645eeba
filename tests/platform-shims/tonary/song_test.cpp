// Songs, streams, settings and devices of the music library layer.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "support/wad_directory.h"
#include "test_soundfont.h"
#include "tonary_fixtures.h"

using namespace tonarytest;

namespace
{

struct Rendered
{
	std::vector<float> samples;
	int buffers = 0;
	bool ended = false;
};

// Fills buffers until FillStream gives 0 or the limit of buffers is reached.
Rendered Render(TonarySong song, int limit, int bytes = 8192 * 8)
{
	Rendered result;
	std::vector<float> buffer(size_t(bytes) / 4);
	while (result.buffers < limit)
	{
		if (!Tonary_FillStream(song, buffer.data(), bytes))
		{
			result.ended = true;
			break;
		}
		result.samples.insert(result.samples.end(), buffer.begin(), buffer.end());
		result.buffers++;
	}
	return result;
}

float Loudest(const std::vector<float>& samples, size_t channel)
{
	float loudest = 0;
	for (size_t i = channel; i < samples.size(); i += 2) loudest = std::max(loudest, std::fabs(samples[i]));
	return loudest;
}

TonarySong Open(const std::vector<uint8_t>& bytes)
{
	return Tonary_OpenSong(MemoryReader(bytes), -1, "");
}

// Settings are shared by the whole library; each test puts back what it
// changed.
class TonarySettings : public testing::Test
{
protected:
	void TearDown() override
	{
		ChangeMusicSettingFloat(1013, nullptr, 1.f, nullptr);
		ChangeMusicSettingInt(11, nullptr, 0, nullptr);
		ChangeMusicSettingString(2002, nullptr, TonaryTestSoundfont);
	}
	void SetUp() override { ChangeMusicSettingString(2002, nullptr, TonaryTestSoundfont); }
};

TEST_F(TonarySettings, StoredClampedAndReported)
{
	int accepted = -1;
	EXPECT_EQ(ChangeMusicSettingInt(53, nullptr, 1, &accepted), 0);
	EXPECT_EQ(accepted, 1);
	EXPECT_EQ(ChangeMusicSettingInt(53, nullptr, 9, &accepted), 0);
	EXPECT_EQ(accepted, 1);
	EXPECT_EQ(ChangeMusicSettingInt(53, nullptr, 0, &accepted), 0);
	EXPECT_EQ(ChangeMusicSettingInt(10, nullptr, 5, &accepted), 0);
	EXPECT_EQ(accepted, 4);
	EXPECT_EQ(ChangeMusicSettingInt(10, nullptr, 1, &accepted), 0);
	EXPECT_EQ(ChangeMusicSettingInt(11, nullptr, 100, &accepted), 0);
	EXPECT_EQ(accepted, 8000);
	EXPECT_EQ(ChangeMusicSettingInt(11, nullptr, 0, &accepted), 0);
	EXPECT_EQ(accepted, 0);
	float floatAccepted = -1;
	EXPECT_EQ(ChangeMusicSettingFloat(1011, nullptr, 3.f, &floatAccepted), 0);
	EXPECT_EQ(floatAccepted, 1.f);
	ChangeMusicSettingFloat(1011, nullptr, 0.f, nullptr);
}

TEST_F(TonarySettings, RebuildingChangesOfAnOpenMidiSongAskForARestart)
{
	TonarySong song = Open(OneNoteMus());
	ASSERT_NE(song, nullptr) << Tonary_GetLastError();
	EXPECT_TRUE(Tonary_IsMIDI(song));
	int accepted = 0;
	EXPECT_NE(ChangeMusicSettingInt(11, song, 48000, &accepted), 0);
	EXPECT_EQ(accepted, 48000);
	// The same value again changes nothing; without a song nothing restarts.
	EXPECT_EQ(ChangeMusicSettingInt(11, song, 48000, &accepted), 0);
	EXPECT_EQ(ChangeMusicSettingInt(11, nullptr, 44100, &accepted), 0);
	// Settings FluidSynth takes while playing need no restart.
	EXPECT_EQ(ChangeMusicSettingFloat(1000, song, 0.7f, nullptr), 0);
	ChangeMusicSettingFloat(1000, nullptr, 0.5f, nullptr);
	Tonary_Close(song);
}

TEST_F(TonarySettings, VolumeSettingsNeverScaleTheSamples)
{
	const auto render = [](float volume) {
		ChangeMusicSettingFloat(1013, nullptr, volume, nullptr);
		TonarySong song = Open(OneNoteMus());
		EXPECT_NE(song, nullptr) << Tonary_GetLastError();
		EXPECT_TRUE(Tonary_Start(song, 0, 0));
		const Rendered rendered = Render(song, 4);
		Tonary_Close(song);
		return rendered.samples;
	};
	const std::vector<float> full = render(1.f);
	const std::vector<float> quarter = render(0.25f);
	ASSERT_FALSE(full.empty());
	EXPECT_GT(Loudest(full, 0), 0.01f);
	EXPECT_EQ(full, quarter);
}

TEST(TonaryDevices, OnlyFluidSynth)
{
	int count = 0;
	const TonaryMidiDevice* devices = Tonary_GetMidiDevices(&count);
	ASSERT_EQ(count, 1);
	EXPECT_STREQ(devices[0].Name, "FluidSynth");
	EXPECT_EQ(devices[0].ID, -5);
	EXPECT_EQ(devices[0].Technology, 7);
	const char* const* names = reinterpret_cast<const char* const*>(&count);
	EXPECT_EQ(Tonary_GetADLBanks(&names), 0);
	EXPECT_EQ(names, nullptr);
}

TEST(TonaryDevices, MissingSynthesizersFallBackToFluidSynthWithAWarning)
{
	static std::vector<std::pair<int, std::string>> messages;
	TonaryCallbacks callbacks {};
	callbacks.Message = [](int severity, const char* text) { messages.emplace_back(severity, text); };
	Tonary_SetCallbacks(&callbacks);
	const std::vector<uint8_t> mus = OneNoteMus();
	TonarySong song = Tonary_OpenSong(MemoryReader(mus), 1, TonaryTestSoundfont);
	Tonary_SetCallbacks(nullptr);
	ASSERT_NE(song, nullptr) << Tonary_GetLastError();
	Tonary_Close(song);
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].first, 50);
	EXPECT_EQ(messages[0].second, "OPL is not available; playing on FluidSynth");
}

struct EndingSong
{
	const char* what;
	std::vector<uint8_t> bytes;
	int buffersAtMost;
};

// Modules and chiptunes: stereo with sound in it, the stream's shape, and
// an end when not looping.
TEST(TonarySongs, ModulesAndChiptunesRenderAndEnd)
{
	for (const EndingSong& ending : { EndingSong { "module", ProTrackerModule(), 200 },
			 EndingSong { "chiptune", ToneVgm(), 200 } })
	{
		SCOPED_TRACE(ending.what);
		TonarySong song = Open(ending.bytes);
		ASSERT_NE(song, nullptr) << Tonary_GetLastError();
		EXPECT_FALSE(Tonary_IsMIDI(song));
		int bytes = 0, rate = 0, channels = 0;
		Tonary_GetStreamInfo(song, &bytes, &rate, &channels);
		EXPECT_EQ(bytes, 64 * 1024);
		EXPECT_EQ(rate, 44100);
		EXPECT_EQ(channels, 2);
		ASSERT_TRUE(Tonary_Start(song, 0, 0));
		EXPECT_TRUE(Tonary_IsPlaying(song));
		const Rendered rendered = Render(song, ending.buffersAtMost);
		EXPECT_TRUE(rendered.ended);
		EXPECT_FALSE(Tonary_IsPlaying(song));
		EXPECT_GT(Loudest(rendered.samples, 0), 0.01f);
		EXPECT_GT(Loudest(rendered.samples, 1), 0.01f);
		EXPECT_FALSE(Tonary_Start(song, 5, 0)) << "no such subsong";
		Tonary_Close(song);
	}
}

TEST(TonarySongs, LoopingSongsPlayOn)
{
	for (const std::vector<uint8_t>& bytes : { ProTrackerModule(), ToneVgm(), SineWave16(22050, 0.1) })
	{
		TonarySong song = Open(bytes);
		ASSERT_NE(song, nullptr) << Tonary_GetLastError();
		ASSERT_TRUE(Tonary_Start(song, 0, 1));
		EXPECT_TRUE(Tonary_IsLooping(song));
		const Rendered rendered = Render(song, 40, 4096 * 8);
		EXPECT_FALSE(rendered.ended);
		Tonary_Close(song);
	}
}

TEST(TonarySongs, SoundFileSongsGiveTheirSamplesAsFloatStereo)
{
	TonarySong song = Open(SineWave16(22050, 0.25));
	ASSERT_NE(song, nullptr) << Tonary_GetLastError();
	int bytes = 0, rate = 0, channels = 0;
	Tonary_GetStreamInfo(song, &bytes, &rate, &channels);
	EXPECT_EQ(rate, 22050);
	EXPECT_EQ(channels, 2);
	ASSERT_TRUE(Tonary_Start(song, 0, 0));
	const Rendered rendered = Render(song, 10, 1000 * 8);
	EXPECT_TRUE(rendered.ended);
	EXPECT_EQ(rendered.buffers, 6); // 5512 frames: five full buffers and one partial
	ASSERT_GE(rendered.samples.size(), 200u);
	for (int frame = 0; frame < 100; frame++)
	{
		ASSERT_NEAR(rendered.samples[2 * frame], Sine(frame, 22050), 1e-4) << frame;
		ASSERT_EQ(rendered.samples[2 * frame], rendered.samples[2 * frame + 1]);
	}
	Tonary_Close(song);
}

TEST(TonarySongs, PausedSongsRenderSilenceAndKeepTheirPlace)
{
	TonarySong song = Open(SineWave16(22050, 1));
	ASSERT_NE(song, nullptr);
	ASSERT_TRUE(Tonary_Start(song, 0, 0));
	Tonary_Pause(song);
	const Rendered paused = Render(song, 3, 100 * 8);
	EXPECT_EQ(paused.buffers, 3);
	EXPECT_EQ(Loudest(paused.samples, 0), 0.f);
	Tonary_Resume(song);
	const Rendered resumed = Render(song, 1, 100 * 8);
	EXPECT_NEAR(resumed.samples[2], Sine(1, 22050), 1e-4);
	EXPECT_NE(std::string(Tonary_GetStats(song)), "");
	Tonary_Close(song);
}

TEST(TonarySongs, DamagedAndUnknownDataGiveNoSong)
{
	std::vector<uint8_t> truncated = ProTrackerModule();
	truncated.resize(1084 + 300);
	const std::vector<uint8_t> unknown(300, 0x5a);
	for (const std::vector<uint8_t>& bytes : { truncated, unknown, std::vector<uint8_t>() })
	{
		EXPECT_EQ(Open(bytes), nullptr);
		EXPECT_STRNE(Tonary_GetLastError(), "");
	}
	// Chip clocks the chiptune library would end the process over.
	struct Clock
	{
		size_t offset;
		uint32_t hertz;
		const char* error;
	};
	for (const Clock& clock : { Clock { 0x0c, 262, "Damaged chiptune: the SN76489 clock of 262 Hz is outside 100000 to 10485760 Hz" },
			 Clock { 0x0c, 0x80000000u | 3579545, "Damaged chiptune: the SN76489 clock of 2151063193 Hz is outside 100000 to 10485760 Hz" },
			 Clock { 0x0c, 10485761, "Damaged chiptune: the SN76489 clock of 10485761 Hz is outside 100000 to 10485760 Hz" },
			 Clock { 0x2c, 99999, "Damaged chiptune: the YM2612 clock of 99999 Hz is outside 100000 to 16000000 Hz" },
			 Clock { 0x2c, 16000001, "Damaged chiptune: the YM2612 clock of 16000001 Hz is outside 100000 to 16000000 Hz" } })
	{
		std::vector<uint8_t> vgm = ToneVgm();
		for (int i = 0; i < 4; i++) vgm[clock.offset + size_t(i)] = uint8_t(clock.hertz >> (8 * i));
		EXPECT_EQ(Open(vgm), nullptr) << clock.hertz;
		EXPECT_STREQ(Tonary_GetLastError(), clock.error);
	}
	// libgme takes the YM2612's clock at 0x2c in a file of version 1.01 too.
	std::vector<uint8_t> older = ToneVgm();
	older[0x08] = 0x01;
	older[0x09] = 0x01;
	for (int i = 0; i < 4; i++) older[0x2c + size_t(i)] = uint8_t(0x57000003u >> (8 * i));
	EXPECT_EQ(Open(older), nullptr);
	EXPECT_STREQ(Tonary_GetLastError(), "Damaged chiptune: the YM2612 clock of 1459617795 Hz is outside 100000 to 16000000 Hz");
	// Commands libgme would run on an emulator it never made, or read sample
	// data past the file with: the tone's commands come after them.
	struct Commands
	{
		std::vector<uint8_t> commands;
		const char* error;
	};
	for (const Commands& bad : { Commands { { 0x52, 0x28, 0xf0 }, "Damaged chiptune: it writes to the YM2612 but gives that chip no clock" },
			 Commands { { 0x53, 0x30, 0x01 }, "Damaged chiptune: it writes to the YM2612 but gives that chip no clock" },
			 Commands { { 0xa3, 0x28, 0xf0 }, "Damaged chiptune: it writes to the YM2612 but gives that chip no clock" },
			 Commands { { 0x30, 0x9f }, "Damaged chiptune: it writes to a second SN76489, which it does not have" },
			 Commands { { 0xe0, 0x00, 0x00, 0x00, 0x10, 0x81 }, "Damaged chiptune: its sample data is read past the end of the file" } })
	{
		std::vector<uint8_t> vgm = ToneVgm();
		vgm.insert(vgm.begin() + 0x40, bad.commands.begin(), bad.commands.end());
		EXPECT_EQ(Open(vgm), nullptr) << bad.error;
		EXPECT_STREQ(Tonary_GetLastError(), bad.error);
	}
	// A loop that reads sample data without seeking reads on past the data.
	std::vector<uint8_t> loop = ToneVgm();
	loop.insert(loop.begin() + 0x40, 0x81);
	loop[0x1c] = 0x40 - 0x1c;
	EXPECT_EQ(Open(loop), nullptr);
	EXPECT_STREQ(Tonary_GetLastError(), "Damaged chiptune: its loop reads sample data without seeking to it");
	// A loop of no waits is played for ever within one moment.
	std::vector<uint8_t> still = ToneVgm();
	still.erase(still.end() - 4, still.end() - 1); // the wait
	still[0x1c] = 0x44 - 0x1c;                    // the loop: the last PSG write
	EXPECT_EQ(Open(still), nullptr);
	EXPECT_STREQ(Tonary_GetLastError(), "Damaged chiptune: its loop takes no time");
	// The sample output register needs no emulator; commands of a chip
	// with a clock are played.
	std::vector<uint8_t> dac = ToneVgm();
	dac.insert(dac.begin() + 0x40, { 0x52, 0x2a, 0x80 });
	std::vector<uint8_t> fm = ToneVgm();
	for (int i = 0; i < 4; i++) fm[0x2c + size_t(i)] = uint8_t(7670453 >> (8 * i));
	fm.insert(fm.begin() + 0x40, { 0x52, 0x28, 0xf0, 0x53, 0x30, 0x01 });
	for (const std::vector<uint8_t>& played : { dac, fm })
	{
		TonarySong song = Open(played);
		ASSERT_NE(song, nullptr) << Tonary_GetLastError();
		EXPECT_TRUE(Tonary_Start(song, 0, 0));
		Tonary_Close(song);
	}
	// The highest clocks let through start and play.
	for (const Clock& clock : { Clock { 0x0c, 10485760, "" }, Clock { 0x2c, 16000000, "" } })
	{
		std::vector<uint8_t> vgm = ToneVgm();
		for (int i = 0; i < 4; i++) vgm[clock.offset + size_t(i)] = uint8_t(clock.hertz >> (8 * i));
		TonarySong song = Open(vgm);
		ASSERT_NE(song, nullptr) << Tonary_GetLastError();
		EXPECT_TRUE(Tonary_Start(song, 0, 0)) << clock.hertz;
		std::vector<float> buffer(4096);
		EXPECT_TRUE(Tonary_FillStream(song, buffer.data(), int(buffer.size() * sizeof(float))));
		Tonary_Close(song);
	}
	EXPECT_EQ(Tonary_OpenSong(nullptr, -1, ""), nullptr);
}

// The stream thread renders while the main thread changes the song's state
// and settings; the sanitizer and thread-sanitizer builds watch.
TEST_F(TonarySettings, RendersOnAStreamThreadWhileTheMainThreadCalls)
{
	TonarySong song = Open(OneNoteMus(400));
	ASSERT_NE(song, nullptr) << Tonary_GetLastError();
	ASSERT_TRUE(Tonary_Start(song, 0, 1));
	std::atomic<bool> done { false };
	std::atomic<int> fills { 0 };
	std::thread stream([&] {
		std::vector<float> buffer(64 * 2);
		while (!done)
		{
			Tonary_FillStream(song, buffer.data(), int(buffer.size() * 4));
			fills++;
		}
	});
	for (int i = 0; i < 10000; i++)
	{
		Tonary_Update(song);
		Tonary_IsPlaying(song);
		if (i % 2)
			Tonary_Pause(song);
		else
			Tonary_Resume(song);
		ChangeMusicSettingFloat(1000, song, 0.25f + (i % 4) * 0.1f, nullptr);
		ChangeMusicSettingInt(7, song, i % 2, nullptr);
	}
	done = true;
	stream.join();
	EXPECT_GT(fills.load(), 0);
	EXPECT_TRUE(Tonary_IsPlaying(song));
	Tonary_Close(song);
	ChangeMusicSettingFloat(1000, nullptr, 0.5f, nullptr);
	ChangeMusicSettingInt(7, nullptr, 0, nullptr);
}

TEST_F(TonarySettings, FreedoomMusicPlaysOnFluidSynth)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	const auto entries = testsupport::ReadWadDirectory(wad);
	const int index = testsupport::FindWadEntry(entries, "D_RUNNIN");
	if (index < 0) GTEST_SKIP() << "no " << wad << " with D_RUNNIN";
	const std::string lump = testsupport::ReadWadEntry(wad, entries[size_t(index)]);
	TonarySong song = Open(std::vector<uint8_t>(lump.begin(), lump.end()));
	ASSERT_NE(song, nullptr) << Tonary_GetLastError();
	ASSERT_TRUE(Tonary_Start(song, 0, 1));
	const Rendered rendered = Render(song, 12);
	EXPECT_GT(Loudest(rendered.samples, 0), 0.01f);
	EXPECT_NE(std::string(Tonary_GetStats(song)).find("FluidSynth"), std::string::npos);
	Tonary_Close(song);
}

}
