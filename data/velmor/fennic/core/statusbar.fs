// The status bar's base classes: the drawing core, HUD fonts and messages,
// the game's status bar and the SBARINFO bar's wrapper.

class StatusBarCore native ui
{
	// The drawing functions' flags.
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
		DI_DONTANIMATE = 0x800,
		DI_MIRROR = 0x1000,
		DI_ITEM_RELCENTER = 0x2000,
		DI_SCREEN_MANUAL_ALIGN = 0x4000,
		DI_SCREEN_TOP = DI_SCREEN_MANUAL_ALIGN,
		DI_SCREEN_VCENTER = 0x8000 | DI_SCREEN_MANUAL_ALIGN,
		DI_SCREEN_BOTTOM = 0x10000 | DI_SCREEN_MANUAL_ALIGN,
		DI_SCREEN_LEFT = DI_SCREEN_MANUAL_ALIGN,
		DI_SCREEN_HCENTER = 0x20000 | DI_SCREEN_MANUAL_ALIGN,
		DI_SCREEN_RIGHT = 0x40000 | DI_SCREEN_MANUAL_ALIGN,
		DI_SCREEN_CENTER = DI_SCREEN_VCENTER | DI_SCREEN_HCENTER,
		DI_ITEM_BOTTOM = 0,
		DI_ITEM_TOP = 0x80000,
		DI_ITEM_VCENTER = 0x100000,
		DI_ITEM_VOFFSET = 0x180000,
		DI_ITEM_CENTER = 0,
		DI_ITEM_LEFT = 0x200000,
		DI_ITEM_RIGHT = 0x400000,
		DI_ITEM_HOFFSET = 0x600000,
		DI_ITEM_OFFSETS = DI_ITEM_HOFFSET | DI_ITEM_VOFFSET,
		DI_TEXT_ALIGN_LEFT = 0,
		DI_TEXT_ALIGN_RIGHT = 0x800000,
		DI_TEXT_ALIGN_CENTER = 0x1000000,
		DI_ALPHAMAPPED = 0x2000000,
		DI_NOSHADOW = 0x4000000,
		DI_FORCEFILL = 0x20000000,
		DI_MIRRORY = 0x40000000,
	};

	enum FormatNumberFlags
	{
		FNF_WHENNOTZERO = 0x1,
		FNF_FILLZEROS = 0x2,
	};

	// Pictures and texts draw translucent by default: the bar's and the
	// call's alpha apply. (The engine's render style of that name.)
	const STYLE_Translucent = 6;

	native int RelTop;
	native int HorizontalResolution;
	native int VerticalResolution;
	native double Alpha;
	native Vector2 drawOffset;
	native Vector2 defaultScale;
	native bool fullscreenOffsets;
	native bool CompleteBorder;

	native void SetSize(int height, int vwidth, int vheight, int hwidth = -1, int hheight = -1);
	native void BeginStatusBar(bool forceScaled = false, int resW = -1, int resH = -1, int rel = -1);
	native void BeginHUD(double Alpha = 1., bool forcescaled = false, int resW = -1, int resH = -1);
	native Vector2 GetHUDScale();
	native void Fill(Color col, double x, double y, double w, double h, int flags = 0);
	native void SetClipRect(double x, double y, double w, double h, int flags = 0);
	native static String FormatNumber(int number, int minsize = 0, int maxsize = 0, int format = 0, String prefix = "");
	native void DrawImage(String texture, Vector2 pos, int flags = 0, double Alpha = 1., Vector2 box = (-1, -1),
		Vector2 scale = (1, 1), int style = STYLE_Translucent, Color col = 0xffffffff, int translation = 0, double clipwidth = -1);
	native void DrawTexture(TextureID texture, Vector2 pos, int flags = 0, double Alpha = 1., Vector2 box = (-1, -1),
		Vector2 scale = (1, 1), int style = STYLE_Translucent, Color col = 0xffffffff, int translation = 0, double clipwidth = -1);
	native void DrawImageRotated(String texid, Vector2 pos, int flags, double angle, double alpha = 1,
		Vector2 scale = (1, 1), int style = STYLE_Translucent, Color col = 0xffffffff, int translation = 0);
	native void DrawTextureRotated(TextureID texid, Vector2 pos, int flags, double angle, double alpha = 1,
		Vector2 scale = (1, 1), int style = STYLE_Translucent, Color col = 0xffffffff, int translation = 0);
	native void DrawString(HUDFont font, String string, Vector2 pos, int flags = 0, int translation = 0,
		double Alpha = 1., int wrapwidth = -1, int linespacing = 4, Vector2 scale = (1, 1), int pt = 0,
		int style = STYLE_Translucent);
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

	native Font mFont;

	native static HUDFont Create(Font fnt, int spacing = 0, int monospacing = Mono_Off, int shadowx = 0,
		int shadowy = 0);
}

// A timed text block over the game, attached to the status bar.
class HUDMessageBase native ui
{
	native virtual bool Tick();
	native virtual void ScreenSizeChanged();
	native virtual void Draw(int bottom, int visibility);
}

