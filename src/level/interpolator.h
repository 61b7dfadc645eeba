#pragma once
// The level's running interpolations, chained through their entries from
// Head. The play ticker takes each tic's values first thing in the tic; the
// frame interpolates around drawing and restores afterwards.

class DInterpolation;
class FSerializer;

struct FInterpolator
{
	DInterpolation* Head = nullptr;
	// The map holds interpolated values that RestoreInterpolations puts back.
	bool didInterpolate = false;

	void AddInterpolation(DInterpolation* interpolation);
	void RemoveInterpolation(DInterpolation* interpolation);
	void UpdateInterpolations();
	void DoInterpolations(double fraction);
	void RestoreInterpolations();
	// Destroys them all: the level's data go, or a savegame replaces them.
	void ClearInterpolations();
	int CountInterpolations() const;
	// The object with the single key "head". Reading drops every
	// interpolation whose map part is missing; the level loads on.
	void Serialize(FSerializer& arc, const char* key);
};
