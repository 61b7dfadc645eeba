// The map, player and game records the engine shares with scripts, and the
// plain records scripts fill for the engine.

// A floor or ceiling plane: the points p with Normal . p + D = 0; negiC is
// -1 / Normal.Z, cached for the height at a point.
struct SecPlane native play
{
	native Vector3 Normal;
	native double D;
	native double negiC;

	native clearscope bool isSlope() const;
	// -1 below the plane, 1 above, 0 within 1/65536 of it.
	native clearscope int PointOnSide(Vector3 pos) const;
	native clearscope double ZatPoint(Vector2 v) const;
	native clearscope double ZatPointDist(Vector2 v, double dist) const;
	native clearscope bool isEqual(SecPlane other) const;
	native void ChangeHeight(double hdiff);
	native clearscope double GetChangedHeight(double hdiff) const;
	// newd left at 1e37 stands for the plane's own distance.
	native clearscope double HeightDiff(double oldd, double newd = 1e37) const;
	native clearscope double PointToDist(Vector2 xy, double z) const;
}

struct Sector native play
{
	native readonly LevelLocals Level;
	native @SecPlane floorplane;
	native @SecPlane ceilingplane;
	native readonly Vector2 centerspot;
	native Sector heightsec;
	native color SpecialColors[5];
	native color AdditiveColors[5];
	native int special;
	native int sky;
	native int validcount;
	native int16 lightlevel;
	native uint16 MoreFlags;
	native uint Flags;
	native readonly int Portals[2];
	native readonly int PortalGroup;
	native readonly int sectornum;
	native Actor SoundTarget;
	native Actor thinglist;
	native double gravity;
	native Thinker floordata;
	native Thinker ceilingdata;
	native Thinker lightingdata;
	native Actor SecActTarget;
	native double friction;
	native double movefactor;
	native int terrainnum[2];
	native Name SeqName;
	native int16 seqType;
	native int8 soundtraversed;
	native int8 stairlock;
	native int prevsec;
	native int nextsec;
	native Name damagetype;
	native int damageamount;
	native int16 damageinterval;
	native int16 leakydamage;
	native readonly uint16 ZoneNumber;
	native readonly int healthfloor;
	native readonly int healthceiling;
	native readonly int health3d;
	native readonly int healthfloorgroup;
	native readonly int healthceilinggroup;
	native readonly int health3dgroup;
	native readonly Array<Line> Lines;

	native void SetColor(color c, int desat = 0);
	native clearscope Vector2 GetPortalDisplacement(int plane);

	native SeqNode StartSoundSequenceID(int chan, int sequence, int type, int modenum, bool nostop = false);
	native SeqNode StartSoundSequence(int chan, Name seqname, int modenum);
	native SeqNode CheckSoundSequence(int chan);
	native void StopSoundSequence(int chan);
	native bool IsMakingLoopingSound();

	native int MoveFloor(double speed, double dest, int crush, int direction, bool hexencrush, bool instant = false);
	native int MoveCeiling(double speed, double dest, int crush, int direction, bool hexencrush);
	native clearscope bool isLinked(Sector other, bool ceiling) const;
	native clearscope bool PlaneMoving(int pos);
	native clearscope double, Vertex FindLowestFloorSurrounding() const;
	native clearscope double, Vertex FindHighestFloorSurrounding() const;
	native clearscope double, Vertex FindLowestCeilingSurrounding() const;
	native clearscope double, Vertex FindHighestCeilingSurrounding() const;
	native clearscope double, Vertex FindNextHighestFloor() const;
	native clearscope double, Vertex FindNextLowestFloor() const;
	native clearscope double, Vertex FindNextHighestCeiling() const;
	native clearscope double, Vertex FindNextLowestCeiling() const;
	native clearscope double, Vertex FindHighestFloorPoint() const;
	native clearscope double, Vertex FindLowestCeilingPoint() const;
	native clearscope double FindShortestTextureAround() const;
	native clearscope double FindShortestUpperAround() const;
	native clearscope Sector FindModelFloorSector(double floordestheight) const;
	native clearscope Sector FindModelCeilingSector(double floordestheight) const;
	native clearscope int FindMinSurroundingLight(int max) const;
	native void AdjustFloorClip();
	native clearscope int Index() const;

	native clearscope int GetFloorLight() const;
	native clearscope int GetCeilingLight() const;
	native void GetSpecial(out SecSpecial sectorSpecial);
	native void SetSpecial(SecSpecial sectorSpecial);
	native void TransferSpecial(Sector model);
	native clearscope int GetTerrain(int pos) const;
	native clearscope TerrainDef GetFloorTerrain(int pos) const;
	// The friction and the move factor.
	native clearscope double, double GetFriction(int plane) const;
	native void CheckPortalPlane(int plane);
	native void SetFade(color c);
	native void SetFogDensity(int dens);
	native void RemoveForceField();
	native Sector NextSpecialSector(int type, Sector prev);
	native clearscope double, Sector HighestCeilingAt(Vector2 a);
	native clearscope double, Sector LowestFloorAt(Vector2 a);
	native clearscope double, Sector, F3DFloor NextHighestCeilingAt(double x, double y, double bottomz, double topz, int flags = 0);
	native clearscope double, Sector, F3DFloor NextLowestFloorAt(double x, double y, double z, int flags = 0, double steph = 0);
	// Part 0 floor, 1 ceiling, 2 the 3D floor this sector is the model of.
	native clearscope int GetHealth(int part) const;
	native void SetHealth(int part, int newhealth);

