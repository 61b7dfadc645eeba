#include "session/session_state.h"

int paused = 0;
bool netgame = false;
bool pauseext = false;
int SaveVersion = 0;
