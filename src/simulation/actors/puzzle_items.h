#pragma once
// Using a puzzle item on what lies ahead.

class AActor;

// Uses the puzzle item of type itemtype on the first actor or line ahead of
// the user that waits for it (special 129 with that type): its script runs
// and the special is spent. False when nothing took the item.
bool P_UsePuzzleItem(AActor* user, int itemtype);