// The kinds of message that map scripts print: shown for a time, fading
// out, fading in and out, or typed on and then fading.
class HUDMessage : HUDMessageBase native
{
}

class HUDMessageFadeOut : HUDMessage native
{
}

class HUDMessageFadeInOut : HUDMessageFadeOut native
{
}

class HUDMessageTypeOnFadeOut : HUDMessageFadeOut native
{
}

// The game's status bar: the engine makes one of the class the game names
// and calls these every tic and frame.
class BaseStatusBar : StatusBarCore native
{
	enum EHudState
	{
		HUD_StatusBar,
		HUD_Fullscreen,
		HUD_None,
		HUD_AltHud,
	};

	enum EHudMessageLayer
	{
		HUDMSGLayer_OverHUD,
		HUDMSGLayer_UnderHUD,
		HUDMSGLayer_OverMap,
		HUDMSGLayer_Default = HUDMSGLayer_OverHUD,
	};

	native bool Centering;
	native bool FixedOrigin;
	native double CrosshairSize;
	native double Displacement;
	native bool ShowLog;
	native int artiflashTick;
	native double itemflashFade;
	native PlayerInfo CPlayer;

	virtual void Init() {}
	virtual void AttachToPlayer(PlayerInfo player)
	{
		CPlayer = player;
	}
	virtual void NewGame() {}
	native virtual void Tick();
	native virtual void Draw(int state, double TicFrac);
	native virtual void ScreenSizeChanged();
	native virtual void FlashCrosshair();
	virtual void DrawMyPos() {}
	// The full-screen automap's time, statistics and map name, in grey
	// values under red labels.
	virtual void DrawAutomapHUD(double ticFrac)
	{
		DoDrawAutomapHUD(Font.CR_GRAY, Font.CR_RED);
	}
	virtual void DrawPowerups() {}
	virtual bool MustDrawLog(int state) { return true; }
	native virtual void SetMugshotState(String statename, bool wait_till_done = false, bool reset = false);
	virtual void ShowPop(int popnum) {}
	virtual int ValidateInvFirst(int numVisible) { return 0; }
	virtual int GetProtrusion(double scaleratio) { return 0; }
	virtual bool ProcessMidPrint(Font fnt, String msg, bool bold) { return false; }
	virtual bool ProcessNotify(int printlevel, String outline) { return false; }
	virtual void FlushNotify() {}
	virtual bool DrawChat(String txt) { return false; }
	virtual void FlashItem(class<Inventory> itemtype) {}
	// While the game is paused (by player, counted from 0, in a network
	// game): true when the bar drew the pause itself, so the engine's
	// pause sign is left out.
	virtual bool DrawPaused(int player) { return false; }

	native void UpdateScreenGeometry();
	native void AttachMessage(HUDMessageBase msg, uint msgid = 0, int layer = HUDMSGLayer_Default);
	native HUDMessageBase DetachMessage(HUDMessageBase msg);
	native HUDMessageBase DetachMessageID(uint msgid);
	native void DetachAllMessages();
	native int GetTopOfStatusbar();
	native static String GetGlobalACSString(int index);
	native static String GetGlobalACSArrayString(int arrayno, int index);
	native static int GetGlobalACSValue(int index);
	native static int GetGlobalACSArrayValue(int arrayno, int index);
	native void ReceivedWeapon();
	native TextureID GetMugshot(int accuracy, int stateflags = 0, String default_face = "STF");
	native static TextureID, bool GetInventoryIcon(Inventory item, int flags);
	native void DoDrawAutomapHUD(int crdefault, int highlight);
}

// The native runner of an SBARINFO definition, held by SBarInfoWrapper.
struct SBarInfo native
{
	native void Destroy();
	native void AttachToPlayer(PlayerInfo player);
	native void Draw(int state, double ticFrac);
	native void NewGame();
	native bool MustDrawLog(int state);
	native void Tick();
	native void ShowPop(int popnum);
	native int GetProtrusion(double scaleratio);
}

// The status bar of an SBARINFO definition: the engine fills "core" when it
// makes the bar, and every virtual goes on to it.
class SBarInfoWrapper : BaseStatusBar
{
	private clearscope SBarInfo core;

	override void OnDestroy()
	{
		if (core != null)
		{
			core.Destroy();
			core = null;
		}
		Super.OnDestroy();
	}

	override void AttachToPlayer(PlayerInfo player)
	{
		Super.AttachToPlayer(player);
		core.AttachToPlayer(player);
	}

	override void Draw(int state, double ticFrac)
	{
		Super.Draw(state, ticFrac);
		core.Draw(state, ticFrac);
	}

	override void NewGame()
	{
		Super.NewGame();
		core.NewGame();
	}

	override bool MustDrawLog(int state)
	{
		return core.MustDrawLog(state);
	}

	override void Tick()
	{
		Super.Tick();
		core.Tick();
	}

	override void ShowPop(int popnum)
	{
		Super.ShowPop(popnum);
		core.ShowPop(popnum);
	}

	override int GetProtrusion(double scaleratio)
	{
		return core.GetProtrusion(scaleratio);
	}
}
