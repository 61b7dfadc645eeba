#pragma once
// Event handlers: script classes derived from StaticEventHandler or
// EventHandler whose overrides the engine calls at fixed points of the game.
// An EventManager keeps its handlers in a chain ordered by Order; there is
// one static manager for the process (handlers that live from start-up to
// exit) and one per level (handlers saved with it).

#include <array>
#include <cstddef>
#include <cstdint>

#include "objects/object.h"
#include "utility/fstring.h"
#include "draw2d/hud_state.h"
#include "world/states.h"
#include "utility/name.h"
#include "world/rail_params.h"
#include "utility/tarray.h"
#include "scripting/vm/value.h"

class AActor;
class DNetworkBuffer;
class EventManager;
class FSerializer;
struct FLevelLocals;
struct FState;
struct event_t;
struct line_t;
struct sector_t;

using FEventVector = std::array<double, 3>;

// The value types of network payloads, shared by the network buffer, the
// argument list of SendNetworkCommand and the saved form of a buffer.
enum ENetCmd : int
{
	NET_END = 0,
	NET_INT8 = 1,
	NET_INT16 = 2,
	NET_INT = 3,
	NET_FLOAT = 4,
	NET_DOUBLE = 5,
	NET_STRING = 6,
};

// The payload size travels as a signed 16-bit field.
constexpr int MaxNetworkCommandPayload = 32767;

// The script virtuals of the handlers, one cached virtual slot each.
enum class EventScript : uint8_t
{
	OnRegister,
	OnUnregister,
	OnEngineInitialize,
	NewGame,
	WorldLoaded,
	WorldUnloaded,
	WorldThingSpawned,
	WorldThingDied,
	WorldThingGround,
	WorldThingRevived,
	WorldThingDamaged,
	WorldThingDestroyed,
	WorldHitscanPreFired,
	WorldHitscanFired,
	WorldRailgunPreFired,
	WorldRailgunFired,
	WorldLinePreActivated,
	WorldLineActivated,
	WorldSectorDamaged,
	WorldLineDamaged,
	WorldLightning,
	WorldTick,
	PlayerEntered,
	PlayerSpawned,
	PlayerRespawning,
	PlayerRespawned,
	PlayerDied,
	PlayerDisconnected,
	UiProcess,
	InputProcess,
	NetworkProcess,
	InterfaceProcess,
	ConsoleProcess,
	NetworkCommandProcess,
	RenderOverlay,
	RenderUnderlay,
	UiTick,
	PostUiTick,
	CheckReplacement,
	CheckReplacee,
	Count
};

// The script name of an event's virtual.
const char* EventScriptName(EventScript event);

// ---------------------------------------------------------------------------
// Event records, filled for one call and passed to the script by pointer.

struct FWorldEvent
{
	bool IsSaveGame = false;
	bool IsReopen = false;
	FString NextMap;
	AActor* Thing = nullptr;
	AActor* Inflictor = nullptr;
	AActor* DamageSource = nullptr;
	int Damage = 0;
	FName DamageType = NAME_None;
	int DamageFlags = 0;
	double DamageAngle = 0;
	line_t* ActivatedLine = nullptr;
	int ActivationType = 0;
	bool ShouldActivate = true;
	int DamageSectorPart = 0;
	line_t* DamageLine = nullptr;
	sector_t* DamageSector = nullptr;
	int DamageLineSide = -1;
	FEventVector DamagePosition = { 0, 0, 0 };
	bool DamageIsRadius = false;
	int NewDamage = 0;
	FState* CrushedState = nullptr;
	FEventVector AttackPos = { 0, 0, 0 };
	double AttackAngle = 0;
	double AttackPitch = 0;
	double AttackDistance = 0;
	double AttackOffsetForward = 0;
	double AttackOffsetSide = 0;
	double AttackZ = 0;
	PClassActor* AttackPuffType = nullptr;
	FRailParams RailParams;
	int AttackLineFlags = 0;
};

struct FPlayerEvent
{
	int PlayerNumber = 0;
	bool IsReturn = false;
};

struct FConsoleEvent
{
	int Player = -1;
	FString Name;
	int Args[3] = { 0, 0, 0 };
	bool IsManual = false;
};

struct FReplaceEvent
{
	PClassActor* Replacee = nullptr;
	PClassActor* Replacement = nullptr;
	bool IsFinal = false;
};

struct FReplacedEvent
{
	PClassActor* Replacee = nullptr;
	PClassActor* Replacement = nullptr;
	bool IsFinal = false;
};

struct FRenderEvent
{
	FEventVector ViewPos = { 0, 0, 0 };
	double ViewAngle = 0;
	double ViewPitch = 0;
	double ViewRoll = 0;
	double FracTic = 0;
	AActor* Camera = nullptr;
	// Not visible to scripts.
	EHudState HudState = HUD_StatusBar;
};

