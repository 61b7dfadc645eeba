// Event handlers: objects that receive the engine's world, player, input,
// network and render events. Static handlers live for the whole session,
// plain ones for one level.

struct WorldEvent native play version("2.4")
{
	native readonly bool IsSaveGame;
	native readonly bool IsReopen;
	native readonly String NextMap;
	native readonly Actor Thing;
	native readonly Actor Inflictor;
	native readonly Actor DamageSource;
	native readonly int Damage;
	native readonly Name DamageType;
	native readonly int DamageFlags;
	native readonly double DamageAngle;
	native readonly Line ActivatedLine;
	native readonly int ActivationType;
	native bool ShouldActivate;
	native readonly int DamageSectorPart;
	native readonly Line DamageLine;
	native readonly Sector DamageSector;
	native readonly int DamageLineSide;
	native readonly Vector3 DamagePosition;
	native readonly bool DamageIsRadius;
	native int NewDamage;
	native readonly State CrushedState;
	native readonly Vector3 AttackPos;
	native readonly double AttackAngle;
	native readonly double AttackPitch;
	native readonly double AttackDistance;
	native readonly double AttackOffsetForward;
	native readonly double AttackOffsetSide;
	native readonly double AttackZ;
	native readonly class<Actor> AttackPuffType;
	native readonly FRailParams RailParams;
	native readonly int AttackLineFlags;
}

struct PlayerEvent native play version("2.4")
{
	native readonly int PlayerNumber;
	native readonly bool IsReturn;
}

struct RenderEvent native ui version("2.4")
{
	native readonly Vector3 ViewPos;
	native readonly double ViewAngle;
	native readonly double ViewPitch;
	native readonly double ViewRoll;
	native readonly double FracTic;
	native readonly Actor Camera;
}

struct UiEvent native ui version("2.4")
{
	native readonly int Type;
	native readonly String KeyString;
	native readonly int KeyChar;
	native readonly int MouseX;
	native readonly int MouseY;
	native readonly bool IsShift;
	native readonly bool IsCtrl;
	native readonly bool IsAlt;
}

struct InputEvent native play version("2.4")
{
	// The kinds of event: a key or button pressed or released, or the
	// mouse moved.
	enum EGenericEvent
	{
		Type_None,
		Type_KeyDown,
		Type_KeyUp,
		Type_Mouse,
	};

	native readonly int Type;
	native readonly int KeyScan;
	native readonly String KeyString;
	native readonly int KeyChar;
	native readonly int MouseX;
	native readonly int MouseY;
}

struct ConsoleEvent native version("2.4")
{
	native readonly int Player;
	native readonly String Name;
	native readonly int Args[3];
	native readonly bool IsManual;
}

struct ReplaceEvent native version("2.4")
{
	native readonly class<Actor> Replacee;
	native class<Actor> Replacement;
	native bool IsFinal;
}

struct ReplacedEvent native version("3.7")
{
	native class<Actor> Replacee;
	native readonly class<Actor> Replacement;
	native bool IsFinal;
}

class StaticEventHandler native play version("2.4")
{
	// Lower orders run first for world and player events and last for
	// input, so the handler that sees the world first draws last.
	native readonly int Order;
	native readonly bool IsUiProcessor;
	native readonly bool RequireMouse;

	native static StaticEventHandler Find(class<StaticEventHandler> type);
	native void SetOrder(int order);

	virtual void OnRegister() {}
	virtual void OnUnregister() {}
	virtual void OnEngineInitialize() {}
	virtual void NewGame() {}

	virtual void WorldLoaded(WorldEvent e) {}
	virtual void WorldUnloaded(WorldEvent e) {}
	virtual void WorldThingSpawned(WorldEvent e) {}
	virtual void WorldThingDied(WorldEvent e) {}
	virtual void WorldThingGround(WorldEvent e) {}
	virtual void WorldThingRevived(WorldEvent e) {}
	virtual void WorldThingDamaged(WorldEvent e) {}
	virtual void WorldThingDestroyed(WorldEvent e) {}
	virtual void WorldHitscanPreFired(WorldEvent e) {}
	virtual void WorldHitscanFired(WorldEvent e) {}
	virtual void WorldRailgunPreFired(WorldEvent e) {}
	virtual void WorldRailgunFired(WorldEvent e) {}
	virtual void WorldLinePreActivated(WorldEvent e) {}
	virtual void WorldLineActivated(WorldEvent e) {}
	// Damage handlers change NewDamage in the record.
	virtual void WorldSectorDamaged(WorldEvent e) {}
	virtual void WorldLineDamaged(WorldEvent e) {}
	virtual void WorldLightning(WorldEvent e) {}
	virtual void WorldTick() {}

	virtual void PlayerEntered(PlayerEvent e) {}
	virtual void PlayerSpawned(PlayerEvent e) {}
	virtual void PlayerRespawning(PlayerEvent e) {}
	virtual void PlayerRespawned(PlayerEvent e) {}
	virtual void PlayerDied(PlayerEvent e) {}
	virtual void PlayerDisconnected(PlayerEvent e) {}

	virtual ui bool UiProcess(UiEvent e) { return false; }
	virtual ui void UiTick() {}
	virtual ui void PostUiTick() {}
	virtual bool InputProcess(InputEvent e) { return false; }

	virtual ui void ConsoleProcess(ConsoleEvent e) {}
	virtual ui void InterfaceProcess(ConsoleEvent e) {}
	virtual void NetworkProcess(ConsoleEvent e) {}
	virtual void NetworkCommandProcess(NetworkCommand cmd) {}

	virtual ui void RenderOverlay(RenderEvent e) {}
	virtual ui void RenderUnderlay(RenderEvent e) {}

	virtual void CheckReplacement(ReplaceEvent e) {}
	virtual void CheckReplacee(ReplacedEvent e) {}
}

class EventHandler : StaticEventHandler native version("2.4")
{
	native static EventHandler Find(class<EventHandler> type);
	native static clearscope bool SendNetworkEvent(String name, int arg1 = 0, int arg2 = 0, int arg3 = 0);
	native static clearscope vararg bool SendNetworkCommand(Name cmd, ...);
	native static clearscope bool SendNetworkBuffer(Name cmd, NetworkBuffer buffer);
	native static clearscope void SendInterfaceEvent(int playerNum, string name, int arg1 = 0, int arg2 = 0, int arg3 = 0);
}
