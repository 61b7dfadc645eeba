// The table of special handlers and the dispatch through it.

#include <array>
#include <cstddef>

#include "simulation/specials/actions/special_handlers.h"

int (*RecordedSpecialHook)(int special, line_t* line, AActor* activator, bool backSide, const int args[5]) = nullptr;

namespace
{

// The specials that only the map loader interprets (their catalogue record
// has -1 argument counts) and the numbers without a record.
int LS_NOP(FLevelLocals*, line_t*, AActor*, bool, int, int, int, int, int)
{
	return 0;
}

// A handler that reports its run to RecordedSpecialHook: every number starts
// with one, so that a number the table below misses is heard in the tests.
template <int Special>
int LS_Recorded(FLevelLocals*, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3,
	int arg4)
{
	if (RecordedSpecialHook == nullptr) return 0;
	const int args[5] = { arg0, arg1, arg2, arg3, arg4 };
	return RecordedSpecialHook(Special, line, activator, backSide, args);
}

// The numbers whose handler does nothing: loader-only specials and the gaps
// of the catalogue, but for the two recording gaps below.
constexpr int NopSpecials[] = { 0, 1, 5, 9, 16, 48, 50, 57, 58, 100, 101, 102, 103, 118, 121, 123, 124,
	126, 141, 142, 143, 144, 145, 146, 147, 148, 149, 152, 153, 155, 156, 160, 161, 162, 163, 164, 165, 166, 167, 181,
	182, 190, 209, 210, 211, 222, 225, 227 };

template <int... Numbers>
constexpr std::array<SpecialHandler, SpecialHandlerCount> RecordingTable(std::integer_sequence<int, Numbers...>)
{
	return { &LS_Recorded<Numbers>... };
}

constexpr std::array<SpecialHandler, SpecialHandlerCount> BuildSpecialHandlers()
{
	auto table = RecordingTable(std::make_integer_sequence<int, SpecialHandlerCount>());
	for (int number : NopSpecials) table[size_t(number)] = LS_NOP;
	// Two numbers no special owns report their runs to RecordedSpecialHook
	// (unset they do nothing, as the other gaps): the tests of lines, things
	// and scripts follow through them which specials run, with what.
	table[108] = LS_Recorded<108>;
	table[122] = LS_Recorded<122>;
	table[10] = LS_Door_Close;
	table[11] = LS_Door_Open;
	table[12] = LS_Door_Raise;
	table[13] = LS_Door_LockedRaise;
	table[14] = LS_Door_Animated;
	table[274] = LS_Door_AnimatedClose;
	table[105] = LS_Door_WaitRaise;
	table[106] = LS_Door_WaitClose;
	table[202] = LS_Generic_Door;
	table[249] = LS_Door_CloseWaitOpen;
	table[74] = LS_Teleport_NewMap;
	table[15] = LS_Autosave;
	table[75] = LS_Teleport_EndGame;
	table[179] = LS_ChangeSkill;
	table[109] = LS_Light_ForceLightning;
	table[110] = LS_Light_RaiseByValue;
	table[111] = LS_Light_LowerByValue;
	table[112] = LS_Light_ChangeToValue;
	table[234] = LS_Light_MaxNeighbor;
	table[233] = LS_Light_MinNeighbor;
	table[113] = LS_Light_Fade;
	table[114] = LS_Light_Glow;
	table[115] = LS_Light_Flicker;
	table[116] = LS_Light_Strobe;
	table[232] = LS_Light_StrobeDoom;
	table[117] = LS_Light_Stop;
	table[70] = LS_Teleport;
	table[71] = LS_Teleport_NoFog;
	table[154] = LS_Teleport_NoStop;
	table[39] = LS_Teleport_ZombieChanger;
	table[76] = LS_TeleportOther;
	table[77] = LS_TeleportGroup;
	table[78] = LS_TeleportInSector;
	table[215] = LS_Teleport_Line;
	table[243] = LS_Exit_Normal;
	table[244] = LS_Exit_Secret;
	table[60] = LS_Plat_PerpetualRaise;
	table[61] = LS_Plat_Stop;
	table[62] = LS_Plat_DownWaitUpStay;
	table[63] = LS_Plat_DownByValue;
	table[64] = LS_Plat_UpWaitDownStay;
	table[65] = LS_Plat_UpByValue;
	table[172] = LS_Plat_UpNearestWaitDownStay;
	table[203] = LS_Generic_Lift;
	table[206] = LS_Plat_DownWaitUpStayLip;
	table[207] = LS_Plat_PerpetualRaiseLip;
	table[228] = LS_Plat_RaiseAndStayTx0;
	table[230] = LS_Plat_UpByValueStayTx;
	table[231] = LS_Plat_ToggleCeiling;
	table[20] = LS_Floor_LowerByValue;
	table[21] = LS_Floor_LowerToLowest;
	table[22] = LS_Floor_LowerToNearest;
	table[23] = LS_Floor_RaiseByValue;
	table[24] = LS_Floor_RaiseToHighest;
	table[25] = LS_Floor_RaiseToNearest;
	table[28] = LS_Floor_RaiseAndCrush;
	table[35] = LS_Floor_RaiseByValueTimes8;
	table[36] = LS_Floor_LowerByValueTimes8;
	table[37] = LS_Floor_MoveToValue;
	table[46] = LS_Floor_CrushStop;
	table[66] = LS_Floor_LowerInstant;
	table[67] = LS_Floor_RaiseInstant;
	table[68] = LS_Floor_MoveToValueTimes8;
	table[99] = LS_Floor_RaiseAndCrushDoom;
	table[200] = LS_Generic_Floor;
	table[238] = LS_Floor_RaiseToLowestCeiling;
	table[239] = LS_Floor_RaiseByValueTxTy;
	table[240] = LS_Floor_RaiseByTexture;
	table[241] = LS_Floor_LowerToLowestTxTy;
	table[242] = LS_Floor_LowerToHighest;
	table[256] = LS_Floor_LowerToHighestEE;
	table[257] = LS_Floor_RaiseToLowest;
	table[258] = LS_Floor_LowerToLowestCeiling;
	table[259] = LS_Floor_RaiseToCeiling;
	table[260] = LS_Floor_ToCeilingInstant;
	table[261] = LS_Floor_LowerByTexture;
	table[275] = LS_Floor_Stop;
	table[279] = LS_Floor_MoveToValueAndCrush;
	table[26] = LS_Stairs_BuildDown;
	table[27] = LS_Stairs_BuildUp;
	table[31] = LS_Stairs_BuildDownSync;
	table[32] = LS_Stairs_BuildUpSync;
	table[217] = LS_Stairs_BuildUpDoom;
	table[270] = LS_Stairs_BuildDownDoom;
	table[271] = LS_Stairs_BuildUpDoomSync;
	table[272] = LS_Stairs_BuildDownDoomSync;
	table[273] = LS_Stairs_BuildUpDoomCrush;
	table[204] = LS_Generic_Stairs;
	table[250] = LS_Floor_Donut;
	table[40] = LS_Ceiling_LowerByValue;
	table[41] = LS_Ceiling_RaiseByValue;
	table[42] = LS_Ceiling_CrushAndRaise;
	table[43] = LS_Ceiling_LowerAndCrush;
	table[44] = LS_Ceiling_CrushStop;
	table[45] = LS_Ceiling_CrushRaiseAndStay;
	table[47] = LS_Ceiling_MoveToValue;
	table[69] = LS_Ceiling_MoveToValueTimes8;
	table[97] = LS_Ceiling_LowerAndCrushDist;
	table[104] = LS_Ceiling_CrushAndRaiseSilentDist;
	table[168] = LS_Ceiling_CrushAndRaiseDist;
	table[169] = LS_Generic_Crusher2;
	table[192] = LS_Ceiling_LowerToHighestFloor;
	table[193] = LS_Ceiling_LowerInstant;
	table[194] = LS_Ceiling_RaiseInstant;
	table[195] = LS_Ceiling_CrushRaiseAndStayA;
	table[196] = LS_Ceiling_CrushAndRaiseA;
	table[197] = LS_Ceiling_CrushAndRaiseSilentA;
	table[198] = LS_Ceiling_RaiseByValueTimes8;
	table[199] = LS_Ceiling_LowerByValueTimes8;
	table[205] = LS_Generic_Crusher;
	table[284] = LS_Generic_CrusherDist;
	table[252] = LS_Ceiling_RaiseToNearest;
	table[253] = LS_Ceiling_LowerToLowest;
	table[254] = LS_Ceiling_LowerToFloor;
	table[255] = LS_Ceiling_CrushRaiseAndStaySilA;
	table[262] = LS_Ceiling_RaiseToHighest;
	table[263] = LS_Ceiling_ToHighestInstant;
	table[264] = LS_Ceiling_LowerToNearest;
	table[265] = LS_Ceiling_RaiseToLowest;
	table[266] = LS_Ceiling_RaiseToHighestFloor;
	table[267] = LS_Ceiling_ToFloorInstant;
	table[268] = LS_Ceiling_RaiseByTexture;
	table[269] = LS_Ceiling_LowerByTexture;
	table[280] = LS_Ceiling_MoveToValueAndCrush;
	table[201] = LS_Generic_Ceiling;
	table[276] = LS_Ceiling_Stop;
	table[38] = LS_Ceiling_Waggle;
	table[138] = LS_Floor_Waggle;
	table[235] = LS_Floor_TransferTrigger;
	table[236] = LS_Floor_TransferNumeric;
	table[245] = LS_Elevator_RaiseToNearest;
	table[247] = LS_Elevator_LowerToNearest;
	table[246] = LS_Elevator_MoveToFloor;
	table[96] = LS_FloorAndCeiling_RaiseByValue;
	table[95] = LS_FloorAndCeiling_LowerByValue;
	table[251] = LS_FloorAndCeiling_LowerRaise;
	table[29] = LS_Pillar_Build;
	table[94] = LS_Pillar_BuildAndCrush;
	table[30] = LS_Pillar_Open;
	table[2] = LS_Polyobj_RotateLeft;
	table[3] = LS_Polyobj_RotateRight;
	table[90] = LS_Polyobj_OR_RotateLeft;
	table[91] = LS_Polyobj_OR_RotateRight;
	table[4] = LS_Polyobj_Move;
	table[6] = LS_Polyobj_MoveTimes8;
	table[92] = LS_Polyobj_OR_Move;
	table[93] = LS_Polyobj_OR_MoveTimes8;
	table[88] = LS_Polyobj_MoveTo;
	table[89] = LS_Polyobj_OR_MoveTo;
	table[86] = LS_Polyobj_MoveToSpot;
	table[59] = LS_Polyobj_OR_MoveToSpot;
	table[7] = LS_Polyobj_DoorSwing;
	table[8] = LS_Polyobj_DoorSlide;
	table[87] = LS_Polyobj_Stop;
	table[283] = LS_Polyobj_StopSound;
	table[52] = LS_Scroll_Wall;
	table[221] = LS_Scroll_Texture_Both;
	table[223] = LS_Scroll_Floor;
	table[224] = LS_Scroll_Ceiling;
	table[218] = LS_Sector_SetWind;
	table[220] = LS_Sector_SetCurrent;
	table[120] = LS_Radius_Quake;
	table[54] = LS_Sector_ChangeFlags;
	table[140] = LS_Sector_ChangeSound;
	table[214] = LS_Sector_SetDamage;
	table[216] = LS_Sector_SetGravity;
	table[219] = LS_Sector_SetFriction;
	table[212] = LS_Sector_SetColor;
	table[213] = LS_Sector_SetFade;
	table[277] = LS_Sector_SetFloorGlow;
	table[278] = LS_Sector_SetCeilingGlow;
	table[159] = LS_Sector_SetPlaneReflection;
	table[98] = LS_Sector_SetTranslucent;
	table[185] = LS_Sector_SetRotation;
	table[187] = LS_Sector_SetFloorPanning;
	table[186] = LS_Sector_SetCeilingPanning;
	table[189] = LS_Sector_SetFloorScale;
	table[188] = LS_Sector_SetCeilingScale;
	table[171] = LS_Sector_SetFloorScale2;
	table[170] = LS_Sector_SetCeilingScale2;
	table[51] = LS_Sector_SetLink;
	table[55] = LS_Line_SetBlocking;
	table[281] = LS_Line_SetAutomapFlags;
	table[282] = LS_Line_SetAutomapStyle;
	table[208] = LS_TranslucentLine;
	table[53] = LS_Line_SetTextureOffset;
	table[56] = LS_Line_SetTextureScale;
	table[107] = LS_Line_SetPortalTarget;
	table[157] = LS_SetGlobalFogParameter;
	table[183] = LS_Line_AlignCeiling;
	table[184] = LS_Line_AlignFloor;
	table[150] = LS_Line_SetHealth;
	table[151] = LS_Sector_SetHealth;
	table[80] = LS_ACS_Execute;
	table[81] = LS_ACS_Suspend;
	table[82] = LS_ACS_Terminate;
	table[83] = LS_ACS_LockedExecute;
	table[84] = LS_ACS_ExecuteWithResult;
	table[85] = LS_ACS_LockedExecuteDoor;
	table[226] = LS_ACS_ExecuteAlways;
	table[158] = LS_FS_Execute;
	// Thing specials.
	table[17] = LS_Thing_Raise;
	table[18] = LS_StartConversation;
	table[19] = LS_Thing_Stop;
	table[72] = LS_ThrustThing;
	table[73] = LS_DamageThing;
	table[79] = LS_Thing_SetConversation;
	table[119] = LS_Thing_Damage;
	table[125] = LS_Thing_Move;
	table[127] = LS_Thing_SetSpecial;
	table[128] = LS_ThrustThingZ;
	table[130] = LS_Thing_Activate;
	table[131] = LS_Thing_Deactivate;
	table[132] = LS_Thing_Remove;
	table[133] = LS_Thing_Destroy;
	table[134] = LS_Thing_Projectile;
	table[135] = LS_Thing_Spawn;
	table[136] = LS_Thing_ProjectileGravity;
	table[137] = LS_Thing_SpawnNoFog;
	table[139] = LS_Thing_SpawnFacing;
	table[175] = LS_Thing_ProjectileIntercept;
	table[176] = LS_Thing_ChangeTID;
	table[177] = LS_Thing_Hate;
	table[178] = LS_Thing_ProjectileAimed;
	table[180] = LS_Thing_SetTranslation;
	table[229] = LS_Thing_SetGoal;
	table[248] = LS_HealThing;
	// Player, camera and world specials.
	table[33] = LS_ForceField;
	table[34] = LS_ClearForceField;
	table[49] = LS_GlassBreak;
	table[129] = LS_UsePuzzleItem;
	table[173] = LS_NoiseAlert;
	table[174] = LS_SendToCommunicator;
	table[191] = LS_SetPlayerProperty;
	table[237] = LS_ChangeCamera;
	return table;
}

constexpr std::array<SpecialHandler, SpecialHandlerCount> SpecialHandlers = BuildSpecialHandlers();

}

int P_ExecuteSpecial(FLevelLocals* level, int special, line_t* line, AActor* activator, bool backSide, int arg0,
	int arg1, int arg2, int arg3, int arg4)
{
	if (unsigned(special) >= unsigned(SpecialHandlerCount)) return 0;
	return SpecialHandlers[size_t(special)](level, line, activator, backSide, arg0, arg1, arg2, arg3, arg4);
}