// ---------------------------------------------------------------------------
// A network command as received: the payload read back value by value.

struct FNetworkCommand
{
	FNetworkCommand() = default;
	FNetworkCommand(int player, FName command, const uint8_t* data, size_t size);

	size_t ReadPosition = 0;
	TArray<uint8_t> Payload;
	int Player = 0;
	FName Command = NAME_None;

	bool EndOfStream() const { return ReadPosition >= Payload.Size(); }
	// Past the end every read gives 0 or the empty string; a number cut
	// short uses the bytes that remain.
	int ReadInt8();
	int ReadInt16();
	int ReadInt();
	double ReadFloat();
	double ReadDouble();
	FString ReadString();
	FName ReadName();
	double ReadMapUnit();
	double ReadAngle();

private:
	// Up to count bytes from the read position, big-endian, as an unsigned number.
	uint64_t ReadBytes(int count, int* taken);
};

// A script's collection of typed values to send as one network command.
class DNetworkBuffer : public DObject
{
	DECLARE_CLASS(DNetworkBuffer, DObject)
public:
	struct Value
	{
		int Type = NET_INT;
		int Int = 0;
		double Float = 0;
		FString String;
	};

	// Bytes the values take in a payload.
	int ByteSize = 0;
	TArray<Value> Values;

	void AddInt8(int value);
	void AddInt16(int value);
	void AddInt(int value);
	void AddFloat(double value);
	void AddDouble(double value);
	void AddString(const FString& value);

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;

private:
	void AddValue(int type, int number, double real, const FString* text, int bytes);
};

// ---------------------------------------------------------------------------
// The handlers.

class DStaticEventHandler : public DObject
{
	DECLARE_CLASS(DStaticEventHandler, DObject)
public:
	// Not saved: the restoring level sets it.
	EventManager* owner = nullptr;
	DStaticEventHandler* prev = nullptr;
	DStaticEventHandler* next = nullptr;
	// The next three are set by class defaults, so the constructor leaves
	// them as the defaults block has them.
	int Order;
	bool IsUiProcessor;
	bool RequireMouse;
	// Set while Destroy runs, so that unregistering from OnDestroy does not
	// destroy the handler a second time.
	bool Destroying = false;
	// Which events the handler's class overrides, one bit per EventScript,
	// found on first use: a class's virtual table is complete before any of
	// its handlers exists, and a dispatch then costs one bit test for every
	// handler that does not listen.
	bool OverridesKnown = false;
	uint64_t OverrideBits = 0;

	virtual bool IsStaticHandler() { return true; }

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;

	// Each calls the handler's script override, when it has one.
	void OnRegister();
	void OnUnregister();
	void OnEngineInitialize();
	void NewGame();
	void WorldTick();
	void UiTick();
	void PostUiTick();
	void PlayerEvent(EventScript event, int number, bool isReturn);
	bool PlayerRespawning(int number);
	bool UiProcess(const event_t* event);
	bool InputProcess(const event_t* event);
	void ConsoleEvent(int player, const FString& name, int arg1, int arg2, int arg3, bool manual, bool ui);
	void NetCommand(FNetworkCommand& command);
	void RenderEvent(EventScript event, EHudState state);
	bool CheckReplacement(FReplaceEvent& record);
	bool CheckReplacee(FReplacedEvent& record);
	// A world event: false when the handler does not override it. result
	// receives the script's result when given.
	bool WorldEvent(EventScript event, FWorldEvent& record, int* result = nullptr);
	// Whether the handler's class overrides the event with a non-empty body.
	bool Overrides(EventScript event);

	// Where a handler's scripts read the level it is attached to.
	FLevelLocals* OwnerLevel() const;
};

class DEventHandler : public DStaticEventHandler
{
	DECLARE_CLASS(DEventHandler, DStaticEventHandler)
public:
	bool IsStaticHandler() override { return false; }
};

// ---------------------------------------------------------------------------

class EventManager
{
public:
	explicit EventManager(FLevelLocals* level = nullptr);
	~EventManager();
	EventManager(const EventManager&) = delete;
	EventManager& operator=(const EventManager&) = delete;

	// The level served; for the static manager the level of the last
	// InitStaticHandlers.
	FLevelLocals* Level;
	DStaticEventHandler* FirstEventHandler = nullptr;
	DStaticEventHandler* LastEventHandler = nullptr;