	// The plane arguments: 0 the floor, 1 the ceiling; any other aborts.
	native clearscope int CountTags() const;
	native clearscope int GetTag(int index) const;
	native void SetPlaneTexZ(int pos, double val);
	native clearscope double GetPlaneTexZ(int pos) const;
	native void SetEnvironmentID(int envnum);
	native void SetEnvironment(String env);
	native void SetXOffset(int pos, double o);
	native void AddXOffset(int pos, double o);
	native clearscope double GetXOffset(int pos) const;
	native void SetYOffset(int pos, double o);
	native void AddYOffset(int pos, double o);
	native clearscope double GetYOffset(int pos, bool addbase = true) const;
	native void SetXScale(int pos, double o);
	native clearscope double GetXScale(int pos) const;
	native void SetYScale(int pos, double o);
	native clearscope double GetYScale(int pos) const;
	native void SetAngle(int pos, double o);
	native clearscope double GetAngle(int pos, bool addbase = true) const;
	native void SetBase(int pos, double y, double o);
	native void SetAlpha(int pos, double o);
	native clearscope double GetAlpha(int pos) const;
	native void ChangeFlags(int pos, int And, int Or);
	native clearscope int GetFlags(int pos) const;
	native clearscope int GetVisFlags(int pos) const;
	native void SetPlaneLight(int pos, int level);
	native clearscope int GetPlaneLight(int pos) const;
	native void SetTexture(int pos, TextureID tex, bool floorclip = true);
	native clearscope TextureID GetTexture(int pos) const;
	native void SetGlowColor(int pos, color color);
	native clearscope color GetGlowColor(int pos) const;
	native void SetGlowHeight(int pos, double height);
	native clearscope double GetGlowHeight(int pos) const;
	native clearscope bool PortalBlocksView(int plane) const;
	native clearscope bool PortalBlocksSight(int plane) const;
	native clearscope bool PortalBlocksMovement(int plane) const;
	native clearscope bool PortalBlocksSound(int plane) const;
	native clearscope bool PortalIsLinked(int plane) const;
	native void ClearPortal(int plane);
	native clearscope double GetPortalPlaneZ(int plane) const;
	native clearscope int GetPortalType(int plane) const;
	native clearscope int GetOppositePortalGroup(int plane) const;
	native clearscope double CenterFloor() const;
	native clearscope double CenterCeiling() const;
	native clearscope Sector GetHeightSec() const;
	native void SetLightLevel(int newval);
	native void ChangeLightLevel(int newval);
	native clearscope int GetLightLevel() const;
	native void SetPlaneReflectivity(int pos, double val);
	native clearscope double GetPlaneReflectivity(int pos) const;
	// Slots: 0 ceiling, 1 floor, 2 upper wall, 3 lower wall, 4 sprites.
	native void SetSpecialColor(int pos, color color);
	native void SetAdditiveColor(int pos, color color);
	native void SetColorization(int level, Name id);
	native clearscope F3DFloor Get3DFloor(int index) const;
	native clearscope int Get3DFloorCount() const;
	native clearscope Sector GetAttached(int index) const;
	native clearscope int GetAttachedCount() const;
}

// A sector's special as one record, as movers carry it.
struct SecSpecial play
{
	Name damagetype;
	int damageamount;
	int special;
	short damageinterval;
	short leakydamage;
	int Flags;
}

struct F3DFloor native play
{
	// 0 the top surface's texture, any other the bottom's.
	native clearscope TextureID GetTexture(int pos) const;
}

// Destructible lines and sector parts of one number share one health.
struct HealthGroup native play
{
	native readonly Array<Sector> sectors;
	native readonly Array<Line> lines;
	native readonly int health;
	native readonly int id;

	native void SetHealth(int newhealth);
}

struct Line native play
{
	native readonly Vertex v1;
	native readonly Vertex v2;
	native readonly Vector2 delta;
	native uint flags;
	native uint flags2;
	native uint activation;
	native int special;
	native int args[5];
	native double alpha;
	native readonly Side sidedef[2];
	// Top, bottom, left, right.
	native readonly double bbox[4];
	native readonly Sector frontsector;
	native readonly Sector backsector;
	native int validcount;
	native int locknumber;
	native readonly int portalindex;
	native readonly int portaltransferred;
	native int automapstyle;
	native readonly int health;
	native readonly int healthgroup;

