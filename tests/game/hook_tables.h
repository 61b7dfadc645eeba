// The list of the program's hook tables: every table or single hook pointer
// through which a lower layer reaches a higher one (and the seams within a
// folder that tests put their own in), one row each, lowest layer first. The
// start-up check (hookcheck, tests/game/hook_check.cpp) is compiled from it,
// and scripts/check_layers writes docs/architecture.md's list from it and
// fails when the code declares a table that another folder fills and that
// is not here, when a row names what its header does not declare, or when a
// header of a row is not included below.
//
// The includer defines the row macros:
//   HOOK_TABLE(name, header)                 a record of pointers, empty
//       until the start-up fills every entry
//   HOOK_TABLE_WITH_DEFAULTS(name, header)   one its owner starts with
//       entries of its own, which higher layers or tests may replace
//   HOOK_TABLE_UNTIL(name, header, member)   the entries before member (the
//       rest is data the start-up also sets)
//   HOOK_POINTER(name, header)               a single hook, empty until the
//       start-up fills it
//   HOOK_POINTER_WITH_DEFAULT(name, header)  one its owner starts with
//   HOOK_INSTALLED(name, header, installed)  a setter; installed reads back
//       what it holds, empty until the start-up
//   HOOK_INSTALLED_TABLE(name, header, installed)  a setter of a table
//       pointer, each of whose entries must be filled as well
//   HOOK_UNCHECKED(name, header, reason)     a setter whose value nothing
//       reads back
//   HOOK_EMPTY(name, header, reason)         a single hook the running
//       program leaves empty by design
//   HOOK_SEAM(table, member, reason)         an entry of a table above that
//       the running program leaves empty by design
//   HOOK_WAITS(name, reason)                 a row above that the start-up
//       fills after the program's sequence of fills, for that reason

#include "common/audio/movies/screen_job.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sound_engine.h"
#include "console/bindings.h"
#include "console/cvar_callbacks.h"
#include "console/cvars.h"
#include "console/display_callbacks.h"
#include "console/exec_file.h"
#include "console/keyconf.h"
#include "console/notify.h"
#include "console/terminal.h"
#include "controls/game_controller_handler.h"
#include "controls/keyboard_controller.h"
#include "controls/overlay_input.h"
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
#include "platform/application.h"
#include "platform/sdl_video.h"
#include "platform/system_services.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/scene/software_entry.h"
#include "render/vulkan/vulkan_device.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/player_spawn.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/mapscripts/acs/script_library.h"
#include "simulation/movement/contact_calls.h"
#include "simulation/movement/effects.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/actor_calls.h"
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

HOOK_TABLE(LumpSourceHooks, "utility/lump_source.h")
HOOK_UNCHECKED(SetPrintSink, "utility/printf.h", "every line the program prints goes through it; nothing reads it back")
HOOK_TABLE(RenderStyleHooks, "utility/render_style.h")
HOOK_TABLE(SystemHooks, "utility/system_hooks.h")
HOOK_SEAM(SystemHooks, MenuClosed, "the menu-closed hook: this game has nothing to do when the menus close")

HOOK_INSTALLED_TABLE(C_InstallHandlers, "console/cvars.h", C_GetInstalledHandlers())
HOOK_WAITS(C_InstallHandlers,
	"the game's start fills it (GameMain): it turns a server setting changed in a level into a network command,"
	"and the test programs, which link the game without starting it, set their settings directly")
HOOK_UNCHECKED(FBaseCVar::SetCollectorMarkerHook, "console/cvars.h",
	"the collector's marker list, which the console keeps to itself")
HOOK_TABLE(ConsoleDisplay, "console/display_callbacks.h")
HOOK_INSTALLED(SetDataFileAdder, "console/exec_file.h", InstalledDataFileAdder())
HOOK_TABLE(KeyConfHooks, "console/keyconf.h")
HOOK_INSTALLED(C_SetNotifyBuffer, "console/notify.h", C_GetNotifyBuffer())
HOOK_TABLE_WITH_DEFAULTS(TerminalColors, "console/terminal.h")
HOOK_POINTER_WITH_DEFAULT(C_KeyClock, "console/bindings.h")

HOOK_POINTER(ReleaseClassDataHook, "objects/class_registry.h")
HOOK_POINTER(ReleaseServicesHook, "objects/class_registry.h")
HOOK_TABLE_WITH_DEFAULTS(ScriptCVarCalls, "objects/cvar_script.h")
HOOK_TABLE(ThinkerLevelHooks, "objects/thinker.h")
HOOK_TABLE(ScriptResourceHooks, "scripting/vm/resource_hooks.h")
HOOK_POINTER_WITH_DEFAULT(VMSpriteNameHook, "scripting/vm/vm.h")

