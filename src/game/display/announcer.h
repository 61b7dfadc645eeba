#pragma once
// The deathmatch announcer: colourful obituaries and short voice lines at the
// start of a level, for kills, telefrags, lost killing sprees and multi-kills,
// switched on by cl_bbannounce. Each Announce call answers whether it took
// the event over, so that the caller leaves out its own message.

#include "console/cvars.h"
#include "world/world_hooks.h"

class AActor;

// Speaks one voice lump, unless another line was spoken less than
// ANNOUNCE_SPACING tics ago.
void DoVoiceAnnounce(const char* sound);

// A level starts: forgets the last line and, in deathmatch, greets.
void AnnounceGameStart();

// True when the announcer printed its own obituary for the kill. The killee
// is a player's pawn; the killer is absent (killed by the world) or a
// player's pawn too.
bool AnnounceKill(AActor* killer, AActor* killee);
// The same for a telefrag: both must be players' pawns. One reported without
// a killer stays silent, so that the obituary code prints its own.
bool AnnounceTelefrag(AActor* killer, AActor* killee);
// Always false: the caller shows its own spree message.
bool AnnounceSpree(AActor* who);
// Always false; may speak a line for the shown player's lost spree.
bool AnnounceSpreeLoss(AActor* who);
// Always false; may speak a line for the shown player's multi-kill.
bool AnnounceMultikill(AActor* who);

// Tics between the starts of two voice lines.
constexpr int ANNOUNCE_SPACING = 5;

// A deathmatch kill message: the announcer's line for it, or its text over
// the view.
void ShowKillMessage(EKillMessage kind, const char* label, AActor* victim, AActor* killer);

EXTERN_CVAR(Bool, cl_bbannounce)
