// The code pointers that the MBF and MBF21 patch formats added. A patch
// gives a frame one of these and the frame's own values (its two misc
// fields, or its eight MBF21 arguments) become the arguments; the patch
// loader builds that call, so each parameter list here is fixed by the
// order in which the loader passes them. Scripts may call them too.

extend class Actor
{
	// MBF21 measures ranges flat, as the original distance check did.
	private double FlatDistanceTo(Actor other)
	{
		return (other.Pos.XY - Pos.XY).Length();
	}

	// MBF spreads: the original pair of random numbers scaled to the spread.
	private double RandomSpread(double spread)
	{
		return spread * Random2[MBF21Spread]() / 255.;
	}

	// The missile of an MBF21 spawn: it flies for its spawner, or for its
	// spawner's owner when the spawner is itself a missile.
	private void TakeOverMissile(Actor mo)
	{
		if (!mo.bMissile)
		{
			return;
		}
		if (bMissile)
		{
			mo.target = target;
			mo.tracer = tracer;
		}
		else
		{
			mo.target = self;
			mo.tracer = target;
		}
	}

	// A spray of missiles thrown up from the actor after it explodes:
	// numspawns (the thing's missile damage when 0) sets the spread of the
	// grid, vrange how steeply they rise and hrange their speed.
	void A_Mushroom(class<Actor> spawntype = "FatShot", int numspawns = 0, int flags = 0, double vrange = 4.0, double hrange = 0.5)
	{
		int n = numspawns > 0 ? numspawns : GetMissileDamage(0, 1);
		if (spawntype == null)
		{
			spawntype = "FatShot";
		}
		A_Explode(128, 128, (flags & 2) ? 0 : XF_HURTSOURCE);
		for (int i = -n; i <= n; i += 8)
		{
			for (int j = -n; j <= n; j += 8)
			{
				Vector3 aim = (i, j, sqrt(i * i + j * j) * vrange);
				Actor mo = Spawn(spawntype, Pos + (0, 0, 32), ALLOW_REPLACE);
				if (mo == null)
				{
					continue;
				}
				mo.target = self;
				mo.Angle = VectorAngle(i, j);
				double length = aim.Length();
				mo.Vel = length > 0 ? aim / length * mo.Speed * hrange : (0, 0, mo.Speed * hrange);
				mo.bNoGravity = false;
			}
		}
	}

	// A thing in front of the actor, distance units ahead and zheight above
	// its feet; it takes the spawner's side. The patch formats never pass
	// useammo or transfer_translation; scripts' callers get neither.
	void A_SpawnItem(class<Actor> missile = "Unknown", double distance = 0, double zheight = 0, bool useammo = true, bool transfer_translation = false)
	{
		if (missile == null)
		{
			return;
		}
		Actor mo = Spawn(missile, Pos + (cos(Angle) * distance, sin(Angle) * distance, zheight), ALLOW_REPLACE);
		if (mo == null)
		{
			return;
		}
		mo.Angle = Angle;
		mo.bFriendly = bFriendly;
		TakeOverMissile(mo);
	}

	void A_Turn(double angle = 0)
	{
		Angle += angle;
	}

	// ---- MBF21 ---------------------------------------------------------

	void MBF21_SpawnObject(class<Actor> type, double angle, double xofs, double yofs, double zofs, double xvel, double yvel, double zvel)
	{
		if (type == null)
		{
			return;
		}
		double a = Angle + angle;
		double c = cos(a);
		double s = sin(a);
		Actor mo = Spawn(type, Pos + (xofs * c - yofs * s, xofs * s + yofs * c, zofs), ALLOW_REPLACE);
		if (mo == null)
		{
			return;
		}
		mo.Angle = a;
		mo.Vel = (xvel * c - yvel * s, xvel * s + yvel * c, zvel);
		mo.bFriendly = bFriendly;
		TakeOverMissile(mo);
	}

	void MBF21_MonsterProjectile(class<Actor> type, double angle, double pitch, double hoffset, double voffset)
	{
		if (target == null || type == null)
		{
			return;
		}
		A_FaceTarget();
		// The patch's pitch counts upward; the engine's downward.
		Actor mo = A_SpawnProjectile(type, 32 + voffset, hoffset, angle, CMF_OFFSETPITCH, -pitch);
		if (mo != null)
		{
			mo.tracer = target;
		}
	}

	void MBF21_MonsterBulletAttack(double hspread, double vspread, int numbullets = 1, int damagebase = 3, int damagedice = 5)
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		A_PlaySoundEx(AttackSound, "Weapon");
		double slope = AimLineAttack(Angle, 2048);
		for (int i = 0; i < numbullets; i++)
		{
			int damage = random[MBF21Bullet](1, max(1, damagedice)) * damagebase;
			LineAttack(Angle + RandomSpread(hspread), 2048, slope + RandomSpread(vspread), damage, 'Hitscan', "BulletPuff");
		}
	}

	void MBF21_MonsterMeleeAttack(int damagebase = 3, int damagedice = 8, sound hitsound = 0, double range = 0)
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		if (!CheckMeleeRange(range > 0 ? range : -1))
		{
			return;
		}
		A_PlaySoundEx(hitsound, "Weapon");
		int damage = random[MBF21Melee](1, max(1, damagedice)) * damagebase;
		target.DamageMobj(self, self, damage, 'Melee');
	}

	void MBF21_RadiusDamage(int damage = 0, int radius = 0)
	{
		A_Explode(damage, radius);
	}

	// The chase of a healer: a corpse in its way rises, with the healer's
	// own heal frames and sound; otherwise it chases.
	void MBF21_HealChase(State healstate, sound healsound)
	{
		if (!A_CheckForResurrection(healstate, healsound))
		{
			A_Chase();
		}
	}

	void MBF21_SeekTracer(double threshold, double maxturnangle)
	{
		A_SeekerMissile(int(threshold), int(maxturnangle), SMF_PRECISE);
	}

	void MBF21_FindTracer(double fov, int rangeblocks = 10)
	{
		if (tracer != null)
		{
			return;
		}
		tracer = RoughMonsterSearch(rangeblocks, true, false, fov);
	}

	void MBF21_JumpIfHealthBelow(State tstate, int health)
	{
		if (tstate != null && self.health < health)
		{
			SetState(tstate);
		}
	}

	private bool SeesWithin(Actor other, double fov)
	{
		return other != null && (fov <= 0 || CheckFov(other, fov)) && CheckSight(other);
	}

	void MBF21_JumpIfTargetInSight(State tstate, double fov)
	{
		if (tstate != null && SeesWithin(target, fov))
		{
			SetState(tstate);
		}
	}

	void MBF21_JumpIfTargetCloser(State tstate, double distance)
	{
		if (tstate != null && target != null && FlatDistanceTo(target) < distance)
		{
			SetState(tstate);
		}
	}

	void MBF21_JumpIfTracerInSight(State tstate, double fov)
	{
		if (tstate != null && SeesWithin(tracer, fov))
		{
			SetState(tstate);
		}
	}

	void MBF21_JumpIfTracerCloser(State tstate, double distance)
	{
		if (tstate != null && tracer != null && FlatDistanceTo(tracer) < distance)
		{
			SetState(tstate);
		}
	}
}

