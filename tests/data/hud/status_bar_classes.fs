// The least status-bar classes the HUD tests compile over the base package:
// the native bases with the natives they declare, a bar that records the
// order of the engine's calls, a game default and a script message.

struct PlayerInfo native play
{
}

class StatusBarCore native ui
{
	native void SetSize(int height, int vwidth, int vheight, int hwidth = -1, int hheight = -1);
}

class HUDMessageBase native ui
{
	native virtual bool Tick();
	native virtual void ScreenSizeChanged();
	native virtual void Draw(int bottom, int visibility);
}

class BaseStatusBar : StatusBarCore native
{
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
	native void AttachMessage(HUDMessageBase msg, uint msgid = 0, int layer = 0);
}

// Counts the calls in a number: each call appends its digit.
class OrderedBar : BaseStatusBar
{
	int order;
	int ticks;
	int draws;

	override void Init() { order = order * 10 + 1; }
	override void AttachToPlayer(PlayerInfo player)
	{
		Super.AttachToPlayer(player);
		order = order * 10 + 2;
	}
	override void NewGame() { order = order * 10 + 3; }
	override void Tick()
	{
		ticks++;
		Super.Tick();
	}
	override void Draw(int state, double TicFrac) { draws++; }
}

class DoomStatusBar : BaseStatusBar
{
	override void Init() { SetSize(32, 320, 200); }
}

class NotABar
{
}

// The alternative HUD and a game's own: each counts its calls and keeps the
// size it was last drawn at.
class AltHud ui
{
	int inits;
	int draws;
	int width;
	int height;

	virtual void Init() { inits++; }
	virtual void Draw(PlayerInfo CPlayer, int w, int h)
	{
		draws++;
		width = w;
		height = h;
	}
}

class GameAltHud : AltHud
{
}

// A message that lasts three tics by its own count.
class ShortMessage : HUDMessageBase
{
	int ticked;

	override bool Tick()
	{
		ticked++;
		return ticked >= 3;
	}
}

// Items with the fields the SBARINFO commands read by name.
class Key : Inventory
{
	int Amount;
	int Icon;
}

class BlueCard : Key
{
}

// The inventory bar steps through the owner's chain in its order.
extend class Actor
{
	native Inventory Inv;
}

extend class Inventory
{
	Inventory NextInv()
	{
		return Inventory(Inv);
	}

	// The bar's first item is the chain's first in these tests.
	Inventory PrevInv()
	{
		return null;
	}
}

// A pawn with the inventory bar's first shown and selected items.
class BarPawn : Actor
{
	Inventory InvFirst;
	Inventory InvSel;
}

class RedCard : Key
{
}

class HexenArmor : Inventory
{
	double Slots[5];
	double SlotsIncrement[4];
}

class Quietus : Weapon
{
}

class WeaponHolder : Inventory
{
	int PieceMask;
	Class<Weapon> PieceWeapon;
}

// The engine asks actors their maximum health through this virtual.
extend class Actor
{
	virtual int GetMaxHealth(bool withupgrades = false)
	{
		return 100;
	}
}

// A pawn of 200 health points at most.
class StrongPawn : Actor
{
	override int GetMaxHealth(bool withupgrades)
	{
		return 200;
	}
}
