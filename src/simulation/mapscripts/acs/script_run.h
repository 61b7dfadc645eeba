#pragma once
// The registers of one pass of a running script and the operations its
// p-codes share; the interpreter's run loop (interpreter.cpp) and the files
// of the p-code families define the operations.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "simulation/specials/actions/specials.h"
#include "textures/palette.h"
#include "world/actor.h"

[[noreturn]] void ACSMemoryFault();
[[noreturn]] void ACSLocalFault();
// A double as fixed point, rounded.
int32_t DoubleToACS(double value);
// A named script special (-39 to -45: the script specials that start a script
// by name) as its special, and its first argument, a string id, as minus
// the name index of the text (the name made when new); other specials are
// left as they are.
void ResolveNamedScriptSpecial(FLevelLocals* level, int& special, int32_t& firstArg);
// A draw of the "ACS" generator between the bounds, in either order.
int32_t RandomBetween(int32_t a, int32_t b);
// Script integers wrap around as two's complement.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Every actor with the (non-zero) tid, in its chain's order; the visit may
// take the actor it visits out of the chain.
template <typename Visit>
void ForEachActorWithTid(FLevelLocals* level, int tid, Visit&& visit)
{
	for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr;)
	{
		AActor* next = actor->tidNext;
		if (actor->tid == tid) visit(actor);
		actor = next;
	}
}

// The first actor with the (non-zero) tid; null for none.
AActor* FirstActorWithTid(FLevelLocals* level, int tid);

// A call charges its frame's slots to the value stack as well, so the limits
// scripts were written against stay.
inline constexpr int ACSCallFrameSlots = 14;
inline constexpr int ACSStackLimitForCalls = 4033;
inline constexpr int ACSMaxCallFrames = FACSStack::STACK_SIZE / ACSCallFrameSlots + 1;

struct ACSCallFrame
{
	ACSFunctionRecord* function;
	FBehavior* module;
	int32_t* locals;
	unsigned localCount;
	const ACSLocalArrays* localArrays;
	uint32_t returnAddress;
	bool discard;
	size_t runawayAtCall;
	// The value stack position of the frame's charged slots.
	int frameBase;
};

// The p-code and its operands as one module stores them. Position and size
// are wider than the 32-bit values a run writes to its value stack, and the
// encoding is a flag of its own, so that the compiler may keep them in
// registers across those writes.
struct ACSCodeReader
{
	const uint8_t* code;
	size_t size;
	size_t pc;
	bool compact;
	int format;

	void Need(size_t bytes) const
	{
		if (pc + bytes > size) ACSMemoryFault();
	}
	uint32_t Word()
	{
		Need(4);
		const uint8_t* p = code + pc;
		pc += 4;
		return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
	}
	uint32_t Byte()
	{
		Need(1);
		return code[pc++];
	}
	uint32_t VarWidth() { return compact ? Byte() : Word(); }
	int32_t Half()
	{
		if (!compact) return int32_t(Word());
		Need(2);
		const int16_t value = int16_t(code[pc] | (code[pc + 1] << 8));
		pc += 2;
		return value;
	}
	int PCode()
	{
		if (!compact) return int(Word());
		const uint32_t first = Byte();
		if (first < 240) return int(first);
		return int(first * 256 + Byte()) - 61200;
	}
};

// The registers of one pass, and the operations the p-codes share.
struct FScriptRun
{
	FScriptRun(DLevelScript* script, FBehavior* startModule, uint32_t startPc) : self(script)
	{
		SetModule(startModule);
		reader.pc = startPc;
	}

	DLevelScript* self;
	FBehavior* module = nullptr;
	ACSCodeReader reader{};
	FACSStack stack;
	// Wider than the stack's values, for the reason the reader's position is.
	ptrdiff_t sp = 0;
	ACSFunctionRecord* activeFunction = nullptr;
	int32_t* locals = nullptr;
	unsigned localCount = 0;
	const ACSLocalArrays* localArrays = nullptr;
	// Not cleared: only frames below frameCount are ever read.
	ACSCallFrame frames[ACSMaxCallFrames];
	int frameCount = 0;
	// Wide for the reason the stack pointer is.
	size_t runaway = 0;
	// The colour translation p-code 199 opened, and its number.
	std::unique_ptr<FRemapTable> translation;
	int32_t translationIndex = -1;
	// The text the print p-codes build.
	FString printBuffer;
	// Where a HUD message's optional values start on the stack; -1 when
	// its p-code finds them.
	int32_t hudOptionalStart = -1;

	// A code position the module does not hold ends the script for good.
	[[noreturn]] void CodeFault()
	{
		RemoveScript();
		ACSMemoryFault();
	}

	void RemoveScript()
	{
		self->Unlink();
		DACSThinker* controller = ACSThinkerOf(self->Level);
		if (controller == nullptr) return;
		DLevelScript** entry = controller->RunningScripts.CheckKey(self->script);
		if (entry != nullptr && *entry == self) controller->RunningScripts.Remove(self->script);
	}

	void SetModule(FBehavior* newModule)
	{
		module = newModule;
		reader.code = newModule->GetData();
		reader.size = size_t(newModule->GetDataSize());
		reader.format = newModule->GetFormat();
		reader.compact = reader.format == ACS_LittleEnhanced;
	}

	void Jump(uint32_t target)
	{
		if (target >= reader.size) CodeFault();
		reader.pc = target;
	}

