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
	// Bounces off the actor's BlockingLine.
	native bool BounceWall();
	native bool ReflectOffActor(Actor blocking);
	native void CheckPortalTransition(bool linked = true);
	native void AdjustFloorClip();
	// Scripts have always tested its result; it is always false.
	native bool UpdateWaterLevel(bool splash = true);
	native bool HitWater(Sector sec, Vector3 pos, bool checkabove = false, bool alert = true, bool force = false, int flags = 0);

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
