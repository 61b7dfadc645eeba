#include "v_draw.h"

int GetConScale(F2DDrawer*, int setting)
{
	// The automatic choice (0 and below) from the drawer's size comes with the
	// 2D drawer; until then it is the unscaled console.
	return setting >= 1 ? setting : 1;
}
