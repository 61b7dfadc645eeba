#include "common/audio/sound/ambient_sounds.h"

#include <strings.h>
#include <climits>

#include "utility/printf.h"
#include "utility/scanner.h"

TMap<int, FAmbientSound> AmbientTable;

void S_ReadAmbientSound(FScanner& sc)
{
	sc.MustGetNumber();
	FAmbientSound& ambient = AmbientTable[sc.Number];
	ambient = FAmbientSound {};
	sc.MustGetString();
	ambient.Sound = GlobalSoundEngine->FindSoundTentative(sc.TokenText, 2);

	sc.MustGetString();
	if (strcasecmp(sc.TokenText, "point") == 0)
	{
		ambient.ModeBits = AMBIENT_Point;
		ambient.Attenuation = 1;
		if (sc.CheckFloat())
		{
			ambient.Attenuation = sc.Float > 0 ? float(sc.Float) : 1.f;
		}
		sc.MustGetString();
	}
	else if (strcasecmp(sc.TokenText, "surround") == 0)
	{
		ambient.ModeBits = AMBIENT_Surround;
		ambient.Attenuation = -1;
		sc.MustGetString();
	}
	else if (strcasecmp(sc.TokenText, "world") == 0)
	{
		sc.MustGetString();
	}

	if (strcasecmp(sc.TokenText, "continuous") == 0)
	{
		ambient.ModeBits |= AMBIENT_Continuous;
	}
	else if (strcasecmp(sc.TokenText, "random") == 0)
	{
		ambient.ModeBits |= AMBIENT_Random;
		sc.MustGetFloat();
		ambient.IntervalMin = ScaledWithin(sc.Float, 35, INT_MIN, INT_MAX);
		sc.MustGetFloat();
		ambient.IntervalMax = ScaledWithin(sc.Float, 35, INT_MIN, INT_MAX);
	}
	else if (strcasecmp(sc.TokenText, "periodic") == 0)
	{
		ambient.ModeBits |= AMBIENT_Periodic;
		sc.MustGetFloat();
		ambient.IntervalMin = ScaledWithin(sc.Float, 35, INT_MIN, INT_MAX);
	}
	else
	{
		Printf("Unknown ambient type (%s)\n", sc.TokenText);
	}
	sc.MustGetFloat();
	ambient.Volume = float(sc.Float < 0 ? 0 : sc.Float > 1 ? 1 : sc.Float);
}
