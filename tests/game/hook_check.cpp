// The probe's look at the start-up's wiring:
//   hookcheck   after the engine's own start-up, every entry of every hook
//               table that a lower layer declares and a higher one fills,
//               and every single hook pointer, must be filled. It prints
//               "hookcheck: <table> entry <n> is empty" for each one that is
//               not, then "hookcheck: <t> tables, <e> entries, <s> seams
//               empty by design, <u> unfilled".
// The seams empty by design are listed below with their reason (and in
// docs/architecture.md); a new empty entry is a table nobody fills.

#include <cstddef>
#include <cstring>

#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sound_engine.h"
#include "console/bindings.h"
#include "console/cvar_callbacks.h"
#include "console/dispatch.h"
#include "console/display_callbacks.h"
#include "console/exec_file.h"
#include "console/keyconf.h"
#include "console/terminal.h"
#include "draw2d/video.h"
#include "game/display/screenshots.h"
#include "game/network/network.h"
#include "level/behavior_container.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/sound_sequences.h"
#include "level/statistics.h"
#include "objects/class_registry.h"
#include "objects/cvar_script.h"
#include "objects/thinker.h"
#include "platform/sdl_video.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/scene/unbuilt_scene_calls.h"
#include "render/vulkan/vulkan_device.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/actor_info_printing.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/player_spawn.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/movement/effects.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/dialogues/conversation_hooks.h"
#include "textures/game_hooks.h"
#include "textures/game_translations.h"
#include "textures/hardware_texture.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "ui/menu/game_menus.h"
#include "ui/notify_lines.h"
#include "utility/lump_source.h"
#include "utility/printf.h"
#include "utility/render_style.h"
#include "utility/system_hooks.h"
#include "world/world_hooks.h"

namespace
{

struct Seam
{
	const char* table;
	size_t entry;
	const char* reason;
};

// Entries that the running program leaves empty on purpose.
const Seam SeamsByDesign[] = {
	{"SystemHooks", offsetof(SystemCallbacks, MenuClosed) / sizeof(void*),
		"the menu-closed hook: this game has nothing to do when the menus close"},
	{"SoundStarted", 0, "an observer of the game's sounds for tools and tests"},
	{"SequenceObserver", 0, "an observer of sound sequences for tests"},
	{"PolySequenceObserver", 0, "an observer of polyobject sound sequences for tests"},
	{"MonsterDrawObserver", 0, "an observer of the monsters' random draws for tests"},
	{"EffectRequestObserver", 0, "an observer of effect requests for tests"},
	{"UnbuiltSpecialHook", 0, "a log of the specials still in their least form, for tests"},
	{"UnbuiltSceneCalls", 0, "a log of the scene pieces still in their least form, for tests"},
	{"BehaviorContainerTeardown", 0,
		"filled when the map scripts load their first module; until then no container holds one"},
};

struct Count
{
	int tables = 0;
	int entries = 0;
	int seams = 0;
	int unfilled = 0;
};

bool IsSeam(const char* table, size_t entry)
{
	for (const Seam& seam : SeamsByDesign)
	{
		if (strcmp(seam.table, table) == 0 && seam.entry == entry)
		{
			return true;
		}
	}
	return false;
}

// A table is a run of pointers: each word must be set.
void CheckWords(Count& count, const char* table, const void* start, size_t bytes)
{
	count.tables++;
	const auto* words = static_cast<const unsigned char*>(start);
	for (size_t entry = 0; entry * sizeof(void*) < bytes; entry++)
	{
		count.entries++;
		void* word = nullptr;
		memcpy(&word, words + entry * sizeof(void*), sizeof(word));
		if (word != nullptr)
		{
			continue;
		}
		if (IsSeam(table, entry))
		{
			count.seams++;
			continue;
		}
		count.unfilled++;
		Printf("hookcheck: %s entry %zu is empty\n", table, entry);
	}
}

template <typename Table>
void CheckTable(Count& count, const char* name, const Table& table)
{
	// Only pointers, so that every word is an entry.
	static_assert(sizeof(Table) % sizeof(void*) == 0);
	CheckWords(count, name, &table, sizeof(Table));
}

template <typename Pointer>
void CheckPointer(Count& count, const char* name, Pointer pointer)
{
	static_assert(sizeof(Pointer) == sizeof(void*));
	CheckWords(count, name, &pointer, sizeof(pointer));
}

}

