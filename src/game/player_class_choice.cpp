#include "game/player_class_choice.h"

int PlayerClassChoice[8];
