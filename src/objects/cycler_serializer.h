#pragma once
// A cycler in a savegame: its bounds, phase and wave shape as one object.

class FCycler;
class FSerializer;

FSerializer& Serialize(FSerializer& arc, const char* key, FCycler& cycler, FCycler* defaults);
