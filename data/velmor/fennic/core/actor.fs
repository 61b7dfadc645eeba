// Actor: every thing of a map. Its state and most of its behaviour are
// native; the fields here are the ones the engine and the definitions read
// by name.

// Who may run a state: the actor itself, a weapon's overlay, the weapon's
// owner through it, or an item's owner on pick-up or use.
enum EStateUseFlags
{
	SUF_ACTOR = 1,
	SUF_OVERLAY = 2,
	SUF_WEAPON = 4,
	SUF_ITEM = 8,
};

class Actor : Thinker native
{
	const ONFLOORZ = -2147483648.0;
	const ONCEILINGZ = 2147483647.0;
	const FLOATRANDZ = ONCEILINGZ - 1;
	const TELEFRAG_DAMAGE = 1000000;
	const MinVel = 1. / 65536;
	const LARGE_MASS = 10000000;
	const DEFMORPHTICS = 40 * TICRATE;

	native Vector3 Pos;
	native readonly Vector3 Prev;
	native Vector3 Vel;
	native readonly Vector3 SpawnPoint;
	native double Alpha;
	native double Floorclip;
	native readonly double Radius;
	native readonly double Height;
	native double Speed;
	native double FloatSpeed;
	native double FloorZ;
	native double CeilingZ;
	native double DropoffZ;
	native double ProjectilePassHeight;
	native double CameraHeight;
	native double CameraFOV;
	native double RadiusDamageFactor;
	native double SelfDamageFactor;
	native double StealthAlpha;
	native int WoundHealth;
	native int Tics;
	native readonly State CurState;
	native int ProjectileKickback;
	native int Special1;
	native int Special2;
	native double Specialf1;
	native double Specialf2;
	native int WeaponSpecial;
	native int Health;
	native int ReactionTime;
	native int Threshold;
	native int DefThreshold;
	native Actor Target;
	native Actor LastEnemy;
	native Actor LastHeard;
	native int StartHealth;
	native int TIDtoHate;
	native Actor Alternative;
	native Actor Tracer;
	native Actor Master;
	native Actor DamageSource;
	native readonly int TID;
	native int Special;
	native int Args[5];
	native int Accuracy;
	native int Stamina;
	native Actor Goal;
	native int WaterLevel;
	native double WaterDepth;
	native uint8 MinMissileChance;
	native double MeleeRange;
	native double MeleeThreshold;
	native double MaxTargetRange;
	native double MissileChanceMult;
	native double BounceFactor;
	native double WallBounceFactor;
	native int BounceCount;
	native double Gravity;
	native double Friction;
	native double PushFactor;
	native double FloatBobStrength;
	native double FloatBobFactor;
	native Sound SeeSound;
	native Sound AttackSound;
	native Sound PainSound;
	native Sound DeathSound;
	native Sound ActiveSound;
	native Sound UseSound;
	native Sound BounceSound;
	native Sound WallBounceSound;
	native Sound CrushPainSound;
	native double MaxDropOffHeight;
	native double MaxStepHeight;
	native double MaxSlopeSteepness;
	native int Mass;
	native int16 PainChance;
	native int PainThreshold;
	native Name DamageType;
	native Name DamageTypeReceived;
	native double DamageFactor;
	native double DamageMultiply;
	native Name PainType;
	native Name Species;
	native int Score;
	native int DesignatedTeam;
	native int RipperLevel;
	native int RipLevelMin;
	native int RipLevelMax;
	native State SpawnState;
	native State SeeState;
	native State MeleeState;
	native State MissileState;
	native double LandingSpeed;
	native Inventory Inv;
	native PlayerInfo Player;
	native Sector FloorSector;
	native Sector CeilingSector;
	native Line BlockingLine;
	native readonly int SpawnTime;

