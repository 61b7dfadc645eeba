// Sound sequences playing on a level: a door's sequence on its sector, the
// sector channels, stop sounds, select fall-through, delays, the guard
// against sequences that never wait, the map scripts' changes, actor
// sequences with random children, savegames, and freedoom's MAP01 door
// through the engine archive's sequences.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sndinfo.h"
#include "level/game_serializer.h"
#include "objects/garbage_collector.h"
#include "level/sound_sequences.h"
#include "simulation/specials/actions/specials.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "world/player.h"

using namespace testsupport;

namespace
{

// Every sound is heard where the listener is; the voices play until the
// test ends them.
class ListenerSoundEngine : public soundtest::TestSoundEngine
{
public:
	void CalcPosVel(int, const void*, const float*, int, EChanFlags, FSoundID, TVector3<float>* position,
		TVector3<float>* velocity, FSoundChan*) override
	{
		*position = ListenerRecord.position;
		*velocity = TVector3<float>(0, 0, 0);
	}
};

const char* const FixtureSequences =
	":DoorOpen\n"
	"  play door/open\n"
	"  playrepeat door/move\n"
	"  stopsound door/stop\n"
	"end\n"
	":DoorClose\n"
	"  playuntildone door/close\n"
	"  nostopcutoff\n"
	"end\n"
	"[DoorNormal\n"
	"  0 DoorOpen\n"
	"  1 DoorClose\n"
	"]\n"
	":Once\n"
	"  delayonce 10\n"
	"  play door/open\n"
	"  delay 2\n"
	"  restart\n"
	"end\n"
	":Rand\n"
	"  delayrand 5 3\n"
	"  play door/close\n"
	"  restart\n"
	"end\n"
	":Spin\n"
	"  play door/move\n"
	"  restart\n"
	"end\n"
	":Short\n"
	"  playuntildone door/close\n"
	"end\n"
	":Parent\n"
	"  volume 50\n"
	"  randomsequence\n"
	"  play door/stop\n"
	"  stopsound door/stop\n"
	"end\n";

// The game marks its current level's sequences; this program has no game.
FLevelLocals* markedLevel = nullptr;
void MarkSequences()
{
	if (markedLevel != nullptr) GC::Mark(markedLevel->sndseqlisthead);
}

class SoundSequenceTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		GC::AddMarkerFunc(&MarkSequences);
		savedEngine = GlobalSoundEngine;
		savedRenderer = soundRenderer;
		GlobalSoundEngine = &engine;
		soundRenderer = &renderer;
		engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
		open = Define("door/open", 1);
		move = Define("door/move", 2);
		stop = Define("door/stop", 3);
		close = Define("door/close", 4);
	}

	void TearDown() override
	{
		if (kit != nullptr && kit->level != nullptr) SN_StopAllSequences(kit->level.get());
		kit.reset();
		markedLevel = nullptr;
		GC::DelMarkerFunc(&MarkSequences);
		S_ClearSndSeq();
		engine.Clear();
		engine.Shutdown();
		GlobalSoundEngine = savedEngine;
		soundRenderer = savedRenderer;
		ActorWorld::TearDown();
	}

	FSoundID Define(const char* name, int lump)
	{
		engine.lumps[lump] = soundtest::DmxSound();
		const FSoundID id(engine.AddSoundLump(name, lump, 0, -1, 0));
		engine.HashSounds();
		return id;
	}

	// The hall (sector 0), a closed door (sector 1) and a room behind it,
	// with the fixture's sequences loaded.
	FLevelLocals* Hall()
	{
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[1].ceiling = 0;
		FLevelLocals* level = kit->Build();
		markedLevel = level;
		for (line_t& line : level->lines)
		{
			if (line.backsector == kit->Sector(1)) doorLine = &line;
		}
		LoadSequences(FixtureSequences);
		return level;
	}

	static void LoadSequences(const char* text)
	{
		S_ParseSndSeq(-1);
		FScanner sc;
		sc.OpenString("SNDSEQ", text);
		S_ReadSndSeq(sc);
	}

	// Tics as the game runs them: the thinkers, then the sequences.
	void Run(int tics)
	{
		for (int i = 0; i < tics; i++)
		{
			kit->RunTics(1);
			SN_UpdateActiveSequences(kit->level.get());
		}
	}

	// Sequence steps alone, for actors that would not live through a tic
	// without states.
	void Step(int tics)
	{
		for (int i = 0; i < tics; i++) SN_UpdateActiveSequences(kit->level.get());
	}

	FSoundChan* Channel(const void* source, FSoundID sound)
	{
		for (FSoundChan* channel = engine.GetChannels(); channel != nullptr; channel = channel->NextChannel)
		{
			if (channel->Source == source && channel->OrgID == sound) return channel;
		}
		return nullptr;
	}

	// The sound ends as an output's voice does at its end.
	void End(const void* source, FSoundID sound)
	{
		while (FSoundChan* channel = Channel(source, sound)) engine.StopChannel(channel);
	}

	int NodeCount()
	{
		int count = 0;
		for (DObject* node = kit->level->sndseqlisthead; node != nullptr;
			 node = static_cast<DSeqNode*>(node)->NextNode)
			count++;
		return count;
	}

	std::unique_ptr<LevelKit> kit;
	line_t* doorLine = nullptr;
	ListenerSoundEngine engine;
	soundtest::RecordingRenderer renderer;
	SoundEngine* savedEngine = nullptr;
	SoundRenderer* savedRenderer = nullptr;
	FSoundID open, move, stop, close;
};

}

