// The player's body and the classes of the player set-up.

// How a player leaves a level, as PlayerFinishLevel is told.
enum EFinishLevelType
{
	FINISH_SameHub,
	FINISH_NextHub,
	FINISH_NoHub,
};

class PlayerPawn : Actor
{
	const CROUCHSPEED = (1. / 12);
	const MAXWEAPONSLOTS = 10;

	int crouchsprite;
	int MaxHealth;
	int BonusHealth;
	int MugShotMaxHealth;
	int RunHealth;
	int PlayerFlags;
	Inventory InvFirst;
	Inventory InvSel;
	Name SoundClass;
	Name Face;
	Name Portrait;
	Name Slot[MAXWEAPONSLOTS];
	double HexenArmor[5];
	int ColorRangeStart;
	int ColorRangeEnd;
	int SpawnMask;
	int DamageFade;
	int ScoreIcon;
	double prevBob;
	double ViewHeight;
	double FlyBob;
	double WaterClimbSpeed;
	double AttackZOffset;
	double UseRange;
	double ForwardMove1;
	double ForwardMove2;
	double SideMove1;
	double SideMove2;
	double JumpZ;
	double GruntSpeed;
	double FallingScreamMinSpeed;
	double FallingScreamMaxSpeed;
	double AirCapacity;
	double ViewBob;
	double ViewBobSpeed;
	class<Inventory> FlechetteType;

	property prefix: Player;
	property MaxHealth: MaxHealth;
	property MugShotMaxHealth: MugShotMaxHealth;
	property RunHealth: RunHealth;
	property ViewHeight: ViewHeight;
	property FlyBob: FlyBob;
	property WaterClimbSpeed: WaterClimbSpeed;
	property AttackZOffset: AttackZOffset;
	property UseRange: UseRange;
	property JumpZ: JumpZ;
	property GruntSpeed: GruntSpeed;
	property AirCapacity: AirCapacity;
	property ViewBob: ViewBob;
	property ViewBobSpeed: ViewBobSpeed;
	property Portrait: Portrait;
	property FlechetteType: FlechetteType;
	property FallingScreamSpeed: FallingScreamMinSpeed, FallingScreamMaxSpeed;

	native void CheatSuicide();
	native void CheckMusicChange();
	native void CheckEnvironment();
	native void CheckUse();
	// Marks the sounds of the player's sound class for precaching.
	native void MarkPlayerSounds();
	native clearscope Color GetPainFlashForType(Name type);
	native bool SetupCrouchSprite(int c);
	// Zoom, reload and the four user buttons jump the ready weapon to its
	// state of that name when the weapon allows it.
	native void CheckWeaponButtons();

	// The engine calls these by name; a class that does not change them
	// gets the plain behaviour of a player.
	// The body's animations: standing, walking, and the two attack frames.
	virtual void PlayIdle()
	{
		if (InStateSequence(CurState, SeeState))
		{
			SetState(SpawnState);
		}
	}

	virtual void PlayRunning()
	{
		if (InStateSequence(CurState, SpawnState) && SeeState != null)
		{
			SetState(SeeState);
		}
	}

	virtual void PlayAttacking()
	{
		if (MissileState != null)
		{
			SetState(MissileState);
		}
	}

	virtual void PlayAttacking2()
	{
		if (MeleeState != null)
		{
			SetState(MeleeState);
		}
	}
	virtual void PlayDiveOrSurfaceSounds(int oldlevel) {}

	// How long a teleported player stands still before moving again.
	virtual int GetTeleportFreezeTime() { return 18; }
	virtual void MorphPlayerThink() {}
	virtual void OnRespawn() {}

	// The trigger: the weapon's attack states start when it has the
	// ammunition for them.
	virtual void FireWeapon(State stat)
	{
		let player = self.player;
		let weapon = player != null ? player.ReadyWeapon : null;
		if (weapon == null || !weapon.CheckAmmo(Weapon.PrimaryFire, true))
		{
			return;
		}
		player.WeaponState &= ~WF_WEAPONBOBBING;
		PlayAttacking();
		weapon.bAltFire = false;
		if (stat == null)
		{
			stat = weapon.GetAtkState(!!player.refire);
		}
		player.SetPSprite(PSP_WEAPON, stat);
		AlertByShot(weapon);
	}

	virtual void FireWeaponAlt(State stat)
	{
		let player = self.player;
		let weapon = player != null ? player.ReadyWeapon : null;
		if (weapon == null || weapon.FindState("AltFire") == null || !weapon.CheckAmmo(Weapon.AltFire, true))
		{
			return;
		}
		player.WeaponState &= ~WF_WEAPONBOBBING;
		PlayAttacking();
		weapon.bAltFire = true;
		if (stat == null)
		{
			stat = weapon.GetAltAtkState(!!player.refire);
		}
		player.SetPSprite(PSP_WEAPON, stat);
		AlertByShot(weapon);
	}