	void Push(int32_t value)
	{
		if (sp >= FACSStack::STACK_SIZE) ACSMemoryFault();
		stack.buffer[sp++] = value;
	}
	int32_t Pop()
	{
		if (sp <= 0) ACSMemoryFault();
		return stack.buffer[--sp];
	}
	int32_t& Top(int depth = 1)
	{
		if (sp - depth < 0) ACSMemoryFault();
		return stack.buffer[sp - depth];
	}

	// Runs the special with the arguments (missing ones 0) for the script.
	int RunSpecial(int special, const int32_t* args, int count, int32_t mask)
	{
		int32_t a[5] = { 0, 0, 0, 0, 0 };
		for (int i = 0; i < count; i++) a[i] = args[i] & mask;
		// A special may start a script at once, whose strings a collection
		// must still see on this stack.
		stack.sp = int(sp);
		return P_ExecuteSpecial(self->Level, special, self->activationline, self->activator.Get(), self->backSide, a[0],
			a[1], a[2], a[3], a[4]);
	}
	// The top count values in push order; the stack keeps them.
	const int32_t* StackArgs(int count)
	{
		if (sp < count) ACSMemoryFault();
		return &stack.buffer[sp - count];
	}

	// A text by its string id (the plain form); null for none.
	const char* String(int32_t id) const { return self->Level->Behaviors.LookupString(uint32_t(id)); }

	// The line and sector p-codes (line_sector_pcodes.cpp).
	void ClearLineSpecial();
	void SetLineBlocking(int lineid, int mode);
	void SetLineMonsterBlocking(int lineid, bool on);
	// args: the special, then its five arguments.
	void SetLineSpecial(int lineid, const int32_t* args);
	int32_t ActivationLineOffsetY() const;
	void SectorSound(int32_t name, int32_t volume);
	void SectorSoundSequence(int32_t name);
	// args: tag, height, special, then its five arguments.
	void WatchPlane(bool ceiling, const int32_t* args);
	int32_t SectorHeight(bool ceiling, int tag, int x, int y) const;
	int32_t SectorLight(int tag) const;
	void ChangeSky(int32_t sky1, int32_t sky2);
	void ReplaceTextures(int32_t from, int32_t to, int flags);
	void SectorDamage(int tag, int amount, int32_t type, int32_t protection, int flags);

	// The thing p-codes (thing_pcodes.cpp). The actor for a tid is the
	// activator for 0, else the first actor with the tid.
	AActor* ActorForTid(int tid) const;
	int32_t ActorPosition(int pcode, int tid) const;
	int32_t ActorAngle(int tid, bool pitch) const;
	void SetActorAngle(int tid, int32_t value, bool pitch);
	// args: the special, then its five arguments.
	void SetThingSpecial(int tid, const int32_t* args);

	// The print and string p-codes (print_pcodes.cpp).
	void BeginPrint();
	// The buffer an inner print saved becomes current again.
	void FinishPrint();
	// Whom a message is for: the activator, or a missile's shooter.
	AActor* ScreenActor() const;
	void AppendPlayerName(int32_t selector);
	void AppendBinding(int32_t command);
	void AppendNumber(int pcode, int32_t value);
	// Reads the character range operands of an array print; false (with
	// them popped) when there is nothing to print.
	bool CopyRange(bool withRange, int32_t& array, int64_t& first, int64_t& limit);
	void AppendCharArray(ACSScope scope, bool withRange);
	void CentredPrint(bool bold);
	void EndLog();
	void HudMessage(bool bold);
	void SetHudSize(int32_t width, int32_t height, int32_t statusBar);
	int32_t StringLength(int32_t id) const;
	int32_t TagString(int32_t index) const;
	void CopyString(ACSScope scope);

	// The game, level, sound and presentation p-codes (game_pcodes.cpp).
	int32_t GameInfo(int pcode) const;
	int32_t LevelInfo(int32_t info) const;
	void PlaySound(int pcode, const int32_t* args);
	void ChangeMusic(int32_t name, int32_t order, bool consolePlayerOnly);
	int32_t ConsoleVariable(int32_t name) const;
	void SetMugShot(int32_t name);
	void StartTranslation(int32_t number);
	void TranslationRange(int pcode, const int32_t* args);
	void EndTranslation();
	static void RefuseConsoleCommand();

	// The player and inventory p-codes (player_pcodes.cpp).
	int32_t PlayerQuery(int pcode) const;
	int32_t SlotQuery(int pcode, int32_t slot) const;
	int32_t PlayerSetting(int32_t slot, int32_t info) const;
	int32_t PlayerInput(int32_t slot, int32_t input) const;
	void InventoryChange(FName function, AActor* actor, int32_t item, int32_t amount);
	void ActorInventoryChange(FName function, int32_t tid, int32_t item, int32_t amount);
	void ClearActorInventory(int32_t tid);
	int32_t UseActorInventory(int32_t tid, int32_t item);
	int32_t AmmoCapacity(int32_t name) const;
	void SetAmmoCapacity(int32_t name, int32_t capacity);
	int32_t CheckWeapon(int32_t name) const;

	// The thing p-codes of effects (thing_pcodes.cpp).
	int32_t ActorLightLevel(int tid) const;
	// The number of actors whose state the label set.
	int32_t SetActorState(int tid, int32_t label, bool exact);
	// args: tid, then the four classes, duration and style (morph), or
	// tid and force (unmorph); the number of actors changed.
	int32_t MorphActors(const int32_t* args, bool morph);
	void SetCameraToTexture(int tid, int32_t name, int32_t fov);

	void Call(int funcnum, FBehavior* from, bool discard);
	void Return(bool withValue);
	void CaseJump();
	void WaitForScript(int number, bool compatWait);
	void VariableOp(int pcode);
};