TEST_F(SoundSequenceTest, ADoorPlaysItsSequenceOnItsSector)
{
	FLevelLocals* level = Hall();
	ASSERT_NE(level, nullptr);
	sector_t* door = kit->Sector(1);
	ASSERT_EQ(P_ExecuteSpecial(level, 12, doorLine, nullptr, false, 0, 16, 10, 0, 0), 1);
	DSeqNode* node = SN_CheckSequence(door, 2);
	ASSERT_NE(node, nullptr) << "the opening started the door's sequence";
	EXPECT_EQ(node->GetSequenceName(), FName("DoorNormal"));

	Run(1);
	FSoundChan* opening = Channel(door, open);
	ASSERT_NE(opening, nullptr) << "the select picked DoorOpen for mode 0";
	EXPECT_EQ(opening->SourceType, SourceSector);
	EXPECT_EQ(opening->EntChannel, 2);
	EXPECT_TRUE(opening->ChanFlags & ChanArea);
	EXPECT_EQ(SN_CheckSequence(door, 2)->GetSequenceName(), FName("DoorOpen"));
	Run(1);
	EXPECT_EQ(Channel(door, move), nullptr) << "the repeat waits for the first sound";
	End(door, open);
	Run(1);
	FSoundChan* moving = Channel(door, move);
	ASSERT_NE(moving, nullptr);
	EXPECT_TRUE(moving->ChanFlags & ChanLoop);

	// At the top the door stops its sequence: the loop is cut and the stop
	// sound plays.
	Run(62);
	EXPECT_EQ(door->ceilingplane.D, 124);
	EXPECT_EQ(Channel(door, move), nullptr);
	EXPECT_NE(Channel(door, stop), nullptr);
	EXPECT_EQ(SN_CheckSequence(door, 2), nullptr);

	// Closing picks mode 1, whose sound is not cut when the door arrives.
	Run(12);
	ASSERT_NE(Channel(door, close), nullptr);
	EXPECT_EQ(SN_CheckSequence(door, 2)->GetSequenceName(), FName("DoorClose"));
	Run(62);
	EXPECT_EQ(door->ceilingdata, nullptr) << "closed";
	EXPECT_EQ(SN_CheckSequence(door, 2), nullptr);
	EXPECT_NE(Channel(door, close), nullptr) << "nostopcutoff";
}

