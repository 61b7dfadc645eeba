#pragma once
// The translations that map scripts add while a level runs, saved with the
// level: the tables loaded from the game data are rebuilt identically before
// a level document is read, these are not.

class FSerializer;

// Writes or reads "translations", the map scripts' tables, and
// "usertranslations", the tables scripts added; the former come back at
// their positions, the latter wait for RemapUserTranslation.
void StaticSerializeTranslations(FSerializer& arc);
// Forgets the script-added tables read last.
void StaticClearSerializeTranslationsData();
// The id a script-added table saved under id has after reading; any other id
// as it is.
int RemapUserTranslation(int id);
