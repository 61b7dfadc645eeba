#pragma once
// Turning a monster toward another actor before it attacks, with the aim
// error that shadowy targets cause.

class AActor;

enum : int
{
	FACE_BOTTOM = 0x1,
	FACE_MIDDLE = 0x2,
	FACE_TOP = 0x4,
};

void A_Face(AActor* self, AActor* other, double max_turn = 0, double max_pitch = 270, double ang_offset = 0,
	double pitch_offset = 0, int flags = 0, double z_add = 0);
void A_FaceTarget(AActor* self);
// The classic monster railgun: aim behind a running target and fire.
void A_MonsterRail(AActor* self);
