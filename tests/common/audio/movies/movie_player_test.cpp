#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/audio/movies/movie_player.h"
#include "common/audio/movies/movie_players.h"
#include "common/audio/sound/recording_renderer.h"
#include "filesystem/filesystem.h"
#include "objects/registration_sections.h"
#include "scripting/vm/natives.h"
#include "support/anm_writer.h"
#include "support/mve_writer.h"
#include "support/print_capture.h"
#include "support/smk_writer.h"
#include "support/tempdir.h"

namespace
{

constexpr uint64_t NsPerSecond = 1000000000;

std::vector<uint8_t> TenFrameIvf()
{
	return testsupport::readFile(std::string(VELMOR_SOURCE_DIR) + "/tests/data/movies/ten_frames_vp8.ivf");
}

std::vector<uint8_t> SmallSmk(const char* signature = "SMK2")
{
	testsupport::SmkFile file;
	memcpy(file.signature, signature, 4);
	file.treeValues[3] = { 3 | (7 << 2) | (5 << 8) };
	file.frames.resize(2);
	for (auto& frame : file.frames)
	{
		frame.video = { { 3, file.treeValues[3][0] } };
	}
	return testsupport::MakeSmk(file);
}

std::vector<uint8_t> SmallMve()
{
	testsupport::MveWriter writer;
	writer.Timer(0, 0).VideoBuffers(1, 1).EndChunk(2);
	writer.Show().EndChunk(3).EndChunk(5);
	return writer.file;
}

// Movie files in a folder loaded as the game data.
class MovieFiles : public testing::Test
{
protected:
	void SetUp() override
	{
		dir.write("intro.anm", testsupport::MakeAnm({ { 0x80, 0, 0 }, { 0x80, 0, 0 }, { 0x80, 0, 0 } }));
		dir.write("intro.ivf", TenFrameIvf());
		dir.write("empty.anm", testsupport::MakeAnm({}));
		dir.write("clip.smk", SmallSmk());
		dir.write("clip4.smk", SmallSmk("SMK4"));
		dir.write("clip.mve", SmallMve());
		dir.write("x.bin", std::string("not a movie at all, just text"));
		dir.write("scored.ivf", TenFrameIvf());
		dir.write("scored.ogg", std::string("OggS"));
		std::vector<std::string> files { dir.path().string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	}

	std::unique_ptr<MoviePlayer> Open(const char* name, std::vector<int> cues = {}, const int* ticks = nullptr,
		int flags = 0)
	{
		TArray<int> cueArray;
		for (int cue : cues)
		{
			cueArray.Push(cue);
		}
		error = "";
		return std::unique_ptr<MoviePlayer>(OpenMovie(name, cueArray, ticks, flags, error));
	}

	testsupport::TempDir dir;
	FString error;
};

TEST_F(MovieFiles, FormatComesFromTheFirstBytes)
{
	PrintCapture prints;
	EXPECT_NE(dynamic_cast<AnmPlayer*>(Open("intro.anm").get()), nullptr);
	EXPECT_NE(dynamic_cast<SmkPlayer*>(Open("clip.smk").get()), nullptr);
	EXPECT_NE(dynamic_cast<MvePlayer*>(Open("clip.mve").get()), nullptr);
	EXPECT_NE(dynamic_cast<VpxPlayer*>(Open("intro.ivf").get()), nullptr);

	struct Refused
	{
		const char* name;
		const char* error;
	};
	for (const Refused& c : {
			 Refused { "x.bin", "x.bin: Unknown video format\n" },
			 Refused { "clip4.smk", "clip4.smk: Unknown video format\n" },
			 Refused { "empty.anm", "empty.anm: invalid ANM file.\n" },
			 Refused { "missing.anm", "missing.anm: Unable to open video\n" },
			 Refused { "c:/missing.anm", "c:/missing.anm: Unable to open video\n" },
		 })
	{
		EXPECT_EQ(Open(c.name), nullptr) << c.name;
		EXPECT_STREQ(error.GetChars(), c.error);
	}
}

TEST_F(MovieFiles, LookUpOrder)
{
	EXPECT_NE(dynamic_cast<VpxPlayer*>(Open("intro.anm", { 1, 5 }).get()), nullptr)
		<< "with sound cues the IVF of the same name comes first";
	EXPECT_NE(dynamic_cast<AnmPlayer*>(Open("intro.anm").get()), nullptr);
	EXPECT_NE(dynamic_cast<AnmPlayer*>(Open("c:/intro.anm").get()), nullptr) << "looked up again without the drive";
	EXPECT_EQ(Open("cd/intro.anm"), nullptr);
}

const NativeFunctionRecord* FindNative(const char* className, const char* functionName)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, className) == 0 && strcmp(record->FunctionName, functionName) == 0)
		{
			found = record;
		}
	});
	return found;
}

