#include "game/network/tic_building.h"

#include <algorithm>
#include <cmath>

#include "console/buttons.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "game/network/network.h"
#include "world/user_info.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "platform/joysticks.h"
#include "world/actor.h"
#include "simulation/actors/actor_movement.h"
#include "world/player.h"
#include "utility/name.h"
#include "utility/printf.h"

int turnheld = 0;

int forwardmove[2] = {};
int sidemove[2] = {};
const int lookspeed[2] = {450, 512};
const int flyspeed[2] = {1 * 256, 3 * 256};

bool sendpause = false;
bool sendturn180 = false;
bool SendLand = false;
AActor* SendItemUse = nullptr;
AActor* SendItemDrop = nullptr;
int SendItemDropAmount = -1;

float mousex = 0;
float mousey = 0;

CVAR(Bool, cl_run, false, Archived | GlobalSection)
CVAR(Bool, freelook, true, Archived)
CVAR(Bool, lookstrafe, false, Archived | GlobalSection)
CVAR(Float, m_forward, 1.f, Archived | GlobalSection)
CVAR(Float, m_side, 2.f, Archived | GlobalSection)

CUSTOM_CVAR(Float, turbo, 100.f, 0)
{
	if (self < 10.f)
	{
		self = 10.f;
		return;
	}
	if (self > 255.f)
	{
		self = 255.f;
		return;
	}
	const double scale = self * 0.01;
	forwardmove[0] = int(gameinfo.normforwardmove[0] * scale);
	forwardmove[1] = int(gameinfo.normforwardmove[1] * scale);
	sidemove[0] = int(gameinfo.normsidemove[0] * scale);
	sidemove[1] = int(gameinfo.normsidemove[1] * scale);
}

// A turn speed of 0 or below would leave the key dead.
CUSTOM_CVAR(Int, turnspeedwalkfast, 640, Archived | GlobalSection)
{
	if (self <= 0)
		self = 1;
}
CUSTOM_CVAR(Int, turnspeedsprintfast, 1280, Archived | GlobalSection)
{
	if (self <= 0)
		self = 1;
}
CUSTOM_CVAR(Int, turnspeedwalkslow, 320, Archived | GlobalSection)
{
	if (self <= 0)
		self = 1;
}
CUSTOM_CVAR(Int, turnspeedsprintslow, 320, Archived | GlobalSection)
{
	if (self <= 0)
		self = 1;
}