	// A shot is heard through the sectors it can reach, as far as one
	// sound-blocking line, and wakes the monsters there; a weapon marked
	// NoAlert fires unheard.
	void AlertByShot(Weapon weapon)
	{
		if (!weapon.bNoAlert)
		{
			SoundAlert(self);
		}
	}

	// A ready weapon fires while its trigger is held.
	virtual void CheckWeaponFire()
	{
		let player = self.player;
		if (player == null || player.ReadyWeapon == null || Health <= 0)
		{
			return;
		}
		// A weapon that does not fire on its own waits for the trigger to be
		// let go and pressed again, also when it came up with it held.
		if ((player.WeaponState & WF_WEAPONREADY) && (player.buttons & BT_ATTACK) &&
			(!player.attackdown || !player.ReadyWeapon.bNoAutoFire))
		{
			player.attackdown = true;
			FireWeapon(null);
		}
		else if ((player.WeaponState & WF_WEAPONREADYALT) && (player.buttons & BT_ALTATTACK))
		{
			player.attackdown = true;
			FireWeaponAlt(null);
		}
		else if (!(player.buttons & (BT_ATTACK | BT_ALTATTACK)))
		{
			player.attackdown = false;
		}
	}

	// A chosen weapon starts lowering the one in hand once that one lets it
	// go; with nothing in hand it comes up at once.
	virtual void CheckWeaponChange()
	{
		let player = self.player;
		if (player == null)
		{
			return;
		}
		if (player.ReadyWeapon == null)
		{
			if (player.PendingWeapon != WP_NOCHANGE)
			{
				BringUpWeapon();
			}
			return;
		}
		if ((player.WeaponState & WF_WEAPONSWITCHOK) || Health <= 0)
		{
			if (player.PendingWeapon != WP_NOCHANGE || Health <= 0)
			{
				player.WeaponState &= ~WF_WEAPONSWITCHOK;
				player.SetPSprite(PSP_WEAPON, player.ReadyWeapon.GetDownState());
			}
		}
	}

	// Each layer runs its tic; a layer whose caller is gone goes with it.
	virtual void TickPSprites()
	{
		let player = self.player;
		if (player == null)
		{
			return;
		}
		PSprite next;
		for (let psp = player.psprites; psp != null; psp = next)
		{
			next = psp.Next;
			if (psp.Caller == null)
			{
				psp.SetState(null);
				continue;
			}
			psp.Tick();
		}
		if (Health > 0 && player.ReadyWeapon == null && player.PendingWeapon != WP_NOCHANGE)
		{
			BringUpWeapon();
		}
	}

	// The held weapon with ammunition that the game prefers most: the
	// lowest selection order wins.
	virtual Weapon BestWeapon(Weapon except)
	{
		Weapon best = null;
		for (let item = Inv; item != null; item = item.Inv)
		{
			let weapon = Weapon(item);
			if (weapon == null || weapon == except || !weapon.CheckAmmo(Weapon.PrimaryFire, false))
			{
				continue;
			}
			if (best == null || weapon.SelectionOrder < best.SelectionOrder)
			{
				best = weapon;
			}
		}
		return best;
	}

	// The weapon to change to when the one in hand is gone or spent: the
	// best one held. The weapon in hand goes down first; with none in hand
	// the new one comes up at once. The games that prefer a weapon of one
	// ammunition type look at ammotype; the base does not.
	virtual Weapon PickNewWeapon(class<Ammo> ammotype)
	{
		let best = BestWeapon(null);
		let player = self.player;
		if (player == null || best == null)
		{
			return best;
		}
		player.PendingWeapon = best;
		if (player.ReadyWeapon != null)
		{
			player.SetPSprite(PSP_WEAPON, player.ReadyWeapon.GetDownState());
		}
		else
		{
			BringUpWeapon();
		}
		return best;
	}

	// The pawn has arrived in a new level with its player.
	virtual void Travelled() {}
	// The items a player class starts with come from its definition; the
	// base class has none.
	virtual void GiveDefaultInventory() {}
	// Deathmatch extras of a game (keys where a game needs them); the base
	// gives nothing beyond the default inventory.
	virtual void GiveDeathmatchInventory() {}
	// Items that use themselves to save a dying player belong to the games;
	// the base holds none.
	virtual void AutoUseHealth(int saveHealth) {}
	virtual void AutoUseStrifeHealth() {}

	// A new body of the player that plays here has the view limits of this
	// machine's settings; until they arrive the view cannot look up or down.
	override void PostBeginPlay()
	{
		Super.PostBeginPlay();
		if (player != null && player.mo == self)
		{
			player.SendPitchLimits();
		}
	}

