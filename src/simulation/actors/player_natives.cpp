// The script natives of the player record (struct PlayerInfo).

#include "console/cvars.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/player.h"
#include "simulation/actors/skins.h"

VELMOR_NATIVE(_PlayerInfo, SetLogNumber)
{
	VELMOR_NATIVE_SELF(player_t);
	self->SetLogNumber(param[1].i);
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, SetLogText)
{
	VELMOR_NATIVE_SELF(player_t);
	self->SetLogText(NativeStringParam(param, 1).GetChars());
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, SetSubtitleNumber)
{
	VELMOR_NATIVE_SELF(player_t);
	self->SetSubtitle(param[1].i, FSoundID(param[2].i));
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, SetFOV)
{
	VELMOR_NATIVE_SELF(player_t);
	self->SetFOV(float(param[1].f));
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, SendPitchLimits)
{
	VELMOR_NATIVE_SELF(player_t);
	self->SendPitchLimits();
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, HasWeaponsInSlot)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->HasWeaponsInSlot(param[1].i));
}

VELMOR_NATIVE(_PlayerInfo, Resurrect)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->Resurrect());
}

VELMOR_NATIVE(_PlayerInfo, GetUserName)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnString(ret, returnCount, self->userinfo.GetNameLimited(unsigned(param[1].i)));
}

VELMOR_NATIVE(_PlayerInfo, GetNeverSwitch)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetNeverSwitch());
}

VELMOR_NATIVE(_PlayerInfo, GetClassicFlight)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetClassicFlight());
}

VELMOR_NATIVE(_PlayerInfo, GetColor)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, int(self->userinfo.GetColor()));
}

VELMOR_NATIVE(_PlayerInfo, GetColorSet)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetColorSet());
}

VELMOR_NATIVE(_PlayerInfo, GetPlayerClassNum)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetPlayerClassNum());
}

VELMOR_NATIVE(_PlayerInfo, GetSkin)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetSkin());
}

VELMOR_NATIVE(_PlayerInfo, GetSkinCount)
{
	VELMOR_NATIVE_SELF(player_t);
	(void)self;
	return NativeReturnInt(ret, returnCount, int(PlayerSkins.Size()));
}

VELMOR_NATIVE(_PlayerInfo, GetGender)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetGender());
}

VELMOR_NATIVE(_PlayerInfo, GetAutoaim)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnFloat(ret, returnCount, self->userinfo.GetAutoaim());
}

VELMOR_NATIVE(_PlayerInfo, GetTeam)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetTeam());
}

VELMOR_NATIVE(_PlayerInfo, GetNoAutostartMap)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetNoAutostartMap());
}

VELMOR_NATIVE(_PlayerInfo, GetWBobSpeed)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnFloat(ret, returnCount, self->userinfo.GetWBobSpeed());
}

VELMOR_NATIVE(_PlayerInfo, GetWBobFire)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnFloat(ret, returnCount, self->userinfo.GetWBobFire());
}

VELMOR_NATIVE(_PlayerInfo, GetMoveBob)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnFloat(ret, returnCount, self->userinfo.GetMoveBob());
}

VELMOR_NATIVE(_PlayerInfo, GetFViewBob)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount, self->userinfo.GetFViewBob());
}

VELMOR_NATIVE(_PlayerInfo, GetStillBob)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnFloat(ret, returnCount, self->userinfo.GetStillBob());
}
