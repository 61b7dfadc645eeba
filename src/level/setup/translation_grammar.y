// Grammar of the line translation language. The build turns it into the
// parser with lemon (src/level/CMakeLists.txt); translation_grammar.cpp
// compiles the generated parser as C++.

%include {
#include "level/setup/translation_actions.h"
}

%name XlatParse
%token_prefix XLAT_
%token_type {FParseToken}
%extra_argument {FParseContext* context}
// A deeper stack than the statements need; a lump that nests expressions
// deeper loses the statement and the parser starts over.
%stack_size 100
%stack_overflow {}
%syntax_error { context->PrintError("syntax error"); }

%left OR.
%left XOR.
%left AND.
%left MINUS PLUS.
%left MULTIPLY DIVIDE MODULUS.
%left NEG.
// A ";" after "lineflag n & v" ends the mask statement instead of closing
// "n & v" as one expression.
%left SEMICOLON.

// Tokens the tokenizer makes that no statement takes; the lump walker handles
// include and its string.
%token FLOATVAL STRING INCLUDE.

%type exp {int}
%type tagexpr {XlatExpression}
%type special_arg {XlatArgument}
%type special_args {XlatArguments}
%type multi_special_arg {XlatArguments}
%type boom_selector {int}
%type boom_op {int}
%type boom_args {XlatRuleValue}
%type arg_list {XlatRuleValue}
%type list_val {XlatListPair}

main ::= translation_unit.

translation_unit ::= .
translation_unit ::= translation_unit external_declaration.

external_declaration ::= define_statement.
external_declaration ::= enum_statement.
external_declaration ::= linetype_declaration.
external_declaration ::= boom_declaration.
external_declaration ::= sector_declaration.
external_declaration ::= lineflag_declaration.
external_declaration ::= sector_bitmask.
external_declaration ::= maxlinespecial_def.

// Constant expressions, folded as they are read.
exp(A) ::= NUM(B). { A = B.val; }
exp(A) ::= exp(B) PLUS exp(C). { A = XlatWrap(int64_t(B) + C); }
exp(A) ::= exp(B) MINUS exp(C). { A = XlatWrap(int64_t(B) - C); }
exp(A) ::= exp(B) MULTIPLY exp(C). { A = XlatWrap(int64_t(B) * C); }
exp(A) ::= exp(B) DIVIDE exp(C). { A = XlatDivide(context, B, C, false); }
exp(A) ::= exp(B) MODULUS exp(C). { A = XlatDivide(context, B, C, true); }
exp(A) ::= exp(B) OR exp(C). { A = B | C; }
exp(A) ::= exp(B) AND exp(C). { A = B & C; }
exp(A) ::= exp(B) XOR exp(C). { A = B ^ C; }
exp(A) ::= MINUS exp(B). [NEG] { A = XlatWrap(-int64_t(B)); }
exp(A) ::= LPAREN exp(B) RPAREN. { A = B; }

define_statement ::= DEFINE SYM(A) LPAREN exp(B) RPAREN. { context->AddSym(A.sym, B); }

enum_statement ::= enum_open enum_list RBRACE.
enum_open ::= ENUM LBRACE. { context->EnumCounter = 0; }
enum_list ::= .
enum_list ::= single_enum.
enum_list ::= enum_list COMMA single_enum.
single_enum ::= SYM(A). { context->AddSym(A.sym, context->EnumCounter++); }
single_enum ::= SYM(A) EQUALS exp(B). { context->AddSym(A.sym, B); context->EnumCounter = B + 1; }

// Argument expressions: compiled into the translator's node store, and
// folded to a constant afterwards when they do not read the tag.
tagexpr(A) ::= NUM(B). { A = XlatConstantNode(context, B.val); }
tagexpr(A) ::= TAG. { A = XlatTagNode(context); }
tagexpr(A) ::= tagexpr(B) PLUS tagexpr(C). { A = XlatOperatorNode(context, XEXP_Add, B, C); }
tagexpr(A) ::= tagexpr(B) MINUS tagexpr(C). { A = XlatOperatorNode(context, XEXP_Sub, B, C); }
tagexpr(A) ::= tagexpr(B) MULTIPLY tagexpr(C). { A = XlatOperatorNode(context, XEXP_Mul, B, C); }
tagexpr(A) ::= tagexpr(B) DIVIDE tagexpr(C). { A = XlatOperatorNode(context, XEXP_Div, B, C); }
tagexpr(A) ::= tagexpr(B) MODULUS tagexpr(C). { A = XlatOperatorNode(context, XEXP_Mod, B, C); }
tagexpr(A) ::= tagexpr(B) OR tagexpr(C). { A = XlatOperatorNode(context, XEXP_Or, B, C); }
tagexpr(A) ::= tagexpr(B) AND tagexpr(C). { A = XlatOperatorNode(context, XEXP_And, B, C); }
tagexpr(A) ::= tagexpr(B) XOR tagexpr(C). { A = XlatOperatorNode(context, XEXP_Xor, B, C); }
tagexpr(A) ::= MINUS tagexpr(B). [NEG] { A = XlatNegateNode(context, B); }
tagexpr(A) ::= LPAREN tagexpr(B) RPAREN. { A = B; }