	native bool Activate(Actor activator, int side, int type);
	native bool RemoteActivate(Actor activator, int side, int type, Vector3 pos);
	native clearscope int GetHealth() const;
	native void SetHealth(int newhealth);
	native clearscope int Index() const;
	// Whether the side's middle texture shows, and its top and bottom.
	native clearscope bool, double, double GetMidTexturePosition(int side) const;

	native clearscope bool isLinePortal() const;
	native clearscope bool isVisualPortal() const;
	native clearscope Line getPortalDestination() const;
	native clearscope int getPortalFlags() const;
	native clearscope int getPortalAlignment() const;
	native clearscope int getPortalType() const;
	native clearscope Vector2 getPortalDisplacement() const;
	native clearscope double getPortalAngleDiff() const;
	native clearscope int CountIDs() const;
	native clearscope int GetID(int index) const;
}

struct Side native play
{
	enum ETexpart
	{
		top = 0,
		mid = 1,
		bottom = 2,
	};

	native readonly Sector sector;
	native readonly Line linedef;
	native int16 Light;
	native uint16 Flags;
	native readonly int UDMFIndex;

	native clearscope int Index() const;

	// The part arguments: 0 top, 1 middle, 2 bottom; any other aborts
	// where a part is read or changed.
	native clearscope TextureID GetTexture(int which) const;
	native void SetTexture(int which, TextureID tex);
	native void SetTextureXOffset(int which, double offset);
	native void AddTextureXOffset(int which, double offset);
	native clearscope double GetTextureXOffset(int which) const;
	native void SetTextureYOffset(int which, double offset);
	native void AddTextureYOffset(int which, double offset);
	native clearscope double GetTextureYOffset(int which) const;
	// A scale of 0 is stored as 1.
	native void SetTextureXScale(int which, double scale);
	native void MultiplyTextureXScale(int which, double delta);
	native clearscope double GetTextureXScale(int which) const;
	native void SetTextureYScale(int which, double scale);
	native void MultiplyTextureYScale(int which, double delta);
	native clearscope double GetTextureYScale(int which) const;
	native clearscope Vertex V1() const;
	native clearscope Vertex V2() const;
	native clearscope int GetTextureFlags(int tier) const;
	native void ChangeTextureFlags(int tier, int And, int Or);
	native void SetSpecialColor(int tier, int position, color scolor, bool useowncolor = true);
	native clearscope color GetAdditiveColor(int tier) const;
	native void SetAdditiveColor(int tier, color color);
	native void EnableAdditiveColor(int tier, bool enable);
	native void SetColorization(int tier, Name fxname);
}

struct Vertex native play
{
	native readonly Vector2 p;

	native clearscope int Index() const;
}

struct SectorPortal native play
{
	native int mType;
	native int mFlags;
	native uint mPartner;
	native int mPlane;
	native Sector mOrigin;
	native Sector mDestination;
	native Vector2 mDisplacement;
	native double mPlaneZ;
	native Actor mSkybox;
}

struct LinePortal native play
{
	native Line mOrigin;
	native Line mDestination;
	native Vector2 mDisplacement;
	native uint8 mType;
	native uint8 mFlags;
	native uint8 mDefFlags;
	native uint8 mAlign;
	native double mAngleDiff;
	native double mSinRot;
	native double mCosRot;
}

struct PlayerClass native
{
	native readonly Class<PlayerPawn> Type;
	native readonly uint Flags;
	native readonly Array<int> Skins;

	native bool CheckSkin(int skin);
	native void EnumColorSets(out Array<int> data);
	native Name GetColorSetName(int setnum);
}

// A state of an actor class, as scripts read it.
struct State native
{
	native readonly State NextState;
	native readonly SpriteID sprite;
	native readonly int16 Tics;
	native readonly uint16 TicRange;
	native readonly uint8 Frame;
	native readonly uint8 UseFlags;
	native readonly int Misc1;
	native readonly int Misc2;

	native int DistanceTo(State other) const;
	native bool ValidateSpriteFrame() const;
	native bool InStateSequence(State base) const;
	// The texture of the state's sprite seen at a rotation, whether it is
	// mirrored, and the scale of a skin that replaces the sprite.
	native TextureID, bool, Vector2 GetSpriteTexture(int rotation, int skin = 0, Vector2 scale = (0, 0),
		int spritenum = -1, int framenum = -1) const;
}

// One level of the level list, by its number.
struct LevelInfo native
{
	native static LevelInfo FindLevelByNum(int num);
	native bool isValid() const;
	native String LookupLevelName() const;
	native static int GetLevelInfoCount();
	// Null past the last record.
	native static LevelInfo GetLevelInfo(int index);
	native static LevelInfo FindLevelInfo(String mapname);
	native static bool MapExists(String mapname);
	// 32 hexadecimal digits; "" for a map that does not exist.
	native static String MapChecksum(String mapname);
}

struct PlayerSkin native
{
}

struct Team native
{
	const NoTeam = 255;
	const Max = 16;

