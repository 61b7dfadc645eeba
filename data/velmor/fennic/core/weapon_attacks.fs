// The generic attacks that weapons of any game, and the weapons of add-ons,
// are written with: a missile of any class, bullets, a blow and a rail, each
// with its own damage, spread and sounds. They run with the player's body as
// self; the weapon in the player's hands pays the ammunition when it is the
// invoker (an item's state chain fires for free).

// Flags of A_FireProjectile.
enum EFireProjectileFlags
{
	// The angle turns the aim itself instead of the missile after aiming.
	FPF_AIMATANGLE = 1,
	FPF_TRANSFERTRANSLATION = 2,
	FPF_NOAUTOAIM = 4,
};

// Flags of A_FireBullets.
enum EFireBulletsFlags
{
	FBF_USEAMMO = 1,
	// Each bullet deals exactly its damage, not one to three times it.
	FBF_NORANDOM = 2,
	// The spreads are the offsets themselves, not their largest values.
	FBF_EXPLICITANGLE = 4,
	// The bullets fly level instead of along the player's aim.
	FBF_NOPITCH = 8,
	// The player's body does not show its attack frame.
	FBF_NOFLASH = 16,
	FBF_NORANDOMPUFFZ = 32,
};

// Flags of A_CustomPunch.
enum ECustomPunchFlags
{
	// Ammunition is paid only for a blow that lands.
	CPF_USEAMMO = 1,
	// The puncher counts as having just attacked, as a saw pulls its user
	// on.
	CPF_PULLIN = 4,
	CPF_NORANDOMPUFFZ = 8,
	// The puncher does not turn to face what it hit.
	CPF_NOTURN = 16,
	// The life stolen is given as armour of the armour bonus class.
	CPF_STEALARMOR = 32,
};

// Flags of A_RailAttack (the rail's own flag bits).
enum ERailFlags
{
	RGF_SILENT = 1,
	RGF_NOPIERCE = 2,
	RGF_EXPLICITANGLE = 4,
	RGF_FULLBRIGHT = 8,
	RGF_CENTERZ = 16,
	RGF_NORANDOMPUFFZ = 32,
};

