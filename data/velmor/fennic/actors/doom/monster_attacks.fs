// The classic monsters' code pointers, written on the generic attack, sight
// and sound natives. Patch files bind these by name to any frame, so each
// one works for any actor, not only for the monster that first used it.

extend class Actor
{
	const HITSCAN_RANGE = 2048;
	const MELEE_REACH = 64;

	void A_FaceTarget(double max_turn = 0, double max_pitch = 270, double ang_offset = 0, double pitch_offset = 0, int flags = 0, double z_ofs = 0)
	{
		A_Face(target, max_turn, max_pitch, ang_offset, pitch_offset, flags, z_ofs);
	}

	// Bosses scream at full volume all over the map.
	void A_Scream()
	{
		if (DeathSound)
		{
			A_PlaySoundEx(DeathSound, "Voice", false, bBoss ? 1 : 0);
		}
	}

	void A_XScream()
	{
		A_PlaySoundEx(player != null ? "*gibbed" : "misc/gibbed", "Voice");
	}

	void A_Fall()
	{
		A_NoBlocking();
	}

	void A_Metal()
	{
		A_PlaySoundEx("spider/walk", "Body", false, 1);
		A_Chase();
	}

	void A_BabyMetal()
	{
		A_PlaySoundEx("baby/walk", "Body");
		A_Chase();
	}

	void A_Hoof()
	{
		A_PlaySoundEx("cyber/hoof", "Body", false, 1);
		A_Chase();
	}

	// The classic spread: bullets of one volley stray up to a quarter turn
	// of a right angle either side of the aim.
	private void FireMonsterBullets(int count, Sound shot, bool accurate = false)
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		A_PlaySoundEx(shot, "Weapon");
		double slope = AimLineAttack(Angle, HITSCAN_RANGE);
		for (int i = 0; i < count; i++)
		{
			double spread = accurate ? 0 : Random2[MonsterBullet]() * (22.5 / 256);
			int damage = random[MonsterBullet](1, 5) * 3;
			LineAttack(Angle + spread, HITSCAN_RANGE, slope, damage, "Hitscan", "BulletPuff");
		}
	}

	void A_PosAttack()
	{
		FireMonsterBullets(1, "grunt/attack");
	}

	void A_SPosAttack()
	{
		FireMonsterBullets(3, "shotguy/attack");
	}

	void A_CPosAttack()
	{
		FireMonsterBullets(1, AttackSound);
	}

	// Patches bind the chaingunner's pointer to other things: those fire with
	// the chaingunner's sound, whatever their own attack sound is.
	void A_CPosAttackDehacked()
	{
		FireMonsterBullets(1, "chainguy/attack");
	}

	// Keeps firing while the target stays alive and in sight, and now and
	// then even when it does not.
	state A_CPosRefire()
	{
		A_FaceTarget();
		if (random[CPosRefire](0, 255) < 40)
		{
			return null;
		}
		if (target == null || target.health <= 0 || !CheckSight(target))
		{
			return SeeState;
		}
		return null;
	}

	// Keeps firing while the target stays alive and in sight, and now and
	// then even when it does not.
	state A_SpidRefire()
	{
		A_FaceTarget();
		if (random[SpidRefire](0, 255) < 10)
		{
			return null;
		}
		if (target == null || target.health <= 0 || !CheckSight(target))
		{
			return SeeState;
		}
		return null;
	}

	void A_TroopAttack()
	{
		if (target == null)
		{
			return;
		}
		A_CustomComboAttack("DoomImpBall", 32, random[TroopAttack](1, 8) * 3, "imp/melee");
	}

	void A_SargAttack()
	{
		if (target == null)
		{
			return;
		}
		A_CustomMeleeAttack(random[SargAttack](1, 10) * 4);
	}

	void A_HeadAttack()
	{
		if (target == null)
		{
			return;
		}
		A_CustomComboAttack("CacodemonBall", 32, random[HeadAttack](1, 6) * 10);
	}

	void A_BruisAttack()
	{
		if (target == null)
		{
			return;
		}
		A_CustomComboAttack("BaronBall", 32, random[BruisAttack](1, 8) * 10, "baron/melee");
	}

	void A_BspiAttack()
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		A_SpawnProjectile("ArachnotronPlasma");
	}

	void A_CyberAttack()
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		A_SpawnProjectile("Rocket");
	}

	// The lost soul's charge: straight at the target's middle at its charge
	// speed, hurting what it hits until it stops.
	void A_SkullAttack(double speed = 20)
	{
		if (target == null)
		{
			return;
		}
		bSkullFly = true;
		A_PlaySoundEx(AttackSound, "Voice");
		A_FaceTarget();
		Vector3 toTarget = target.Pos - Pos;
		double distance = toTarget.XY.Length();
		Vector2 heading = distance > 0 ? toTarget.XY / distance : (0, 0);
		double steps = max(1, distance / speed);
		Vel = (heading.X * speed, heading.Y * speed, (target.Pos.Z + target.Height / 2 - Pos.Z) / steps);
	}

	// A lost soul in front of the pain elemental, charged at once; none when
	// the level already holds more than twenty or the spot is blocked.
	private void PainShootSkull(double direction)
	{
		int souls = 0;
		ThinkerIterator it = ThinkerIterator.Create("LostSoul");
		while (it.Next() != null)
		{
			souls++;
		}
		if (souls > 20)
		{
			return;
		}
		double prestep = 4 + 1.5 * (Radius + 16);
		Vector3 spot = (Pos.X + cos(direction) * prestep, Pos.Y + sin(direction) * prestep, Pos.Z + 8);
		Actor soul = Spawn("LostSoul", spot, ALLOW_REPLACE);
		if (soul == null)
		{
			return;
		}
		soul.Angle = direction;
		if (!soul.TestMobjLocation())
		{
			soul.DamageMobj(self, self, TELEFRAG_DAMAGE, 'None');
			return;
		}
		soul.target = target;
		soul.A_SkullAttack();
	}

	void A_PainAttack()
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		PainShootSkull(Angle);
	}

	void A_PainDie()
	{
		A_NoBlocking();
		PainShootSkull(Angle + 90);
		PainShootSkull(Angle + 180);
		PainShootSkull(Angle + 270);
	}

	void A_FatRaise()
	{
		A_FaceTarget();
		A_PlaySoundEx("fatso/raiseguns", "Weapon");
	}

	// The mancubus's three volleys: two shots each, spread by an eighth of
	// a right angle the first two times, fanned both ways the third.
	void A_FatAttack1()
	{
		A_FaceTarget();
		A_SpawnProjectile("FatShot", 32, 0, 90. / 8);
		A_SpawnProjectile("FatShot", 32, 0, 90. / 8 * 2, CMF_AIMOFFSET);
	}

	void A_FatAttack2()
	{
		A_FaceTarget();
		A_SpawnProjectile("FatShot", 32, 0, -90. / 8);
		A_SpawnProjectile("FatShot", 32, 0, -90. / 8 * 2, CMF_AIMOFFSET);
	}

	void A_FatAttack3()
	{
		A_FaceTarget();
		A_SpawnProjectile("FatShot", 32, 0, -90. / 16);
		A_SpawnProjectile("FatShot", 32, 0, 90. / 16);
	}

	void A_SkelWhoosh()
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		A_PlaySoundEx("skeleton/swing", "Weapon");
	}

	void A_SkelFist()
	{
		if (target == null)
		{
			return;
		}
		A_CustomMeleeAttack(random[SkelFist](1, 10) * 6, "skeleton/melee");
	}

	void A_SkelMissile()
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		Actor missile = A_SpawnProjectile("RevenantTracer", 48);
		if (missile != null)
		{
			missile.tracer = target;
		}
	}

	// Every fourth tic the homing missile leaves smoke and turns toward its
	// tracer.
	void A_Tracer()
	{
		if (level.maptime & 3)
		{
			return;
		}
		Spawn("RevenantTracerSmoke", Pos - Vel, ALLOW_REPLACE);
		A_SeekerMissile(0, 12, SMF_PRECISE);
	}

	void A_KeenDie(int doortag = 666)
	{
		A_NoBlocking();
		ThinkerIterator it = ThinkerIterator.Create(GetClass());
		Actor other;
		while ((other = Actor(it.Next())) != null)
		{
			if (other != self && other.health > 0)
			{
				return;
			}
		}
		// Special 10 opens the door and leaves it open.
		level.ExecuteSpecial(10, null, null, false, doortag, 16);
	}

	// The arch-vile: a chase that looks for corpses to raise on the way,
	// showing its heal frames when it does.
	native void A_VileChase();

	void A_VileStart()
	{
		A_PlaySoundEx("vile/start", "Voice");
	}

	void A_StartFire()
	{
		A_PlaySoundEx("vile/firestrt", "Body");
		A_Fire();
	}

	void A_FireCrackle()
	{
		A_PlaySoundEx("vile/firecrkl", "Body");
		A_Fire();
	}

	// The flame stays in front of the victim as long as the arch-vile can
	// see it.
	void A_Fire(double spawnheight = 0)
	{
		Actor caster = master;
		Actor victim = tracer;
		if (caster == null || victim == null || !caster.CheckSight(victim))
		{
			return;
		}
		double a = victim.Angle;
		SetOrigin((victim.Pos.X + cos(a) * 24, victim.Pos.Y + sin(a) * 24, victim.Pos.Z + spawnheight), true);
	}

	void A_VileTarget(class<Actor> fire = "ArchvileFire")
	{
		if (target == null)
		{
			return;
		}
		A_FaceTarget();
		Actor flame = Spawn(fire, target.Pos, ALLOW_REPLACE);
		if (flame != null)
		{
			tracer = flame;
			flame.target = self;
			flame.master = self;
			flame.tracer = target;
			flame.A_Fire();
		}
	}

	// The blast itself: the victim thrown upward, then the flame's
	// explosion. The explosion's radius damage waits for the radius-attack
	// native.
	void A_VileAttack(Sound snd = "vile/stop", int initialdmg = 20, int blastdmg = 70, int blastradius = 70, double thrust = 1.0, Name damagetype = "Fire", int flags = 0)
	{
		Actor victim = target;
		if (victim == null)
		{
			return;
		}
		A_FaceTarget();
		if (!CheckSight(victim))
		{
			return;
		}
		A_PlaySoundEx(snd, "Weapon");
		victim.DamageMobj(self, self, initialdmg, damagetype);
		if (victim.Mass > 0)
		{
			victim.Vel.Z = 1000 * thrust / victim.Mass;
		}
		Actor flame = tracer;
		if (flame != null)
		{
			flame.SetOrigin((victim.Pos.X - cos(Angle) * 24, victim.Pos.Y - sin(Angle) * 24, victim.Pos.Z), true);
		}
	}

	// The icon of sin's brain: pain and death sounds carry over the whole map.
	void A_BrainPain()
	{
		A_PlaySoundEx("brain/pain", "Voice", false, 1);
	}

	void A_BrainScream()
	{
		for (double x = Pos.X - 196; x < Pos.X + 320; x += 8)
		{
			SpawnBrainExplosion((x, Pos.Y - 320, 128 + random[BrainScream](0, 255) * 2));
		}
		A_PlaySoundEx("brain/death", "Voice", false, 1);
	}

	void A_BrainExplode()
	{
		double x = Pos.X + Random2[BrainExplode]() / 32.;
		SpawnBrainExplosion((x, Pos.Y, 128 + random[BrainExplode](0, 255) * 2));
	}

	private void SpawnBrainExplosion(Vector3 spot)
	{
		Actor boom = Spawn("BrainExplosion", spot, ALLOW_REPLACE);
		if (boom != null)
		{
			boom.Vel.Z = random[BrainScream](0, 255) / 128.;
			boom.tics = max(1, boom.tics - random[BrainScream](0, 7));
		}
	}

	void A_BrainDie()
	{
		level.ExitLevel(0, false);
	}

	void A_BrainAwake()
	{
		A_PlaySoundEx("brain/sight", "Voice", false, 1);
	}

	// Cubes go to the boss targets in turn.
	void A_BrainSpit(class<Actor> spawntype = "SpawnShot")
	{
		ThinkerIterator it = ThinkerIterator.Create("BossTarget");
		Array<Actor> spots;
		Actor spot;
		while ((spot = Actor(it.Next())) != null)
		{
			spots.Push(spot);
		}
		if (spots.Size() == 0)
		{
			return;
		}
		Actor destination = spots[special1 % spots.Size()];
		special1++;
		Actor cube = Spawn(spawntype, Pos, ALLOW_REPLACE);
		if (cube == null)
		{
			return;
		}
		cube.target = self;
		cube.tracer = destination;
		Vector3 toSpot = destination.Pos - Pos;
		double distance = toSpot.Length();
		if (distance > 0 && cube.Speed > 0)
		{
			cube.Vel = toSpot / distance * cube.Speed;
			double reach = cube.Vel.Y != 0 ? toSpot.Y / cube.Vel.Y : toSpot.X / max(cube.Vel.X, 1. / 65536);
			cube.reactiontime = max(1, int(reach / max(1, cube.CurState.Tics)));
		}
		A_PlaySoundEx("brain/spit", "Weapon", false, 1);
	}

	void A_SpawnSound()
	{
		A_PlaySoundEx("brain/cube", "Body");
		A_SpawnFly();
	}

	// The cube flies until its time is up, then leaves fire and a monster
	// at the target spot, chosen by weight.
	void A_SpawnFly(class<Actor> spawntype = "SpawnFire")
	{
		if (--reactiontime > 0)
		{
			return;
		}
		Actor spot = tracer;
		if (spot == null)
		{
			Destroy();
			return;
		}
		Actor fog = Spawn(spawntype, spot.Pos, ALLOW_REPLACE);
		if (fog != null)
		{
			fog.A_PlaySoundEx("misc/teleport", "Body");
		}
		static const class<Actor> monsters[] = {
			"DoomImp", "Demon", "Spectre", "PainElemental", "Cacodemon", "Archvile", "Revenant",
			"Arachnotron", "Fatso", "HellKnight", "BaronOfHell"
		};
		static const int weights[] = { 50, 40, 30, 10, 30, 2, 10, 20, 30, 24, 10 };
		int roll = random[SpawnFly](0, 255);
		int chosen = 0;
		for (int i = 0; i < 11; i++)
		{
			roll -= weights[i];
			if (roll < 0)
			{
				chosen = i;
				break;
			}
		}
		Actor monster = Spawn(monsters[chosen], spot.Pos, ALLOW_REPLACE);
		if (monster != null)
		{
			monster.LookForPlayers(true);
			monster.TeleportMove(monster.Pos, true);
		}
		Destroy();
	}
}