	native static bool IsValid(int teamIndex);
	native Color GetPlayerColor() const;
	native int GetTextColor() const;
	native TextureID GetLogo() const;
	native string GetLogoName() const;
	native bool AllowsCustomPlayerColor() const;
	native static bool ChangeTeam(uint playerNumber, uint teamIndex);
}

struct TerrainDef native
{
}

// One entry of a class's drop-item list: the item's class name, the chance
// of the drop out of 255 and the amount (-1 for the item's own).
struct DropItem native
{
	native readonly DropItem Next;
	native readonly Name Name;
	native readonly int Probability;
	native readonly int Amount;
}

struct PlayerInfo native play
{
	native PlayerPawn mo;
	native Actor camera;
	native int playerstate;
	native int health;
	native int killcount;
	native int itemcount;
	native int secretcount;
	native double viewheight;
	native uint cheats;
	native bool settings_controller;
	native float DesiredFOV;
	native readonly float FOV;
	native double MinPitch;
	native double MaxPitch;
	native bool centering;
	native int8 crouching;
	native int8 crouchdir;
	native Actor ConversationNPC;
	native Actor ConversationPC;
	native Actor poisoner;
	native Actor attacker;
	native readonly Class<PlayerPawn> cls;
	native uint original_oldbuttons;
	native double viewz;
	native double deltaviewheight;
	native double bob;
	native readonly @UserCmd cmd;
	native Vector2 Vel;
	native uint8 turnticks;
	native bool attackdown;
	native bool usedown;
	native uint oldbuttons;
	native int inventorytics;
	native uint8 CurrentPlayerClass;
	native int frags[MAXPLAYERS];
	native int fragcount;
	native int lastkilltime;
	native uint8 multicount;
	native uint8 spreecount;
	native uint16 WeaponState;
	native Weapon ReadyWeapon;
	// WP_NOCHANGE while no switch is pending.
	native Weapon PendingWeapon;
	native int timefreezer;
	native int16 refire;
	native int16 inconsistent;
	native bool waiting;
	native int damagecount;
	native int bonuscount;
	native int hazardcount;
	native int hazardinterval;
	native Name hazardtype;
	native int poisoncount;
	native Name poisontype;
	native Name poisonpaintype;
	native int extralight;
	native int16 fixedcolormap;
	native int16 fixedlightlevel;
	native int morphTics;
	native Class<PlayerPawn> MorphedPlayerClass;
	native int MorphStyle;
	native Class<Actor> MorphExitFlash;
	native Weapon PremorphWeapon;
	native int chickenPeck;
	native int jumpTics;
	native bool onground;
	native int respawn_time;
	native int air_finished;
	native Name LastDamageType;
	native Actor MUSINFOactor;
	native int8 MUSINFOtics;
	native float BlendR;
	native float BlendG;
	native float BlendB;
	native float BlendA;
	native String SoundClass;
	native String LogText;
	native double crouchfactor;
	native double crouchoffset;
	native double crouchviewdelta;
	native @WeaponSlots weapons;
	native double ConversationNPCAngle;
	native bool ConversationFaceTalker;
	native readonly uint buttons;
	native readonly @UserInfo userinfo;

	// The weapon sprite layers, sorted by layer number.
	native readonly PSprite psprites;
	native PSprite FindPSprite(int layer);
	native PSprite GetPSprite(int layer);
	native void SetPSprite(int layer, State stat, bool pending = false);
	native void SetSafeFlash(Weapon weapon, State flashstate, int index);

	native void SetLogNumber(int text);
	native void SetLogText(String text);
	native void SetSubtitleNumber(int text, Sound sound_id = 0);
	native void SetFOV(float fov);
	native int SetSkin(int skinIndex);
	native void SendPitchLimits();
	native clearscope bool HasWeaponsInSlot(int slot) const;
	native bool Resurrect();
	native bool PoisonPlayer(Actor poisoner, Actor source, int poison);
	native void PoisonDamage(Actor source, int damage, bool playPainSound);

	// The player's settings, read through the record as well as through
	// userinfo.
	native clearscope String GetUserName(uint charLimit = 0) const;
	native clearscope bool GetNeverSwitch() const;
	native clearscope bool GetClassicFlight() const;
	native clearscope Color GetColor() const;
	native clearscope int GetColorSet() const;
	native clearscope int GetPlayerClassNum() const;
	native clearscope int GetSkin() const;
	native clearscope int GetSkinCount() const;
	native clearscope int GetGender() const;
	native clearscope double GetAutoaim() const;
	native clearscope int GetTeam() const;
	native clearscope bool GetNoAutostartMap() const;
	native clearscope double GetWBobSpeed() const;
	native clearscope double GetWBobFire() const;
	native clearscope double GetMoveBob() const;
	native clearscope bool GetFViewBob() const;
	native clearscope double GetStillBob() const;
}

