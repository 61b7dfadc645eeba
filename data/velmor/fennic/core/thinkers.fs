// Thinkers: the objects a level ticks once per game tic.

class Thinker native play
{
	// The statistics lists a thinker can live in, as the engine numbers
	// them; savegames store the numbers, so they never change.
	enum EStatnums
	{
		STAT_TRAVELLING = 4,
		STAT_STATIC = 5,
		STAT_FIRST_THINKING = 32,
		STAT_DEFAULT = 100,
		MAX_STATNUM = 127,
	};

	const TICRATE = 35;

	native readonly LevelLocals Level;

	native virtual void Tick();
	native virtual void PostBeginPlay();
	native void ChangeStatNum(int stat);

	// Called after a savegame restored the thinker.
	virtual void OnLoad() {}
}

// A thinker that only draws: particles and sprites with no game logic,
// which never take part in collisions. The engine moves it by its velocity
// and keeps its sector; scripts change the rest every tic.
class VisualThinker : Thinker native
{
	native Vector3 Pos;
	native Vector3 Prev;
	native FVector3 Vel;
	native Vector2 Scale;
	native Vector2 Offset;
	native float Roll;
	native float PrevRoll;
	native float Alpha;
	native TextureID Texture;
	native uint16 Flags;
	native int16 LightLevel;
	native color SColor;
	native int VisualThinkerFlags;
	native Sector CurSector;

	native void UpdateSector();
	native void UpdateSpriteInfo();
	native void SetTranslation(Name trans);
	native int GetParticleType();
	native bool IsFrozen();
	native void SetRenderStyle(int mode);
	native int GetRenderStyle();

	// Called once when the thinker is made, before its first tic.
	virtual void BeginPlay() {}

	static VisualThinker Spawn(Class<VisualThinker> type, TextureID tex, Vector3 pos, Vector3 vel, double alpha = 1.0, int flags = 0, double roll = 0.0, Vector2 scale = (1, 1), Vector2 offset = (0, 0), int style = 1, int visualFlags = 0)
	{
		VisualThinker made = level.SpawnVisualThinker(type);
		if (made != null)
		{
			made.Texture = tex;
			made.Pos = pos;
			made.Prev = pos;
			made.Vel = vel;
			made.Alpha = alpha;
			made.Flags = flags;
			made.Roll = roll;
			made.PrevRoll = roll;
			made.Scale = scale;
			made.Offset = offset;
			made.SetRenderStyle(style);
			made.VisualThinkerFlags = visualFlags;
			made.UpdateSector();
		}
		return made;
	}
}

// What a sector runs: the movers of its planes and its light effects. The
// engine makes and ticks them; scripts meet them through the sector.
class SectorEffect : Thinker native
{
	native Sector GetSector();
}

class Mover : SectorEffect native
{
}

class MovingFloor : Mover native
{
}

class MovingCeiling : Mover native
{
}

class Floor : MovingFloor native
{
}

class Plat : MovingFloor native
{
}

class Elevator : Mover native
{
	native int m_Type;
	native int m_Direction;
	native double m_FloorDestDist;
	native double m_CeilingDestDist;
	native double m_Speed;
}

class Pillar : Mover native
{
}

class WaggleBase : Mover native
{
}

class FloorWaggle : WaggleBase native
{
}

class CeilingWaggle : WaggleBase native
{
}

class Door : MovingCeiling native
{
}

// A sliding door; its state is its own, not for scripts.
class AnimatedDoor : MovingCeiling native
{
}

class Ceiling : MovingCeiling native
{
	native int getCrush();
	native int getDirection();
	native int getOldDirection();
}

class Lighting : SectorEffect native
{
}

class FireFlicker : Lighting native
{
}

class Flicker : Lighting native
{
}

class Glow : Lighting native
{
}

class Glow2 : Lighting native
{
}

class LightFlash : Lighting native
{
}

class Phased : Lighting native
{
}

class Strobe : Lighting native
{
}

// The light fader of FraggleScript's "fadelight".
class LightLevel : Lighting native
{
}

// The thinkers of map effects that are not a sector's own: light copied
// from one sector to others or to walls, scrolling surfaces, pushing and
// thrusting lines, and a switch's way back.
class LightningThinker : Thinker native
{
}

class LightTransfer : Thinker native
{
}

class WallLightTransfer : Thinker native
{
}

class Scroller : Thinker native
{
}

class Pusher : Thinker native
{
}

class Thruster : Thinker native
{
}

class Earthquake : Thinker native
{
}

class ActiveButton : Thinker native
{
}

// The game's own timers: the automatic save at a level's start and the
// delayed death of a player who asked to die.
class Autosaver : Thinker native
{
}

class Suicider : Thinker native
{
}

// Wall decals and the thinkers that fade, move, stretch or colour them.
class BaseDecal : Thinker native
{
}

// A decal left by an impact: bullets, blood, scorch marks.
class ImpactDecal : BaseDecal native
{
}

class DecalThinker : Thinker native
{
}

class DecalFader : DecalThinker native
{
}

class DecalStretcher : DecalThinker native
{
}

class DecalSlider : DecalThinker native
{
}

class DecalColorer : DecalThinker native
{
}

// The map scripts of the level: the thinker that runs them, each running
// script, and the watch that starts a line special when a plane reaches a
// height. Their state belongs to the script runtime.
class ACSThinker : Thinker native
{
}

class LevelScript : Object native
{
}

class PlaneWatcher : Thinker native
{
}

// The FraggleScript runtime of a level: its thinker, the scripts with their
// brace sections and variables, and the runs waiting to resume.
class FraggleThinker : Thinker native
{
}

class FsScript : Object native
{
}

class FsSection : Object native
{
}

class FsVariable : Object native
{
}

class RunningScript : Object native
{
}

// A screen tint that fades one player's view from one colour to another.
class FlashFader : Thinker native
{
}

// What moves a polyobject: a turn, a move by a vector or to a point, and the
// doors that slide or swing open. The engine makes and ticks them.
class PolyAction : Thinker native
{
}

class RotatePoly : PolyAction native
{
}

class MovePoly : PolyAction native
{
}

class MovePolyTo : PolyAction native
{
}

class PolyDoor : MovePoly native
{
}
