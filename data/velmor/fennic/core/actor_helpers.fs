// Actor helpers that compute or look up more than they change: angles,
// distances and offsets seen across portals, the view position, damage,
// freezing and class relations, sounds compared before they start, and the
// steps of movement, attacks and monster chasing that scripts call one by one.

extend class Actor
{
	// Angles in degrees, normalised to -180 (included) to 180 (excluded).
	native clearscope static double deltaangle(double ang1, double ang2);
	native clearscope static double absangle(double ang1, double ang2);
	native clearscope static double Normalize180(double ang);
	native clearscope static Vector2 AngleToVector(double angle, double length = 1);
	native clearscope static Vector2 RotateVector(Vector2 vec, double angle);

	// Distances and directions to another actor, seen from this actor's
	// portal group.
	native clearscope double Distance2DSquared(Actor other) const;
	native clearscope double Distance3DSquared(Actor other) const;
	native clearscope double Distance2D(Actor other) const;
	native clearscope double Distance3D(Actor other) const;
	// The tics to reach other at speed, at least 1.
	native clearscope double DistanceBySpeed(Actor other, double speed) const;
	native clearscope double AngleTo(Actor target, bool absolute = false) const;
	native clearscope double PitchFromVel() const;
	native clearscope Vector2 Vec2To(Actor other) const;
	native clearscope Vector3 Vec3To(Actor other) const;
	native clearscope Vector2 Vec2Angle(double length, double angle, bool absolute = false) const;
	native clearscope Vector3 Vec3Angle(double length, double angle, double z = 0, bool absolute = false) const;
	native clearscope Vector2 Vec2Offset(double x, double y, bool absolute = false) const;
	native clearscope Vector3 Vec2OffsetZ(double x, double y, double atz, bool absolute = false) const;
	native clearscope Vector3 Vec3Offset(double x, double y, double z, bool absolute = false) const;
	native clearscope Vector3 PosRelative(Sector sec) const;

	// A speed or angle of 1e37 takes the actor's own.
	native void VelFromAngle(double speed = 1e37, double angle = 1e37);
	native void Vel3DFromAngle(double speed, double angle, double pitch);
	native void Thrust(double speed = 1e37, double angle = 1e37);
	native void ClearInterpolation();
	native void ClearFOVInterpolation();
	native clearscope double GetBobOffset(double ticfrac = 0) const;
	native clearscope double GetGravity() const;
	// Flags below 0 keep the ones set before.
	native void SetViewPos(Vector3 offset, int flags = -1);

	// Damage, counters, freezing and classes.
	native void SetDamage(int dmg);
	native void RestoreDamage();
	native clearscope bool IsZeroDamage() const;
	native clearscope int PlayerNumber() const;
	native void SetFriendPlayer(PlayerInfo player);
	native void ClearBounce();
	// The default damage when the item class has no damage factors.
	native clearscope static int ApplyDamageFactors(class<Actor> itemcls, Name damagetype, int damage, int defdamage);
	native void A_RestoreSpecialPosition();
	native void SetIdle(bool nofunction = false);
	native clearscope DropItem GetDropItems() const;
	native clearscope static double GetDefaultSpeed(class<Actor> type);
	native clearscope TerrainDef GetFloorTerrain() const;
	native void RemoveFromHash();
	native clearscope bool isFrozen() const;
	native clearscope static int GetSpriteIndex(Name sprt);
	native clearscope static class<Actor> GetReplacement(class<Actor> cls);
	native clearscope static class<Actor> GetReplacee(class<Actor> cls);
	native void CopyBloodColor(Actor other);

	// Sounds on the actor's slots; nothing starts when whattoplay plays the
	// same sound as checkagainst.
	native void A_StopSound(int slot = 4);
	native void A_StartSoundIfNotSame(sound whattoplay, sound checkagainst, int slot = 4, int flags = 0, double volume = 1.0, double attenuation = 1.0, double pitch = 0.0, double startTime = 0.0);
	native clearscope bool IsActorPlayingSound(int channel, sound snd = "") const;

	// Movement, attacks and monsters.
	native bool CheckFor3DFloorHit(double z, bool trigger);
	native bool CheckFor3DCeilingHit(double z, bool trigger);
	native bool BouncePlane(SecPlane plane, bool is3DFloor = false);
	native void PlayBounceSound(bool onfloor, double volume = 1.0);
	native void DrawSplash(int count, double angle, int kind);
	// A trace from offsetz above the actor's feet (moved forward and sideways
	// by the offsets) along angle and pitch; data, when given, receives what
	// it hit.
	native bool LineTrace(double angle, double distance, double pitch, int flags = 0, double offsetz = 0, double offsetforward = 0, double offsetside = 0, FLineTraceData data = null);
	// The caller always fires: the record's source becomes this actor.
	native void RailAttack(FRailParams p);
	native void GiveSecret(bool printmsg = true, bool playsound = true);
	native bool, Actor, double PerformShadowChecks(Actor other, Vector3 pos);
	// Bit 1: the blocking line did something, bit 2: another touched line.
	native int CheckMonsterUseSpecials(Line blocking = null);
	native void A_FastChase();
	native void A_ExtChase(bool usemelee, bool usemissile, bool playactive = true, bool nightmarefast = false);
}

extend class PlayerPawn
{
	native clearscope static String GetPrintableDisplayName(class<Actor> cls);
}