	// The base class's properties go by their bare names in every default
	// block.
	property prefix: none;
	property Health: Health;
	property Radius: Radius;
	property Height: Height;
	property Speed: Speed;
	property FloatSpeed: FloatSpeed;
	property Mass: Mass;
	property ReactionTime: ReactionTime;
	property WoundHealth: WoundHealth;
	property MeleeRange: MeleeRange;
	property MeleeThreshold: MeleeThreshold;
	property MaxTargetRange: MaxTargetRange;
	property MinMissileChance: MinMissileChance;
	property MissileChanceMult: MissileChanceMult;
	property MaxStepHeight: MaxStepHeight;
	property MaxDropOffHeight: MaxDropOffHeight;
	property MaxSlopeSteepness: MaxSlopeSteepness;
	property ProjectileKickback: ProjectileKickback;
	property ProjectilePassHeight: ProjectilePassHeight;
	property CameraHeight: CameraHeight;
	property CameraFOV: CameraFOV;
	property RadiusDamageFactor: RadiusDamageFactor;
	property SelfDamageFactor: SelfDamageFactor;
	property StealthAlpha: StealthAlpha;
	property PainThreshold: PainThreshold;
	property Accuracy: Accuracy;
	property Stamina: Stamina;
	property Species: Species;
	property Score: Score;
	property RipperLevel: RipperLevel;
	property RipLevelMin: RipLevelMin;
	property RipLevelMax: RipLevelMax;
	property PushFactor: PushFactor;
	property SeeSound: SeeSound;
	property AttackSound: AttackSound;
	property PainSound: PainSound;
	property DeathSound: DeathSound;
	property ActiveSound: ActiveSound;
	property BounceSound: BounceSound;
	property WallBounceSound: WallBounceSound;
	property CrushPainSound: CrushPainSound;
	property BounceCount: BounceCount;

	// Read by name by the property handlers, the obituaries and the death
	// and explosion code.
	double FastSpeed;
	Sound RipSound;
	String Obituary;
	String HitObituary;
	String SelfObituary;
	Sound HowlSound;
	Sound PushSound;
	double DeathHeight;
	int ExplosionRadius;
	int ExplosionDamage;
	bool DontHurtShooter;
	Name BloodType;
	Name BloodType2;
	Name BloodType3;

	property FastSpeed: FastSpeed;
	property RipSound: RipSound;
	property Obituary: Obituary;
	property HitObituary: HitObituary;
	property SelfObituary: SelfObituary;
	property HowlSound: HowlSound;
	property PushSound: PushSound;
	property DeathHeight: DeathHeight;
	property ExplosionRadius: ExplosionRadius;
	property ExplosionDamage: ExplosionDamage;
	property DontHurtShooter: DontHurtShooter;

	native void ClearCounters();
	native int GetSpawnHealth();
	native void DestroyAllInventory();
	native void ChangeTid(int newtid);
	native bool CheckFov(Actor target, double fov);
	native bool CheckKeys(int locknum, bool remote, bool quiet = false);
	native Actor GetPointer(int aaptr);
	native Actor RoughMonsterSearch(int distance, bool onlyseekable = false, bool frontonly = false, double fov = 0);
	native void UnlinkFromWorld(voidptr ctx = null);
	native void LinkToWorld(voidptr ctx = null);
	native void SetOrigin(Vector3 newpos, bool moving);
	native bool MorphInto(Actor morph);
	native clearscope State FindState(statelabel st, bool exact = false) const;
	native clearscope State FindStateByString(string st, bool exact = false) const;
	native static class<Actor> GetSpawnableType(int spawnnum);
	native static bool InStateSequence(State newstate, State basestate);

	native action state A_Jump(int chance, statelabel label, ...);
	action native state ResolveState(statelabel st);

	// Definitions wrap a constant expression in these to give it the
	// parameter's type.
	native static int __zovavivo_internal_int__(int value);
	native static bool __zovavivo_internal_bool__(bool value);
	native static double __zovavivo_internal_float__(double value);

	// The engine calls these by name; the bodies are what it does itself
	// for a class that does not define them.
	virtual void PreMorph(Actor mo, bool current) {}
	virtual void PreUnmorph(Actor mo, bool current) {}

	// Called when a morphed actor hands its inventory to the actor that
	// takes its place; items are moved by the inventory code.
	virtual void ObtainInventory(Actor other) { TakeOverInventory(other); }

	virtual Actor DropInventory(Inventory item, int amt = -1)
	{
		return DropHeldInventory(item, amt);
	}

	virtual bool TakeInventory(class<Inventory> itemclass, int amount, bool fromdecorate = false, bool notakeinfinite = false)
	{
		return TakeHeldInventory(itemclass, amount, fromdecorate, notakeinfinite);
	}

	action void A_DropItem(class<Actor> item, int dropamount = -1, int chance = 256)
	{
		DropNewItem(item, dropamount, chance);
	}

	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY;
	}

	States
	{
	Spawn:
		TNT1 A -1;
		Stop;
	GenericFreezeDeath:
		"####" "#" 5;
		"####" "#" 1;
		Wait;
	GenericCrush:
		POL5 A -1;
		Stop;
	}
}