	bool RegisterHandler(DStaticEventHandler* handler);
	bool UnregisterHandler(DStaticEventHandler* handler);
	bool CheckHandler(DStaticEventHandler* handler);
	static bool IsStaticType(PClass* cls);
	void InitHandler(PClass* cls);
	void InitStaticHandlers(FLevelLocals* level, bool map);
	void Shutdown();
	void CallOnRegister();
	// Whether dispatches also reach the static handlers: only the primary
	// level's manager forwards.
	bool ShouldCallStatic(bool forplay);
	// Marks the chain for the collector. Every manager that exists is
	// marked this way as a root, from the collector's marker list.
	void Mark();
	// The first handler whose class is exactly cls.
	DStaticEventHandler* Find(PClass* cls);

	void OnEngineInitialize();
	void NewGame();

	void WorldLoaded();
	void WorldUnloaded(const FString& nextMap);
	void WorldThingSpawned(AActor* actor);
	void WorldThingDied(AActor* actor, AActor* inflictor);
	void WorldThingGround(AActor* actor, FState* crushedState);
	void WorldThingRevived(AActor* actor);
	void WorldThingDamaged(AActor* actor, AActor* inflictor, AActor* source, int damage, FName damageType, int flags,
		double angle);
	void WorldThingDestroyed(AActor* actor);
	bool WorldHitscanPreFired(AActor* actor, double angle, double distance, double pitch, int damage, FName damageType,
		PClassActor* puffType, int flags, double z, double offsetForward, double offsetSide);
	void WorldHitscanFired(AActor* actor, const FEventVector& attackPos, const FEventVector& hitPos, AActor* inflictor,
		int flags);
	bool WorldRailgunPreFired(FName damageType, PClassActor* puffType, const FRailParams& rail);
	void WorldRailgunFired(AActor* actor, const FEventVector& attackPos, const FEventVector& hitPos, AActor* inflictor,
		int flags);
	void WorldLinePreActivated(line_t* line, AActor* actor, int activationType, bool* shouldActivate);
	void WorldLineActivated(line_t* line, AActor* actor, int activationType);
	int WorldSectorDamaged(sector_t* sector, AActor* source, int damage, FName damageType, int part,
		const FEventVector& position, bool isRadius);
	int WorldLineDamaged(line_t* line, AActor* source, int damage, FName damageType, int side,
		const FEventVector& position, bool isRadius);
	void WorldLightning();
	void WorldTick();

	void PlayerEntered(int number, bool fromHub);
	void PlayerSpawned(int number);
	bool PlayerRespawning(int number);
	void PlayerRespawned(int number);
	void PlayerDied(int number);
	void PlayerDisconnected(int number);

	bool Responder(const event_t* event);
	void Console(int player, FString name, int arg1, int arg2, int arg3, bool manual, bool ui);
	void NetCommand(FNetworkCommand& command);
	void RenderOverlay(EHudState state);
	void RenderUnderlay(EHudState state);
	void UiTick();
	void PostUiTick();
	bool CheckReplacement(PClassActor* replacee, PClassActor** replacement);
	bool CheckReplacee(PClassActor** replacee, PClassActor* replacement);
	bool CheckUiProcessors();
	bool CheckRequireMouse();
	void RenderFrame() {}

	// Each writes into the current tic's command stream only while a level
	// runs (also as the title screen) and answers whether it wrote. A
	// payload above MaxNetworkCommandPayload is refused.
	bool SendNetworkEvent(FString name, int arg1, int arg2, int arg3, bool manual);
	bool SendNetworkCommand(const FName& command, VMVa_List& args);
	bool SendNetworkBuffer(const FName& command, const DNetworkBuffer* buffer);

	// Calls visit for each handler of this manager's chain, first to last or
	// last to first, until it answers true; answers whether one did. The
	// next handler is read after the call, so a handler may unregister
	// itself.
	using Visitor = bool (*)(DStaticEventHandler* handler, void* context);
	bool VisitChain(bool reversed, Visitor visit, void* context);
	// The static handlers first when this manager forwards, then its own.
	bool VisitStaticThenOwn(Visitor visit, void* context);
	// Whether a handler this manager dispatches to overrides the event; the
	// frequent world events build nothing when none does.
	bool Listens(EventScript event);
	// The two "fired" world events carry the same fields.
	void AttackFired(EventScript event, AActor* actor, const FEventVector& attackPos, const FEventVector& hitPos,
		AActor* inflictor, int flags);

private:
	bool ResponderChain(const event_t* event);
	static void MarkAllManagers();

	// Every manager that exists, so that the collector keeps each chain
	// alive for as long as its manager lives.
	static EventManager* AllManagers;
	EventManager* NextManager = nullptr;
	EventManager* PrevManager = nullptr;
	bool SendAllowed() const;
};

// The process-wide manager of the static handlers; shut down at exit.
extern EventManager staticEventManager;

// The payload size of a script's argument list (the first pass of
// SendNetworkCommand); aborts the script on arguments of the wrong kind.
int NetworkCommandPayloadSize(VMVa_List& args);
