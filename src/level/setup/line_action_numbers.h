#pragma once
// The numbers of the line actions the map set-up interprets itself, and of
// the horizon wall, the mirror and the line teleporter, which the simulation
// and the renderers test for.

enum
{
	// The special of a horizon wall: the sky beyond the map; missiles vanish
	// into it.
	Line_Horizon = 9,
	Transfer_WallLight = 16,
	Sector_Attach3dMidtex = 48,
	Sector_SetLink = 51,
	Sector_SetPortal = 57,
	Plat_DownWaitUpStay = 62,
	Plat_UpWaitDownStay = 64,
	Line_SetPortal = 156,
	Sector_Set3DFloor = 160,
	Plat_UpNearestWaitDownStay = 172,
	Plane_Align = 181,
	// The special of a mirror wall, which the renderers draw as one.
	Line_Mirror = 182,
	Static_Init = 190,
	Generic_Lift = 203,
	Plat_DownWaitUpStayLip = 206,
	Transfer_Heights = 209,
	Transfer_FloorLight = 210,
	Transfer_CeilingLight = 211,
	Teleport_Line = 215,
	Sector_SetFriction = 219,
	Scroll_Texture_Model = 222,
	Line_QuickPortal = 301,
};