// One player's own copies of the user-info settings.
struct UserInfo native
{
	native clearscope String GetName(uint charLimit = 0) const;
	native clearscope int GetTeam() const;
	native clearscope int GetSkin() const;
	native clearscope int GetGender() const;
	native clearscope int GetPlayerClassNum() const;
	native clearscope int GetColorSet() const;
	native clearscope Color GetColor() const;
	native clearscope double GetAutoaim() const;
	native clearscope bool GetNeverSwitch() const;
	native clearscope double GetMoveBob() const;
	native clearscope double GetStillBob() const;
	native clearscope bool GetFViewBob() const;
	native clearscope double GetWBobSpeed() const;
	native clearscope double GetWBobFire() const;
	native clearscope bool GetClassicFlight() const;
	native clearscope bool GetNoAutostartMap() const;
}

// The ten ordered lists of weapon classes that weapon selection walks.
struct WeaponSlots native
{
	native bool, int, int LocateWeapon(class<Weapon> weap) const;
	native class<Weapon> GetWeapon(int slot, int index) const;
	native int SlotSize(int slot) const;
	native static void SetupWeaponSlots(Actor pp);
}

// One player's score of the level just finished.
struct WBPlayerStruct native
{
	native readonly int skills;
	native readonly int sitems;
	native readonly int ssecret;
	native readonly int stime;
	native readonly int frags[MAXPLAYERS];
	native readonly int fragcount;
}

// The level change the intermission shows: the two levels, their titles,
// the level's totals and every player's score. Times are in tics.
struct WBStartStruct native
{
	native readonly int finished_ep;
	native readonly int next_ep;
	native readonly String current;
	native readonly String next;
	native readonly String nextname;
	native readonly String thisname;
	native readonly String nextauthor;
	native readonly String thisauthor;
	native readonly TextureID LName0;
	native readonly TextureID LName1;
	native readonly int totalkills;
	native readonly int maxkills;
	native readonly int maxitems;
	native readonly int maxsecret;
	native readonly int maxfrags;
	native readonly int partime;
	native readonly int sucktime;
	native readonly int totaltime;
	native readonly int pnum;
	native readonly @WBPlayerStruct plyr[MAXPLAYERS];
}

struct CVar native
{
	enum ECVarType
	{
		CVAR_Bool,
		CVAR_Int,
		CVAR_Float,
		CVAR_String,
		CVAR_Color,
	};

	native static CVar FindCVar(Name name);
	// The player's own value of a user variable; without a player, the
	// console player's.
	native static CVar GetCVar(Name name, PlayerInfo player = null);
	native int GetInt();
	native double GetFloat();
	native string GetString();
	native int GetDefaultInt();
	native double GetDefaultFloat();
	native string GetDefaultString();
	native void SetInt(int v);
	native void SetFloat(double v);
	native void SetString(string s);
	native int GetRealType();
	native int ResetToDefault();
	native static void SaveConfig();
}

// The arguments of a state's action function, passed to every action.
struct FStateParamInfo native
{
}

// The outcome of a position check, kept between the calls of one move. The
// fields are the engine's own record, which also holds the ripper's memory
// of the actors it has passed through: the engine sizes this struct as that
// record and runs the two natives below around every value of it.
struct FCheckPosition
{
	native Actor thing;
	native Vector3 pos;
	native Sector cursector;
	native double floorz;
	native double ceilingz;
	native double dropoffz;
	native TextureID floorpic;
	native int floorterrain;
	native Sector floorsector;
	native TextureID ceilingpic;
	native Sector ceilingsector;
	native bool touchmidtex;
	native bool abovemidtex;
	native bool floatok;
	native bool FromPMove;
	native Line ceilingline;
	native Actor stepthing;
	native bool DoRipping;
	native bool portalstep;
	native int portalgroup;
	native int PushTime;

	native void _Constructor();
	native void _Destructor();
	native void ClearLastRipped();
}

// The parameters of a rail attack, laid out as the engine's own record so
// that world events can hand it to scripts as it is.
struct FRailParams
{
	Actor source;
	int damage;
	double offset_xy;
	double offset_z;
	color color1;
	color color2;
	double maxdiff;
	int flags;
	class<Actor> puff;
	double angleoffset;
	double pitchoffset;
	double distance;
	int duration;
	double sparsity;
	double drift;
	class<Actor> spawnclass;
	int SpiralOffset;
	int limit;
}

// What an aim or a hitscan found, with the directions to it carried through
// portals: the engine's record itself.
struct FTranslatedLineTarget
{
	native Actor linetarget;
	native double sourceangle;
	native double attackangle;
	native bool unlinked;

	// Blood on the walls behind the target, along the missile's flight.
	native void TraceBleed(int damage, Actor missile);
}

// What a line trace hit, and where: the engine's record itself, which the
// trace fills in place.
struct FLineTraceData
{
	enum ETraceResult
	{
		TRACE_HitNone,
		TRACE_HitFloor,
		TRACE_HitCeiling,
		TRACE_HitWall,
		TRACE_HitActor,
		TRACE_CrossingPortal,
		TRACE_HasHitSky,
	};

