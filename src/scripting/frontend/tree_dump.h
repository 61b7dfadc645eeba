#pragma once
// The syntax tree as text: nested parenthesised lists with a keyword per node
// type, wrapped at 200 columns. Written for "-dumpast".

#include "scripting/frontend/syntax_tree.h"
#include "utility/fstring.h"

// The dump of the list that starts at root; "nil" for an empty unit.
FString FNX_PrintAST(FNX_TreeNode* root);
