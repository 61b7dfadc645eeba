// Replay gain: the loudness analysis, the table in replaygain.ini, the song
// keys, and setreplaygain.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/audio/music/gain_analyzer.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/music_test_support.h"
#include "common/audio/music/replay_gain.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "utility/md5.h"

using namespace musictest;

namespace
{

// replaygain.ini goes to a home of the test's own.
class ReplayGain : public MusicFixture
{
protected:
	void SetUp() override
	{
		MusicFixture::SetUp();
		const char* home = getenv("VELMOR_HOME");
		if (home != nullptr) savedHome = home;
		hadHome = home != nullptr;
		setenv("VELMOR_HOME", dir.path().c_str(), 1);
		ResetReplayGainTable();
		mus_calcgain = true;
	}
	void TearDown() override
	{
		MusicFixture::TearDown();
		if (hadHome)
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
		ResetReplayGainTable();
		mus_calcgain = true;
	}
	std::string IniText() const
	{
		std::ifstream file(ReplayGainFile().GetChars());
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	}
	static std::string KeyOf(const std::vector<uint8_t>& bytes, const std::string& tail)
	{
		MD5Context context;
		context.Init();
		context.Update(bytes.data(), uint32_t(std::min<size_t>(bytes.size(), 50000)));
		uint8_t digest[16];
		context.Final(digest);
		char text[64];
		std::string key = std::to_string(bytes.size()) + ":";
		for (uint8_t byte : digest)
		{
			snprintf(text, sizeof(text), "%02X", byte);
			key += text;
		}
		return key + tail;
	}

	std::string savedHome;
	bool hadHome = false;
};

}

TEST(GainAnalysis, RatesSilenceAndLoudness)
{
	GainAnalyzer analyzer;
	EXPECT_EQ(analyzer.InitGainAnalysis(44000), 0);
	for (long rate : { 96000, 88200, 64000, 48000, 49716, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 11111, 8000,
			 18900, 37800 })
		EXPECT_EQ(analyzer.InitGainAnalysis(rate), 1) << rate;

	ASSERT_EQ(analyzer.InitGainAnalysis(44100), 1);
	EXPECT_EQ(analyzer.GetTitleGain(), GainAnalyzer::NoGain) << "nothing analysed";
	std::vector<float> silence(44100 * 2, 0.f);
	EXPECT_EQ(analyzer.AnalyzeSamples(silence.data(), silence.data(), 0, 2), 1);
	EXPECT_EQ(analyzer.AnalyzeSamples(silence.data(), silence.data(), silence.size(), 3), 0);
	EXPECT_EQ(analyzer.AnalyzeSamples(silence.data(), nullptr, silence.size(), 1), 1);
	EXPECT_NEAR(analyzer.GetTitleGain(), 64.82f, 0.01f);

	// A 1 kHz sine: louder input gives a lower gain, 6 dB per doubling, and
	// the gain does not depend on how the samples are split into calls.
	auto sineGain = [&](float amplitude, long rate, size_t piece) {
		EXPECT_EQ(analyzer.InitGainAnalysis(rate), 1);
		std::vector<float> samples(size_t(rate) * 3);
		for (size_t i = 0; i < samples.size(); i++)
			samples[i] = amplitude * float(sin(2 * M_PI * 1000.0 * double(i) / double(rate)));
		for (size_t start = 0; start < samples.size(); start += piece)
		{
			const size_t count = std::min(piece, samples.size() - start);
			EXPECT_EQ(analyzer.AnalyzeSamples(samples.data() + start, samples.data() + start, count, 2), 1);
		}
		return analyzer.GetTitleGain();
	};
	const float quiet = sineGain(1000.f, 44100, 44100 * 3);
	const float loud = sineGain(2000.f, 44100, 44100 * 3);
	EXPECT_NEAR(quiet - loud, 6.02f, 0.1f);
	EXPECT_NEAR(sineGain(1000.f, 44100, 1000), quiet, 0.02f);
	// The same sine at other rates measures about the same.
	for (long rate : { 48000, 32000, 22050, 96000, 37800, 18900 })
		EXPECT_NEAR(sineGain(1000.f, rate, 4096), quiet, 1.0f) << rate;
	EXPECT_NEAR(analyzer.GetAlbumGain(), quiet, 1.0f);
}

TEST_F(ReplayGain, OffMeansFactorOneAndNoFile)
{
	if (!LoadGameData({}, true)) GTEST_SKIP() << "needs freedoom2.wad in " VELMOR_FREEDOOM_DIR;
	mus_usereplaygain = false;
	mus_playing.replayGain = 0.25f;
	ApplyReplayGain("D_RUNNIN", -1, "");
	EXPECT_EQ(mus_playing.replayGain.load(), 1.f);
	EXPECT_FALSE(std::filesystem::exists(ReplayGainFile().GetChars()));
}