	native Actor HitActor;
	native Line HitLine;
	native Sector HitSector;
	native F3DFloor Hit3DFloor;
	native TextureID HitTexture;
	native Vector3 HitLocation;
	native Vector3 HitDir;
	native double Distance;
	native int NumPortals;
	native int LineSide;
	native int LinePart;
	native int SectorPlane;
	native int HitType;
}

// The parameters of one spawned particle.
struct FSpawnParticleParams
{
	Color color1;
	TextureID texture;
	int style;
	int flags;
	int lifetime;
	double size;
	double sizestep;
	Vector3 pos;
	Vector3 vel;
	Vector3 accel;
	double startalpha;
	double fadestep;
	double startroll;
	double rollvel;
	double rollacc;
}

// One level of the level list, as the intermission and the menus read it.
struct MapRecord native
{
}

struct GameInfoStruct native
{
	// The music between two levels.
	native readonly String intermissionMusic;
	native readonly int intermissionOrder;
}

struct NetworkCommand native play version("4.12")
{
	native readonly int Player;
	native readonly Name Command;

	native bool EndOfStream();
	native int ReadInt8();
	native int ReadInt16();
	native int ReadInt();
	native double ReadFloat();
	native double ReadDouble();
	native string ReadString();
	native Name ReadName();
	native double ReadMapUnit();
	native double ReadAngle();
	native Vector2 ReadVector2();
	native Vector3 ReadVector3();
	native Vector4 ReadVector4();
	native Quat ReadQuat();
	native void ReadIntArray(out Array<int> values, int type = 0);
	native void ReadDoubleArray(out Array<double> values, bool doublePrecision = true);
	native void ReadStringArray(out Array<string> values, bool skipEmpty = false);
}

struct Console native
{
	native static void HideConsole();
	// Text beginning with "$" prints the string table's text of that name.
	native static void MidPrint(Font fontname, string textlabel, bool bold = false);
	native static vararg void Printf(string fmt, ...);
	native static vararg void PrintfEx(int printlevel, string fmt, ...);
	native static vararg void DebugPrintf(int debuglevel, string fmt, ...);
}

// The level being played, as its thinkers see it.
struct LevelLocals native play
{
	native VisualThinker SpawnVisualThinker(Class<VisualThinker> type);
	native readonly String MapName;
	native readonly String LevelName;
	native readonly String NextMap;
	native readonly String NextSecretMap;
	native readonly String F1Pic;
	native readonly String AuthorName;
	native readonly int maptype;
	native readonly int time;
	native readonly int maptime;
	native readonly int totaltime;
	native readonly int starttime;
	native readonly int partime;
	native readonly int sucktime;
	native readonly int cluster;
	native readonly int clusterflags;
	native readonly int levelnum;
	native String LightningSound;
	native String Music;
	native int musicorder;
	native TextureID skytexture1;
	native TextureID skytexture2;
	native float skyspeed1;
	native float skyspeed2;
	native int total_monsters;
	native int total_items;
	native int total_secrets;
	native int found_secrets;
	native int found_items;
	native int killed_monsters;
	native double gravity;
	native double aircontrol;
	native double airfriction;
	native int airsupply;
	native readonly double teamdamage;
	native int fogdensity;
	native int outsidefogdensity;
	native int skyfog;
	native readonly float pixelstretch;
	native readonly float MusicVolume;
	native Name deathsequence;
	native readonly int compatflags;
	native readonly int compatflags2;
	native bool frozen;
	native readonly bool noinventorybar;
	native readonly bool monsterstelefrag;
	native readonly bool actownspecial;
	native readonly bool sndseqtotalctrl;
	native bool useplayerstartz;
	native bool allmap;
	native bool missilesactivateimpact;
	native bool keepfullinventory;
	native bool monsterfallingdamage;
	native bool checkswitchrange;
	native bool nomonsters;
	native bool infinite_flight;
	native bool allowrespawn;
	native bool no_dlg_freeze;
	native bool polygrind;
	native bool removeitems;
	native readonly Array<@Sector> Sectors;
	native readonly Array<@Line> Lines;
	native readonly Array<@Side> Sides;
	native readonly Array<@Vertex> Vertexes;

	native void ChangeLevel(string levelname, int position = 0, int flags = 0, int skill = -1);
	native void ExitLevel(int position, bool keepFacing);
	native void WorldDone();
	native void SecretExitLevel(int position = 0);
	native void StartSlideshow(Name whichone = 'None');
	native static void MakeScreenShot();
	native static void MakeAutoSave();
	native SpotState GetSpotState(bool create = true);
	native clearscope Vector2 GetAutomapPosition() const;
	// The automap's label of the map: its label or lump name, then its
	// title in the given text colour.
	native clearscope String FormatMapName(int mapnamecolor) const;
	native void SetInterMusic(String nextmap);
	native String GetClusterName();
	native String GetEpisodeName();
	native clearscope bool IsPointInLevel(Vector3 p) const;