namespace
{

// The MAPINFO option "nofreelook" in the level's flags.
constexpr uint32_t LevelFreelookNo = 0x10000;

// Fast walking, fast running, then the slow speeds of a turn key just
// pressed.
FIntCVarRef* const angleturn[4] = {&turnspeedwalkfast, &turnspeedsprintfast, &turnspeedwalkslow, &turnspeedsprintslow};

// A button the tic command reads: its index is looked up by name once for
// each set of buttons, not hashed again at each of the forty reads of a tic.
class FTicButton
{
public:
	explicit FTicButton(const char* name) : name(name) {}
	bool Down()
	{
		if (generation != buttonMap.Generation())
		{
			index = buttonMap.FindButtonIndex(name);
			generation = buttonMap.Generation();
		}
		return index >= 0 && buttonMap.GetButton(index)->IsDown;
	}

private:
	const char* name;
	int index = -1;
	// The empty map before its first set of buttons has none to find.
	unsigned generation = 0;
};

FTicButton StrafeButton("strafe"), LeftButton("left"), RightButton("right"), MlookButton("mlook"),
	SpeedButton("speed"), LookupButton("lookup"), LookdownButton("lookdown"), MoveupButton("moveup"),
	MovedownButton("movedown"), KlookButton("klook"), ForwardButton("forward"), BackButton("back"),
	MoverightButton("moveright"), MoveleftButton("moveleft");

bool TicButtonDown(FTicButton& button)
{
	return button.Down();
}

// Joystick products become whole moves away from zero, so that the smallest
// deflection still moves.
int AxisMove(double value)
{
	return int(value > 0 ? std::ceil(value) : std::floor(value));
}

// A zooming weapon slows turning by its view scales. The sum is kept in 64
// bits: a turn speed set high enough would otherwise overflow the product.
int64_t WeaponScaledTurn(int64_t amount)
{
	const player_t& player = players[consoleplayer];
	AActor* weapon = player.ReadyWeapon;
	if (player.playerstate == PST_DEAD || weapon == nullptr)
	{
		return amount;
	}
	const double fovScale = ActorScriptDouble(weapon, FName("FOVScale"), 0);
	if (fovScale > 0)
	{
		amount = int64_t(double(amount) * fovScale);
	}
	const double lookScale = ActorScriptDouble(weapon, FName("LookScale"), 0);
	if (lookScale > 0)
	{
		amount = int64_t(double(amount) * lookScale);
	}
	return amount;
}

// The high 16 bits of an accumulated angle.
int16_t AngleHighBits(int angle)
{
	return int16_t(uint32_t(angle) >> 16);
}

// Why the player was last told that looking up and down does nothing, and
// on which map: a mouse that keeps moving tells it once, and again on
// another map, for another reason, or after looking has worked in between.
enum class EFreelookRefusal
{
	None,
	ByMap,
	ByServer,
};
EFreelookRefusal FreelookRefusalTold = EFreelookRefusal::None;
FString FreelookRefusalMap;

void TellFreelookRefused(EFreelookRefusal reason)
{
	const FString map = Level != nullptr ? Level->MapName : FString();
	if (FreelookRefusalTold == reason && FreelookRefusalMap.Compare(map) == 0)
	{
		return;
	}
	FreelookRefusalTold = reason;
	FreelookRefusalMap = map;
	Printf(reason == EFreelookRefusal::ByServer ? "Looking up and down is turned off in this game (sv_nofreelook)\n"
												: "This map does not allow looking up and down\n");
}

int ClampMove(int move)
{
	const int largest = forwardmove[1];
	return std::clamp(move, -largest, largest);
}

} // namespace

ticcmd_t* G_BaseTiccmd()
{
	static ticcmd_t base;
	base = ticcmd_t();
	return &base;
}

void G_AddViewAngle(int yaw, bool mouse)
{
	if (gamestate == GS_TITLELEVEL)
	{
		return;
	}
	const int64_t amount = WeaponScaledTurn(int64_t(yaw) * 65536);
	// Angles wrap around the full turn.
	LocalViewAngle = int(uint32_t(LocalViewAngle) - uint32_t(uint64_t(amount)));
	if (amount != 0)
	{
		KeyboardTurnedView = !mouse;
	}
}

void G_AddViewPitch(int look, bool mouse)
{
	if (gamestate == GS_TITLELEVEL)
	{
		return;
	}
	const int64_t amount = WeaponScaledTurn(int64_t(look) * 65536);
	const bool mapForbids = Level != nullptr && (Level->flags & LevelFreelookNo) != 0;
	if (sv_nofreelook || (!sv_allowfreelook && mapForbids))
	{
		LocalViewPitch = 0;
		if (amount != 0)
		{
			TellFreelookRefused(sv_nofreelook ? EFreelookRefusal::ByServer : EFreelookRefusal::ByMap);
		}
	}
	else if (amount > 0)
	{
		FreelookRefusalTold = EFreelookRefusal::None;
		// 0x78000000 is 168.75 degrees: past it the view would flip over.
		LocalViewPitch = int(std::min<int64_t>(int64_t(LocalViewPitch) + amount, 0x78000000));
	}
	else if (amount < 0)
	{
		FreelookRefusalTold = EFreelookRefusal::None;
		LocalViewPitch = int(std::max<int64_t>(int64_t(LocalViewPitch) + amount, -0x78000000));
	}
	if (amount != 0)
	{
		KeyboardTurnedView = !mouse;
	}
}

