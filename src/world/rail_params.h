#pragma once
// The parameters of one rail attack, filled by the attack's caller and passed
// on to the event handlers before the rail is fired.

class AActor;
class PClass;
using PClassActor = PClass;

struct FRailParams
{
	AActor* source = nullptr;
	int damage = 0;
	double offset_xy = 0;
	double offset_z = 0;
	int color1 = 0;
	int color2 = 0;
	double maxdiff = 0;
	int flags = 0;
	PClassActor* puff = nullptr;
	double angleoffset = 0;
	double pitchoffset = 0;
	double distance = 8192;
	int duration = 0;
	double sparsity = 1.0;
	double drift = 1.0;
	PClassActor* spawnclass = nullptr;
	int SpiralOffset = 270;
	int limit = 0;
};
