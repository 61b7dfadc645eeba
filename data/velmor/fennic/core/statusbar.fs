// The status bar and the intermission screen bases.

class StatusBarCore native ui
{
	enum DI_Flags
	{
		DI_SKIPICON = 0x1,
		DI_SKIPALTICON = 0x2,
		DI_SKIPSPAWN = 0x4,
		DI_SKIPREADY = 0x8,
		DI_ALTICONFIRST = 0x10,
		DI_TRANSLATABLE = 0x20,
		DI_FORCESCALE = 0x40,
		DI_DIM = 0x80,
		DI_DRAWCURSORFIRST = 0x100,
		DI_ALWAYSSHOWCOUNT = 0x200,
		DI_DIMDEPLETED = 0x400,
		DI_DONTANIMATE = 0x800,
		DI_MIRROR = 0x1000,
		DI_ITEM_RIGHT = 0x2000,
		DI_ITEM_CENTER = 0x4000,
		DI_ITEM_BOTTOM = 0x8000,
		DI_ITEM_VCENTER = 0x10000,
		DI_SCREEN_LEFT = 0x100000,
		DI_SCREEN_RIGHT = 0x200000,
		DI_SCREEN_HCENTER = 0x300000,
		DI_SCREEN_TOP = 0x400000,
		DI_SCREEN_BOTTOM = 0x800000,
		DI_SCREEN_VCENTER = 0xC00000,
	};

	native void SetSize(int height, int vwidth, int vheight, int hwidth = -1, int hheight = -1);
	native void BeginStatusBar(bool forceScaled = false, int resW = -1, int resH = -1, int rel = -1);
	native void BeginHUD(double Alpha = 1., bool forcescaled = false, int resW = -1, int resH = -1);
	native Vector2 GetHUDScale();
	native void Fill(Color col, double x, double y, double w, double h, int flags = 0);
	native void SetClipRect(double x, double y, double w, double h, int flags = 0);
	native static String FormatNumber(int number, int minsize = 0, int maxsize = 0, int format = 0, String prefix = "");
	native void DrawImage(String texture, Vector2 pos, int flags = 0, double Alpha = 1., Vector2 box = (-1, -1),
		Vector2 scale = (1, 1), int style = 0, Color col = 0xffffffff, int translation = 0, double clipwidth = -1);
	native void DrawTexture(TextureID texture, Vector2 pos, int flags = 0, double Alpha = 1., Vector2 box = (-1, -1),
		Vector2 scale = (1, 1), int style = 0, Color col = 0xffffffff, int translation = 0, double clipwidth = -1);
	native void DrawImageRotated(String texid, Vector2 pos, int flags, double angle, double alpha = 1,
		Vector2 scale = (1, 1), int style = 0, Color col = 0xffffffff, int translation = 0);
	native void DrawTextureRotated(TextureID texid, Vector2 pos, int flags, double angle, double alpha = 1,
		Vector2 scale = (1, 1), int style = 0, Color col = 0xffffffff, int translation = 0);
	native void DrawString(HUDFont font, String string, Vector2 pos, int flags = 0, int translation = 0,
		double Alpha = 1., int wrapwidth = -1, int linespacing = 4, Vector2 scale = (1, 1), int pt = 0,
		int style = 0);
	native double, double, double, double StatusbarToRealCoords(double x, double y = 0, double w = 0, double h = 0);
	native double, double, double, double TransformRect(double x, double y, double w, double h, int flags = 0);
}

// A font as the status bar draws it: spacing, monospacing and shadow.
class HUDFont native ui
{
	enum EMonospacing
	{
		Mono_Off = 0,
		Mono_CellLeft = 1,
		Mono_CellCenter = 2,
		Mono_CellRight = 3,
	};

	native static HUDFont Create(Font fnt, int spacing = 0, int monospacing = Mono_Off, int shadowx = 0,
		int shadowy = 0);
}

// The game's status bar: the engine makes one of the class the game names
// and calls these every tic and frame.
class BaseStatusBar : StatusBarCore
{
	enum EHudState
	{
		HUD_StatusBar,
		HUD_Fullscreen,
		HUD_None,
		HUD_AltHud,
	};

	int RelTop;
	int HorizontalResolution;
	int VerticalResolution;
	bool Centering;
	bool FixedOrigin;
	double CrosshairSize;
	double Displacement;
	Actor CPlayer;

	virtual void Init()
	{
		SetSize(0, 320, 200);
	}

	virtual void Tick() {}
	virtual void Draw(int state, double TicFrac) {}
	virtual void NewGame() {}
	virtual void ShowPop(int popnum) {}
	virtual void FlashItem(class<Inventory> itemtype) {}
	virtual void AttachToPlayer(Actor player)
	{
		CPlayer = player;
	}
	virtual void FlashCrosshair() {}
	virtual void DrawMyPos() {}
	virtual bool MustDrawLog(int state) { return true; }
	virtual void SetMugShotState(String state, bool wait_till_done = false, bool reset = false) {}
}

class DoomStatusBar : BaseStatusBar
{
	override void Init()
	{
		Super.Init();
		SetSize(32, 320, 200);
	}
}

// The intermission between two maps: the engine starts one of the class
// the game names for single, cooperative and deathmatch play.
class StatusScreen ui
{
	enum EState
	{
		NoState = -1,
		StatCount,
		ShowNextLoc,
		LeavingIntermission,
	};

	int CurState;
	int acceleratestage;
	int bcnt;
	int cnt;
	int me;

	virtual void Start()
	{
		CurState = StatCount;
		acceleratestage = 0;
		bcnt = 0;
		cnt = 0;
	}

	virtual void Ticker()
	{
		bcnt++;
	}

	virtual void Drawer() {}

	virtual void StartMusic() {}

	protected virtual void UpdateStats() {}
	protected virtual void DrawStats() {}
}

class DoomStatusScreen : StatusScreen
{
}

class CoopStatusScreen : StatusScreen
{
}

class DeathmatchStatusScreen : StatusScreen
{
}

// Where teleporters without a destination thing of their own land.
class TeleportDest : Actor
{
}
