// The thinkers that fade, stretch, slide and recolour a decal between two
// times of its level.

#include "level/level_locals.h"
#include "objects/serializer.h"
#include "simulation/movement/decals.h"

IMPLEMENT_CLASS(DDecalThinker, false, true)

IMPLEMENT_POINTERS_START(DDecalThinker)
	IMPLEMENT_POINTER(TheDecal)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DDecalFader, false, false)
IMPLEMENT_CLASS(DDecalStretcher, false, false)
IMPLEMENT_CLASS(DDecalSlider, false, false)
IMPLEMENT_CLASS(DDecalColorer, false, false)

void DDecalThinker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	DObject* decal = TheDecal.ForceGet();
	::Serialize(arc, "thedecal", decal, nullptr);
	if (arc.isReading()) TheDecal = static_cast<DBaseDecal*>(decal);
}

bool DDecalThinker::ReadyToRun()
{
	DBaseDecal* decal = TheDecal.ForceGet();
	if (decal == nullptr || (decal->Flags & FlagDestroyed))
	{
		TheDecal = nullptr;
		Destroy();
		return false;
	}
	return Level != nullptr && Level->maptime >= TimeToStart && Level->frozenstate == 0;
}

void DDecalFader::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("starttime", TimeToStart)("endtime", TimeToEnd)("starttrans", StartTrans);
}

void DDecalFader::Tick()
{
	if (!ReadyToRun()) return;
	DBaseDecal* decal = TheDecal.ForceGet();
	const int now = Level->maptime;
	if (TimeToEnd - now <= 0)
	{
		decal->Expired();
		decal->Destroy();
		Destroy();
		return;
	}
	if (StartTrans == -1) StartTrans = decal->Alpha;
	decal->Alpha = StartTrans * double(TimeToEnd - now) / double(TimeToEnd - TimeToStart);
}

void DDecalStretcher::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("starttime", TimeToStart)
		("endtime", TimeToEnd)
		("goalx", GoalX)
		("startx", StartX)
		("stretchx", bStretchX)
		("goaly", GoalY)
		("starty", StartY)
		("stretchy", bStretchY)
		("started", bStarted);
}

void DDecalStretcher::Tick()
{
	if (!ReadyToRun()) return;
	DBaseDecal* decal = TheDecal.ForceGet();
	const int now = Level->maptime;
	if (now >= TimeToEnd)
	{
		if (bStretchX) decal->ScaleX = GoalX;
		if (bStretchY) decal->ScaleY = GoalY;
		Destroy();
		return;
	}
	if (!bStarted)
	{
		bStarted = true;
		StartX = decal->ScaleX;
		StartY = decal->ScaleY;
	}
	const double fraction = double(now - TimeToStart) / double(TimeToEnd - TimeToStart);
	if (bStretchX) decal->ScaleX = StartX + (GoalX - StartX) * fraction;
	if (bStretchY) decal->ScaleY = StartY + (GoalY - StartY) * fraction;
}

void DDecalSlider::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("starttime", TimeToStart)("endtime", TimeToEnd)("disty", DistY)("starty", StartY)("started", bStarted);
}

void DDecalSlider::Tick()
{
	if (!ReadyToRun()) return;
	DBaseDecal* decal = TheDecal.ForceGet();
	if (!bStarted)
	{
		bStarted = true;
		StartY = decal->Z;
	}
	const int now = Level->maptime;
	if (now >= TimeToEnd)
	{
		decal->Z = StartY + DistY;
		Destroy();
		return;
	}
	decal->Z = StartY + DistY * double(now - TimeToStart) / double(TimeToEnd - TimeToStart);
}

void DDecalColorer::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("starttime", TimeToStart)("endtime", TimeToEnd)("startcolor", StartColor)("goalcolor", GoalColor);
}

void DDecalColorer::Tick()
{
	DBaseDecal* decal = TheDecal.ForceGet();
	// Only a style drawn in one fixed colour shows a shade.
	if (decal != nullptr && !(decal->Flags & FlagDestroyed) && !(decal->RenderStyle.flags & STYLEF_ColorIsFixed))
	{
		Destroy();
		return;
	}
	if (!ReadyToRun()) return;
	const int now = Level->maptime;
	if (now >= TimeToEnd)
	{
		decal->SetShade(GoalColor);
		Destroy();
		return;
	}
	if ((StartColor >> 24) == 255)
	{
		StartColor = decal->AlphaColor & 0xFFFFFF;
		if (StartColor == GoalColor)
		{
			Destroy();
			return;
		}
	}
	const int t = now - TimeToStart;
	const int span = TimeToEnd - TimeToStart;
	auto channel = [&](int shift) {
		const int start = int((StartColor >> shift) & 0xFF);
		const int goal = int((GoalColor >> shift) & 0xFF);
		return start + (goal - start) * t / span;
	};
	decal->SetShade(channel(16), channel(8), channel(0));
}