TEST_F(MovieFiles, CreateNativePrintsTheError)
{
	const NativeFunctionRecord* create = FindNative("_MoviePlayer", "Create");
	ASSERT_NE(create, nullptr);
	PrintCapture prints;
	const FString name = "x.bin";
	TArray<int> cues;
	void* player = reinterpret_cast<void*>(1);
	VMReturn ret(&player);
	VMValue params[] = { &name, static_cast<void*>(&cues), 0, 8, -1, -1 };
	create->Entry(params, 6, &ret, 1);
	EXPECT_EQ(player, nullptr);
	EXPECT_EQ(prints.Take(), "\x1cKx.bin: Unknown video format\n");

	const FString anm = "intro.anm";
	VMValue good[] = { &anm, static_cast<void*>(&cues), 0, -1, -1, -1 };
	create->Entry(good, 6, &ret, 1);
	ASSERT_NE(player, nullptr);
	auto* anmPlayer = static_cast<MoviePlayer*>(player);
	const NativeFunctionRecord* destroy = FindNative("_MoviePlayer", "Destroy");
	ASSERT_NE(destroy, nullptr);
	VMValue self[] = { player };
	// Without durations every frame lasts 8/120 s.
	EXPECT_TRUE(anmPlayer->Frame(0));
	EXPECT_TRUE(anmPlayer->Frame(NsPerSecond * 6 / 120));
	EXPECT_FALSE(anmPlayer->Frame(NsPerSecond / 15)) << "three records: frames 1 and 2, then the end";
	destroy->Entry(self, 1, nullptr, 0);
}

TEST_F(MovieFiles, IvfPlaysItsFramesAndCues)
{
	soundtest::SoundFixture sound;
	const FSoundID cue = sound.Define("movie/cue", 7);
	const int ticks[3] = { 8, 8, 8 };
	std::unique_ptr<MoviePlayer> player = Open("intro.ivf", { 3, cue.index() }, ticks);
	auto* vpx = dynamic_cast<VpxPlayer*>(player.get());
	ASSERT_NE(vpx, nullptr);
	EXPECT_DOUBLE_EQ(vpx->SoundFrameScale(), 0.5) << "30 frames per second against a reference of 15";
	player->Start();
	const uint64_t frameTime = NsPerSecond / 30;
	int framesTrue = 0;
	int startsAtSix = -1;
	for (int frame = 0; frame < 10; frame++)
	{
		if (player->Frame(uint64_t(frame) * frameTime))
		{
			framesTrue++;
		}
		if (frame == 4)
		{
			EXPECT_TRUE(sound.renderer.starts.empty()) << "five frames decoded: sound frame 2";
		}
		if (frame == 5)
		{
			startsAtSix = int(sound.renderer.starts.size());
		}
	}
	EXPECT_EQ(framesTrue, 9) << "true until the tenth frame is decoded";
	EXPECT_EQ(startsAtSix, 1) << "the cue of frame 3 fires once six frames are decoded";
	EXPECT_EQ(sound.renderer.starts.size(), 1u);

	// The same movie with a soundtrack of its own leaves the cues alone.
	PrintCapture prints;
	std::unique_ptr<MoviePlayer> scored = Open("scored.ivf", { 1, cue.index(), 2, cue.index() }, ticks);
	ASSERT_NE(scored, nullptr);
	EXPECT_GE(static_cast<VpxPlayer*>(scored.get())->soundtrack, 0);
	for (int frame = 0; frame < 10; frame++)
	{
		scored->Frame(uint64_t(frame) * frameTime);
	}
	EXPECT_EQ(sound.renderer.starts.size(), 1u);
}

TEST_F(MovieFiles, IvfFramesThatCannotBeReadEndTheMovie)
{
	PrintCapture prints;
	std::vector<uint8_t> bytes = TenFrameIvf();
	// The second frame's size, far past the end of the file.
	const size_t secondFrame = 32 + 12 + (bytes[32] | (bytes[33] << 8));
	bytes[secondFrame + 3] = 0x7F;
	dir.write("broken.ivf", bytes);
	std::vector<uint8_t> huge = TenFrameIvf();
	huge[12] = 0x01;
	huge[13] = 0x20;
	dir.write("huge.ivf", huge);
	std::vector<std::string> files { dir.path().string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));

	EXPECT_EQ(Open("huge.ivf"), nullptr);
	EXPECT_STREQ(error.GetChars(), "Failed reading IVF header\n");

	std::unique_ptr<MoviePlayer> player = Open("broken.ivf");
	ASSERT_NE(player, nullptr);
	player->Start();
	EXPECT_TRUE(player->Frame(0));
	EXPECT_FALSE(player->Frame(NsPerSecond / 30));
	EXPECT_EQ(prints.Take(), "Failed reading next frame\n");
}

TEST_F(MovieFiles, AnmHoldsItsLastFrameWhileSoundsPlay)
{
	soundtest::SoundFixture sound;
	const FSoundID cue = sound.Define("movie/cue", 7);
	const int ticks[3] = { 1, 1, 1 };
	std::unique_ptr<MoviePlayer> player = Open("intro.anm", {}, ticks);
	ASSERT_NE(player, nullptr);
	// A sound without a source plays on.
	GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, 0, 0, cue, 1.f, 0.f);
	ASSERT_TRUE(GlobalSoundEngine->GetSoundPlayingInfo(SourceNone, nullptr, FSoundID(-1), -1));
	EXPECT_TRUE(player->Frame(0));
	EXPECT_TRUE(player->Frame(NsPerSecond));
	EXPECT_TRUE(player->Frame(2 * NsPerSecond)) << "held while the sound plays";
	GlobalSoundEngine->StopAllChannels();
	EXPECT_FALSE(player->Frame(3 * NsPerSecond));

	std::unique_ptr<MoviePlayer> outliving = Open("intro.anm", {}, ticks, MoviePlayer::NOSOUNDCUTOFF);
	GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, 0, 0, cue, 1.f, 0.f);
	EXPECT_TRUE(outliving->Frame(0));
	EXPECT_FALSE(outliving->Frame(NsPerSecond)) << "sounds meant to outlive the movie do not hold it";
}

} // namespace
