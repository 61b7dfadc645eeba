#pragma once
// The handlers of the families of specials that are built, by name; the
// table of special_handlers.cpp puts each in its number's slot.

#include <cstdint>

#include "level/gamedefs/game_info.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/saturating_ints.h"

// Speeds are given in eighths of a unit per tic.
inline double SpecialSpeed(int eighths)
{
	return eighths / 8.;
}

// Times given in eighths of a second, as tics (truncated). A script or map
// may give any int: a delay longer than an int of tics waits as long as an
// int can, instead of overflowing.
inline int OcticsToTics(int octics)
{
	return Saturated(int64_t(octics) * 35 / 8);
}

// The change argument of the floor and ceiling specials as the starters'
// change mode.
inline int ChangeMode(int change)
{
	static constexpr int modes[8] = { 0, 1, 5, 3, 7, 2, 6, 0 };
	return change >= 0 && change < 8 ? modes[change] : 0;
}

// A crush argument: damage when positive, else none (-1).
inline int Crush(int crush)
{
	return crush > 0 ? crush : -1;
}

// The crush rule: 1 Doom's, 2 Hexen's, anything else the game's own.
inline bool HexenCrush(int mode)
{
	return mode == 1 ? false : mode == 2 ? true : gameinfo.gametype == GAME_Hexen;
}

#define VELMOR_SPECIAL_HANDLER(name) \
	int LS_##name(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, \
		int arg3, int arg4)

