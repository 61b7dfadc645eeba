// Compiled only to build the precompiled GoogleTest header the test programs
// share.
