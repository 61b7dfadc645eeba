#pragma once
// The translations that map scripts add while a level runs, saved with the
// level: the tables loaded from the game data are rebuilt identically before
// a level document is read, these are not.

class FSerializer;

// Writes or reads "translations": each script-added table by its position,
// its colours and palette indices; a table equal to one written before in
// the same document is written as a reference to that one.
void StaticSerializeTranslations(FSerializer& arc);
// Forgets the tables written so far, which the references above point to.
void StaticClearSerializeTranslationsData();
