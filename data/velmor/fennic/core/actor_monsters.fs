// How monsters think: hearing and looking for targets, walking and chasing,
// facing what they attack, and the reactions of pain and death that belong
// to the classic monsters.

// What a look search may skip, and the state it sends a sighting to.
struct LookExParams
{
	double Fov;          // degrees; 0 looks all around
	double MinSeeDist;   // 0 for no limit
	double MaxSeeDist;
	double MaxHearDist;
	int Flags;           // ELookFlags
	State JumpState;     // null for the actor's SeeState
}

extend class Actor
{
	// Walking: one step toward the current direction, a new direction
	// toward the target, or any open direction.
	native bool MonsterMove();
	native void NewChaseDir();
	native void RandomChaseDir();
	native void A_Wander(int flags = 0);

	// Hearing and seeing. A noise floods through the connected sectors and
	// marks target as what every monster there last heard.
	native void SoundAlert(Actor target, bool splash = false, double maxdist = 0);
	native bool CheckSight(Actor target, int flags = 0);
	native bool IsVisible(Actor other, bool allaround, LookExParams params = null);
	native bool LookForMonsters();
	native bool LookForTID(bool allaround, LookExParams params = null);
	native bool LookForEnemies(bool allaround, LookExParams params = null);
	native bool LookForPlayers(bool allaround, LookExParams params = null);
	// Collects the enemies within range (-1: the friendly sight range) and
	// returns how many it found.
	native int LookForEnemiesEx(out Array<Actor> targets, double range = -1, bool noPlayers = false, bool allaround = false, LookExParams params = null);
	native void A_Look();
	native void A_LookEx(int flags = 0, double minseedist = 0, double maxseedist = 0, double maxheardist = 0, double fov = 0, statelabel label = null);
	native void A_Look2();
	native void A_ClearLastHeard();

	// Chasing. The default labels stand for the class's own melee and
	// missile states, which the native then reads without resolving.
	native void A_Chase(statelabel melee = '_a_chase_default', statelabel missile = '_a_chase_default', int flags = 0);
	native void A_DoChase(State melee, State missile, int flags = 0);
	// Raises a corpse in the way, playing the given frames and sound (the
	// heal frames and the arch-vile's sound when none); true when one rose.
	native bool A_CheckForResurrection(State state = null, Sound snd = 0);
	native bool CheckMeleeRange(double range = -1);
	native bool CheckMissileRange();
	native bool HitFriend();
	native void A_Face(Actor faceto, double max_turn = 0, double max_pitch = 270, double ang_offset = 0, double pitch_offset = 0, int flags = 0, double z_ofs = 0);
	native void A_MonsterRail();

	// Pain, screams and the bodies that stay behind.
	native void A_Pain();
	native void A_PlayerScream();
	native void A_NoBlocking(bool drop = true);
	native void A_QueueCorpse();
	native void A_DeQueueCorpse();

	// The level-ending deaths of the boss monsters.
	native bool CheckBossDeath();
	native void A_BossDeath();
	native void A_ClassBossHealth();

	// Flags by their patch-file bit numbers: the first word holds the base
	// game's thing bits, the second the extended ones.
	native void MBF21_AddFlags(int flags, int flags2);
	native void MBF21_RemoveFlags(int flags, int flags2);
	native void MBF21_JumpIfFlagsSet(State tstate, int flags, int flags2);
}

enum ELookFlags
{
	LOF_NOSIGHTCHECK = 0x1,
	LOF_NOSOUNDCHECK = 0x2,
	LOF_DONTCHASEGOAL = 0x4,
	LOF_NOSEESOUND = 0x8,
	LOF_FULLVOLSEESOUND = 0x10,
	LOF_NOJUMP = 0x20,
};

enum EChaseFlags
{
	CHF_FASTCHASE = 0x1,
	CHF_NOPLAYACTIVE = 0x2,
	CHF_NIGHTMAREFAST = 0x4,
	CHF_RESURRECT = 0x8,
	CHF_DONTMOVE = 0x10,
	CHF_NORANDOMTURN = 0x20,
	CHF_NODIRECTIONTURN = 0x40,
	CHF_NOPOSTATTACKTURN = 0x80,
	CHF_STOPIFBLOCKED = 0x100,
	CHF_DONTIDLE = 0x200,
	CHF_DONTLOOKALLAROUND = 0x400,

	CHF_DONTTURN = CHF_NORANDOMTURN | CHF_NOPOSTATTACKTURN | CHF_STOPIFBLOCKED,
};

enum EFaceFlags
{
	FAF_BOTTOM = 0x1,
	FAF_MIDDLE = 0x2,
	FAF_TOP = 0x4,
};

enum ESightFlags
{
	SF_IGNOREVISIBILITY = 0x1,
	SF_SEEPASTSHOOTABLELINES = 0x2,
	SF_SEEPASTBLOCKEVERYTHING = 0x4,
	SF_IGNOREWATERBOUNDARY = 0x8,
};
