#pragma once
// A pawn's inventory as the net commands reach it.

class AActor;

// Calls the pawn's script method "UseAll".
void P_UseAllInventory(AActor* pawn);
// Uses or drops the item of the pawn's inventory with that id.
bool P_UseInventory(AActor* pawn, int itemId);
void P_DropInventory(AActor* pawn, int itemId, int amount);