TEST_F(SoundSequenceTest, SectorChannelsAndStopping)
{
	ASSERT_NE(Hall(), nullptr);
	sector_t* sector = kit->Sector(0);
	DSeqNode* first = SN_StartSequence(sector, 1, "DoorOpen", 0);
	DSeqNode* other = SN_StartSequence(sector, 2, "DoorClose", 0);
	Run(1);
	ASSERT_NE(Channel(sector, open), nullptr);
	ASSERT_NE(Channel(sector, close), nullptr);

	// A new sequence on channel 1 replaces the running one, whose stop sound
	// plays; channel 2 keeps its sequence.
	DSeqNode* second = SN_StartSequence(sector, 1, "DoorOpen", 0);
	EXPECT_TRUE(first->Flags & FlagDestroyed);
	EXPECT_FALSE(other->Flags & FlagDestroyed);
	EXPECT_EQ(Channel(sector, open), nullptr) << "the replaced sequence's sound is cut";
	EXPECT_NE(Channel(sector, stop), nullptr);
	EXPECT_EQ(SN_CheckSequence(sector, 1), second);
	EXPECT_EQ(SN_CheckSequence(sector, 2), other);
	EXPECT_EQ(SN_CheckSequence(sector, 1 | ChanLoop), nullptr) << "flag bits match no channel";

	// "nostopcutoff": stopping leaves the sound playing.
	SN_StopSequence(sector, 2);
	EXPECT_EQ(SN_CheckSequence(sector, 2), nullptr);
	EXPECT_NE(Channel(sector, close), nullptr);

	EXPECT_FALSE(SN_IsMakingLoopingSound(sector));
	SN_StartSequence(sector, 4 | ChanLoop, "Spin", 0);
	EXPECT_TRUE(SN_IsMakingLoopingSound(sector));

	// The level's end cuts every sequence's sound without the stop sounds.
	End(sector, stop);
	SN_StopAllSequences(kit->level.get());
	EXPECT_EQ(NodeCount(), 0);
	EXPECT_EQ(Channel(sector, stop), nullptr);
}

TEST_F(SoundSequenceTest, SelectsFallThroughAndUnknownNumbersStartNothing)
{
	ASSERT_NE(Hall(), nullptr);
	sector_t* sector = kit->Sector(0);
	SN_StartSequence(sector, 1, "DoorNormal", 7);
	Run(1);
	EXPECT_EQ(SN_CheckSequence(sector, 1), nullptr) << "no pair for mode 7: on to the end";
	EXPECT_EQ(engine.GetChannels(), nullptr);
	EXPECT_EQ(SN_StartSequence(sector, 1, 99, SeqDoor, 0), nullptr);
	EXPECT_EQ(SN_StartSequence(sector, 1, "NoSuchSequence", 0), nullptr);
	EXPECT_EQ(NodeCount(), 0);
}

TEST_F(SoundSequenceTest, DelaysAndLoopsThatNeverWait)
{
	ASSERT_NE(Hall(), nullptr);
	sector_t* sector = kit->Sector(0);
	// "delayonce": ten tics before the first play only, for every node.
	SN_StartSequence(sector, 1, "Once", 0);
	Run(10);
	EXPECT_EQ(Channel(sector, open), nullptr);
	Run(1);
	ASSERT_NE(Channel(sector, open), nullptr);
	End(sector, open);
	Run(2);
	EXPECT_NE(Channel(sector, open), nullptr) << "after the restart no delay";
	End(sector, open);
	SN_StartSequence(sector, 2, "Once", 0);
	Run(1);
	EXPECT_NE(Channel(sector, open), nullptr) << "a later node skips it too";

	// "delayrand 5 3": the range is 1, so always five tics.
	SN_StartSequence(sector, 4, "Rand", 0);
	Run(5);
	EXPECT_EQ(Channel(sector, close), nullptr);
	Run(1);
	EXPECT_NE(Channel(sector, close), nullptr);

	// Plays and a restart with nothing that waits: one pass per tic.
	SN_StartSequence(kit->Sector(2), 1, "Spin", 0);
	Run(3);
	EXPECT_NE(Channel(kit->Sector(2), move), nullptr);
}

TEST_F(SoundSequenceTest, MapScriptChangesKeepThePositionInsideTheSequence)
{
	ASSERT_NE(Hall(), nullptr);
	DSeqNode* node = SN_StartSequence(kit->Sector(0), 1, "Once", 0);
	const int position = node->Position;
	SN_ChangeNodeData(kit->level.get(), 0, -500, 7, 0.25f, close);
	EXPECT_EQ(node->Position, position);
	EXPECT_EQ(node->DelayTics, 7);
	EXPECT_EQ(node->Volume, 0.25f);
	EXPECT_EQ(node->CurrentSound, close);
	SN_ChangeNodeData(kit->level.get(), 0, 2, 0, 1.f, FSoundID());
	EXPECT_EQ(node->Position, position + 2);
	SN_ChangeNodeData(kit->level.get(), 0, 1000, 0, 1.f, FSoundID());
	EXPECT_EQ(node->Position, position + 2);
	SN_ChangeNodeData(kit->level.get(), 5, 0, 9, 1.f, FSoundID());
	EXPECT_EQ(node->DelayTics, 0) << "no node 5";
}