	native int ExecuteSpecial(int special, Actor activator, Line linedef, bool lineside, int arg1 = 0, int arg2 = 0, int arg3 = 0, int arg4 = 0, int arg5 = 0);
	native bool CreateFloor(Sector sec, int floortype, Line ln, double speed, double height = 0, int crush = -1, int change = 0, bool hereticlower = false, bool hexencrush = false);
	native bool CreateCeiling(Sector sec, int type, Line ln, double speed, double speed2, double height = 0, int crush = -1, int silent = 0, int change = 0, int crushmode = 0);
	native SectorTagIterator CreateSectorTagIterator(int tag, Line defline = null);
	native LineIdIterator CreateLineIdIterator(int tag);
	native ActorIterator CreateActorIterator(int tid, class<Actor> type = "Actor");
	native int FindUniqueTid(int start = 0, int limit = 0);
	native clearscope HealthGroup FindHealthGroup(int id) const;
	native void GiveSecret(Actor activator, bool printmsg = true, bool playsound = true);
	// Mode 0 flashes now, 1 flashes once more and stops, 2 stops.
	native void ForceLightning(int mode = 0, Sound tempSound = "");
	native clearscope int GetPortalGroupCount() const;
	native clearscope Vector2 GetDisplacement(int pl1, int pl2) const;
	native clearscope int GetSkyboxPortal(Actor actor) const;
	native clearscope int PointOnLineSide(Vector2 pos, Line l, bool precise = false) const;
	native clearscope int ActorOnLineSide(Actor mo, Line l) const;
	native clearscope int BoxOnLineSide(Vector2 pos, double radius, Line l) const;

	native clearscope Sector PointInSector(Vector2 pt) const;
	native clearscope bool IsJumpingAllowed() const;
	native clearscope bool IsCrouchingAllowed() const;
	native clearscope bool IsFreelookAllowed() const;
	native void ReplaceTextures(String from, String to, int flags);
	native clearscope int GetUDMFInt(int type, int index, Name key) const;
	native clearscope double GetUDMFFloat(int type, int index, Name key) const;
	native clearscope String GetUDMFString(int type, int index, Name key) const;
	native clearscope Vector2 Vec2Offset(Vector2 pos, Vector2 dir, bool absolute = false) const;
	native clearscope Vector3 Vec2OffsetZ(Vector2 pos, Vector2 dir, double atz, bool absolute = false) const;
	native clearscope Vector3 Vec3Offset(Vector3 pos, Vector3 dir, bool absolute = false) const;
	native clearscope Vector2 Vec2Diff(Vector2 v1, Vector2 v2) const;
	native clearscope Vector3 Vec3Diff(Vector3 v1, Vector3 v2) const;
	// The target's yaw and pitch from the view's, and its distance.
	native clearscope Vector3 SphericalCoords(Vector3 viewpoint, Vector3 targetPos, Vector2 viewAngles = (0, 0),
		bool absolute = false) const;
	native clearscope String LookupString(uint index) const;
	native clearscope bool isFrozen() const;
	native void setFrozen(bool on);
	native void ChangeSky(TextureID sky1, TextureID sky2);
	native void StartIntermission(Name type, int state);
	native clearscope String GetChecksum() const;
	native void SpawnParticle(FSpawnParticleParams p);
}

struct Font native
{
	// The text colour ranges of TEXTCOLO's standard colours.
	enum ETextColor
	{
		CR_UNDEFINED = -1,
		CR_BRICK,
		CR_TAN,
		CR_GRAY,
		CR_GREEN,
		CR_BROWN,
		CR_GOLD,
		CR_RED,
		CR_BLUE,
		CR_ORANGE,
		CR_WHITE,
		CR_YELLOW,
		CR_UNTRANSLATED,
		CR_BLACK,
		CR_LIGHTBLUE,
		CR_CREAM,
		CR_OLIVE,
		CR_DARKGREEN,
		CR_DARKRED,
		CR_DARKBROWN,
		CR_PURPLE,
		CR_DARKGRAY,
		CR_CYAN,
		CR_ICE,
		CR_FIRE,
		CR_SAPPHIRE,
		CR_TEAL,
	};

	native int GetCharWidth(int code);
	native int StringWidth(String code, bool localize = true);
	native int GetMaxAscender(String code, bool localize = true);
	native bool CanPrint(String code, bool localize = true);
	native int GetHeight();
	native int GetDisplacement();
	native String GetCursor();
	native int GetDefaultKerning();
	native int GetGlyphHeight(int code);
	native double GetBottomAlignOffset(int code);
	native double GetDisplayTopOffset(int code);
	// The character's texture and advance.
	native TextureID, int GetChar(int code);
	native BrokenLines BreakLines(String text, int maxlen);
	native static int FindFontColor(Name color);
	native static Font FindFont(Name fontname);
	native static Font GetFont(Name fontname);
}

// A text broken into lines of a width, by Font.BreakLines.
class BrokenLines native
{
	native int Count();
	native int StringWidth(int line);
	native String StringAt(int line);
}