void G_ClearTicRequests()
{
	LocalViewAngle = 0;
	LocalViewPitch = 0;
	sendpause = sendsave = sendturn180 = SendLand = false;
	SendItemUse = nullptr;
	SendItemDrop = nullptr;
	SendItemDropAmount = -1;
	mousex = mousey = 0;
}

void G_BuildTiccmd(ticcmd_t* cmd)
{
	*cmd = *G_BaseTiccmd();
	const int tic = maketic / std::max(ticdup, 1);
	cmd->consistency = consistancy[consoleplayer][tic % BACKUPTICS];

	const bool strafe = TicButtonDown(StrafeButton);
	const bool left = TicButtonDown(LeftButton);
	const bool right = TicButtonDown(RightButton);
	const bool mlook = TicButtonDown(MlookButton);
	const int speed = TicButtonDown(SpeedButton) != bool(cl_run) ? 1 : 0;
	int forward = 0;
	int side = 0;
	int fly = 0;

	if (left || right)
	{
		turnheld += ticdup;
	}
	else
	{
		turnheld = 0;
	}

	if (strafe)
	{
		if (right)
			side += sidemove[speed];
		if (left)
			side -= sidemove[speed];
	}
	else
	{
		// A key just pressed turns slowly, for fine aiming.
		const int turnSpeed = *angleturn[turnheld >= 6 ? speed : 2 + speed];
		if (right)
			G_AddViewAngle(turnSpeed, false);
		if (left)
			G_AddViewAngle(-turnSpeed, false);
	}

	if (TicButtonDown(LookupButton))
		G_AddViewPitch(lookspeed[speed], false);
	if (TicButtonDown(LookdownButton))
		G_AddViewPitch(-lookspeed[speed], false);

	if (TicButtonDown(MoveupButton))
		fly += flyspeed[speed];
	if (TicButtonDown(MovedownButton))
		fly -= flyspeed[speed];

	if (TicButtonDown(KlookButton))
	{
		if (TicButtonDown(ForwardButton))
			G_AddViewPitch(lookspeed[speed], false);
		if (TicButtonDown(BackButton))
			G_AddViewPitch(-lookspeed[speed], false);
	}
	else
	{
		if (TicButtonDown(ForwardButton))
			forward += forwardmove[speed];
		if (TicButtonDown(BackButton))
			forward -= forwardmove[speed];
	}

	if (TicButtonDown(MoverightButton))
		side += sidemove[speed];
	if (TicButtonDown(MoveleftButton))
		side -= sidemove[speed];

	static struct
	{
		FTicButton button;
		uint32_t bit;
	} buttonBits[] = {
		{FTicButton("attack"), 0x1}, {FTicButton("use"), 0x2}, {FTicButton("jump"), 0x4}, {FTicButton("crouch"), 0x8},
		{FTicButton("altattack"), 0x20}, {FTicButton("reload"), 0x40}, {FTicButton("zoom"), 0x80},
		{FTicButton("speed"), 0x100}, {FTicButton("strafe"), 0x200}, {FTicButton("moveright"), 0x400},
		{FTicButton("moveleft"), 0x800}, {FTicButton("back"), 0x1000}, {FTicButton("forward"), 0x2000},
		{FTicButton("right"), 0x4000}, {FTicButton("left"), 0x8000}, {FTicButton("lookup"), 0x10000},
		{FTicButton("lookdown"), 0x20000}, {FTicButton("moveup"), 0x40000}, {FTicButton("movedown"), 0x80000},
		{FTicButton("showscores"), 0x100000}, {FTicButton("user1"), 0x200000}, {FTicButton("user2"), 0x400000},
		{FTicButton("user3"), 0x800000}, {FTicButton("user4"), 0x1000000},
	};
	for (auto& entry : buttonBits)
	{
		if (entry.button.Down())
			cmd->ucmd.buttons |= entry.bit;
	}
	if (speed != 0)
		cmd->ucmd.buttons |= 0x2000000;

	float axes[NUM_JOYAXIS];
	I_GetAxes(axes);
	enum { AxisYaw, AxisPitch, AxisForward, AxisSide, AxisUp };
	// Strafing makes the turning stick step sideways, and mouse look makes
	// the forward stick look.
	if (strafe || (mlook && lookstrafe))
	{
		axes[AxisSide] = axes[AxisYaw];
		axes[AxisYaw] = 0;
	}
	if (mlook)
	{
		axes[AxisPitch] = axes[AxisForward];
		axes[AxisForward] = 0;
	}
	if (axes[AxisPitch] != 0)
		G_AddViewPitch(AxisMove(axes[AxisPitch] * 2048.0), false);
	if (axes[AxisYaw] != 0)
		G_AddViewAngle(AxisMove(axes[AxisYaw] * -1280.0), false);
	side -= AxisMove(double(axes[AxisSide]) * sidemove[speed]);
	forward += AxisMove(double(axes[AxisForward]) * forwardmove[speed]);
	fly += AxisMove(axes[AxisUp] * 2048.0);

	if (!mlook && !freelook)
		forward += int(std::nearbyint(mousey * m_forward));
	if (strafe || lookstrafe)
		side += int(std::nearbyint(mousex * m_side));
	mousex = mousey = 0;

	cmd->ucmd.forwardmove = int16_t(cmd->ucmd.forwardmove + ClampMove(forward));
	cmd->ucmd.sidemove = int16_t(cmd->ucmd.sidemove + ClampMove(side));

	cmd->ucmd.yaw = AngleHighBits(LocalViewAngle);
	cmd->ucmd.pitch = AngleHighBits(LocalViewPitch);
	// The land command drops a flying player at once.
	cmd->ucmd.upmove = SendLand ? int16_t(-32768) : int16_t(fly);
	SendLand = false;
	LocalViewAngle = 0;
	LocalViewPitch = 0;

	if (sendturn180)
	{
		sendturn180 = false;
		cmd->ucmd.buttons |= 0x10;
	}
	if (sendpause)
	{
		sendpause = false;
		Net_WriteInt8(NETCMD_PAUSE);
	}
	if (sendsave)
	{
		sendsave = false;
		Net_WriteInt8(NETCMD_SAVEGAME);
		Net_WriteString(savegamefile.GetChars());
		Net_WriteString(savedescription.GetChars());
		savegamefile = "";
	}
	if (SendItemUse == SendItemUseAll)
	{
		Net_WriteInt8(NETCMD_INVUSEALL);
	}
	else if (SendItemUse != nullptr)
	{
		Net_WriteInt8(NETCMD_INVUSE);
		Net_WriteInt32(int32_t(SendItemUse->InventoryID));
	}
	SendItemUse = nullptr;
	if (SendItemDrop != nullptr)
	{
		Net_WriteInt8(NETCMD_INVDROP);
		Net_WriteInt32(int32_t(SendItemDrop->InventoryID));
		Net_WriteInt32(SendItemDropAmount);
		SendItemDrop = nullptr;
	}

	// Moves travel in 8.8 fixed point.
	cmd->ucmd.forwardmove = int16_t(int(cmd->ucmd.forwardmove) * 256);
	cmd->ucmd.sidemove = int16_t(int(cmd->ucmd.sidemove) * 256);
}

FBaseCVar* G_GetUserCVar(int playernum, const char* cvarname)
{
	// Map scripts pass any number, negative ones included.
	if (playernum < 0 || playernum >= MAXPLAYERS || !playeringame[playernum] || cvarname == nullptr)
	{
		return nullptr;
	}
	const FName name(cvarname, true);
	if (name == NAME_None)
	{
		return nullptr;
	}
	FBaseCVar* variable = players[playernum].userinfo.Find(name);
	if (variable == nullptr || (variable->GetFlags() & CVarFlags::Ignored))
	{
		return nullptr;
	}
	return variable;
}