	// What the player does in a tic once its command is in.
	virtual void PlayerThink()
	{
		let player = self.player;
		if (player == null)
		{
			return;
		}
		if (player.inventorytics > 0)
		{
			player.inventorytics--;
		}
		// A predicted tic is undone before the real one runs: it moves the
		// pawn and its view, but leaves alone what the undo cannot take back
		// (music, sounds, used lines, shots and the weapon layers).
		bool predicting = player.cheats & CF_PREDICTING;
		if (!predicting)
		{
			CheckMusicChange();
		}
		if (player.playerstate == PST_DEAD)
		{
			DeathThink();
			return;
		}
		// A teleport holds the body for its freeze time: no walking and no
		// sliding along walls until it has counted down.
		if (reactiontime > 0)
		{
			reactiontime--;
		}
		else if (!(player.cheats & (CF_FROZEN | CF_TOTALLYFROZEN)))
		{
			CheckPitch();
			MovePlayer();
		}
		CalcHeight();
		if (predicting)
		{
			return;
		}
		CheckEnvironment();
		CheckUse();
		CheckWeaponChange();
		CheckWeaponFire();
		CheckWeaponButtons();
		TickPSprites();
		// The pain and pickup flashes fade a step a tic.
		if (player.damagecount > 0)
		{
			player.damagecount--;
		}
		if (player.bonuscount > 0)
		{
			player.bonuscount--;
		}
	}

	// The colour of the pain flash: the one set for the damage just taken,
	// else the class's own.
	virtual Color GetPainFlash()
	{
		Color flash = GetPainFlashForType(DamageTypeReceived);
		if (flash == 0)
		{
			flash = DamageFade;
		}
		return flash;
	}

	// The command's looking up and down, a positive pitch up, within the
	// player's limits. A view told to centre levels off over a few tics;
	// where free look is not allowed the view centres and stays level.
	virtual void CheckPitch()
	{
		let player = self.player;
		if (!Level.IsFreelookAllowed() && Pitch != 0)
		{
			player.centering = true;
		}
		if (player.centering)
		{
			// Two thirds of the way each tic; the last two degrees at once.
			if (abs(Pitch) > 2)
			{
				Pitch *= 2. / 3;
			}
			else
			{
				Pitch = 0;
				player.centering = false;
			}
			return;
		}
		int look = player.cmd.pitch;
		if (look != 0 && Level.IsFreelookAllowed())
		{
			Pitch = clamp(Pitch - look * (360. / 65536), player.MinPitch, player.MaxPitch);
		}
	}

	// The command's turning and walking. On the ground the player pushes
	// itself along; in the air only the level's air control steers.
	virtual void MovePlayer()
	{
		let player = self.player;
		Angle += player.cmd.yaw * (360. / 65536);
		player.onground = pos.z <= floorz || bOnMobj || (player.cheats & CF_NOCLIP2);

		int forwardmove = player.cmd.forwardmove;
		int sidemove = player.cmd.sidemove;
		if (forwardmove == 0 && sidemove == 0)
		{
			return;
		}
		double friction, movefactor;
		[friction, movefactor] = GetFriction();
		if (!player.onground && !bNoGravity && waterlevel == 0)
		{
			movefactor *= Level.aircontrol;
		}
		// The command counts in 1/256 of the original units.
		double scale = Speed * movefactor / 256;
		if (forwardmove != 0)
		{
			Vel.XY += (cos(Angle), sin(Angle)) * (forwardmove * scale);
		}
		if (sidemove != 0)
		{
			Vel.XY += (cos(Angle - 90), sin(Angle - 90)) * (sidemove * scale);
		}
		if (!(player.cheats & CF_PREDICTING))
		{
			PlayRunning();
		}
	}

	// The eyes: how far the view bobs with the player's speed, and where it
	// sits above the feet, easing back after a landing squatted it.
	virtual void CalcHeight()
	{
		let player = self.player;
		// A quarter of the squared speed, at most 16 units.
		player.bob = min((Vel.X * Vel.X + Vel.Y * Vel.Y) * 0.25 * ViewBob, 16);
		double defaultViewHeight = ViewHeight + player.crouchviewdelta;
		if (!player.onground || (player.cheats & CF_NOCLIP2))
		{
			player.viewz = min(pos.z + player.viewheight, ceilingz - 4);
			return;
		}
		double bob = 0;
		if (ViewBobSpeed > 0)
		{
			bob = player.bob * 0.5 * sin(Level.maptime * 360. / ViewBobSpeed);
		}
		if (player.playerstate == PST_LIVE)
		{
			player.viewheight += player.deltaviewheight;
			if (player.viewheight > defaultViewHeight)
			{
				player.viewheight = defaultViewHeight;
				player.deltaviewheight = 0;
			}
			else if (player.viewheight < defaultViewHeight / 2)
			{
				player.viewheight = defaultViewHeight / 2;
				if (player.deltaviewheight <= 0)
				{
					player.deltaviewheight = 1 / 65536.;
				}
			}
			if (player.deltaviewheight != 0)
			{
				player.deltaviewheight += 0.25;
				if (player.deltaviewheight == 0)
				{
					player.deltaviewheight = 1 / 65536.;
				}
			}
		}
		player.viewz = pos.z + player.viewheight + bob;
		if (player.viewz > ceilingz - 4)
		{
			player.viewz = ceilingz - 4;
		}
		if (player.viewz < floorz + 4)
		{
			player.viewz = floorz + 4;
		}
	}

