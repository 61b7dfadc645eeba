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
// which never take part in collisions.
class VisualThinker : Thinker
{
	Vector3 Pos;
	Vector3 Prev;
	Vector3 Vel;
	Vector2 Scale;
	Vector2 Offset;
	double Roll;
	double PrevRoll;
	double Alpha;
	TextureID Texture;
	int Flags;
	Sector CurSector;

	override void Tick()
	{
		Prev = Pos;
		PrevRoll = Roll;
		Pos += Vel;
	}
}
