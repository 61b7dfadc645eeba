// The automap: the engine's map view over the game, drawn by the status
// bar's owner when the player opens it.

class AutomapBase native ui
{
}

class Automap : AutomapBase native
{
}