	// A dead player's view sinks to the floor and turns to face the killer;
	// a new press of use or fire asks for a new life once the delay is over.
	virtual void DeathThink()
	{
		let player = self.player;
		TickPSprites();
		player.onground = pos.z <= floorz;
		if (player.viewheight > 6)
		{
			player.viewheight -= 1;
		}
		if (player.viewheight < 6)
		{
			player.viewheight = 6;
		}
		player.deltaviewheight = 0;
		CalcHeight();

		let killer = player.attacker;
		if (killer != null && killer != self)
		{
			// The turn toward the killer, the short way round.
			double delta = VectorAngle(killer.pos.x - pos.x, killer.pos.y - pos.y) - Angle;
			delta -= 360 * floor((delta + 180) / 360);
			if (abs(delta) < 5)
			{
				Angle += delta;
				if (player.damagecount > 0)
				{
					player.damagecount--;
				}
			}
			else
			{
				Angle += delta > 0 ? 5 : -5;
			}
		}
		else if (player.damagecount > 0)
		{
			player.damagecount--;
		}
		if (player.bonuscount > 0)
		{
			player.bonuscount--;
		}

		int pressed = player.cmd.buttons & ~player.oldbuttons;
		if ((pressed & (BT_USE | BT_ATTACK)) && Level.time >= player.respawn_time)
		{
			player.playerstate = PST_REBORN;
		}
		player.oldbuttons = player.cmd.buttons;
	}

	// The weapon's sway while the player walks and the weapon is ready: it
	// swings from side to side and dips twice in a cycle of 64 tics, as far
	// as the view bobs. The frame between two tics shows the point between.
	virtual Vector2 BobWeapon(double ticfrac)
	{
		let player = self.player;
		if (player == null || player.ReadyWeapon == null || !(player.WeaponState & WF_WEAPONBOBBING) ||
			player.ReadyWeapon.bDontBob)
		{
			return (0, 0);
		}
		double bob = prevBob + (player.bob - prevBob) * ticfrac;
		double angle = 5.625 * (Level.maptime - 1 + ticfrac);
		return (bob * cos(angle), bob * abs(sin(angle)));
	}

	// A weapon drawn as a model sways the same way, moved and not turned.
	virtual Vector3, Vector3 BobWeapon3D(double ticfrac)
	{
		Vector2 sway = BobWeapon(ticfrac);
		return (sway.x, 0, sway.y), (0, 0, 0);
	}

	// The pending weapon becomes the one in the hands and starts rising
	// from the bottom of the screen; without one pending, the ready weapon
	// shows fully raised.
	virtual void BringUpWeapon()
	{
		let player = self.player;
		if (player == null)
		{
			return;
		}
		if (player.PendingWeapon == WP_NOCHANGE)
		{
			if (player.ReadyWeapon != null)
			{
				let psp = player.GetPSprite(PSP_WEAPON);
				if (psp != null)
				{
					psp.y = Weapon.WEAPONTOP;
					psp.oldy = psp.y;
					psp.SetState(player.ReadyWeapon.GetReadyState());
				}
			}
			return;
		}
		let weapon = player.PendingWeapon;
		player.PendingWeapon = WP_NOCHANGE;
		player.ReadyWeapon = weapon;
		player.refire = 0;
		if (weapon == null)
		{
			return;
		}
		if (weapon.UpSound)
		{
			A_PlaySoundEx(weapon.UpSound, "Weapon");
		}
		let psp = player.GetPSprite(PSP_WEAPON);
		if (psp != null)
		{
			psp.y = Weapon.WEAPONBOTTOM;
			psp.oldy = psp.y;
			psp.SetState(weapon.GetUpState());
		}
	}

	// A dying player's weapon goes down out of view: its lowering ends at
	// the bottom of the screen for a dead player (A_Lower), and no other
	// weapon comes up.
	virtual void DropWeapon()
	{
		let player = self.player;
		if (player == null)
		{
			return;
		}
		// A weapon that says so stays up in a dead player's hands.
		let weapon = player.ReadyWeapon;
		if (weapon != null && !weapon.bNoDeathDeselect)
		{
			player.SetPSprite(PSP_WEAPON, weapon.GetDownState());
		}
	}

