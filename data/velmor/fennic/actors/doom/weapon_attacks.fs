// The Doom weapons' attack code pointers. Patch files bind these by name to
// any weapon frame, so each works for whatever weapon is in hand.

extend class Weapon
{
	// Takes the shot's ammunition and lights the flash; false when the
	// weapon in hand cannot pay for it.
	action bool PayForShot(int flashIndex = 0, int ammouse = -1)
	{
		if (!UseShotAmmo(ammouse))
		{
			return false;
		}
		let weapon = player != null ? player.ReadyWeapon : null;
		if (weapon == null || invoker != weapon)
		{
			return true;
		}
		player.SetSafeFlash(weapon, weapon.FindState("Flash"), flashIndex);
		if (player.mo != null)
		{
			player.mo.PlayAttacking2();
		}
		return true;
	}

	// One bullet: the first of a burst flies true, the rest stray.
	action void GunShot(bool accurate, class<Actor> pufftype, double pitch)
	{
		int damage = 5 * random[GunShot](1, 3);
		double shotAngle = Angle;
		if (!accurate)
		{
			shotAngle += Random2[GunShot]() * (5.625 / 256);
		}
		LineAttack(shotAngle, PLAYER_HITSCAN_RANGE, pitch, damage, 'Hitscan', pufftype);
	}

	action void A_Punch()
	{
		if (!PayForShot())
		{
			return;
		}
		int damage = random[Punch](1, 10) << 1;
		if (FindInventory("PowerStrength"))
		{
			damage *= 10;
		}
		double punchAngle = Angle + Random2[Punch]() * (5.625 / 256);
		double pitch;
		Actor victim;
		[pitch, victim] = AimLineAttack(punchAngle, PLAYER_MELEE_RANGE);
		LineAttack(punchAngle, PLAYER_MELEE_RANGE, pitch, damage, 'Melee', "BulletPuff", LINEATTACK_MELEE);
		if (victim != null)
		{
			A_PlaySoundEx("*fist", "Weapon");
			A_Face(victim);
		}
	}

	action void A_Saw()
	{
		int damage = 2 * random[Saw](1, 10);
		double sawAngle = Angle + Random2[Saw]() * (5.625 / 256);
		double pitch;
		Actor victim;
		[pitch, victim] = AimLineAttack(sawAngle, PLAYER_MELEE_RANGE + 1);
		if (!PayForShot())
		{
			return;
		}
		LineAttack(sawAngle, PLAYER_MELEE_RANGE + 1, pitch, damage, 'Melee', "BulletPuff", LINEATTACK_MELEE);
		if (victim == null)
		{
			A_PlaySoundEx("weapons/sawfull", "Weapon");
			return;
		}
		A_PlaySoundEx("weapons/sawhit", "Weapon");
		A_Face(victim, 90. / 20);
	}

	action void A_FirePistol()
	{
		if (!PayForShot())
		{
			return;
		}
		A_PlaySoundEx("weapons/pistol", "Weapon");
		GunShot(player == null || player.refire == 0, "BulletPuff", BulletSlope());
	}

	action void A_FireShotgun()
	{
		if (!PayForShot())
		{
			return;
		}
		A_PlaySoundEx("weapons/shotgf", "Weapon");
		double pitch = BulletSlope();
		for (int i = 0; i < 7; i++)
		{
			GunShot(false, "BulletPuff", pitch);
		}
	}

	action void A_FireShotgun2()
	{
		if (!PayForShot())
		{
			return;
		}
		A_PlaySoundEx("weapons/sshotf", "Weapon");
		double pitch = BulletSlope();
		for (int i = 0; i < 20; i++)
		{
			int damage = 5 * random[FireSG2](1, 3);
			double pelletAngle = Angle + Random2[FireSG2]() * (11.25 / 256);
			// The double barrel spreads up and down too.
			LineAttack(pelletAngle, PLAYER_HITSCAN_RANGE, pitch + Random2[FireSG2]() * (7.097 / 256), damage, 'Hitscan', "BulletPuff");
		}
	}

	action void A_OpenShotgun2()
	{
		A_PlaySoundEx("weapons/sshoto", "Weapon");
	}

	action void A_LoadShotgun2()
	{
		A_PlaySoundEx("weapons/sshotl", "Weapon");
	}

	action void A_CloseShotgun2()
	{
		A_PlaySoundEx("weapons/sshotc", "Weapon");
		A_ReFire();
	}

	// The chaingun's two frames each light their own flash frame.
	action void A_FireCGun()
	{
		int flashIndex = 0;
		if (player != null && player.ReadyWeapon != null)
		{
			let psp = player.FindPSprite(PSP_WEAPON);
			if (psp != null && psp.CurState != player.ReadyWeapon.FindState("Fire"))
			{
				flashIndex = 1;
			}
		}
		if (!PayForShot(flashIndex))
		{
			return;
		}
		A_PlaySoundEx("weapons/chngun", "Weapon");
		GunShot(player == null || player.refire == 0, "BulletPuff", BulletSlope());
	}

	// A missile along the player's aim.
	action void FirePlayerMissile(class<Actor> type)
	{
		A_SpawnProjectile(type, 32, 0, 0, CMF_AIMDIRECTION, BulletSlope());
	}

	action void A_FireMissile()
	{
		if (!UseShotAmmo())
		{
			return;
		}
		FirePlayerMissile("Rocket");
	}

	action void A_FirePlasma()
	{
		if (!PayForShot(random[FirePlasma](0, 1)))
		{
			return;
		}
		FirePlayerMissile("PlasmaBall");
	}

	action void A_BFGsound()
	{
		A_PlaySoundEx("weapons/bfgf", "Weapon");
	}

	action void A_FireBFG()
	{
		if (!UseShotAmmo())
		{
			return;
		}
		FirePlayerMissile("BFGBall");
	}
}
