// Coloured lights that follow actors. A light thing on the map makes one of
// its own from its arguments (red, green, blue, intensity, second
// intensity); its editor angle is the parameter of pulsing and flickering
// lights. Actors get lights by name from scripts as well.

extend class Actor
{
	// The actor's light of that name takes a copy of a light definition.
	native bool A_AttachLightDef(Name lightid, Name lightdef);
	// The actor's light of that name as given: param is a pulse's period in
	// seconds, else the flicker chance as a fraction of a turn; a spot pitch
	// beyond 90 degrees either way follows the actor's pitch.
	native bool A_AttachLight(Name lightid, int type, int color, int radius1, int radius2, int flags = 0, Vector3 ofs = (0, 0, 0), double param = 0, double spoti = 10, double spoto = 25, double spotp = 0);
	native bool A_RemoveLight(Name lightid);
}

class DynamicLight : Actor
{
	double SpotInnerAngle;
	double SpotOuterAngle;
	int lighttype;
	int lightflags;

	enum EType
	{
		PointLight,
		PulseLight,
		FlickerLight,
		RandomFlickerLight,
		SectorLight,
	}

	enum EFlags
	{
		LF_SUBTRACTIVE = 1,
		LF_ADDITIVE = 2,
		LF_DONTLIGHTSELF = 4,
		LF_ATTENUATE = 8,
		LF_NOSHADOWMAP = 16,
		LF_DONTLIGHTACTORS = 32,
		LF_SPOT = 64,
		LF_LIGHTONLYTARGET = 128,
	}

	Default
	{
		Height 0;
		Radius 0.1;
		FloatBobPhase 0;
		RenderStyle "None";
		+NOBLOCKMAP
		+NOGRAVITY
		+FIXMAPTHINGPOS
		+NOTONAUTOMAP
	}

	States
	{
	Spawn:
		TNT1 A -1;
		Stop;
	}

	native void AttachLight();
	native void ActivateLight();
	native void DeactivateLight();
	native void SetOffset(Vector3 offset);

	override void BeginPlay()
	{
		Super.BeginPlay();
		SpotInnerAngle = 10;
		SpotOuterAngle = 25;
		AttachLight();
	}

	override void PostBeginPlay()
	{
		Super.PostBeginPlay();
		if (!bDormant)
		{
			Activate(self);
		}
	}

	override void Activate(Actor activator)
	{
		bDormant = false;
		ActivateLight();
	}

	override void Deactivate(Actor activator)
	{
		bDormant = true;
		DeactivateLight();
	}
}

class PointLight : DynamicLight
{
	Default
	{
		DynamicLight.Type "Point";
	}
}

class PointLightPulse : DynamicLight
{
	Default
	{
		DynamicLight.Type "Pulse";
	}
}

class PointLightFlicker : DynamicLight
{
	Default
	{
		DynamicLight.Type "Flicker";
	}
}

class SectorPointLight : DynamicLight
{
	Default
	{
		DynamicLight.Type "Sector";
	}
}

class PointLightFlickerRandom : DynamicLight
{
	Default
	{
		DynamicLight.Type "RandomFlicker";
	}
}