HOOK_TABLE(CutsceneConsoleCalls, "common/audio/movies/screen_job.h")
HOOK_TABLE_WITH_DEFAULTS(ScreenJobScriptCalls, "common/audio/movies/screen_job.h")
HOOK_UNCHECKED(S_SetMusicCallbacks, "common/audio/music/music.h",
	"the music code keeps a copy of the callbacks and reads nothing back")
HOOK_TABLE(ReverbMenus, "common/audio/sound/reverb.h")
HOOK_POINTER(GlobalSoundEngine, "common/audio/sound/sound_engine.h")
HOOK_EMPTY(SoundStarted, "common/audio/sound/sound_engine.h", "an observer of the game's sounds for tools and tests")
HOOK_TABLE(VideoStartup, "draw2d/video.h")
HOOK_UNCHECKED(I_SetApplication, "platform/application.h",
	"the application in charge is never empty: the engine's own stand-in until the entry puts its own")
HOOK_POINTER_WITH_DEFAULT(Priv::CreateGLContext, "platform/sdl_video.h")
HOOK_POINTER(Priv::CreateOpenGLFrameBuffer, "platform/sdl_video.h")
HOOK_POINTER(Priv::CreateVulkanFrameBuffer, "platform/sdl_video.h")
HOOK_POINTER(Priv::VulkanPreferred, "platform/sdl_video.h")
HOOK_POINTER_WITH_DEFAULT(FatalErrorBox, "platform/system_services.h")
HOOK_TABLE_UNTIL(GameHooks, "scripting/compiler/game_hooks.h", NewFunctionName)
HOOK_TABLE(textureGameHooks, "textures/game_hooks.h")
HOOK_TABLE(playerTranslationHooks, "textures/game_translations.h")
HOOK_TABLE(TextureBackendHooks, "textures/hardware_texture.h")
HOOK_POINTER(CreateMaterialHook, "textures/material.h")
HOOK_POINTER(OkForLocalization, "textures/textures.h")

HOOK_POINTER(BehaviorContainerTeardown, "level/behavior_container.h")
HOOK_TABLE(KeyLockFeedback, "level/gamedefs/key_locks.h")
HOOK_TABLE(LevelRenderDataHooks, "level/level_locals.h")
HOOK_POINTER(SnapshotsClearedHook, "level/mapinfo/level_info.h")
HOOK_EMPTY(SequenceObserver, "level/sound_sequences.h", "an observer of sound sequences for tests")
HOOK_EMPTY(PolySequenceObserver, "level/sound_sequences.h", "an observer of polyobject sound sequences for tests")
HOOK_POINTER_WITH_DEFAULT(StatisticsLocalTime, "level/statistics.h")
HOOK_TABLE(WorldHooks, "world/world_hooks.h")

HOOK_TABLE(ContactCalls, "simulation/movement/contact_calls.h")
HOOK_EMPTY(EffectRequestObserver, "simulation/movement/effects.h", "an observer of effect requests for tests")
HOOK_TABLE(SpecialActorCalls, "simulation/specials/actor_calls.h")
HOOK_EMPTY(RecordedSpecialHook, "simulation/specials/actions/specials.h",
	"a log of the runs of the two recording numbers, for tests")
HOOK_TABLE(ConversationHooks, "simulation/specials/dialogues/conversation_hooks.h")
HOOK_EMPTY(MonsterDrawObserver, "simulation/actors/ai/monster_random.h",
	"an observer of the monsters' random draws for tests")
HOOK_TABLE_WITH_DEFAULTS(ActorNativeServices, "simulation/actors/natives/native_services.h")
HOOK_POINTER_WITH_DEFAULT(PlayerRebornHandler, "simulation/actors/player_spawn.h")
HOOK_TABLE(ACSPresentationHooks, "simulation/mapscripts/acs/presentation_hooks.h")
HOOK_TABLE(ACSScriptLibrary, "simulation/mapscripts/acs/script_library.h")

HOOK_POINTER(PPShadowMapNodeCount, "render/postprocess/ambient_occlusion.h")
HOOK_TABLE(SoftwareRendererMakers, "render/scene/software_entry.h")
HOOK_POINTER_WITH_DEFAULT(CreateVulkanDevice, "render/vulkan/vulkan_device.h")
HOOK_TABLE(MenuGameCalls, "ui/menu/game_menus.h")
HOOK_TABLE_WITH_DEFAULTS(StatusBarScriptCalls, "ui/notify_lines.h")

HOOK_POINTER_WITH_DEFAULT(ScreenshotLocalTime, "game/display/screenshots.h")
HOOK_TABLE(NetGameHooks, "game/network/network.h")
HOOK_POINTER_WITH_DEFAULT(NetTime, "game/network/network.h")

HOOK_INSTALLED(SetGameControllerInput, "controls/game_controller_handler.h", SharedGameControllerInput())
HOOK_INSTALLED(SetControlOptionsPresenter, "controls/keyboard_controller.h", SharedControlOptionsPresenter())
HOOK_INSTALLED(SetOverlayInput, "controls/overlay_input.h", SharedOverlayInput())
