// The engine's global variables as scripts see them. Only the engine's own
// archive may declare members here, and only natives.

const MAXPLAYERS = 8;

// The values a DeHackEd patch may change, laid out as the engine keeps them.
struct DehInfo
{
	readonly int InitialHealth;
	readonly int InitialBullets;
	readonly int MaxHealth;
	readonly int MaxArmor;
	readonly int GreenAC;
	readonly int BlueAC;
	readonly int MaxSoulsphere;
	readonly int SoulsphereHealth;
	readonly int MegaHealth;
	readonly int GodModeHealth;
	readonly int IdfaArmor;
	readonly int IdfaAC;
	readonly int IdkfaArmor;
	readonly int IdkfaAC;
	// Four letters and a terminating zero.
	readonly uint8 PlayerSprite[5];
	readonly uint8 ExplosionStyle;
	readonly double ExplosionAlpha;
	readonly int NoAutofreeze;
	readonly int BFGCells;
}

struct _ native
{
	native readonly int GameTicRate;
	native readonly @GameInfoStruct gameinfo;
	native int validcount;
	// Every Service subclass, made once at start-up, by class name.
	native readonly Map<Name, Service> AllServices;
	native readonly DehInfo deh;
	// The teams of TEAMINFO.
	native readonly Array<@Team> Teams;
	// The classes a player may play, in the order the game defines them.
	native readonly Array<@PlayerClass> PlayerClasses;
	// Every actor class, in the order they were made.
	native readonly Array<class<Actor> > AllActorClasses;

	// The level being played; null before the first one is loaded.
	native readonly LevelLocals level;
	native play @PlayerInfo players[MAXPLAYERS];
	native readonly bool playeringame[MAXPLAYERS];
	native readonly int consoleplayer;
	// More than one player takes part (a network game or one started so).
	native readonly bool multiplayer;
	// Everything but the players stands still.
	native readonly bool globalfreeze;
	// The pending weapon of a player with no switch pending.
	native readonly Weapon WP_NOCHANGE;

	native ui BaseStatusBar StatusBar;
	native ui MenuDelegateBase menuDelegate;
	native ui int menuactive;
	native ui @KeyBindings Bindings;
	native ui @KeyBindings AutomapBindings;
	native ui int BackbuttonTime;
	native ui float BackbuttonAlpha;
	native readonly @OptionMenuSettingsData OptionMenuSettings;
	native readonly int CleanXfac;
	native readonly int CleanYfac;
	native readonly int CleanWidth;
	native readonly int CleanHeight;
	native readonly int CleanXfac_1;
	native readonly int CleanYfac_1;

	// Null until the fonts are set up, and where the game has no such font.
	native readonly Font SmallFont;
	native readonly Font SmallFont2;
	native readonly Font BigFont;
	native readonly Font ConFont;
	native readonly Font NewConsoleFont;
	native readonly Font NewSmallFont;
	native readonly Font AlternativeSmallFont;
	native readonly Font AlternativeBigFont;
	native readonly Font OriginalSmallFont;
	native readonly Font OriginalBigFont;
	native readonly Font IntermissionFont;
}
