// The specials that move a floor together with its ceiling, make floors and
// ceilings waggle, and transfer floor textures and specials.

#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/specials/movers/elevators.h"
#include "simulation/specials/movers/floor_transfers.h"
#include "simulation/specials/movers/floors.h"
#include "simulation/specials/movers/waggles.h"

int LS_Floor_Waggle(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int amplitude, int frequency,
	int offset, int time)
{
	return EV_StartWaggle(level, tag, line, amplitude, frequency, offset, time, false);
}

int LS_Ceiling_Waggle(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int amplitude, int frequency,
	int offset, int time)
{
	return EV_StartWaggle(level, tag, line, amplitude, frequency, offset, time, true);
}

int LS_Floor_TransferTrigger(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int, int, int)
{
	return EV_DoChange(level, line, EChange::FromLine, tag);
}

int LS_Floor_TransferNumeric(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int, int, int, int)
{
	return EV_DoChange(level, line, EChange::FromModel, tag);
}

int LS_Elevator_RaiseToNearest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int, int, int)
{
	return EV_DoElevator(level, line, DElevator::elevateUp, SpecialSpeed(speed), 0, tag);
}

int LS_Elevator_LowerToNearest(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int, int, int)
{
	return EV_DoElevator(level, line, DElevator::elevateDown, SpecialSpeed(speed), 0, tag);
}

int LS_Elevator_MoveToFloor(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int, int, int)
{
	return EV_DoElevator(level, line, DElevator::elevateCurrent, SpecialSpeed(speed), 0, tag);
}

int LS_FloorAndCeiling_RaiseByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int, int)
{
	return EV_DoElevator(level, line, DElevator::elevateRaise, SpecialSpeed(speed), height, tag);
}

int LS_FloorAndCeiling_LowerByValue(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int speed, int height,
	int, int)
{
	return EV_DoElevator(level, line, DElevator::elevateLower, SpecialSpeed(speed), height, tag);
}

int LS_FloorAndCeiling_LowerRaise(FLevelLocals* level, line_t* line, AActor*, bool, int tag, int floorSpeed,
	int ceilingSpeed, int emulation, int)
{
	const bool ceiling = EV_DoCeiling(level, DCeiling::UpToHighestNeighbourCeiling, line, tag,
		SpecialSpeed(ceilingSpeed), 0, 0, 0, 0, 0, DCeiling::DoomCrush);
	// Argument 1998 asks for the older line: a ceiling that started leaves
	// the floor alone.
	if (emulation == 1998 && ceiling) return 1;
	const bool floor = EV_DoFloor(level, DFloor::floorLowerToLowest, line, tag, SpecialSpeed(floorSpeed), 0, -1, 0,
		false, false);
	return int(ceiling) | int(floor);
}