	// Leaving a level: the screen flashes and the powers end; leaving the
	// hub (every level of a game without hubs is one) leaves behind what
	// may not cross into another (keys) and cuts each item down to what may
	// cross. Ammunition and armour cross in full unless their class says
	// otherwise: a player who leaves MAP01 with fifty bullets starts MAP02
	// with fifty.
	virtual void PlayerFinishLevel(int mode, int flags)
	{
		let player = self.player;
		if (player == null)
		{
			return;
		}
		player.damagecount = 0;
		player.bonuscount = 0;
		player.poisoncount = 0;
		player.extralight = 0;
		Inventory next;
		for (let item = Inv; item != null; item = next)
		{
			next = item.Inv;
			let power = Powerup(item);
			if (power != null)
			{
				power.DepleteOrDestroy();
			}
		}
		if (mode == FINISH_SameHub)
		{
			return;
		}
		for (let item = Inv; item != null; item = next)
		{
			next = item.Inv;
			if (item.InterHubAmount < 1)
			{
				item.DepleteOrDestroy();
			}
			else if (item.Amount > item.InterHubAmount)
			{
				item.Amount = item.InterHubAmount;
			}
		}
	}

	override void MarkPrecacheSounds()
	{
		Super.MarkPrecacheSounds();
		MarkPlayerSounds();
	}

	// A player reborn in a cooperative game keeps the weapon it held when
	// its new body has one of that kind.
	virtual void FilterCoopRespawnInventory(PlayerPawn oldplayer, Weapon curHeldWeapon)
	{
		let player = self.player;
		if (player == null || curHeldWeapon == null)
		{
			return;
		}
		let same = Weapon(FindInventory(curHeldWeapon.GetClass()));
		if (same != null)
		{
			player.PendingWeapon = same;
		}
	}

	// The air a player has in the lungs when surfacing or entering a level;
	// true when the player was out of air.
	virtual bool ResetAirSupply(bool playgasp = true)
	{
		let player = self.player;
		if (player == null || level == null)
		{
			return false;
		}
		bool wasdrowning = player.air_finished < level.maptime;
		player.air_finished = level.maptime + int(level.airsupply * AirCapacity);
		return wasdrowning;
	}

	// The inventory bar's selection follows the items held: the first item
	// of the bar picked up while none is selected becomes the selection, and
	// one that leaves hands it to the next item of the bar.
	override void AddInventory(Inventory item)
	{
		Super.AddInventory(item);
		if (item != null && item.Owner == self && item.bInvBar && InvSel == null)
		{
			InvSel = item;
		}
	}

	override void RemoveInventory(Inventory item)
	{
		if (item != null && item == InvSel)
		{
			InvNext();
			if (InvSel == item)
			{
				InvSel = null;
			}
		}
		Super.RemoveInventory(item);
	}

	// A player held still by a freeze uses nothing.
	override bool UseInventory(Inventory item)
	{
		if (player != null && (player.cheats & CF_TOTALLYFROZEN))
		{
			return false;
		}
		return Super.UseInventory(item);
	}

	// The use-all command: every held item but the weapons and the puzzle
	// pieces, which belong to their own keys and places.
	virtual void UseAll()
	{
		Array<Inventory> items;
		for (let item = Inv; item != null; item = item.Inv)
		{
			if (!(item is "Weapon") && !(item is "PuzzleItem"))
			{
				items.Push(Inventory(item));
			}
		}
		// A use may take items out of the chain: the list was read first.
		for (int i = 0; i < items.Size(); i++)
		{
			if (items[i] != null && items[i].Owner == self)
			{
				UseInventory(items[i]);
			}
		}
	}

	// Weapon choice by slot number: the held weapons of the slot from the
	// last towards the first, starting below the one in hand when it
	// belongs to the slot.
	virtual Weapon PickWeapon(int slot, bool checkammo)
	{
		let player = self.player;
		if (player == null)
		{
			return null;
		}
		int count = player.weapons.SlotSize(slot);
		if (count <= 0)
		{
			return player.ReadyWeapon;
		}
		int start = count - 1;
		if (player.ReadyWeapon != null)
		{
			bool found;
			int readySlot, readyIndex;
			[found, readySlot, readyIndex] = player.weapons.LocateWeapon(player.ReadyWeapon.GetClass());
			if (found && readySlot == slot)
			{
				start = readyIndex - 1;
			}
		}
		for (int i = 0; i < count; i++)
		{
			int index = ((start - i) % count + count) % count;
			let weapon = Weapon(FindInventory(player.weapons.GetWeapon(slot, index)));
			if (weapon != null)
			{
				return weapon;
			}
		}
		return player.ReadyWeapon;
	}

	virtual Weapon PickNextWeapon()
	{
		return PickNeighbourWeapon(1);
	}

