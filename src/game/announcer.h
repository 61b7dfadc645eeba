#pragma once
// The deathmatch announcer. It has no voices of its own yet: every call
// answers that it took nothing, so the caller prints its own message.

class AActor;

// True when the announcer printed its own message for the kill.
bool AnnounceKill(AActor* killer, AActor* killee);
bool AnnounceTelefrag(AActor* killer, AActor* killee);
bool AnnounceSpree(AActor* who);
bool AnnounceSpreeLoss(AActor* who);
bool AnnounceMultikill(AActor* who);
