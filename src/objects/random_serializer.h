#pragma once
// The named generators' streams in a savegame: the game's seed, then for every
// named game-side generator its name's checksum, output index and state
// words. Unnamed and client-side generators are not saved; loading reseeds
// every generator first, so those restart from the saved seed.

class FSerializer;

void StaticWriteRNGState(FSerializer& arc);
// Entries whose checksum matches no generator are skipped; an index outside
// the state block reads as a used-up block, and extra state words are ignored.
void StaticReadRNGState(FSerializer& arc);