	virtual Weapon PickPrevWeapon()
	{
		return PickNeighbourWeapon(-1);
	}

	// The next held weapon in slot order from the one in hand, wrapping
	// round; the one in hand when nothing else is held.
	Weapon PickNeighbourWeapon(int step)
	{
		let player = self.player;
		if (player == null)
		{
			return null;
		}
		Array<class<Weapon> > order;
		for (int slot = 1; slot <= MAXWEAPONSLOTS; slot++)
		{
			int slotNumber = slot % MAXWEAPONSLOTS;
			int count = player.weapons.SlotSize(slotNumber);
			for (int index = 0; index < count; index++)
			{
				order.Push(player.weapons.GetWeapon(slotNumber, index));
			}
		}
		int total = order.Size();
		if (total == 0)
		{
			return player.ReadyWeapon;
		}
		int current = player.ReadyWeapon != null ? order.Find(player.ReadyWeapon.GetClass()) : total;
		if (current >= total)
		{
			current = step > 0 ? total - 1 : 0;
		}
		for (int i = 1; i <= total; i++)
		{
			int index = ((current + i * step) % total + total) % total;
			let weapon = Weapon(FindInventory(order[index]));
			if (weapon != null)
			{
				return weapon;
			}
		}
		return player.ReadyWeapon;
	}

	// The inventory bar's selection moves to the next or the previous item
	// of the bar held, wrapping round.
	virtual void InvNext()
	{
		Inventory first = Inventory.FirstOnBar(Inv);
		if (first == null)
		{
			InvSel = null;
			return;
		}
		let next = InvSel != null && InvSel.Owner == self ? Inventory.FirstOnBar(InvSel.Inv) : null;
		InvSel = next != null ? next : first;
	}

	virtual void InvPrev()
	{
		Inventory previous = null;
		Inventory last = null;
		for (let item = Inventory.FirstOnBar(Inv); item != null; item = Inventory.FirstOnBar(item.Inv))
		{
			if (item == InvSel && last != null)
			{
				previous = last;
			}
			last = item;
		}
		InvSel = previous != null ? previous : last;
	}

	// The flechette the player throws: the class's own kind, when held.
	virtual Inventory GetFlechetteItem()
	{
		if (FlechetteType == null)
		{
			return null;
		}
		let item = FindInventory(FlechetteType);
		return item != null && item.Amount > 0 ? item : null;
	}

	// The give cheat: "all", or one group of items ("health", "backpack",
	// "ammo", "armor", "keys", "weapons"), or the item class of that name,
	// given as touching one would give it.
	virtual void CheatGive(String name, int amount)
	{
		let player = self.player;
		if (player == null || player.mo != self || Health <= 0)
		{
			return;
		}
		bool giveall = name ~== "all" || name ~== "everything";
		if (giveall || name ~== "health")
		{
			Health = amount > 0 ? Health + amount : GetMaxHealth(true);
			player.health = Health;
			if (!giveall)
			{
				return;
			}
		}
		if (giveall || name ~== "backpack")
		{
			for (int i = 0; i < AllActorClasses.Size(); i++)
			{
				let type = (class<Ammo>)(AllActorClasses[i]);
				if (type != null && type.GetParentClass() == "Ammo")
				{
					let item = HeldAmmo(type);
					let defaults = GetDefaultByType(type);
					item.MaxAmount = max(item.MaxAmount, defaults.BackpackMaxAmount);
					item.Amount = min(item.Amount + defaults.BackpackAmount, item.MaxAmount);
				}
			}
			if (!giveall)
			{
				return;
			}
		}
		if (giveall || name ~== "ammo")
		{
			for (int i = 0; i < AllActorClasses.Size(); i++)
			{
				let type = (class<Ammo>)(AllActorClasses[i]);
				if (type != null && type.GetParentClass() == "Ammo")
				{
					let item = HeldAmmo(type);
					item.Amount = item.MaxAmount;
				}
			}
			if (!giveall)
			{
				return;
			}
		}
		if (giveall || name ~== "armor")
		{
			// The best armour of the games: as much and as strong as the
			// blue armour.
			let armor = BasicArmorPickup(Spawn("BasicArmorPickup", Pos, NO_REPLACE));
			if (armor != null)
			{
				armor.ClearCounters();
				armor.SaveAmount = 100 * deh.BlueAC;
				armor.SavePercent = 50;
				if (!armor.CallTryPickup(self))
				{
					armor.Destroy();
				}
			}
			if (!giveall)
			{
				return;
			}
		}
		if (giveall || name ~== "keys")
		{
			GiveEveryOwnItem("Key");
			if (!giveall)
			{
				return;
			}
		}
		if (giveall || name ~== "weapons")
		{
			GiveEveryOwnItem("Weapon", true);
			return;
		}
		Name itemName = name;
		class<Inventory> type = itemName;
		if (type == null)
		{
			Console.Printf("Unknown item \"%s\"", name);
			return;
		}
		GiveInventory(type, amount > 0 ? amount : 1, true);
	}

