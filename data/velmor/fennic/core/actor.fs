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
	native double Angle;
	native double Pitch;
	native double Roll;
	native readonly Vector3 SpawnPoint;
	native double Alpha;
	// The colour translation the actor is drawn with, by number.
	native uint Translation;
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
	// Its own light level; -1 lights it as its sector.
	native int16 LightLevel;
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
	// The id the next item taken in gets: the network names items by it.
	native uint InventoryID;
	native PlayerInfo Player;
	native Sector FloorSector;
	native Sector CeilingSector;
	native Line BlockingLine;
	native readonly int SpawnTime;
	// The fogs of its teleports: where it leaves, where it arrives.
	native class<Actor> TeleFogSourceType;
	native class<Actor> TeleFogDestType;

	// The base class's properties go by their bare names in every default
	// block.
	property prefix: none;
	property Health: Health;
	property LightLevel: LightLevel;
	property Radius: Radius;
	property Height: Height;
	property Speed: Speed;
	property FloatSpeed: FloatSpeed;
	property Alpha: Alpha;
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
	property DamageMultiply: DamageMultiply;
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
	property TeleFogSourceType: TeleFogSourceType;
	property TeleFogDestType: TeleFogDestType;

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
	// Enters the state, its action included unless nofunction; false when
	// the actor did not survive it.
	native bool SetState(State st, bool nofunction = false);

	// Position checks, placement and contact rules of the movement code.
	native bool CheckPosition(Vector2 pos, bool actorsonly = false, FCheckPosition tm = null);
	native bool TestMobjLocation();
	native bool, Actor TestMobjZ(bool quick = true);
	native void FindFloorCeiling(int flags = 0);
	native bool TeleportMove(Vector3 pos, bool telefrag, bool modifyactor = true);
	// A whole teleport: height rules, fogs, freeze and the class's hooks.
	native bool Teleport(Vector3 pos, double angle, int flags);
	native void SpawnTeleportFog(Vector3 pos, bool beforeTele, bool setTarget);
	native double, double GetFriction();
	native bool ShouldPassThroughPlayer(Actor other);
	native void DoMissileDamage(Actor victim);
	native bool ActivateSpecial(Actor activator, bool death = false);
	// Talkers: whether this one would talk now, whether it has a dialogue
	// at all, and opening it for a player's pawn.
	native bool CanTalk();
	native bool HasConversation();
	native bool StartConversation(Actor player, bool faceTalker = true, bool saveAngle = true);
	// Offers the puzzle item of that number to what lies ahead.
	native bool UsePuzzleItem(int PuzzleItemType);
	// Aims this projectile at targ, leading it when it moves; a negative
	// speed takes this actor's own.
	native void VelIntercept(Actor targ, double speed = -1, bool aimpitch = true, bool oldvel = false, bool resetvel = false);
	// Moves this actor to a place relative to dest (see the WARPF_ flags).
	native bool Warp(Actor dest, double xofs = 0, double yofs = 0, double zofs = 0, double angle = 0, int flags = 0, double heightoffset = 0, double radiusoffset = 0, double pitch = 0);

	// Asked by the engine around collisions and line crossings; a class
	// overrides them to veto or to observe.
	virtual bool CanCollideWith(Actor other, bool passive) { return true; }
	virtual void CollidedWith(Actor other, bool passive) {}
	virtual bool CanCrossLine(Line crossing, Vector3 next) { return true; }
	// The line a player's death by this actor prints: the close-combat text
	// for a melee kill when the class has one, else its plain obituary.
	virtual String GetObituary(Actor victim, Actor inflictor, Name mod, bool playerattack)
	{
		if (mod == 'Melee' && HitObituary.Length() > 0) return HitObituary;
		return Obituary;
	}
	// A toucher reached this special thing (an item lying in the world).
	virtual void Touch(Actor toucher) {}
	// Marks the sounds this actor uses for loading before the level starts.
	virtual void MarkPrecacheSounds()
	{
		MarkSound(SeeSound);
		MarkSound(AttackSound);
		MarkSound(PainSound);
		MarkSound(DeathSound);
		MarkSound(ActiveSound);
		MarkSound(UseSound);
		MarkSound(BounceSound);
		MarkSound(WallBounceSound);
		MarkSound(CrushPainSound);
	}
	// Around a teleport to destpos: 0 from PreTeleport keeps the actor
	// where it is; PostTeleport hears of a teleport that happened.
	virtual int PreTeleport(Vector3 destpos, double destangle, int flags) { return 1; }
	virtual void PostTeleport(Vector3 destpos, double destangle, int flags) {}
	// A secret found by this actor; false keeps the message and sound away.
	virtual bool OnGiveSecret(bool printmsg, bool playsound) { return true; }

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

	// The engine calls it by name for a dying monster's drops, with the
	// actor alone and wanting the dropped thing back: no action arguments.
	Actor A_DropItem(class<Actor> item, int dropamount = -1, int chance = 256)
	{
		return DropNewItem(item, dropamount, chance);
	}

	// Attacks, checks and values the engine runs for scripts. Pointer
	// arguments are selectors: 0 self, 2 target, 4 master, 8 tracer,
	// 0x40 the first player.
	native Actor A_SpawnProjectile(class<Actor> missiletype, double spawnheight = 32, double spawnofs_xy = 0, double angle = 0, int flags = 0, double pitch = 0, int ptr = 2);
	native void A_SeekerMissile(int threshold, int turnmax, int flags = 0, int chance = 50, int distance = 10);
	// The pitch toward what an attack along angle would hit, and that actor.
	native double, Actor AimLineAttack(double angle, double distance, double vrange = 0, int flags = 0, Actor target = null, Actor friender = null);
	// Offsets of a player's weapon sprite layers, from their own frames.
	native action void A_OverlayOffset(int layer = PSP_WEAPON, double wx = 0, double wy = 32, int flags = 0);
	native action void A_WeaponOffset(double wx = 0, double wy = 32, int flags = 0);
	native action int OverlayID();
	// The look of a player's weapon sprite layers, from their own frames;
	// layer 0 is the calling one.
	native action void A_OverlayVertexOffset(int layer, int index, double x, double y, int flags = 0);
	native action void A_OverlayScale(int layer, double wx = 1, double wy = 0, int flags = 0);
	native action void A_OverlayRotate(int layer, double degrees = 0, int flags = 0);
	native action void A_OverlayPivot(int layer, double wx = 0.5, double wy = 0.5, int flags = 0);
	native action void A_OverlayPivotAlign(int layer, int halign, int valign);
	native action void A_OverlayFlags(int layer, int flags, bool set);
	native action void A_OverlayTranslation(int layer, name trname);
	native action void A_OverlayAlpha(int layer, double alph);
	native action void A_OverlayRenderStyle(int layer, int style);
	native action double OverlayX(int layer);
	native action double OverlayY(int layer);
	native action double OverlayAlpha(int layer);
	// A new layer running the invoker's state of that label; false when the
	// layer exists and must not be replaced, or without a player.
	native action bool A_Overlay(int layer, statelabel start = null, bool nooverride = false);
	// Removes layers by number (all free overlays by default); the count.
	native action int A_ClearOverlays(int sstart = 0, int sstop = 0, bool safety = true);
	// The pitch of a player's hitscan shot, aimed a little to either side
	// when autoaim allows.
	native double BulletSlope(int aimflags = 0);
	// The puff or actor the shot hit (null for none), then the damage it did;
	// without a puff type the game's "BulletPuff" stands in.
	native Actor, int LineAttack(double angle, double distance, double pitch, int damage, Name damageType, class<Actor> pufftype, int flags = 0, FTranslatedLineTarget victim = null, double offsetz = 0, double offsetforward = 0, double offsetside = 0);
	// The puff of an attack at pos: hitdir is the attack's direction, updown
	// the particles' vertical mode (3 none); null when it could not spawn.
	native Actor SpawnPuff(class<Actor> pufftype, Vector3 pos, double hitdir, double particledir, int updown, int flags = 0, Actor victim = null);
	// This actor bleeds at pos: its blood class and the damage's look.
	native void SpawnBlood(Vector3 pos, double dir, int damage);
	native void BloodSplatter(Vector3 pos, double hitangle, bool axe = false);
	// Blood on the walls behind this actor: along the missile's flight, or
	// in a random direction without one.
	native void TraceBleed(int damage, Actor missile = null);
	native void TraceBleedAngle(int damage, double angle, double pitch);
	native void A_BulletAttack();
	native void A_CustomMeleeAttack(int damage = 0, sound meleesound = "", sound misssound = "", name damagetype = "none", bool bleed = true);
	native void A_CustomComboAttack(class<Actor> missiletype, double spawnheight, int damage, sound meleesound = "", name damagetype = "none", bool bleed = true);
	// The damage of the missile ptr selects (the caller by default, 0 when it
	// selects none): its damage expression, or random(1, 8) times its damage
	// value masked by mask plus add.
	native int GetMissileDamage(int mask, int add, int ptr = 0);
	native int A_Explode(int damage = -1, int distance = -1, int flags = XF_HURTSOURCE, bool alert = false, int fulldamagedistance = 0, int nails = 0, int naildamage = 10, class<Actor> pufftype = "BulletPuff", name damagetype = "none");
	native int RadiusAttack(Actor bombsource, int bombdamage, int bombdistance, Name bombmod = 'none', int flags = RADF_HURTSOURCE, int fulldamagedistance = 0, name species = "None");
	native int GetRadiusDamage(Actor thing, int damage, int distance, int fulldmgdistance = 0, bool oldradiusdmg = false, bool circular = false);
	native void A_CustomRailgun(int damage, int spawnofs_xy = 0, color color1 = 0, color color2 = 0, int flags = 0, int aim = 0, double maxdiff = 0, class<Actor> pufftype = null, double spread_xy = 0, double spread_z = 0, double range = 0, int duration = 0, double sparsity = 1.0, double driftspeed = 1.0, class<Actor> spawnclass = null, double spawnofs_z = 0, int spiraloffset = 270, int limit = 0, double veleffect = 0);
	native void A_WolfAttack(int flags = 0, sound whattoplay = "weapons/pistol", double snipe = 1.0, int maxdamage = 64, int blocksize = 128, int pointblank = 2, int longrange = 4, double runspeed = 160.0, class<Actor> pufftype = null);
	native void A_RadiusDamageSelf(int damage = 128, double distance = 128, int flags = 0, class<Actor> flashtype = null);
	native state A_MonsterRefire(int chance, statelabel label);
	native void A_Recoil(double xyvel);
	native void A_Burst(class<Actor> chunktype);
	native void A_SpawnDebris(class<Actor> spawntype, bool transfer_translation = false, double mult_h = 1, double mult_v = 1);

	native bool CheckLOF(int flags = 0, double range = 0, double minrange = 0, double angle = 0, double pitch = 0, double offsetheight = 0, double offsetwidth = 0, int ptr_target = 0, double offsetforward = 0);
	native bool CheckProximity(class<Actor> classname, double distance, int count = 1, int flags = 0, int ptr = 0);
	native int CountProximity(class<Actor> classname, double distance, int flags = 0, int ptr = 0);
	native bool CheckBlock(int flags = 0, int ptr = 0, double xofs = 0, double yofs = 0, double zofs = 0, double angle = 0);
	native double GetZAt(double px = 0, double py = 0, double angle = 0, int flags = 0, int pick_pointer = 0);
	native bool CheckIfSeen();
	native bool CheckSightOrRange(double range, bool twodi = false);
	native bool CheckRange(double range, bool twodi = false);
	native bool CheckIfTargetInLOS(double fov = 0, int flags = 0, double dist_max = 0, double dist_close = 0);
	native bool CheckIfInTargetLOS(double fov = 0, int flags = 0, double dist_max = 0, double dist_close = 0);

	native void A_Print(string whattoprint, double time = 0, name fontname = "none");
	native void A_PrintBold(string whattoprint, double time = 0, name fontname = "none");
	native void A_Log(string whattoprint, bool local = false);
	native void A_LogInt(int whattoprint, bool local = false);
	native void A_LogFloat(double whattoprint, bool local = false);
	native void A_SetUserVar(name varname, int value);
	native void A_SetUserVarFloat(name varname, double value);
	native void A_SetUserArray(name varname, int index, int value);
	native void A_SetUserArrayFloat(name varname, int index, double value);
	native double GetCVar(string cvar);
	native string GetCVarString(string cvar);
	native int GetPlayerInput(int inputnum, int ptr = 0);
	native double GetCrouchFactor(int ptr = 0x40);
	native bool PlayerSkinCheck();
	native void A_ChangeFlag(string flagname, bool value);
	native bool CheckFlag(string flagname, int check_pointer = 0);
	native action void A_SetTics(int tics);
	native void A_CountdownArg(int argnum, statelabel targstate);
	native void A_PlaySoundEx(sound whattoplay, name slot, bool looping = false, int attenuation = 0);
	native void A_StartSound(sound whattoplay, int slot = 4, int flags = 0, double volume = 1.0, double attenuation = 1.0, double pitch = 0.0, double startTime = 0.0);
	native void A_PlaySound(sound whattoplay, int slot = 4, double volume = 1.0, bool looping = false, double attenuation = 1.0, bool local = false, double pitch = 0.0);
	native void A_StopSounds(int chanmin, int chanmax);
	native void A_SoundVolume(int slot, double volume);
	native void A_SoundPitch(int slot, double pitch);
	native void A_StopSoundEx(name slot);
	native SeqNode StartSoundSequenceID(int sequence, int type, int modenum, bool nostop = false);
	native SeqNode StartSoundSequence(Name seqname, int modenum);
	native void StopSoundSequence();
	native bool A_LineEffect(int boomspecial = 0, int tag = 0);
	native void A_SetMugshotState(string state_name);
	native void A_SetHealth(int health, int ptr = 0);
	native void A_ResetHealth(int ptr = 0);
	native void A_ChangeCountFlags(int kill = -1, int item = -1, int secret = -1);
	native void A_SetSpecies(name species, int ptr = 0);
	native void A_SetTeleFog(class<Actor> oldpos, class<Actor> newpos);
	native void A_SwapTeleFog();
	native void A_SetChaseThreshold(int threshold, bool def = false, int ptr = 0);
	native void A_RearrangePointers(int newtarget, int newmaster = 0, int newtracer = 0, int flags = 0);
	native void A_TransferPointer(int ptr_source, int ptr_recipient, int sourcefield, int recipientfield = 0, int flags = 0);
	native void A_CopyFriendliness(int ptr_source = 4);
	native void A_DamageSelf(int amount, name damagetype = "none", int flags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_DamageTarget(int amount, name damagetype = "none", int flags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_DamageTracer(int amount, name damagetype = "none", int flags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_DamageMaster(int amount, name damagetype = "none", int flags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_DamageChildren(int amount, name damagetype = "none", int flags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_DamageSiblings(int amount, name damagetype = "none", int flags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_KillTarget(name damagetype = "none", int kflags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_KillTracer(name damagetype = "none", int kflags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_KillMaster(name damagetype = "none", int kflags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_KillChildren(name damagetype = "none", int kflags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_KillSiblings(name damagetype = "none", int kflags = 0, class<Actor> filter = null, name species = "None", int src = 0, int inflict = 0);
	native void A_RemoveTarget(int flags = 0, class<Actor> filter = null, name species = "None");
	native void A_RemoveTracer(int flags = 0, class<Actor> filter = null, name species = "None");
	native void A_RemoveMaster(int flags = 0, class<Actor> filter = null, name species = "None");
	native void A_RemoveChildren(bool removeall = false, int flags = 0, class<Actor> filter = null, name species = "None");
	native void A_RemoveSiblings(bool removeall = false, int flags = 0, class<Actor> filter = null, name species = "None");
	native void A_Remove(int removee, int flags = 0, class<Actor> filter = null, name species = "None");
	native void A_RaiseMaster(int flags = 0);
	native void A_RaiseChildren(int flags = 0);
	native void A_RaiseSiblings(int flags = 0);
	native bool A_RaiseSelf(int flags = 0);
	native bool RaiseActor(Actor other, int flags = 0);
	native bool CanRaise();
	native action state, bool A_Teleport(statelabel teleportstate = null, class<Actor> targettype = null, class<Actor> fogtype = null, int flags = 0, double mindist = 128, double maxdist = 0, int ptr = 0);
	native action state, bool A_Warp(int ptr_destination, double xofs = 0, double yofs = 0, double zofs = 0, double angle = 0, int flags = 0, statelabel success_state = null, double heightoffset = 0, double radiusoffset = 0, double pitch = 0);
	native void A_Weave(int xspeed, int yspeed, double xdist, double ydist);
	native bool A_FaceMovementDirection(double offset = 0, double anglelimit = 0, double pitchlimit = 0, int flags = 0, int ptr = 0);
	native bool A_SetSize(double newradius = -1, double newheight = -1, bool testpos = false);
	native void A_SetAngle(double angle = 0, int flags = 0, int ptr = 0);
	native void A_SetPitch(double pitch, int flags = 0, int ptr = 0);
	native void A_SetRoll(double roll, int flags = 0, int ptr = 0);
	native void A_SetViewAngle(double angle = 0, int flags = 0, int ptr = 0);
	native void A_SetViewPitch(double pitch, int flags = 0, int ptr = 0);
	native void A_SetViewRoll(double roll, int flags = 0, int ptr = 0);
	native void A_Respawn(int flags = 1);
	native action void SetCamera(Actor cam, bool revert = false);
	native void A_DropInventory(class<Inventory> itemtype, int amount = -1);
	native int A_RadiusGive(class<Inventory> itemtype, double distance, int flags, int amount = 0, class<Actor> filter = null, name species = "None", double mindist = 0, int limit = 0);
	native void A_Quake(double intensity, int duration, double damrad, double tremrad, sound sfx = "world/quake");
	native void A_QuakeEx(double intensityX, double intensityY, double intensityZ, int duration, double damrad, double tremrad, sound sfx = "world/quake", int flags = 0, double mulWaveX = 1, double mulWaveY = 1, double mulWaveZ = 1, double falloff = 0, int highpoint = 0, double rollIntensity = 0, double rollWave = 0, double damageMultiplier = 1, double thrustMultiplier = 0.5, int damage = 0);
	native void A_CheckTerrain();
	// The legacy render styles A_SetRenderStyle and GetRenderStyle name by
	// number.
	enum ERenderStyle
	{
		STYLE_None,
		STYLE_Normal,
		STYLE_Fuzzy,
		STYLE_SoulTrans,
		STYLE_OptFuzzy,
		STYLE_Stencil,
		STYLE_Translucent,
		STYLE_Add,
		STYLE_Shaded,
		STYLE_TranslucentStencil,
		STYLE_Shadow,
		STYLE_Subtract,
		STYLE_AddStencil,
		STYLE_AddShaded,
	};

	native void A_SetTranslucent(double alpha, int style = 0);
	native void A_SetRenderStyle(double alpha, int style);
	native int GetRenderStyle();
	native void A_FadeIn(double reduce = 0.1, int flags = 0);
	native void A_FadeOut(double reduce = 0.1, int flags = 1);
	native void A_FadeTo(double target, double amount = 0.1, int flags = 0);
	native void A_SetTranslation(name transname);
	native bool A_CopySpriteFrame(int from, int to, int flags = 0);
	native bool A_SetVisibleRotation(double anglestart = 0, double angleend = 0, double pitchstart = 0, double pitchend = 0, int flags = 0, int ptr = 0);
	native void A_SpawnParticle(color color1, int flags = 0, int lifetime = 35, double size = 1, double angle = 0, double xoff = 0, double yoff = 0, double zoff = 0, double velx = 0, double vely = 0, double velz = 0, double accelx = 0, double accely = 0, double accelz = 0, double startalphaf = 1, double fadestepf = -1, double sizestep = 0);
	native void A_SpawnParticleEx(color color1, TextureID texture, int style = 0, int flags = 0, int lifetime = 35, double size = 1, double angle = 0, double xoff = 0, double yoff = 0, double zoff = 0, double velx = 0, double vely = 0, double velz = 0, double accelx = 0, double accely = 0, double accelz = 0, double startalphaf = 1, double fadestepf = -1, double sizestep = 0, double startroll = 0, double rollvel = 0, double rollacc = 0);
	native void A_SprayDecal(string name, double dist = 172, vector3 offset = (0, 0, 0), vector3 direction = (0, 0, 0), bool useBloodColor = false, color decalColor = 0, int translation = 0);
	native void A_SetBlend(color color1, double alpha, int tics, color color2 = 0, double alpha2 = 0);
	native void SetAnimation(name animName, double framerate = -1, int startFrame = -1, int loopFrame = -1, int endFrame = -1, int interpolateTics = -1, int flags = 0);
	native void SetAnimationUI(name animName, double framerate = -1, int startFrame = -1, int loopFrame = -1, int endFrame = -1, int interpolateTics = -1, int flags = 0);
	native void SetAnimationFrameRate(double framerate);
	native void SetAnimationFrameRateUI(double framerate);
	native void SetModelFlag(int flag);
	native void ClearModelFlag(int flag);
	native void ResetModelFlags();
	native action void A_ChangeModel(name modeldef, int modelindex = 0, string modelpath = "", name model = "", int skinindex = 0, string skinpath = "", name skin = "", int flags = 0, int generatorindex = -1, int animationindex = 0, string animationpath = "", name animation = "");

	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY;
		// No camera height of its own: the view sits at half the height.
		CameraHeight -2147483648;
		// What every thing is unless its class says otherwise: the sizes,
		// weights and speeds of the original game's things, full opacity,
		// ordinary gravity and friction, and steps and drops of 24 units.
		Scale 1;
		Health 1000;
		ReactionTime 8;
		Radius 20;
		Height 16;
		Mass 100;
		RenderStyle "Normal";
		Alpha 1;
		MinMissileChance 200;
		MeleeRange 44;
		MaxDropoffHeight 24;
		MaxStepHeight 24;
		BounceFactor 0.7;
		WallBounceFactor 0.75;
		BounceCount -1;
		FloatSpeed 4;
		FloatBobPhase -1;
		Gravity 1;
		Friction 1;
		DamageFactor 1;
		PushFactor 0.25;
		DesignatedTeam 255;
		PainType "Normal";
		DeathType "Normal";
		TeleFogSourceType "TeleportFog";
		TeleFogDestType "TeleportFog";
		DefThreshold 100;
		BloodType "Blood", "BloodSplatter", "AxeBlood";
		ExplosionDamage 128;
		ExplosionRadius -1;
		FastSpeed -1;
		DamageMultiply 1;
		RadiusDamageFactor 1;
		SelfDamageFactor 1;
		WoundHealth 6;
		CameraFOV 90;
		LightLevel -1;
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

// Flags of the attack, check, movement, giving and model natives of Actor.
enum ECustomMissileFlags
{
	CMF_AIMOFFSET = 1,
	CMF_AIMDIRECTION = 2,
	CMF_TRACKOWNER = 4,
	CMF_CHECKTARGETDEAD = 8,
	CMF_ABSOLUTEPITCH = 16,
	CMF_OFFSETPITCH = 32,
	CMF_SAVEPITCH = 64,
	CMF_ABSOLUTEANGLE = 128,
	CMF_BADPITCH = 256,
};

enum EExplodeFlags
{
	XF_HURTSOURCE = 1,
	XF_NOTMISSILE = 4,
	XF_EXPLICITDAMAGETYPE = 8,
	XF_NOSPLASH = 16,
	XF_THRUSTZ = 32,
	XF_THRUSTLESS = 64,
	XF_NOALLIES = 128,
	XF_CIRCULAR = 256,
};

enum ERadiusAttackFlags
{
	RADF_HURTSOURCE = 1,
	RADF_NOIMPACTDAMAGE = 2,
	RADF_SOURCEISSPOT = 4,
	RADF_NODAMAGE = 8,
	RADF_THRUSTZ = 16,
	RADF_OLDRADIUSDAMAGE = 0x20,
	RADF_THRUSTLESS = 0x40,
	RADF_NOALLIES = 0x80,
	RADF_CIRCULAR = 0x100,
	RADF_3DTHRUST = 0x200,
};

enum ESeekerMissileFlags
{
	SMF_LOOK = 1,
	SMF_PRECISE = 2,
	SMF_CURSPEED = 4,
};

enum ECustomRailgunFlags
{
	CRF_EXPLICITANGLE = 4,
	CRF_AIMHEIGHT = 16,
};

enum EWolfAttackFlags
{
	WAF_NORANDOM = 1,
	WAF_USEPUFF = 2,
};

enum ERadiusDamageSelfFlags
{
	RDSF_BFGDAMAGE = 1,
};

enum ECheckLOFFlags
{
	CLOFF_NOAIM_VERT = 0x1,
	CLOFF_NOAIM_HORZ = 0x2,
	CLOFF_JUMPENEMY = 0x4,
	CLOFF_JUMPFRIEND = 0x8,
	CLOFF_JUMPOBJECT = 0x10,
	CLOFF_JUMPNONHOSTILE = 0x20,
	CLOFF_SKIPENEMY = 0x40,
	CLOFF_SKIPFRIEND = 0x80,
	CLOFF_SKIPOBJECT = 0x100,
	CLOFF_SKIPNONHOSTILE = 0x200,
	CLOFF_MUSTBESHOOTABLE = 0x400,
	CLOFF_SKIPTARGET = 0x800,
	CLOFF_ALLOWNULL = 0x1000,
	CLOFF_CHECKPARTIAL = 0x2000,
	CLOFF_MUSTBEGHOST = 0x4000,
	CLOFF_IGNOREGHOST = 0x8000,
	CLOFF_MUSTBESOLID = 0x10000,
	CLOFF_BEYONDTARGET = 0x20000,
	CLOFF_FROMBASE = 0x40000,
	CLOFF_MUL_HEIGHT = 0x80000,
	CLOFF_MUL_WIDTH = 0x100000,
	CLOFF_JUMP_ON_MISS = 0x200000,
	CLOFF_AIM_VERT_NOOFFSET = 0x400000,
	CLOFF_SETTARGET = 0x800000,
	CLOFF_SETMASTER = 0x1000000,
	CLOFF_SETTRACER = 0x2000000,
};

enum ECheckBlockFlags
{
	CBF_NOLINES = 0x1,
	CBF_SETTARGET = 0x2,
	CBF_SETMASTER = 0x4,
	CBF_SETTRACER = 0x8,
	CBF_SETONPTR = 0x10,
	CBF_DROPOFF = 0x20,
	CBF_NOACTORS = 0x40,
	CBF_ABSOLUTEPOS = 0x80,
	CBF_ABSOLUTEANGLE = 0x100,
};

enum EGetZAtFlags
{
	GZF_ABSOLUTEPOS = 0x1,
	GZF_ABSOLUTEANG = 0x2,
	GZF_CEILING = 0x4,
	GZF_3DRESTRICT = 0x8,
	GZF_NOPORTALS = 0x10,
	GZF_NO3DFLOOR = 0x20,
};

enum ETargetLOSFlags
{
	JLOSF_PROJECTILE = 0x1,
	JLOSF_NOSIGHT = 0x2,
	JLOSF_CLOSENOFOV = 0x4,
	JLOSF_CLOSENOSIGHT = 0x8,
	JLOSF_CLOSENOJUMP = 0x10,
	JLOSF_DEADNOJUMP = 0x20,
	JLOSF_CHECKMASTER = 0x40,
	JLOSF_TARGETLOS = 0x80,
	JLOSF_FLIPFOV = 0x100,
	JLOSF_ALLYNOJUMP = 0x200,
	JLOSF_COMBATANTONLY = 0x400,
	JLOSF_NOAUTOAIM = 0x800,
	JLOSF_CHECKTRACER = 0x1000,
};

enum ETeleportFlags
{
	TF_TELEFRAG = 0x1,
	TF_RANDOMDECIDE = 0x2,
	TF_FORCED = 0x4,
	TF_KEEPVELOCITY = 0x8,
	TF_KEEPANGLE = 0x10,
	TF_USESPOTZ = 0x20,
	TF_NOSRCFOG = 0x40,
	TF_NODESTFOG = 0x80,
	TF_USEACTORFOG = 0x100,
	TF_NOJUMP = 0x200,
	TF_OVERRIDE = 0x400,
	TF_SENSITIVEZ = 0x800,
};

enum EFaceMovementDirectionFlags
{
	FMDF_NOPITCH = 0x1,
	FMDF_INTERPOLATE = 0x2,
	FMDF_NOANGLE = 0x4,
};

enum ERespawnFlags
{
	RSF_FOG = 0x1,
	RSF_KEEPTARGET = 0x2,
	RSF_TELEFRAG = 0x4,
};

enum ERadiusGiveFlags
{
	RGF_GIVESELF = 0x1,
	RGF_PLAYERS = 0x2,
	RGF_MONSTERS = 0x4,
	RGF_OBJECTS = 0x8,
	RGF_VOODOO = 0x10,
	RGF_CORPSES = 0x20,
	RGF_NOTARGET = 0x40,
	RGF_NOTRACER = 0x80,
	RGF_NOMASTER = 0x100,
	RGF_CUBE = 0x200,
	RGF_NOSIGHT = 0x400,
	RGF_MISSILES = 0x800,
	RGF_INCLUSIVE = 0x1000,
	RGF_ITEMS = 0x2000,
	RGF_KILLED = 0x4000,
	RGF_EXFILTER = 0x8000,
	RGF_EXSPECIES = 0x10000,
	RGF_EITHER = 0x20000,
};

enum EChangeModelFlags
{
	CMDL_WEAPONTOPLAYER = 0x1,
	CMDL_HIDEMODEL = 0x2,
	CMDL_USESURFACESKIN = 0x4,
};

enum ESetAnimationFlags
{
	SAF_INSTANT = 0x1,
	SAF_LOOP = 0x2,
	SAF_NOOVERRIDE = 0x4,
};