VELMOR_SPECIAL_HANDLER(ACS_Execute);
VELMOR_SPECIAL_HANDLER(ACS_ExecuteAlways);
VELMOR_SPECIAL_HANDLER(ACS_ExecuteWithResult);
VELMOR_SPECIAL_HANDLER(ACS_LockedExecute);
VELMOR_SPECIAL_HANDLER(ACS_LockedExecuteDoor);
VELMOR_SPECIAL_HANDLER(ACS_Suspend);
VELMOR_SPECIAL_HANDLER(ACS_Terminate);
VELMOR_SPECIAL_HANDLER(FS_Execute);
VELMOR_SPECIAL_HANDLER(Door_Close);
VELMOR_SPECIAL_HANDLER(Door_Open);
VELMOR_SPECIAL_HANDLER(Door_Raise);
VELMOR_SPECIAL_HANDLER(Door_LockedRaise);
VELMOR_SPECIAL_HANDLER(Door_WaitRaise);
VELMOR_SPECIAL_HANDLER(Door_WaitClose);
VELMOR_SPECIAL_HANDLER(Door_CloseWaitOpen);
VELMOR_SPECIAL_HANDLER(Generic_Door);
VELMOR_SPECIAL_HANDLER(Door_Animated);
VELMOR_SPECIAL_HANDLER(Door_AnimatedClose);
VELMOR_SPECIAL_HANDLER(Exit_Normal);
VELMOR_SPECIAL_HANDLER(Exit_Secret);
VELMOR_SPECIAL_HANDLER(Teleport_NewMap);
VELMOR_SPECIAL_HANDLER(Teleport_EndGame);
VELMOR_SPECIAL_HANDLER(ChangeSkill);
VELMOR_SPECIAL_HANDLER(Autosave);
VELMOR_SPECIAL_HANDLER(Light_ForceLightning);
VELMOR_SPECIAL_HANDLER(Light_RaiseByValue);
VELMOR_SPECIAL_HANDLER(Light_LowerByValue);
VELMOR_SPECIAL_HANDLER(Light_ChangeToValue);
VELMOR_SPECIAL_HANDLER(Light_MaxNeighbor);
VELMOR_SPECIAL_HANDLER(Light_MinNeighbor);
VELMOR_SPECIAL_HANDLER(Light_Fade);
VELMOR_SPECIAL_HANDLER(Light_Glow);
VELMOR_SPECIAL_HANDLER(Light_Flicker);
VELMOR_SPECIAL_HANDLER(Light_Strobe);
VELMOR_SPECIAL_HANDLER(Light_StrobeDoom);
VELMOR_SPECIAL_HANDLER(Light_Stop);
VELMOR_SPECIAL_HANDLER(Teleport);
VELMOR_SPECIAL_HANDLER(Teleport_NoFog);
VELMOR_SPECIAL_HANDLER(Teleport_NoStop);
VELMOR_SPECIAL_HANDLER(Teleport_ZombieChanger);
VELMOR_SPECIAL_HANDLER(TeleportOther);
VELMOR_SPECIAL_HANDLER(TeleportGroup);
VELMOR_SPECIAL_HANDLER(TeleportInSector);
VELMOR_SPECIAL_HANDLER(Teleport_Line);
VELMOR_SPECIAL_HANDLER(Plat_PerpetualRaise);
VELMOR_SPECIAL_HANDLER(Plat_PerpetualRaiseLip);
VELMOR_SPECIAL_HANDLER(Plat_Stop);
VELMOR_SPECIAL_HANDLER(Plat_DownWaitUpStay);
VELMOR_SPECIAL_HANDLER(Plat_DownWaitUpStayLip);
VELMOR_SPECIAL_HANDLER(Plat_UpWaitDownStay);
VELMOR_SPECIAL_HANDLER(Plat_UpNearestWaitDownStay);
VELMOR_SPECIAL_HANDLER(Plat_DownByValue);
VELMOR_SPECIAL_HANDLER(Plat_UpByValue);
VELMOR_SPECIAL_HANDLER(Plat_UpByValueStayTx);
VELMOR_SPECIAL_HANDLER(Plat_RaiseAndStayTx0);
VELMOR_SPECIAL_HANDLER(Plat_ToggleCeiling);
VELMOR_SPECIAL_HANDLER(Generic_Lift);
VELMOR_SPECIAL_HANDLER(Floor_LowerByValue);
VELMOR_SPECIAL_HANDLER(Floor_LowerToLowest);
VELMOR_SPECIAL_HANDLER(Floor_LowerToNearest);
VELMOR_SPECIAL_HANDLER(Floor_RaiseByValue);
VELMOR_SPECIAL_HANDLER(Floor_RaiseToHighest);
VELMOR_SPECIAL_HANDLER(Floor_RaiseToNearest);
VELMOR_SPECIAL_HANDLER(Floor_RaiseAndCrush);
VELMOR_SPECIAL_HANDLER(Floor_RaiseByValueTimes8);
VELMOR_SPECIAL_HANDLER(Floor_LowerByValueTimes8);
VELMOR_SPECIAL_HANDLER(Floor_MoveToValue);
VELMOR_SPECIAL_HANDLER(Floor_CrushStop);
VELMOR_SPECIAL_HANDLER(Floor_LowerInstant);
VELMOR_SPECIAL_HANDLER(Floor_RaiseInstant);
VELMOR_SPECIAL_HANDLER(Floor_MoveToValueTimes8);
VELMOR_SPECIAL_HANDLER(Floor_RaiseAndCrushDoom);
VELMOR_SPECIAL_HANDLER(Generic_Floor);
VELMOR_SPECIAL_HANDLER(Floor_RaiseToLowestCeiling);
VELMOR_SPECIAL_HANDLER(Floor_RaiseByValueTxTy);
VELMOR_SPECIAL_HANDLER(Floor_RaiseByTexture);
VELMOR_SPECIAL_HANDLER(Floor_LowerToLowestTxTy);
VELMOR_SPECIAL_HANDLER(Floor_LowerToHighest);
VELMOR_SPECIAL_HANDLER(Floor_LowerToHighestEE);
VELMOR_SPECIAL_HANDLER(Floor_RaiseToLowest);
VELMOR_SPECIAL_HANDLER(Floor_LowerToLowestCeiling);
VELMOR_SPECIAL_HANDLER(Floor_RaiseToCeiling);
VELMOR_SPECIAL_HANDLER(Floor_ToCeilingInstant);
VELMOR_SPECIAL_HANDLER(Floor_LowerByTexture);
VELMOR_SPECIAL_HANDLER(Floor_Stop);
VELMOR_SPECIAL_HANDLER(Floor_MoveToValueAndCrush);
VELMOR_SPECIAL_HANDLER(Stairs_BuildDown);
VELMOR_SPECIAL_HANDLER(Stairs_BuildUp);
VELMOR_SPECIAL_HANDLER(Stairs_BuildDownSync);
VELMOR_SPECIAL_HANDLER(Stairs_BuildUpSync);
VELMOR_SPECIAL_HANDLER(Stairs_BuildUpDoom);
VELMOR_SPECIAL_HANDLER(Stairs_BuildDownDoom);
VELMOR_SPECIAL_HANDLER(Stairs_BuildUpDoomSync);
VELMOR_SPECIAL_HANDLER(Stairs_BuildDownDoomSync);
VELMOR_SPECIAL_HANDLER(Stairs_BuildUpDoomCrush);
VELMOR_SPECIAL_HANDLER(Generic_Stairs);
VELMOR_SPECIAL_HANDLER(Floor_Donut);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerByValue);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseByValue);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushAndRaise);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerAndCrush);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushStop);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushRaiseAndStay);
VELMOR_SPECIAL_HANDLER(Ceiling_MoveToValue);
VELMOR_SPECIAL_HANDLER(Ceiling_MoveToValueTimes8);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerAndCrushDist);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushAndRaiseSilentDist);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushAndRaiseDist);
VELMOR_SPECIAL_HANDLER(Generic_Crusher2);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerToHighestFloor);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerInstant);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseInstant);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushRaiseAndStayA);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushAndRaiseA);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushAndRaiseSilentA);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseByValueTimes8);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerByValueTimes8);
VELMOR_SPECIAL_HANDLER(Generic_Crusher);
VELMOR_SPECIAL_HANDLER(Generic_CrusherDist);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseToNearest);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerToLowest);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerToFloor);
VELMOR_SPECIAL_HANDLER(Ceiling_CrushRaiseAndStaySilA);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseToHighest);
VELMOR_SPECIAL_HANDLER(Ceiling_ToHighestInstant);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerToNearest);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseToLowest);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseToHighestFloor);
VELMOR_SPECIAL_HANDLER(Ceiling_ToFloorInstant);
VELMOR_SPECIAL_HANDLER(Ceiling_RaiseByTexture);
VELMOR_SPECIAL_HANDLER(Ceiling_LowerByTexture);
VELMOR_SPECIAL_HANDLER(Ceiling_MoveToValueAndCrush);
VELMOR_SPECIAL_HANDLER(Generic_Ceiling);
VELMOR_SPECIAL_HANDLER(Ceiling_Stop);
VELMOR_SPECIAL_HANDLER(Ceiling_Waggle);
VELMOR_SPECIAL_HANDLER(Floor_Waggle);
VELMOR_SPECIAL_HANDLER(Floor_TransferTrigger);
VELMOR_SPECIAL_HANDLER(Floor_TransferNumeric);
VELMOR_SPECIAL_HANDLER(Elevator_RaiseToNearest);
VELMOR_SPECIAL_HANDLER(Elevator_LowerToNearest);
VELMOR_SPECIAL_HANDLER(Elevator_MoveToFloor);
VELMOR_SPECIAL_HANDLER(FloorAndCeiling_RaiseByValue);
VELMOR_SPECIAL_HANDLER(FloorAndCeiling_LowerByValue);
VELMOR_SPECIAL_HANDLER(FloorAndCeiling_LowerRaise);
VELMOR_SPECIAL_HANDLER(Pillar_Build);
VELMOR_SPECIAL_HANDLER(Pillar_BuildAndCrush);
VELMOR_SPECIAL_HANDLER(Pillar_Open);
VELMOR_SPECIAL_HANDLER(Polyobj_RotateLeft);
VELMOR_SPECIAL_HANDLER(Polyobj_RotateRight);
VELMOR_SPECIAL_HANDLER(Polyobj_OR_RotateLeft);
VELMOR_SPECIAL_HANDLER(Polyobj_OR_RotateRight);
VELMOR_SPECIAL_HANDLER(Polyobj_Move);
VELMOR_SPECIAL_HANDLER(Polyobj_MoveTimes8);
VELMOR_SPECIAL_HANDLER(Polyobj_OR_Move);
VELMOR_SPECIAL_HANDLER(Polyobj_OR_MoveTimes8);
VELMOR_SPECIAL_HANDLER(Polyobj_MoveTo);
VELMOR_SPECIAL_HANDLER(Polyobj_OR_MoveTo);
VELMOR_SPECIAL_HANDLER(Polyobj_MoveToSpot);
VELMOR_SPECIAL_HANDLER(Polyobj_OR_MoveToSpot);
VELMOR_SPECIAL_HANDLER(Polyobj_DoorSwing);
VELMOR_SPECIAL_HANDLER(Polyobj_DoorSlide);
VELMOR_SPECIAL_HANDLER(Polyobj_Stop);
VELMOR_SPECIAL_HANDLER(Polyobj_StopSound);
VELMOR_SPECIAL_HANDLER(Scroll_Wall);
VELMOR_SPECIAL_HANDLER(Scroll_Texture_Both);
VELMOR_SPECIAL_HANDLER(Scroll_Floor);
VELMOR_SPECIAL_HANDLER(Scroll_Ceiling);
VELMOR_SPECIAL_HANDLER(Sector_SetWind);
VELMOR_SPECIAL_HANDLER(Sector_SetCurrent);
VELMOR_SPECIAL_HANDLER(Radius_Quake);
VELMOR_SPECIAL_HANDLER(Sector_ChangeFlags);
VELMOR_SPECIAL_HANDLER(Sector_ChangeSound);
VELMOR_SPECIAL_HANDLER(Sector_SetDamage);
VELMOR_SPECIAL_HANDLER(Sector_SetGravity);
VELMOR_SPECIAL_HANDLER(Sector_SetFriction);
VELMOR_SPECIAL_HANDLER(Sector_SetColor);
VELMOR_SPECIAL_HANDLER(Sector_SetFade);
VELMOR_SPECIAL_HANDLER(Sector_SetFloorGlow);
VELMOR_SPECIAL_HANDLER(Sector_SetCeilingGlow);
VELMOR_SPECIAL_HANDLER(Sector_SetPlaneReflection);
VELMOR_SPECIAL_HANDLER(Sector_SetTranslucent);
VELMOR_SPECIAL_HANDLER(Sector_SetRotation);
VELMOR_SPECIAL_HANDLER(Sector_SetFloorPanning);
VELMOR_SPECIAL_HANDLER(Sector_SetCeilingPanning);
VELMOR_SPECIAL_HANDLER(Sector_SetFloorScale);
VELMOR_SPECIAL_HANDLER(Sector_SetCeilingScale);
VELMOR_SPECIAL_HANDLER(Sector_SetFloorScale2);
VELMOR_SPECIAL_HANDLER(Sector_SetCeilingScale2);
VELMOR_SPECIAL_HANDLER(Sector_SetLink);
VELMOR_SPECIAL_HANDLER(Line_SetBlocking);
VELMOR_SPECIAL_HANDLER(Line_SetAutomapFlags);
VELMOR_SPECIAL_HANDLER(Line_SetAutomapStyle);
VELMOR_SPECIAL_HANDLER(TranslucentLine);
VELMOR_SPECIAL_HANDLER(Line_SetTextureOffset);
VELMOR_SPECIAL_HANDLER(Line_SetTextureScale);
VELMOR_SPECIAL_HANDLER(Line_SetPortalTarget);
VELMOR_SPECIAL_HANDLER(SetGlobalFogParameter);
VELMOR_SPECIAL_HANDLER(Line_AlignCeiling);
VELMOR_SPECIAL_HANDLER(Line_AlignFloor);
VELMOR_SPECIAL_HANDLER(Line_SetHealth);
VELMOR_SPECIAL_HANDLER(Sector_SetHealth);
// Thing specials (thing_specials.cpp).
VELMOR_SPECIAL_HANDLER(Thing_Spawn);
VELMOR_SPECIAL_HANDLER(Thing_SpawnNoFog);
VELMOR_SPECIAL_HANDLER(Thing_SpawnFacing);
VELMOR_SPECIAL_HANDLER(Thing_Projectile);
VELMOR_SPECIAL_HANDLER(Thing_ProjectileGravity);
VELMOR_SPECIAL_HANDLER(Thing_ProjectileAimed);
VELMOR_SPECIAL_HANDLER(Thing_ProjectileIntercept);
VELMOR_SPECIAL_HANDLER(Thing_Move);
VELMOR_SPECIAL_HANDLER(Thing_Damage);
VELMOR_SPECIAL_HANDLER(Thing_Raise);
VELMOR_SPECIAL_HANDLER(Thing_Stop);
VELMOR_SPECIAL_HANDLER(ThrustThing);
VELMOR_SPECIAL_HANDLER(ThrustThingZ);
VELMOR_SPECIAL_HANDLER(DamageThing);
VELMOR_SPECIAL_HANDLER(HealThing);
VELMOR_SPECIAL_HANDLER(Thing_Activate);
VELMOR_SPECIAL_HANDLER(Thing_Deactivate);
VELMOR_SPECIAL_HANDLER(Thing_Remove);
VELMOR_SPECIAL_HANDLER(Thing_Destroy);
VELMOR_SPECIAL_HANDLER(Thing_ChangeTID);
VELMOR_SPECIAL_HANDLER(Thing_SetSpecial);
VELMOR_SPECIAL_HANDLER(Thing_SetTranslation);
VELMOR_SPECIAL_HANDLER(Thing_SetGoal);
VELMOR_SPECIAL_HANDLER(Thing_Hate);
VELMOR_SPECIAL_HANDLER(Thing_SetConversation);
VELMOR_SPECIAL_HANDLER(StartConversation);
// Player, camera and world specials (player_specials.cpp).
VELMOR_SPECIAL_HANDLER(SetPlayerProperty);
VELMOR_SPECIAL_HANDLER(ChangeCamera);
VELMOR_SPECIAL_HANDLER(SendToCommunicator);
VELMOR_SPECIAL_HANDLER(UsePuzzleItem);
VELMOR_SPECIAL_HANDLER(GlassBreak);
VELMOR_SPECIAL_HANDLER(ForceField);
VELMOR_SPECIAL_HANDLER(ClearForceField);
VELMOR_SPECIAL_HANDLER(NoiseAlert);

#undef VELMOR_SPECIAL_HANDLER
