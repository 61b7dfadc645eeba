#pragma once
// The player's weapon sprite layers: a list per player, sorted by layer
// number, each running its own state sequence with the pawn as self and
// the layer's caller (mostly the weapon) as the invoker.

#include "console/cvars.h"
#include "objects/object.h"
#include "textures/palette.h"
#include "utility/render_style.h"
#include "utility/vectors.h"

class AActor;
struct FState;
struct player_t;

enum PSPLayers : int
{
	PSP_STRIFEHANDS = -1,
	PSP_WEAPON = 1,
	PSP_FLASH = 1000,
	PSP_TARGETCENTER = 2147483645,
	PSP_TARGETLEFT,
	PSP_TARGETRIGHT,
};

// Bits of DPSprite::Flags.
enum : int
{
	PSPF_ADDWEAPON = 0x1,
	PSPF_ADDBOB = 0x2,
	PSPF_POWDOUBLE = 0x4,
	PSPF_CVARFAST = 0x8,
	PSPF_ALPHA = 0x10,
	PSPF_RENDERSTYLE = 0x20,
	PSPF_FLIP = 0x40,
	PSPF_FORCEALPHA = 0x80,
	PSPF_FORCESTYLE = 0x100,
	PSPF_MIRROR = 0x200,
	PSPF_PLAYERTRANSLATED = 0x400,
	PSPF_PIVOTPERCENT = 0x800,
	PSPF_INTERPOLATE = 0x1000,
};

// Bits of the offset natives' flags.
enum : int
{
	WOF_KEEPX = 0x1,
	WOF_KEEPY = 0x2,
	WOF_ADD = 0x4,
	WOF_INTERPOLATE = 0x8,
	WOF_RELATIVE = 0x10,
	WOF_ZEROY = 0x20,
};

class DPSprite : public DObject
{
	DECLARE_CLASS(DPSprite, DObject)
public:
	// Links the layer into the owner's list before the first layer whose
	// number is at least id, and destroys one of the same number there.
	DPSprite(player_t* owner, AActor* caller, int id);
	// The class registry makes the objects a savegame reads back.
	DPSprite() = default;

	void SetState(FState* newstate, bool pending = false);
	// The style and alpha the renderers draw the layer with.
	void GetRenderStyle(FRenderStyle ownerStyle, double ownerAlpha, FRenderStyle& style, float& alpha);
	float GetYAdjust(bool fullscreen);
	// The start of a game tic for every layer of every player in the game.
	static void NewTick();

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;

	DPSprite* GetNext() const { return Next; }
	AActor* GetCaller() const { return Caller; }
	void SetCaller(AActor* caller);
	void SetNext(DPSprite* next);
	// The interpolation starts over from the current offsets.
	void ResetInterpolation();

	int HAlign = 0;
	int VAlign = 0;
	TVector2<double> baseScale{ 1.0, 1.2 };
	double rotation = 0;
	TVector2<double> pivot{ 0, 0 };
	TVector2<double> scale{ 1.0, 1.0 };
	double x = 0, y = 0;
	double alpha = 1.0;
	double oldx = 0, oldy = 0;
	bool InterpolateTic = false;
	TVector2<double> Coord0{ 0, 0 }, Coord1{ 0, 0 }, Coord2{ 0, 0 }, Coord3{ 0, 0 };
	float PrevVerts[4][2] = {};
	float CurVerts[4][2] = {};
	bool firstTic = true;
	int Tics = 0;
	FTranslationID Translation{};
	int Flags = 0;
	FRenderStyle LayerStyle = LegacyRenderStyles[STYLE_Normal];
	AActor* Caller = nullptr;
	DPSprite* Next = nullptr;
	player_t* Owner = nullptr;
	FState* CurState = nullptr;
	int Sprite = 0;
	int Frame = 0;
	int ID = 0;
	bool processPending = true;
};

// Null for layer 0 or a player without that layer.
DPSprite* FindPSprite(player_t* player, int layer);
// Finds or creates the layer for its fixed caller: the targeter power, the
// pawn (hands) or the weapon in hand. Null without that caller.
DPSprite* GetPSprite(player_t* player, PSPLayers layer);
void P_SetPsprite(player_t* player, PSPLayers id, FState* state, bool pending = false);
// Sets the flash layer to the weapon's flash state advanced by index, when
// that state still belongs to the weapon's flash sequence.
void P_SetSafeFlash(AActor* weapon, player_t* player, FState* flashstate, int index);

// Starts raising the pending weapon; the pawn's script "BringUpWeapon" does
// the work.
void P_BringUpWeapon(player_t* player);
// Drops every layer and raises the weapon again: the ready one, or none
// pending when startWeaponUp (the weapon shows fully raised).
void P_SetupPsprites(player_t* player, bool startWeaponUp);
// The weapon's sway for a frame that shows ticfrac of the current tic: the
// pawn's script "BobWeapon", then each inventory item's "ModifyBob" that
// replaces Inventory's own, in chain order. (0, 0) when the pawn's class has
// no "BobWeapon".
void P_BobWeapon(player_t* player, float* x, float* y, double ticfrac);
// The same for weapons drawn as models: a translation and a rotation.
void P_BobWeapon3D(player_t* player, TVector3<float>* translation, TVector3<float>* rotation, double ticfrac);
// Turns (x, y) by the layer's rotation.
void HandleOverlayRelative(DPSprite* psp, double* x, double* y);
void A_OverlayOffset(AActor* self, int layer, double wx, double wy, int flags);
// The pitch of a hitscan shot: straight ahead, then a little to either side
// when autoaim allows; the actor aimed at lands in linetarget.
double P_BulletSlope(AActor* mo, AActor** linetarget = nullptr, int aimflags = 0);

EXTERN_CVAR(Int, sv_fastweapons)
