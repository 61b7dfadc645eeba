#include "simulation/movement/contact_calls.h"

FContactCalls ContactCalls;