	// The ammunition of a kind the player holds, given empty when missing.
	private Ammo HeldAmmo(class<Ammo> type)
	{
		let item = Ammo(FindInventory(type));
		if (item == null)
		{
			item = Ammo(Spawn(type, Pos, NO_REPLACE));
			item.Amount = 0;
			item.AttachToOwner(self);
		}
		return item;
	}

	// One of every class below base that has a look of its own: the
	// classes that only group others share their base's spawn state.
	// The weapons cheat leaves out the weapons that ask it to.
	private void GiveEveryOwnItem(class<Inventory> base, bool weaponCheat = false)
	{
		let baseSpawn = GetDefaultByType(base).SpawnState;
		for (int i = 0; i < AllActorClasses.Size(); i++)
		{
			let type = (class<Inventory>)(AllActorClasses[i]);
			if (type == null || type == base || !DerivesFrom(type, base) || GetDefaultByType(type).SpawnState == baseSpawn
				|| FindInventory(type) != null)
			{
				continue;
			}
			let weaponType = (class<Weapon>)(type);
			if (weaponCheat && weaponType != null && GetDefaultByType(weaponType).bCheatNotWeapon)
			{
				continue;
			}
			GiveInventory(type, 1, true);
		}
	}

	// The take cheat: "all", one group of items ("health", "backpack",
	// "ammo", "keys", "weapons"), or the items of the named class.
	virtual void CheatTake(String name, int amount)
	{
		let player = self.player;
		if (player == null || player.mo != self)
		{
			return;
		}
		bool takeall = name ~== "all" || name ~== "everything";
		if (!takeall && name ~== "health")
		{
			if (amount > 0 && Health > amount)
			{
				Health -= amount;
				player.health = Health;
			}
			else
			{
				CheatSuicide();
			}
			return;
		}
		if (takeall || name ~== "backpack" || name ~== "ammo")
		{
			bool backpack = name ~== "backpack";
			Inventory next;
			for (let item = Inv; item != null; item = next)
			{
				next = item.Inv;
				let ammo = Ammo(item);
				if (ammo == null)
				{
					continue;
				}
				if (backpack)
				{
					// Back to the capacity without a backpack.
					ammo.MaxAmount = GetDefaultByType(ammo.GetClass()).MaxAmount;
					ammo.Amount = min(ammo.Amount, ammo.MaxAmount);
				}
				else
				{
					ammo.Amount = 0;
				}
			}
			if (!takeall)
			{
				return;
			}
		}
		if (takeall || name ~== "keys")
		{
			TakeEveryItem("Key");
			if (!takeall)
			{
				return;
			}
		}
		if (takeall || name ~== "weapons")
		{
			CheatTakeWeaps();
			return;
		}
		Name itemName = name;
		class<Inventory> type = itemName;
		if (type == null)
		{
			Console.Printf("Unknown item \"%s\"", name);
			return;
		}
		let held = FindInventory(type);
		if (held != null)
		{
			TakeInventory(type, amount > 0 ? amount : held.Amount);
		}
	}

	private static bool DerivesFrom(class<Object> type, class<Object> base)
	{
		for (class<Object> ancestor = type; ancestor != null; ancestor = ancestor.GetParentClass())
		{
			if (ancestor == base)
			{
				return true;
			}
		}
		return false;
	}

	private void TakeEveryItem(class<Inventory> base)
	{
		Inventory next;
		for (let item = Inv; item != null; item = next)
		{
			next = item.Inv;
			if (DerivesFrom(item.GetClass(), base))
			{
				item.DepleteOrDestroy();
			}
		}
	}

	// Sets the amount of the named item, taking it for 0 or less and giving
	// it when missing; beyondMax lets the amount pass the item's maximum.
	virtual void CheatTakeInv(String name, int amount, bool beyondMax)
	{
		let player = self.player;
		if (player == null || player.mo != self)
		{
			return;
		}
		Name itemName = name;
		class<Inventory> type = itemName;
		if (type == null)
		{
			Console.Printf("Unknown item \"%s\"", name);
			return;
		}
		let item = FindInventory(type);
		if (amount <= 0)
		{
			if (item != null)
			{
				item.DepleteOrDestroy();
			}
			return;
		}
		if (item == null)
		{
			GiveInventory(type, 1, true);
			item = FindInventory(type);
			if (item == null)
			{
				return;
			}
		}
		item.Amount = beyondMax || item.MaxAmount <= 0 ? amount : min(amount, item.MaxAmount);
	}

