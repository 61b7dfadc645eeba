#pragma once
// Key locks (LOCKDEFS): which keys open which locks and the messages shown
// when they do not.

// Reads the LOCKDEFS lumps. The lock reader arrives with the key
// definitions; until then no lock is defined and nothing is read.
void P_InitKeyMessages();