TEST_F(ReplayGain, StoredGainsKeysAndSetReplayGain)
{
	if (!LoadGameData({}, true)) GTEST_SKIP() << "needs freedoom2.wad in " VELMOR_FREEDOOM_DIR;
	const int lump = fileSystem.CheckNumForName("D_RUNNIN", FileSys::ns_music);
	ASSERT_GE(lump, 0);
	FileSys::FileData data = fileSystem.ReadFile(lump);
	const std::vector<uint8_t> song(data.bytes(), data.bytes() + data.size());
	const std::string key = KeyOf(song, std::string(":4:") + MUSIC_TEST_SOUNDFONT);
	{
		std::ofstream ini(ReplayGainFile().GetChars());
		ini << "[Gains]\n" << key << "=-6.000000\nbroken=not a number\n";
	}
	mus_usereplaygain = true;
	ASSERT_TRUE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	EXPECT_EQ(mus_playing.replayGainHash, FString(key.c_str()));
	EXPECT_NEAR(mus_playing.replayGain.load(), 0.5012f, 0.0001f);

	PrintCapture capture;
	testsupport::RunCommand("setreplaygain");
	EXPECT_EQ(capture.Take(), "Usage: setreplaygain {dB}\nCurrent replay gain is -6.000000 dB\n");
	testsupport::RunCommand("setreplaygain 20");
	EXPECT_NEAR(mus_playing.replayGain.load(), 3.1623f, 0.0001f);
	EXPECT_NE(IniText().find(key + "=10.000000"), std::string::npos) << IniText();

	// A MIDI song played on a real MIDI device has no key.
	FBaseCVar::DisableCallbacks();
	const int savedDevice = snd_mididevice;
	snd_mididevice = 0;
	FBaseCVar::EnableCallbacks();
	ApplyReplayGain("D_RUNNIN", -1, "");
	EXPECT_TRUE(mus_playing.replayGainHash.IsEmpty());
	EXPECT_EQ(mus_playing.replayGain.load(), 1.f);
	FBaseCVar::DisableCallbacks();
	snd_mididevice = savedDevice;
	FBaseCVar::EnableCallbacks();

	S_StopMusic(true);
	testsupport::RunCommand("setreplaygain 3");
	EXPECT_EQ(capture.Take(), "setreplaygain needs some music playing\n");
}

TEST_F(ReplayGain, ASongIsMeasuredOnce)
{
	mus_usereplaygain = true;
	// A sample song: a second of a quiet 440 Hz sine as a WAV file.
	std::vector<uint8_t> wav = { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1,
		0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0 };
	const uint32_t samples = 44100;
	for (uint32_t i = 0; i < samples; i++)
	{
		const int16_t value = int16_t(3000 * sin(2 * M_PI * 440.0 * i / 44100.0));
		wav.push_back(uint8_t(value & 0xff));
		wav.push_back(uint8_t(uint16_t(value) >> 8));
	}
	const uint32_t dataBytes = samples * 2, riffBytes = uint32_t(wav.size()) - 8;
	memcpy(&wav[4], &riffBytes, 4);
	memcpy(&wav[40], &dataBytes, 4);
	const std::string path = dir.write("tone.wav", wav).string();
	const std::string key = KeyOf(wav, "");

	mus_calcgain = false;
	ASSERT_TRUE(S_ChangeMusic(path.c_str(), 0, true, false));
	EXPECT_EQ(mus_playing.replayGainHash, FString(key.c_str())) << "a song that is not MIDI: length and digest";
	EXPECT_EQ(mus_playing.replayGain.load(), 1.f);
	EXPECT_TRUE(std::regex_match(key, std::regex("[0-9]+:[0-9A-F]{32}")));
	S_StopMusic(true);

	mus_calcgain = true;
	PrintCapture capture;
	ASSERT_TRUE(S_ChangeMusic(path.c_str(), 0, true, false));
	const std::string text = capture.Take();
	EXPECT_EQ(text.rfind("Calculated replay gain for " + path + " (" + key + ") at ", 0), 0u) << text;
	const float factor = mus_playing.replayGain;
	EXPECT_GT(factor, 1.f) << "a quiet song is made louder";
	EXPECT_NE(IniText().find("[Gains]"), std::string::npos);
	EXPECT_NE(IniText().find(key + "="), std::string::npos);
	S_StopMusic(true);
	ResetReplayGainTable();
	ASSERT_TRUE(S_ChangeMusic(path.c_str(), 0, true, false));
	EXPECT_EQ(capture.Take(), "") << "read from the file, not measured again";
	EXPECT_NEAR(mus_playing.replayGain.load(), factor, factor * 1e-5f);
}
