// Pausing and resuming the whole sound system with the game and the
// application's focus; the effects part runs on the recording output.

#include <gtest/gtest.h>

#include <cstring>

#include "common/audio/music/sound_pausing.h"
#include "common/audio/sound/recording_renderer.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "objects/registration_sections.h"
#include "scripting/vm/natives.h"
#include "session/session_state.h"

using namespace soundtest;

namespace
{

// The registered entry itself, without building the script types.
VMNativeEntryFunc ObjectNative(const char* name)
{
	VMNativeEntryFunc found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "DObject") == 0 && strcmp(record->FunctionName, name) == 0)
			found = record->Entry;
	});
	return found;
}

}

TEST(SoundPausing, EffectsAndTheBackground)
{
	SoundFixture fixture;
	S_PauseSound(false, false);
	EXPECT_TRUE(fixture.engine.AreEffectsPaused());
	ASSERT_EQ(fixture.renderer.sfxPauses.size(), 1u);
	EXPECT_EQ(fixture.renderer.sfxPauses[0], std::make_pair(true, 0));
	const FSoundID id = fixture.Define("s", 1);
	EXPECT_EQ(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, id, 1, 0), nullptr);
	EXPECT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, ChanForce, id, 1, 0), nullptr);
	S_ResumeSound(false);
	EXPECT_FALSE(fixture.engine.AreEffectsPaused());
	EXPECT_EQ(fixture.renderer.sfxPauses.back(), std::make_pair(false, 0));

	const bool savedNetgame = netgame;
	const bool savedPauseext = pauseext;
	netgame = false;
	pauseext = false;
	i_pauseinbackground = true;
	i_soundinbackground = false;
	const gamestate_t savedState = gamestate;
	gamestate = GS_LEVEL;
	S_SetSoundPaused(0);
	EXPECT_TRUE(pauseext);
	gamestate = GS_DEMOSCREEN;
	S_SetSoundPaused(0);
	S_SetSoundPaused(1);
	EXPECT_FALSE(pauseext);
	EXPECT_EQ(fixture.renderer.inactiveStates, std::vector<int>({ 1, 2, 0 }));
	// A network game never pauses for the background.
	netgame = true;
	S_SetSoundPaused(0);
	EXPECT_FALSE(pauseext);
	S_SetSoundPaused(1);
	gamestate = savedState;
	netgame = savedNetgame;
	pauseext = savedPauseext;
}

TEST(SoundPausing, TheScriptNatives)
{
	SoundFixture fixture;
	auto pause = ObjectNative("S_PauseSound");
	ASSERT_NE(pause, nullptr);
	VMValue keepMusic[] = { VMValue(1), VMValue(0) };
	pause(keepMusic, 2, nullptr, 0);
	EXPECT_TRUE(fixture.engine.AreEffectsPaused());
	auto resume = ObjectNative("S_ResumeSound");
	ASSERT_NE(resume, nullptr);
	VMValue none[] = { VMValue(0) };
	resume(none, 1, nullptr, 0);
	EXPECT_FALSE(fixture.engine.AreEffectsPaused());
}