CCMD(hookcheck)
{
	Count count;
	CheckTable(count, "SystemHooks", SystemHooks);
	CheckTable(count, "LumpSourceHooks", LumpSourceHooks);
	CheckTable(count, "RenderStyleHooks", RenderStyleHooks);
	CheckTable(count, "ConsoleDisplay", ConsoleDisplay);
	CheckTable(count, "TerminalColors", TerminalColors);
	CheckTable(count, "KeyConfHooks", KeyConfHooks);
	ConsoleCallbacks* const consoleCallbacks = C_GetInstalledHandlers();
	CheckPointer(count, "C_InstallHandlers", consoleCallbacks);
	if (consoleCallbacks != nullptr)
	{
		CheckTable(count, "ConsoleCallbacks", *consoleCallbacks);
	}
	// The adder is only reachable by swapping it out and back.
	const DataFileAdder adder = SetDataFileAdder(nullptr);
	SetDataFileAdder(adder);
	CheckPointer(count, "SetDataFileAdder", adder);
	CheckPointer(count, "C_KeyClock", C_KeyClock);
	CheckTable(count, "ThinkerLevelHooks", ThinkerLevelHooks);
	CheckTable(count, "ScriptCVarCalls", ScriptCVarCalls);
	CheckPointer(count, "ReleaseServicesHook", ReleaseServicesHook);
	CheckPointer(count, "ReleaseClassDataHook", ReleaseClassDataHook);
	CheckTable(count, "ScriptResourceHooks", ScriptResourceHooks);
	CheckPointer(count, "VMSpriteNameHook", VMSpriteNameHook);
	CheckTable(count, "TextureBackendHooks", TextureBackendHooks);
	CheckTable(count, "textureGameHooks", textureGameHooks);
	CheckTable(count, "playerTranslationHooks", playerTranslationHooks);
	CheckPointer(count, "CreateMaterialHook", CreateMaterialHook);
	CheckPointer(count, "OkForLocalization", OkForLocalization);
	CheckTable(count, "ReverbMenus", ReverbMenus);
	CheckTable(count, "VideoStartup", VideoStartup);
	CheckPointer(count, "Priv::CreateGLContext", Priv::CreateGLContext);
	CheckPointer(count, "Priv::CreateOpenGLFrameBuffer", Priv::CreateOpenGLFrameBuffer);
	CheckPointer(count, "Priv::CreateVulkanFrameBuffer", Priv::CreateVulkanFrameBuffer);
	CheckPointer(count, "Priv::VulkanPreferred", Priv::VulkanPreferred);
	CheckPointer(count, "CreateVulkanDevice", CreateVulkanDevice);
	// The compiler's hooks are followed by the name of the `new` native.
	CheckWords(count, "GameHooks", &GameHooks, offsetof(FxGameHooks, NewFunctionName));
	CheckTable(count, "ScreenJobScriptCalls", ScreenJobScriptCalls);
	CheckTable(count, "CutsceneConsoleCalls", CutsceneConsoleCalls);
	CheckPointer(count, "SoundStarted", SoundStarted);
	CheckTable(count, "KeyLockFeedback", KeyLockFeedback);
	CheckTable(count, "LevelRenderDataHooks", LevelRenderDataHooks);
	CheckPointer(count, "SnapshotsClearedHook", SnapshotsClearedHook);
	CheckPointer(count, "BehaviorContainerTeardown", BehaviorContainerTeardown);
	CheckPointer(count, "StatisticsLocalTime", StatisticsLocalTime);
	CheckPointer(count, "SequenceObserver", SequenceObserver);
	CheckPointer(count, "PolySequenceObserver", PolySequenceObserver);
	CheckTable(count, "WorldHooks", WorldHooks);
	CheckTable(count, "ActorNativeServices", ActorNativeServices);
	CheckPointer(count, "ActorFlagNameHook", ActorFlagNameHook);
	CheckPointer(count, "PlayerRebornHandler", PlayerRebornHandler);
	CheckPointer(count, "MonsterDrawObserver", MonsterDrawObserver);
	CheckPointer(count, "EffectRequestObserver", EffectRequestObserver);
	CheckTable(count, "ACSPresentationHooks", ACSPresentationHooks);
	CheckTable(count, "ConversationHooks", ConversationHooks);
	CheckPointer(count, "UnbuiltSpecialHook", UnbuiltSpecialHook);
	CheckPointer(count, "ParsePropertyExpression", ParsePropertyExpression);
	CheckTable(count, "StatusBarScriptCalls", StatusBarScriptCalls);
	CheckTable(count, "MenuGameCalls", MenuGameCalls);
	CheckTable(count, "NetGameHooks", NetGameHooks);
	CheckPointer(count, "NetTime", NetTime);
	CheckPointer(count, "ScreenshotLocalTime", ScreenshotLocalTime);
	CheckPointer(count, "PPShadowMapNodeCount", PPShadowMapNodeCount);
	CheckPointer(count, "UnbuiltSceneCalls", UnbuiltSceneCalls);
	Printf("hookcheck: %d tables, %d entries, %d seams empty by design, %d unfilled\n", count.tables, count.entries,
		count.seams, count.unfilled);
}
