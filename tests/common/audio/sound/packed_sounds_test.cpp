// Sounds of every format the output reads (the game's own lump format, WAV,
// Ogg Vorbis, FLAC, VOC), stored packed as mods store them: deflated, bzip2,
// LZMA and XZ members of a PK3, and LZSS lumps of a WAD, each loaded as the
// game loads it, through SNDINFO, onto OpenAL Soft's null device. Each must
// play as long as it does stored.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/openal_sound_renderer.h"
#include "common/audio/sound/sndinfo.h"
#include "filesystem/decompress.h"
#include "filesystem/filesystem.h"
#include "support/compressors.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

using testsupport::putLE16;
using testsupport::putLE32;

namespace
{

struct Sound
{
	std::string name;
	std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Samples(size_t count)
{
	std::vector<uint8_t> samples;
	for (size_t i = 0; i < count; i++) samples.push_back(uint8_t(128 + ((i * 7) % 64) - 32));
	return samples;
}

// The game's own lump: format 3, the rate, the sample count, 8-bit samples.
std::vector<uint8_t> DoomSound()
{
	std::vector<uint8_t> lump;
	putLE16(lump, 3);
	putLE16(lump, 11025);
	putLE32(lump, 5512);
	const std::vector<uint8_t> samples = Samples(5512);
	lump.insert(lump.end(), samples.begin(), samples.end());
	return lump;
}

std::vector<uint8_t> Wav()
{
	const std::vector<uint8_t> samples = Samples(22050);
	std::vector<uint8_t> file = { 'R', 'I', 'F', 'F' };
	putLE32(file, uint32_t(36 + samples.size()));
	for (char c : std::string("WAVEfmt ")) file.push_back(uint8_t(c));
	putLE32(file, 16);
	putLE16(file, 1);
	putLE16(file, 1);
	putLE32(file, 22050);
	putLE32(file, 22050);
	putLE16(file, 1);
	putLE16(file, 8);
	for (char c : std::string("data")) file.push_back(uint8_t(c));
	putLE32(file, uint32_t(samples.size()));
	file.insert(file.end(), samples.begin(), samples.end());
	return file;
}

// A Creative Voice file of one block of 8-bit samples at 11111 Hz.
std::vector<uint8_t> Voc()
{
	std::vector<uint8_t> file;
	for (char c : std::string("Creative Voice File\x1a")) file.push_back(uint8_t(c));
	putLE16(file, 26);
	putLE16(file, 0x010A);
	putLE16(file, 0x1129);
	const std::vector<uint8_t> samples = Samples(4000);
	file.push_back(1);
	const uint32_t length = uint32_t(samples.size() + 2);
	file.insert(file.end(), { uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16) });
	file.push_back(uint8_t(256 - 1000000 / 11111));
	file.push_back(0);
	file.insert(file.end(), samples.begin(), samples.end());
	file.push_back(0);
	return file;
}

std::vector<Sound> Sounds()
{
	return {
		{ "dslump.lmp", DoomSound() },
		{ "wave.wav", Wav() },
		{ "voice.voc", Voc() },
		{ "vorbis.ogg", testsupport::readFile(std::string(SOUND_TEST_DATA) + "/loop_points.ogg") },
		{ "lossless.flac", testsupport::readFile(std::string(SOUND_TEST_DATA) + "/../tonary/loop_length.flac") },
	};
}

using testsupport::Packing;

class PackedSounds : public testing::Test
{
protected:
	void SetUp() override
	{
		savedEngine = GlobalSoundEngine;
		savedRenderer = soundRenderer;
		GlobalSoundEngine = &engine;
		renderer = std::make_unique<OpenALSoundRenderer>();
		soundRenderer = renderer.get();
	}
	void TearDown() override
	{
		S_ClearSoundData();
		engine.Shutdown();
		soundRenderer = savedRenderer;
		renderer.reset();
		GlobalSoundEngine = savedEngine;
		fileSystem.DeleteAll();
	}

	// The sounds under sounds/ of a PK3, each packed with the method or
	// stored, and a SNDINFO naming each "test/<name>".
	void MountZip(const std::vector<Sound>& sounds, const Packing* packing)
	{
		testsupport::ZipBuilder zip;
		std::string sndinfo;
		for (const Sound& sound : sounds)
		{
			zip.raw(testsupport::PackedMember("sounds/" + sound.name, sound.bytes, packing));
			sndinfo += "test/" + sound.name + " \"sounds/" + sound.name + "\"\n";
		}
		zip.member("sndinfo.txt", sndinfo);
		Load(dir.write("sounds.pk3", zip.build()).string());
	}

	// The sounds as LZSS lumps of a WAD (the top bit of the name's first
	// letter set, the unpacked size in the directory).
	void MountLzssWad(const std::vector<Sound>& sounds)
	{
		std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;
		std::string sndinfo;
		for (size_t i = 0; i < sounds.size(); i++)
		{
			lumps.emplace_back("SND" + std::to_string(i), sounds[i].bytes);
			sndinfo += "test/" + sounds[i].name + " " + lumps.back().first + "\n";
		}
		Load(dir.write("sounds.wad", testsupport::LzssWad(lumps, {{"SNDINFO", sndinfo}})).string());
	}

	void Load(const std::string& file)
	{
		S_ClearSoundData();
		std::vector<std::string> files = { file };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		S_ParseSndInfo(false);
	}

	int Length(const Sound& sound) { return engine.GetMSLength(engine.FindSound(("test/" + sound.name).c_str())); }

	DoomSoundEngine engine;
	std::unique_ptr<OpenALSoundRenderer> renderer;
	testsupport::TempDir dir;
	SoundEngine* savedEngine = nullptr;
	SoundRenderer* savedRenderer = nullptr;
};

}

TEST_F(PackedSounds, EveryFormatPlaysAsLongAsItDoesStored)
{
	if (!renderer->IsValid()) GTEST_SKIP() << "OpenAL Soft's null device did not open (CTest sets ALSOFT_DRIVERS=null)";
	const std::vector<Sound> sounds = Sounds();
	MountZip(sounds, nullptr);
	std::vector<int> stored;
	for (const Sound& sound : sounds)
	{
		ASSERT_FALSE(sound.bytes.empty()) << sound.name;
		stored.push_back(Length(sound));
		EXPECT_GT(stored.back(), 0) << sound.name << " did not load stored";
	}

	for (const Packing& packing : testsupport::ZipPackings)
	{
		SCOPED_TRACE(packing.name);
		MountZip(sounds, &packing);
		for (size_t i = 0; i < sounds.size(); i++) EXPECT_EQ(Length(sounds[i]), stored[i]) << sounds[i].name;
	}

	SCOPED_TRACE("LZSS");
	MountLzssWad(sounds);
	for (size_t i = 0; i < sounds.size(); i++) EXPECT_EQ(Length(sounds[i]), stored[i]) << sounds[i].name;
}