TEST_F(SoundSequenceTest, ActorSequencesAndRandomChildren)
{
	ASSERT_NE(Hall(), nullptr);
	AActor* thing = kit->Place(actor, 0, 64, 64);
	ASSERT_NE(thing, nullptr);
	DSeqNode* parent = SN_StartSequence(thing, "Parent", 3);
	ASSERT_NE(parent, nullptr);
	parent->AddChoice(SN_FindSequence("Short"), SeqMax);
	parent->AddChoice(77, SeqDoor);
	EXPECT_EQ(parent->ChoiceList.Size(), 1u) << "a number that picks nothing adds no choice";
	Step(1);
	DSeqNode* child = parent->ChildNode;
	ASSERT_NE(child, nullptr);
	EXPECT_EQ(child->ParentNode, parent);
	EXPECT_EQ(child->ModeNumber, 3);
	EXPECT_EQ(child->Volume, 0.5f);
	Step(1);
	EXPECT_EQ(parent->ChildNode, child) << "the parent waits for its child";
	FSoundChan* closing = Channel(thing, close);
	ASSERT_NE(closing, nullptr) << "the child plays on the same actor";
	EXPECT_EQ(closing->EntChannel, CHAN_BODY);
	EXPECT_FLOAT_EQ(closing->Volume, 0.5f);

	// The child ends: the parent goes on after its random step at once.
	End(thing, close);
	Step(1);
	EXPECT_TRUE(child->Flags & FlagDestroyed);
	EXPECT_EQ(parent->ChildNode, nullptr);
	EXPECT_NE(Channel(thing, stop), nullptr);

	End(thing, stop);
	SN_StopSequence(thing);
	EXPECT_TRUE(parent->Flags & FlagDestroyed);
	EXPECT_NE(Channel(thing, stop), nullptr) << "the stop sound";
	EXPECT_EQ(NodeCount(), 0);
}

TEST_F(SoundSequenceTest, SavegamesKeepTheNodes)
{
	FLevelLocals* level = Hall();
	ASSERT_NE(level, nullptr);
	sector_t* sector = kit->Sector(1);
	DSeqNode* node = SN_StartSequence(sector, 2 | ChanLoop, "Once", 0);
	node->AddChoice(SN_FindSequence("Spin"), SeqMax);
	Run(4);
	ASSERT_EQ(node->DelayTics, 7);

	auto save = [&](const char* renameTo, int offset) {
		FDoomSerializer writer(level);
		writer.OpenWriter();
		DObject* head = level->sndseqlisthead;
		Serialize(writer, "head", head, nullptr);
		std::string json = writer.GetOutput();
		writer.Close();
		if (renameTo != nullptr)
		{
			const size_t at = json.find("\"Once\"");
			if (at != std::string::npos) json.replace(at, 6, renameTo);
		}
		if (offset != 0)
		{
			const size_t at = json.find("\"seqoffset\"");
			const size_t value = json.find_first_of("0123456789-", at + 11);
			const size_t end = json.find_first_not_of("0123456789-", value);
			json.replace(value, end - value, std::to_string(offset));
		}
		return json;
	};
	auto load = [&](const std::string& json, DSeqNode*& loaded) {
		FDoomSerializer reader(level);
		if (!reader.OpenReader(json.data(), json.size())) return false;
		reader.ReadObjects(false);
		DObject* head = nullptr;
		Serialize(reader, "head", head, nullptr);
		loaded = dynamic_cast<DSeqNode*>(head);
		reader.Close();
		return true;
	};

	const std::string json = save(nullptr, 0);
	SN_StopAllSequences(level);
	DSeqNode* loaded = nullptr;
	ASSERT_TRUE(load(json, loaded));
	ASSERT_NE(loaded, nullptr);
	auto* sectorNode = dynamic_cast<DSeqSectorNode*>(loaded);
	ASSERT_NE(sectorNode, nullptr);
	EXPECT_EQ(sectorNode->Sector, sector);
	EXPECT_EQ(sectorNode->Channel, 2 | ChanLoop);
	EXPECT_EQ(loaded->GetSequenceName(), FName("Once"));
	EXPECT_EQ(loaded->DelayTics, 7);
	EXPECT_EQ(loaded->Position, node->Position);
	EXPECT_EQ(loaded->Level, level);
	ASSERT_EQ(loaded->ChoiceList.Size(), 1u);
	EXPECT_EQ(loaded->ChoiceList[0], SN_FindSequence("Spin"));
	level->sndseqlisthead = loaded;

	// An offset outside the sequence puts the node on its end step.
	DSeqNode* far = nullptr;
	ASSERT_TRUE(load(save(nullptr, 5000), far));
	ASSERT_NE(far, nullptr);
	EXPECT_EQ(far->Position, int(SoundSequences[SN_FindSequence("Once")]->Words.Size()) - 1);
	far->Destroy();

	// A sequence that no longer exists ends the load.
	PrintCapture capture;
	DSeqNode* unknown = nullptr;
	EXPECT_THROW(load(save("\"Gone\"", 0), unknown), CRecoverableError);
	EXPECT_NE(capture.Text().find("Unknown sound sequence 'Gone'\n"), std::string::npos) << capture.Text();
}

