// The script natives of the player record (struct PlayerInfo).

#include "console/cvars.h"
#include "scripting/vm/natives.h"
#include "world/player.h"
#include "world/skins.h"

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

VELMOR_NATIVE(_PlayerInfo, SetSkin)
{
	VELMOR_NATIVE_SELF(player_t);
	const int skin = param[1].i;
	if (skin < 0 || unsigned(skin) >= PlayerSkins.Size())
	{
		return NativeReturnInt(ret, returnCount, -1);
	}
	// The change goes out as the local user's setting; the record keeps its
	// current skin until the network applies it.
	if (FBaseCVar* variable = FindCVar("skin", nullptr))
	{
		UCVarValue value;
		value.String = PlayerSkins[skin].SkinName.GetChars();
		variable->SetGenericRep(value, ECVarType::String);
	}
	return NativeReturnInt(ret, returnCount, self->userinfo.GetSkin());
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

// The same settings read through the record's user-info struct
// (struct UserInfo), for scripts that hold the struct rather than the
// player.
namespace
{

const FUserInfo& UserInfoSelf(VMValue* param, int paramCount)
{
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"self\"");
	return *static_cast<const FUserInfo*>(param[0].a);
}

}

VELMOR_NATIVE(_UserInfo, GetName)
{
	const FUserInfo& self = UserInfoSelf(param, paramCount);
	return NativeReturnString(ret, returnCount, self.GetNameLimited(paramCount > 1 ? unsigned(param[1].i) : 0));
}

VELMOR_NATIVE(_UserInfo, GetTeam)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetTeam());
}

VELMOR_NATIVE(_UserInfo, GetSkin)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetSkin());
}

VELMOR_NATIVE(_UserInfo, GetGender)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetGender());
}

VELMOR_NATIVE(_UserInfo, GetPlayerClassNum)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetPlayerClassNum());
}

VELMOR_NATIVE(_UserInfo, GetColorSet)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetColorSet());
}

VELMOR_NATIVE(_UserInfo, GetColor)
{
	return NativeReturnInt(ret, returnCount, int(UserInfoSelf(param, paramCount).GetColor()));
}

VELMOR_NATIVE(_UserInfo, GetAutoaim)
{
	return NativeReturnFloat(ret, returnCount, UserInfoSelf(param, paramCount).GetAutoaim());
}

VELMOR_NATIVE(_UserInfo, GetNeverSwitch)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetNeverSwitch());
}

VELMOR_NATIVE(_UserInfo, GetMoveBob)
{
	return NativeReturnFloat(ret, returnCount, UserInfoSelf(param, paramCount).GetMoveBob());
}

VELMOR_NATIVE(_UserInfo, GetStillBob)
{
	return NativeReturnFloat(ret, returnCount, UserInfoSelf(param, paramCount).GetStillBob());
}

VELMOR_NATIVE(_UserInfo, GetFViewBob)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetFViewBob());
}

VELMOR_NATIVE(_UserInfo, GetWBobSpeed)
{
	return NativeReturnFloat(ret, returnCount, UserInfoSelf(param, paramCount).GetWBobSpeed());
}

VELMOR_NATIVE(_UserInfo, GetWBobFire)
{
	return NativeReturnFloat(ret, returnCount, UserInfoSelf(param, paramCount).GetWBobFire());
}

VELMOR_NATIVE(_UserInfo, GetClassicFlight)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetClassicFlight());
}

VELMOR_NATIVE(_UserInfo, GetNoAutostartMap)
{
	return NativeReturnInt(ret, returnCount, UserInfoSelf(param, paramCount).GetNoAutostartMap());
}
