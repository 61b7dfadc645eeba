// How an actor meets the world around it: moves that may be refused,
// bounces, water and portals, and what players see of it: its tag, its
// sounds and whether it is drawn for the local player.

extend class Actor
{
	// Moves to newpos when nothing blocks; tm, when given, keeps what the
	// check found.
	native bool TryMove(Vector2 newpos, int dropoff, bool missilecheck = false, FCheckPosition tm = null);
	native bool CheckMove(Vector2 newpos, int flags = 0, FCheckPosition tm = null);
	native bool BounceActor(Actor blocking, bool onTop);
	// Bounces off l, or without one off the actor's BlockingLine, which is
	// kept either way.
	native bool BounceWall(Line l = null);
	native bool ReflectOffActor(Actor blocking);
	native void CheckPortalTransition(bool linked = true);
	native void AdjustFloorClip();
	// Scripts have always tested its result; it is always false.
	native bool UpdateWaterLevel(bool splash = true);
	native bool HitWater(Sector sec, Vector3 pos, bool checkabove = false, bool alert = true, bool force = false, int flags = 0);

	// The engine's own start in the world, activation and fall: classes
	// override them and reach these as their super.
	native virtual void BeginPlay();
	native virtual void Activate(Actor activator);
	native virtual void Deactivate(Actor activator);
	native virtual void FallAndSink(double grav, double oldfloorz);
	native void HandleSpawnFlags();
	// False when the actor did not survive the state it was sent to.
	native bool CheckNoDelay();
	native void CheckFakeFloorTriggers(double oldz, bool oldz_has_viewheight = false);
	native bool HitFloor();

	// Missiles: the end of one, the seek test, and the ways to fire one at
	// a target, at an angle or from a player's aim. The target of those
	// that take one must be there.
	native void ExplodeMissile(Line lin = null, Actor target = null);
	native bool CanSeek(Actor target);
	native bool CheckMissileSpawn(double maxdist);
	native void PlaySpawnSound(Actor missile);
	native Actor SpawnMissileXYZ(Vector3 pos, Actor dest, class<Actor> type, bool checkspawn = true, Actor owner = null);
	native Actor SpawnMissile(Actor dest, class<Actor> type, Actor owner = null);
	native Actor SpawnMissileZ(double z, Actor dest, class<Actor> type);
	native Actor OldSpawnMissile(Actor dest, class<Actor> type, Actor owner = null);
	native Actor SpawnMissileZAimed(double z, Actor dest, class<Actor> type);
	native Actor SpawnMissileAngleZSpeed(double z, class<Actor> type, double angle, double vz, double speed, Actor owner = null, bool checkspawn = true);
	native Actor SpawnSubMissile(class<Actor> type, Actor target);
	// An angle of 1e37 fires along the shooter's own angle. The second
	// result is the missile even when its spawn check took it away.
	native Actor, Actor SpawnPlayerMissile(class<Actor> type, double angle = 1e37, double x = 0, double y = 0, double z = 0, FTranslatedLineTarget pLineTarget = null, bool nofreeaim = false, bool noautoaim = false, int aimflags = 0);

	// Height and position changes that are not moves: nothing is checked and
	// the actor is not relinked. Without moving, AddZ takes the previous z
	// along, so the change is not interpolated.
	native void AddZ(double addz, bool moving = false);
	native void SetZ(double z);
	native void SetXYZ(Vector3 newpos);
	// The camera height, or half the actor's height when it has none.
	native clearscope double GetCameraHeight() const;

	// The name players see: the tag when one is set, else defstr when given,
	// else the class name.
	native clearscope string GetTag(string defstr = "") const;
	// An empty text clears the tag.
	native void SetTag(string defstr = "");
	native clearscope string GetCharacterName() const;
	native clearscope bool CountsAsKill() const;
	native clearscope int SpawnHealth() const;
	native void DisplayNameTag();
	native void SetShade(color col);

	native void Howl();
	native void PlayActiveSound();
	native void PlayPushSound();

	// Local view and rendering: what the console player sees through or of
	// this actor.
	native clearscope bool CheckLocalView() const;
	native void DisableLocalRendering(uint playerNum, bool disable);
	native clearscope bool ShouldRenderLocally() const;
	native clearscope bool IsInsideVisibleAngles() const;
	native clearscope bool IsVisibleToPlayer() const;

	// An item made for the actor outside the world and offered to it; null
	// when the actor did not take it.
	native Inventory GiveInventoryType(class<Inventory> type);
}

// Flags of CheckMove.
enum ECheckMoveFlags
{
	PCM_DROPOFF = 0x1,
	PCM_NOACTORS = 0x2,
	PCM_NOLINES = 0x4,
};

// Flags of HitWater.
enum EHitWaterFlags
{
	THW_SMALL = 0x1,
	THW_NOVEL = 0x2,
};

// Where an actor's camera sits relative to it, when a script moves the
// view away from the eyes.
class ViewPosition native play
{
}

// The model, skins and animation a script set on one actor, in place of
// its class's model definition.
class ActorModelData native play
{
}

// The garbage collector's helper that marks the objects a level's sectors
// hold, a few sectors per step.
class SectorMarker native play
{
}

extend class Actor
{
	// The name of the decal the actor leaves on walls, "None" without one.
	native Name GetDecalName();
}

// A map thing that sticks a decal to the wall behind it (by its first
// arguments: a decal number, or a negated name index) and goes.
class Decal : Actor
{
	native void SpawnDecal();

	override void PostBeginPlay()
	{
		Super.PostBeginPlay();
		SpawnDecal();
		Destroy();
	}
}