TEST_F(SoundSequenceTest, FreedoomMap01DoorSoundsThroughTheArchiveSequences)
{
	kit = std::make_unique<LevelKit>();
	FLevelLocals* level = kit->LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	markedLevel = level;
	DoomSoundEngine doomEngine;
	GlobalSoundEngine = &doomEngine;
	auto readText = [](const char* path) {
		std::ifstream file(std::string(VELMOR_SOURCE_DIR) + path);
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	};
	S_ParseSndInfo(false);
	const std::string sndinfo = readText("/data/velmor/filter/game-Doom/sndinfo.txt");
	FScanner info;
	info.OpenString("SNDINFO", sndinfo.c_str());
	S_ReadSndInfo(info);
	doomEngine.HashSounds();
	LoadSequences(readText("/data/velmor/filter/game-Doom/sndseq.txt").c_str());

	AActor* user = kit->Place(actor, 0, level->sectors[0].centerspot.X, level->sectors[0].centerspot.Y);
	player_t player;
	user->player = &player;
	ASSERT_EQ(P_ExecuteSpecial(level, 11, kit->Line(145), user, false, 0, 16, 0, 0, 0), 1);
	sector_t* door = kit->Sector(195);
	Run(1);
	const FSoundID opening = doomEngine.FindSound("doors/dr1_open");
	ASSERT_GT(opening.index(), 0);
	EXPECT_GT(doomEngine.GetSoundPlayingInfo(SourceSector, door, opening, 2), 0) << "DSDOROPN on the door's ceiling";
	for (int tic = 0; tic < 40 && door->ceilingdata != nullptr; tic++) Run(1);
	EXPECT_EQ(door->ceilingdata, nullptr);
	EXPECT_EQ(SN_CheckSequence(door, 2), nullptr);
	EXPECT_GT(doomEngine.GetSoundPlayingInfo(SourceSector, door, opening, 2), 0) << "not cut when the door stops";

	// A door of 8 units a tic or more plays the blazing variants.
	const struct
	{
		int special;
		const char* sound;
	} blazing[] = { { 10, "doors/dr2_clos" }, { 11, "doors/dr2_open" } };
	for (const auto& move : blazing)
	{
		SCOPED_TRACE(move.sound);
		ASSERT_EQ(P_ExecuteSpecial(level, move.special, kit->Line(145), user, false, 0, 64, 0, 0, 0), 1);
		Run(1);
		const FSoundID fast = doomEngine.FindSound(move.sound);
		ASSERT_GT(fast.index(), 0);
		EXPECT_GT(doomEngine.GetSoundPlayingInfo(SourceSector, door, fast, 2), 0);
		for (int tic = 0; tic < 40 && door->ceilingdata != nullptr; tic++) Run(1);
		EXPECT_EQ(door->ceilingdata, nullptr);
	}
	// Every sequence the movers start by name is in the archive.
	for (const char* name : { "DoorNormal", "Floor", "Platform", "CeilingNormal", "CeilingSemiSilent", "Silence" })
	{
		EXPECT_NE(SN_StartSequence(kit->Sector(0), 1, name, 0), nullptr) << name;
	}
	user->player = nullptr;
	SN_StopAllSequences(level);
	doomEngine.StopAllChannels();
	doomEngine.Shutdown();
	S_ClearSoundData();
	GlobalSoundEngine = &engine;
}