extend class StateProvider
{
	const PLAYER_HITSCAN_RANGE = 8192;
	const PLAYER_MELEE_RANGE = 64;
	// LineAttack's flags: a blow's puff, and a puff at the exact height hit.
	const LINEATTACK_MELEE = 1;
	const LINEATTACK_NORANDOMPUFFZ = 2;

	// Takes one shot's ammunition (ammouse -1: the weapon's own use) when
	// the weapon in hand runs this code; false when it cannot pay.
	action bool UseShotAmmo(int ammouse = -1)
	{
		if (player == null)
		{
			return true;
		}
		let weapon = player.ReadyWeapon;
		if (weapon == null || invoker != weapon)
		{
			return true;
		}
		return weapon.DepleteAmmo(weapon.bAltFire, true, ammouse);
	}

	// A missile from the player: angle turns it off the aim (with
	// FPF_AIMATANGLE it turns the aim), spawnofs_xy moves its start to the
	// right and spawnheight up, pitch tilts the aim. Returns the missile
	// when it survived its spawn, and the missile spawned.
	action Actor, Actor A_FireProjectile(class<Actor> missiletype, double angle = 0, bool useammo = true,
		double spawnofs_xy = 0, double spawnheight = 0, int flags = 0, double pitch = 0)
	{
		if (player == null || (useammo && !UseShotAmmo()) || missiletype == null)
		{
			return null, null;
		}
		Vector2 offset = AngleToVector(self.Angle - 90, spawnofs_xy);
		double aim = self.Angle;
		if (flags & FPF_AIMATANGLE)
		{
			aim += angle;
		}
		FTranslatedLineTarget victim;
		// The aim without a target follows the player's pitch, tilted for
		// this one shot.
		double savedPitch = self.Pitch;
		self.Pitch += pitch;
		Actor missile, spawned;
		[missile, spawned] = SpawnPlayerMissile(missiletype, aim, offset.X, offset.Y, spawnheight, victim, false,
			(flags & FPF_NOAUTOAIM) != 0);
		self.Pitch = savedPitch;
		if (spawned != null && (flags & FPF_TRANSFERTRANSLATION))
		{
			spawned.Translation = Translation;
		}
		if (missile == null)
		{
			return null, spawned;
		}
		if (victim.linetarget != null && !victim.unlinked && missile.bSeekerMissile)
		{
			missile.tracer = victim.linetarget;
		}
		if (!(flags & FPF_AIMATANGLE) && angle != 0)
		{
			missile.Angle += angle;
			missile.VelFromAngle(missile.Vel.XY.Length());
		}
		return missile, spawned;
	}

	// The older name of A_FireProjectile, which old definitions call.
	action Actor, Actor A_FireCustomMissile(class<Actor> missiletype, double angle = 0, bool useammo = true,
		double spawnofs_xy = 0, double spawnheight = 0, int flags = 0, double pitch = 0)
	{
		Actor missile, spawned;
		[missile, spawned] = A_FireProjectile(missiletype, angle, useammo, spawnofs_xy, spawnheight, flags, pitch);
		return missile, spawned;
	}

	// numbullets hitscan bullets of damageperbullet (times one to three)
	// each, strayed up to spread_xy degrees sideways and spread_z up and
	// down; a single bullet that is not held down flies true, and 0 bullets
	// is one true bullet. missile, when given, flies along each bullet's
	// path for show.
	action void A_FireBullets(double spread_xy, double spread_z, int numbullets, int damageperbullet,
		class<Actor> pufftype = "BulletPuff", int flags = FBF_USEAMMO, double range = 0, class<Actor> missile = null,
		double spawnheight = 32, double spawnofs_xy = 0)
	{
		if (player == null || ((flags & FBF_USEAMMO) && !UseShotAmmo()))
		{
			return;
		}
		if (range == 0)
		{
			range = PLAYER_HITSCAN_RANGE;
		}
		if (!(flags & FBF_NOFLASH) && player.mo != null)
		{
			player.mo.PlayAttacking2();
		}
		double slope = (flags & FBF_NOPITCH) ? 0. : BulletSlope();
		if (player.ReadyWeapon != null && player.ReadyWeapon.AttackSound)
		{
			A_PlaySoundEx(player.ReadyWeapon.AttackSound, "Weapon");
		}
		int lineFlags = (flags & FBF_NORANDOMPUFFZ) ? LINEATTACK_NORANDOMPUFFZ : 0;
		bool accurate = numbullets == 0 || (numbullets == 1 && player.refire == 0);
		int count = accurate || numbullets < 0 ? 1 : numbullets;
		for (int i = 0; i < count; i++)
		{
			double shotAngle = Angle;
			double shotPitch = slope;
			if (!accurate && (flags & FBF_EXPLICITANGLE))
			{
				shotAngle += spread_xy;
				shotPitch += spread_z;
			}
			else if (!accurate)
			{
				shotAngle += spread_xy * Random2[CustomWpBullet]() / 255.;
				shotPitch += spread_z * Random2[CustomWpBullet]() / 255.;
			}
			int damage = damageperbullet;
			if (!(flags & FBF_NORANDOM))
			{
				damage *= random[CustomWpBullet](1, 3);
			}
			LineAttack(shotAngle, range, shotPitch, damage, 'Hitscan', pufftype, lineFlags);
			if (missile != null)
			{
				Vector2 offset = AngleToVector(Angle - 90, spawnofs_xy);
				Actor trail = SpawnPlayerMissile(missile, shotAngle, offset.X, offset.Y, spawnheight, null, true, true);
				if (trail != null)
				{
					trail.Angle = shotAngle;
					trail.Vel3DFromAngle(trail.Speed, shotAngle, shotPitch);
				}
			}
		}
	}

	// A blow of damage (times one to eight) within range (0: the melee
	// range); lifesteal gives that share of the damage dealt back as health
	// up to lifestealmax (0: the usual maximum), or as armour.
	action void A_CustomPunch(int damage, bool norandom = false, int flags = CPF_USEAMMO,
		class<Actor> pufftype = "BulletPuff", double range = 0, double lifesteal = 0, int lifestealmax = 0,
		class<BasicArmorBonus> armorbonustype = "ArmorBonus", sound meleesound = 0, sound misssound = "")
	{
		if (player == null)
		{
			return;
		}
		if (!norandom)
		{
			damage *= random[CustomWpPunch](1, 8);
		}
		double punchAngle = Angle + Random2[CustomWpPunch]() * (5.625 / 256);
		if (range == 0)
		{
			range = PLAYER_MELEE_RANGE;
		}
		double pitch;
		Actor aimed;
		[pitch, aimed] = AimLineAttack(punchAngle, range);
		if ((flags & CPF_USEAMMO) && aimed != null && !UseShotAmmo())
		{
			return;
		}
		int lineFlags = LINEATTACK_MELEE | ((flags & CPF_NORANDOMPUFFZ) ? LINEATTACK_NORANDOMPUFFZ : 0);
		FTranslatedLineTarget victim;
		Actor puff;
		int dealt;
		[puff, dealt] = LineAttack(punchAngle, range, pitch, damage, 'Melee', pufftype, lineFlags, victim);
		if (victim.linetarget == null)
		{
			if (misssound)
			{
				A_PlaySoundEx(misssound, "Weapon");
			}
			return;
		}
		if (lifesteal > 0 && !victim.linetarget.bDontDrain)
		{
			StealLife(int(dealt * lifesteal), lifestealmax, (flags & CPF_STEALARMOR) ? armorbonustype : null);
		}
		if (meleesound)
		{
			A_PlaySoundEx(meleesound, "Weapon");
		}
		else if (player.ReadyWeapon != null)
		{
			A_PlaySoundEx(player.ReadyWeapon.AttackSound, "Weapon");
		}
		if (!(flags & CPF_NOTURN))
		{
			Angle = victim.sourceangle;
		}
		if (flags & CPF_PULLIN)
		{
			bJustAttacked = true;
		}
	}

	// Life drained by a blow: health up to limit (0: the usual maximum),
	// or, with an armour bonus class, that much armour up to limit (0: the
	// class's own).
	action void StealLife(int amount, int limit, class<BasicArmorBonus> armorType)
	{
		if (amount <= 0)
		{
			return;
		}
		if (armorType == null)
		{
			GiveBody(amount, limit);
			return;
		}
		let bonus = BasicArmorBonus(Spawn(armorType));
		if (bonus == null)
		{
			return;
		}
		bonus.SaveAmount = amount;
		if (limit > 0)
		{
			bonus.MaxSaveAmount = limit;
		}
		bonus.ClearCounters();
		if (!bonus.CallTryPickup(self))
		{
			bonus.Destroy();
		}
	}

	// A rail of damage from the player's eyes along the aim, spawnofs_xy to
	// the right; the spreads stray it as A_FireBullets' do.
	action void A_RailAttack(int damage, int spawnofs_xy = 0, bool useammo = true, color color1 = 0, color color2 = 0,
		int flags = 0, double maxdiff = 0, class<Actor> pufftype = "BulletPuff", double spread_xy = 0,
		double spread_z = 0, double range = 0, int duration = 0, double sparsity = 1.0, double driftspeed = 1.0,
		class<Actor> spawnclass = null, double spawnofs_z = 0, int spiraloffset = 270, int limit = 0)
	{
		if (player == null || (useammo && !UseShotAmmo()))
		{
			return;
		}
		double angleOffset = spread_xy;
		double pitchOffset = spread_z;
		if (!(flags & RGF_EXPLICITANGLE))
		{
			angleOffset = Random2[CustomRailgun]() * spread_xy / 255;
			pitchOffset = Random2[CustomRailgun]() * spread_z / 255;
		}
		FRailParams p;
		p.source = self;
		p.damage = damage;
		p.offset_xy = spawnofs_xy;
		p.offset_z = spawnofs_z;
		p.color1 = color1;
		p.color2 = color2;
		p.maxdiff = maxdiff;
		p.flags = flags;
		p.puff = pufftype;
		p.angleoffset = angleOffset;
		p.pitchoffset = pitchOffset;
		p.distance = range != 0 ? range : PLAYER_HITSCAN_RANGE;
		p.duration = duration;
		p.sparsity = sparsity;
		p.drift = driftspeed;
		p.spawnclass = spawnclass;
		p.SpiralOffset = spiraloffset;
		p.limit = limit;
		RailAttack(p);
	}
}