// The methods of string values.
struct StringStruct native
{
	native static vararg String Format(String fmt, ...);
	native vararg void AppendFormat(String fmt, ...);
	native void AppendCharacter(int c);
	native void DeleteLastCharacter();
	native void Replace(String pattern, String replacement);
	native void Substitute(String pattern, String replacement);
	native String Mid(int pos = 0, int len = 2147483647) const;
	native String Left(int len) const;
	native void Truncate(int newlen);
	native void Remove(int index, int remlen);
	native String CharAt(int pos) const;
	native int CharCodeAt(int pos) const;
	native int ByteAt(int pos) const;
	native String Filter();
	native int IndexOf(String substr, int startIndex = 0) const;
	native int LastIndexOf(String substr, int endIndex = 2147483647) const;
	native int RightIndexOf(String substr, int endIndex = 2147483647) const;
	native void ToUpper();
	native void ToLower();
	native String MakeUpper() const;
	native String MakeLower() const;
	native static int CharUpper(int ch);
	native static int CharLower(int ch);
	native int ToInt(int base = 0) const;
	native double ToDouble() const;
	native void StripRight(String junk = "");
	native void StripLeft(String junk = "");
	native void StripLeftRight(String junk = "");
	native void Split(out Array<String> tokens, String delimiter, int keepEmpty = 0) const;
	native int CodePointCount() const;
	native int, int GetNextCodePoint(int position) const;
}

// The spots of a level (things of the spot classes), kept by the level for
// the scripts that pick among them.
// The fixed layer numbers of a player's weapon sprites.
enum PSPLayers
{
	PSP_STRIFEHANDS = -1,
	PSP_WEAPON = 1,
	PSP_FLASH = 1000,
	PSP_TARGETCENTER = 2147483645,
	PSP_TARGETLEFT,
	PSP_TARGETRIGHT,
};

// Where a player is in its life.
enum EPlayerState
{
	PST_LIVE,
	PST_DEAD,
	PST_REBORN,
	PST_ENTER,
	PST_GONE,
};

// Bits of PlayerInfo.cheats that the pawn's think reads.
enum ECheatFlags
{
	CF_NOCLIP = 0x1,
	CF_GODMODE = 0x2,
	CF_NOVELOCITY = 0x4,
	CF_FROZEN = 0x40,
	CF_TOTALLYFROZEN = 0x1000,
	CF_PREDICTING = 0x2000,
	CF_NOCLIP2 = 0x40000000,
};

// Bits of PlayerInfo.WeaponState: what the weapon in hand lets the player do.
enum EWeaponState
{
	WF_WEAPONREADY = 1 << 0,
	WF_WEAPONREADYALT = 1 << 1,
	WF_WEAPONBOBBING = 1 << 2,
	WF_WEAPONSWITCHOK = 1 << 3,
	WF_DISABLESWITCH = 1 << 4,
	WF_WEAPONRELOADOK = 1 << 5,
	WF_WEAPONZOOMOK = 1 << 6,
	WF_REFIRESWITCHOK = 1 << 7,
};

// What the player asked for in one tic: buttons held, turning and looking
// in 1/65536 of a turn, and moving in 1/256 units.
struct UserCmd native play
{
	native uint buttons;
	native int16 pitch;
	native int16 yaw;
	native int16 roll;
	native int16 forwardmove;
	native int16 sidemove;
	native int16 upmove;
}

// Bits of the command's buttons.
enum EButtons
{
	BT_ATTACK = 1 << 0,
	BT_USE = 1 << 1,
	BT_JUMP = 1 << 2,
	BT_CROUCH = 1 << 3,
	BT_TURN180 = 1 << 4,
	BT_ALTATTACK = 1 << 5,
	BT_RELOAD = 1 << 6,
	BT_ZOOM = 1 << 7,
};

// One layer of a player's weapon sprites, running its own states.
class PSprite native play
{
	native readonly State CurState;
	native readonly PSprite Next;
	native readonly Actor Caller;
	native int Sprite;
	native int Frame;
	native readonly int ID;
	native bool processPending;
	native double x;
	native double y;
	native double oldx;
	native double oldy;
	native double alpha;
	native int Tics;
	native int Flags;
	native bool firstTic;
	native bool InterpolateTic;

	native void SetState(State newstate, bool pending = false);

	// One tic of the layer: its state runs out and the next one starts.
	void Tick()
	{
		if (processPending)
		{
			processPending = false;
			if (Tics != -1)
			{
				Tics--;
				if (Tics <= 0 && CurState != null)
				{
					SetState(CurState.NextState);
				}
			}
		}
	}
}

class SpotState native play
{
	native bool AddSpot(Actor spot);
	native bool RemoveSpot(Actor spot);
	native Actor GetNextInList(class<Actor> type, int skipcounter);
	native Actor GetSpotWithMinMaxDistance(class<Actor> type, double x, double y, double mindist, double maxdist);
	native Actor GetRandomSpot(class<Actor> type, bool onlyonce);
}