	// Every weapon leaves the player, and nothing is in hand or on the way.
	virtual void CheatTakeWeaps()
	{
		let player = self.player;
		if (player == null || player.mo != self)
		{
			return;
		}
		player.ReadyWeapon = null;
		player.PendingWeapon = WP_NOCHANGE;
		TakeEveryItem("Weapon");
	}

	// The message the morph cheat prints; players cannot change shape until
	// the morph rules exist.
	virtual String CheatMorph(class<PlayerPawn> morphClass, bool quickundo)
	{
		return "Morphing is not available";
	}

	virtual int GetMaxHealth(bool withupgrades = false) const
	{
		int health = MaxHealth > 0 ? MaxHealth : GetSpawnHealth();
		return withupgrades ? health + BonusHealth : health;
	}

	virtual String GetPortrait()
	{
		return Portrait;
	}

	Default
	{
		// Whole breaths: the level's air supply is counted in them.
		Player.AirCapacity 1;
		// Pain flashes the view red.
		Player.DamageScreenColor "ff 00 00";
		Player.ViewHeight 41;
		Player.ViewBob 1;
		Player.ViewBobSpeed 20;
		Player.UseRange 64;
		Player.AttackZOffset 8;
		Player.JumpZ 8;
		Player.GruntSpeed 12;
		Health 100;
		Radius 16;
		Height 56;
		Mass 100;
		PainChance 255;
		// A new body moves at once; only a teleport freezes it.
		ReactionTime 0;
		Speed 1;
		Player.ForwardMove 1, 1;
		Player.SideMove 1, 1;
		// Falls this fast make it scream; never on the ground.
		Player.FallingScreamSpeed 35, 40;
		// A body that blocks and can be shot.
		+SOLID
		+SHOOTABLE
		// It walks off ledges of any height, picks up what it touches,
		// slides along walls and steps over and under other things.
		+DROPOFF
		+PICKUP
		+SLIDESONWALLS
		+CANPASS
		// It presses wall switches by walking into them, dips into liquid
		// floors, is pushed by wind and currents, and kills what stands on
		// the spot it teleports to.
		+CANPUSHWALLS
		+FLOORCLIP
		+WINDTHRUST
		+TELESTOMP
		// Deathmatch starts are for it, monster-blocking lines are not.
		+NOTDMATCH
		+NOBLOCKMONST
		// On the players' side: a level with deathmatch starts moves every
		// unfriendly pawn to one of them, even in a game for one.
		+FRIENDLY
	}
}

class DoomPlayer : PlayerPawn
{
	// A new marine: fists, the pistol in hand and fifty bullets, and an
	// armour record for the pickups to fill.
	override void GiveDefaultInventory()
	{
		if (player == null)
		{
			return;
		}
		BasicArmor.WornBy(self);
		// The starting weapons bring no ammunition of their own: the marine
		// starts with exactly the bullets given here.
		for (int i = 0; i < 2; i++)
		{
			let weapon = Weapon(Spawn(i == 0 ? "Fist" : "Pistol"));
			if (weapon != null)
			{
				weapon.AmmoGive1 = 0;
				weapon.AttachToOwner(self);
			}
		}
		GiveInventory("Clip", 50);
		let pistol = Weapon(FindInventory("Pistol"));
		if (pistol != null)
		{
			// The spawn takes the pending weapon as the one in hand and
			// raises it.
			player.ReadyWeapon = pistol;
			player.PendingWeapon = pistol;
		}
	}

	Default
	{
		Speed 1;
		Health 100;
		Radius 16;
		Height 56;
		Mass 100;
		PainChance 255;
		Player.DisplayName "Marine";
		Player.ColorRange 112, 127;
		Player.WeaponSlot 1, "Fist", "Chainsaw";
		Player.WeaponSlot 2, "Pistol";
		Player.WeaponSlot 3, "Shotgun", "SuperShotgun";
		Player.WeaponSlot 4, "Chaingun";
		Player.WeaponSlot 5, "RocketLauncher";
		Player.WeaponSlot 6, "PlasmaRifle";
		Player.WeaponSlot 7, "BFG9000";
	}

	States
	{
	Spawn:
		PLAY A -1;
		Loop;
	See:
		PLAY ABCD 4;
		Loop;
	Missile:
		PLAY E 12;
		Goto Spawn;
	Melee:
		PLAY F 6 Bright;
		Goto Missile;
	Pain:
		PLAY G 4;
		PLAY G 4 A_Pain;
		Goto Spawn;
	Death:
		PLAY H 10;
		PLAY I 10 A_PlayerScream;
		PLAY J 10 A_Fall;
		PLAY KLM 10;
		PLAY N -1;
		Stop;
	XDeath:
		PLAY O 5;
		PLAY P 5 A_XScream;
		PLAY Q 5 A_Fall;
		PLAY RSTUV 5;
		PLAY W -1;
		Stop;
	}
}