special_arg(A) ::= tagexpr(B). { A = XlatClassifyArgument(context, B); }

special_args(A) ::= . { A = XlatArguments{}; }
special_args(A) ::= multi_special_arg(B). { A = B; }

multi_special_arg(A) ::= special_arg(B). { A = XlatArguments{}; XlatAddArgument(context, A, B); }
multi_special_arg(A) ::= multi_special_arg(B) COMMA special_arg(C). { A = B; XlatAddArgument(context, A, C); }

linetype_start(A) ::= exp(B) EQUALS. { A = B; context->CurrentLineType = B; }
%type linetype_start {int}

linetype_declaration ::= linetype_start(A) exp(B) COMMA exp(C) LPAREN special_args(D) RPAREN.
{
	XlatStoreLineType(context, A, B, C, D);
}
linetype_declaration ::= linetype_start exp COMMA SYM(S) LPAREN special_args RPAREN.
{
	Printf(PRINT_HIGH, "%s, line %d: %s is undefined\n", XlatText(context->LumpName), context->LineNumber, S.sym);
	context->CurrentLineType = -1;
}

boom_start(A) ::= LBRACKET(L) exp(B) RBRACKET LPAREN exp(C) COMMA exp(D) RPAREN LBRACE.
{
	A = XlatRangeHead{ B, C, D, L.line };
	context->PendingRules.Clear();
}
%type boom_start {XlatRangeHead}

boom_declaration ::= boom_start(A) boom_body RBRACE. { XlatStoreRange(context, A); }

boom_body ::= .
boom_body ::= boom_body boom_line.

boom_line ::= boom_selector(A) boom_op(B) boom_args(C).
{
	XlatAddRule(context, A, B != 0, C);
}

boom_selector(A) ::= FLAGS. { A = 4; }
boom_selector(A) ::= ARG2. { A = 0; }
boom_selector(A) ::= ARG3. { A = 1; }
boom_selector(A) ::= ARG4. { A = 2; }
boom_selector(A) ::= ARG5. { A = 3; }

boom_op(A) ::= EQUALS. { A = 0; }
boom_op(A) ::= OR_EQUAL. { A = 1; }

boom_args(A) ::= exp(B). { A = XlatRuleValue{}; A.Constant = B; }
boom_args(A) ::= exp(B) LBRACKET arg_list(C) RBRACKET. { A = C; A.Mask = B; }

arg_list(A) ::= list_val(B). { A = XlatRuleValue{}; XlatAddListPair(context, A, B); }
arg_list(A) ::= arg_list(B) COMMA list_val(C). { A = B; XlatAddListPair(context, A, C); }

list_val(A) ::= exp(B) COLON exp(C). { A = XlatListPair{ B, C }; }

sector_declaration ::= SECTOR exp(A) EQUALS exp(B) SEMICOLON. { XlatStoreSectorType(context, A, B, true); }
sector_declaration ::= SECTOR exp(A) EQUALS exp(B) NOBITMASK SEMICOLON. { XlatStoreSectorType(context, A, B, false); }
sector_declaration ::= SECTOR exp EQUALS SYM(A) SEMICOLON. { Printf(PRINT_HIGH, "Unknown constant '%s'\n", A.sym); }

sector_bitmask ::= SECTOR BITMASK exp(A) SEMICOLON. { context->Output->SectorRules.Push({ A, 0, 0 }); }
sector_bitmask ::= SECTOR BITMASK exp(A) CLEAR SEMICOLON. { context->Output->SectorRules.Push({ A, 0, 1 }); }
sector_bitmask ::= SECTOR BITMASK exp(A) LSHASSIGN exp(B) SEMICOLON. { context->Output->SectorRules.Push({ A, 1, B }); }
sector_bitmask ::= SECTOR BITMASK exp(A) RSHASSIGN exp(B) SEMICOLON. { context->Output->SectorRules.Push({ A, -1, B }); }

lineflag_declaration ::= LINEFLAG exp(A) EQUALS exp(B) SEMICOLON. { XlatStoreLineFlag(context, A, B, false); }
lineflag_declaration ::= LINEFLAG exp(A) AND exp(B) SEMICOLON. { XlatStoreLineFlag(context, A, B, true); }

maxlinespecial_def ::= MAXLINESPECIAL EQUALS exp(A) SEMICOLON. { XlatSetMaxLineSpecial(context, A); }