extend class Weapon
{
	// The original game's unfinished BFG: a stream of plasma that wanders.
	action void A_FireOldBFG()
	{
		if (!PayForShot(0, 1))
		{
			return;
		}
		A_PlaySoundEx("weapons/plasmaf", "Weapon");
		double spread = Random2[OldBFG]() * (7.0 / 256);
		A_SpawnProjectile("PlasmaBall", 32, 0, spread, CMF_AIMDIRECTION, BulletSlope() + Random2[OldBFG]() * (7.0 / 256));
	}

	action void A_FireRailgun()
	{
		if (!PayForShot())
		{
			return;
		}
		// A rail through every monster in line, as hard as the original's.
		A_CustomRailgun(multiplayer ? 100 : 150);
	}

	// ---- MBF21 ---------------------------------------------------------

	// The layer a weapon jump moves: the weapon itself.
	action void JumpWeaponLayer(State tstate)
	{
		if (player != null && tstate != null)
		{
			player.SetPSprite(PSP_WEAPON, tstate);
		}
	}

	action void MBF21_WeaponProjectile(class<Actor> type, double angle, double pitch, double hoffset, double voffset)
	{
		if (player == null || type == null)
		{
			return;
		}
		A_SpawnProjectile(type, 32 + voffset, hoffset, angle, CMF_AIMDIRECTION, BulletSlope() - pitch);
	}

	action void MBF21_WeaponBulletAttack(double hspread, double vspread, int numbullets = 1, int damagebase = 5, int damagedice = 3)
	{
		if (player == null)
		{
			return;
		}
		double slope = BulletSlope();
		for (int i = 0; i < numbullets; i++)
		{
			int damage = random[MBF21Bullet](1, max(1, damagedice)) * damagebase;
			double a = Angle + hspread * Random2[MBF21Spread]() / 255.;
			double p = slope + vspread * Random2[MBF21Spread]() / 255.;
			LineAttack(a, PLAYER_HITSCAN_RANGE, p, damage, 'Hitscan', "BulletPuff");
		}
	}

	action void MBF21_WeaponMeleeAttack(int damagebase = 2, int damagedice = 10, double zerkfactor = 1, sound hitsound = 0, double range = 0)
	{
		if (player == null)
		{
			return;
		}
		if (range <= 0)
		{
			range = PLAYER_MELEE_RANGE;
		}
		int damage = random[MBF21Melee](1, max(1, damagedice)) * damagebase;
		if (FindInventory("PowerStrength"))
		{
			damage = int(damage * zerkfactor);
		}
		double a = Angle + Random2[MBF21Melee]() * (5.625 / 256);
		double pitch;
		Actor victim;
		[pitch, victim] = AimLineAttack(a, range);
		LineAttack(a, range, pitch, damage, 'Melee', "BulletPuff", LINEATTACK_MELEE);
		if (victim != null)
		{
			A_PlaySoundEx(hitsound, "Weapon");
			A_Face(victim);
		}
	}

	action void MBF21_WeaponSound(sound snd, bool fullvol)
	{
		// Attenuation 1 is heard everywhere.
		A_PlaySoundEx(snd, "Weapon", false, fullvol ? 1 : 0);
	}

	action void MBF21_WeaponJump(State tstate, int chance)
	{
		if (random[MBF21WeaponJump](0, 255) < chance)
		{
			JumpWeaponLayer(tstate);
		}
	}

	action void MBF21_ConsumeAmmo(int consume)
	{
		if (player == null || player.ReadyWeapon == null || invoker != player.ReadyWeapon)
		{
			return;
		}
		// No amount given takes what one shot of the weapon costs.
		player.ReadyWeapon.DepleteAmmo(false, false, consume > 0 ? consume : -1);
	}

	action void MBF21_CheckAmmo(State tstate, int amount)
	{
		if (player == null || player.ReadyWeapon == null)
		{
			return;
		}
		let weapon = player.ReadyWeapon;
		let ammo = weapon.HeldAmmo1();
		if (ammo == null)
		{
			return;
		}
		if (ammo.Amount < (amount > 0 ? amount : weapon.AmmoUse1))
		{
			JumpWeaponLayer(tstate);
		}
	}

	action void MBF21_RefireTo(State tstate, bool noammocheck)
	{
		if (player == null || player.ReadyWeapon == null)
		{
			return;
		}
		let weapon = player.ReadyWeapon;
		if ((player.buttons & BT_ATTACK) && player.PendingWeapon == WP_NOCHANGE && player.health > 0
			&& (noammocheck || weapon.CheckAmmo(PrimaryFire, false)))
		{
			JumpWeaponLayer(tstate);
		}
	}

	action void MBF21_GunFlashTo(State tstate, bool dontflash)
	{
		if (player == null)
		{
			return;
		}
		if (!dontflash && player.mo != null)
		{
			player.mo.PlayAttacking2();
		}
		player.SetPSprite(PSP_FLASH, tstate);
	}
}
