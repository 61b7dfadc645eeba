// The Fennic grammar, turned into a table-driven LALR(1) parser by lemon at
// build time. Terminal numbers are fixed by the %token list below (1 to 161,
// "error" 162): the token map of the parser driver and the expected-token
// list of syntax errors depend on them.

%name FNXParse
%token_prefix FNX_TK_
%token_type {FNXToken}
%extra_argument {FNXParseState* stat}
%start_symbol main
// Deep enough for any script a person writes; a unit that nests deeper is
// refused with a counted error instead of growing the stack without bound.
// Only nesting that grows the stack counts here (parentheses, prefix
// operators, blocks): a chain of left-associative operators is reduced as it
// is read, however long, so the passes over the tree keep a nesting limit
// of their own.
%stack_size 4096

%include {
#include "scripting/frontend/grammar_support.h"

static TArray<int> ExpectedTokens(int stateno);
}

%token
	EQ MULEQ DIVEQ MODEQ ADDEQ SUBEQ LSHEQ RSHEQ ANDEQ OREQ XOREQ URSHEQ
	QUESTION COLON
	OROR ANDAND EQEQ NEQ APPROXEQ
	LT GT LTEQ GTEQ LTGTEQ IS
	DOTDOT OR XOR AND LSH RSH URSH
	SUB ADD MUL DIV MOD CROSSPROD DOTPROD POW
	UNARY
	INCR DECR DOT LPAREN LBRACKET SCOPE
	EOF
	SEMICOLON COMMA
	INCLUDE EXTEND CLASS IDENTIFIER ABSTRACT FINAL NATIVE UI PLAY REPLACES VERSION
	STRCONST RPAREN SEALED ACTION DEFAULT COLOR LBRACE RBRACE MIXIN PROPERTY FLAGDEF
	INTCONST INTERNAL STRUCT CLEARSCOPE UNSAFE CONST ENUM STATES
	NWS STOP WAIT FAIL LOOP GOTO SUPER BRIGHT FAST SLOW NODELAY CANRAISE OFFSET LIGHT
	SBYTE BYTE SHORT USHORT
	INT UINT BOOL FLOAT DOUBLE VECTOR2 VECTOR3
	VECTOR4
	NAME SOUND STATE LET ATSIGN READONLY STRING MAP MAPITERATOR ARRAY VOID
	RESERVED118 RESERVED119 RESERVED120 RESERVED121
	FUNCTION RBRACKET DEPRECATED STATIC PRIVATE PROTECTED LATENT META TRANSIENT VIRTUAL OVERRIDE VARARG VIRTUALSCOPE ELLIPSIS
	IN OUT OPTIONAL TILDE BANG SIZEOF ALIGNOF
	UINTCONST FLOATCONST NAMECONST FALSE TRUE NULLPTR STATICCONST
	CONTINUE BREAK RETURN DO FOR FOREACH WHILE UNTIL IF ELSE SWITCH CASE
	.
// Named here so that the error symbol is the first one after the terminals.
%type error {int}

%right EQ MULEQ DIVEQ MODEQ ADDEQ SUBEQ LSHEQ RSHEQ ANDEQ OREQ XOREQ URSHEQ.
%right QUESTION COLON.
%left OROR.
%left ANDAND.
%left EQEQ NEQ APPROXEQ.
%left LT GT LTEQ GTEQ LTGTEQ IS.
%left DOTDOT.
%left OR.
%left XOR.
%left AND.
%left LSH RSH URSH.
%left SUB ADD.
%left MUL DIV MOD CROSSPROD DOTPROD.
%left POW.
%right UNARY INCR DECR.
%left DOT LPAREN LBRACKET.
%left SCOPE.
// Only to bind "else" to the nearest "if".
%nonassoc IF.
%nonassoc ELSE.

%fallback IDENTIFIER
	DEFAULT COLOR PROPERTY
	SBYTE BYTE SHORT USHORT INT UINT BOOL FLOAT DOUBLE VECTOR2 VECTOR3 VECTOR4 NAME SOUND STATE
	STRING MAP MAPITERATOR ARRAY VOID RESERVED118 RESERVED119 RESERVED120 RESERVED121.

%syntax_error { ReportSyntaxError(stat, yymajor, ExpectedTokens(yypParser->yytos->stateno)); }
%stack_overflow { ReportStackOverflow(stat); }
%parse_accept { DPrintf(4, "Input accepted\n"); }
%parse_failure { stat->InputDropped = true; }

%code {
// Every terminal with an entry of its own in the state's row of the action
// table, in terminal order.
static TArray<int> ExpectedTokens(int stateno)
{
	TArray<int> expected;
	if (stateno > YY_MAX_SHIFT)
	{
		return expected;
	}
	for (int token = 1; token < YYNTOKEN; token++)
	{
		int index = yy_shift_ofst[stateno] + token;
		if (index >= 0 && index < int(YY_NLOOKAHEAD) && yy_lookahead[index] == token)
		{
			expected.Push(token);
		}
	}
	return expected;
}
}

main ::= translation_unit(A). { stat->TopNode = A; DPrintf(4, "Parse complete\n"); }

%type translation_unit {FNX_TreeNode*}
translation_unit(X) ::= . { X = nullptr; }
translation_unit(X) ::= translation_unit(A) external_declaration(B). { X = AppendOrStart(A, B); }
translation_unit(X) ::= error. { X = nullptr; }
translation_unit(X) ::= translation_unit(A) EOF. { X = A; }

%type external_declaration {FNX_TreeNode*}
external_declaration(X) ::= mixin_definition(A). { X = A; }
external_declaration(X) ::= class_definition(A). { X = A; }
external_declaration(X) ::= struct_def(A). { X = A; }
external_declaration(X) ::= enum_def(A). { X = A; }
external_declaration(X) ::= const_def(A). { X = A; }
external_declaration(X) ::= include_def. { X = nullptr; }

include_def ::= INCLUDE string_constant(A). { AddInclude(A); }

/************ Classes ************/

%type class_definition {FNX_Class*}
class_definition(X) ::= class_head(A) class_body(B). { A->Body = B; X = A; }

%type class_head {FNX_Class*}
class_head(X) ::= EXTEND(T) CLASS IDENTIFIER(A).
{
	auto* head = NewNode<FNX_Class>(stat, NT_Class, T);
	head->NodeName = A.Name();
	head->Flags = FNX_Extension;
	X = head;
}
class_head(X) ::= CLASS(T) IDENTIFIER(A) class_ancestry(B) class_flags(C).
{
	auto* head = NewNode<FNX_Class>(stat, NT_Class, T);
	head->NodeName = A.Name();
	head->ParentName = B;
	head->Flags = C.Flags;
	head->Replaces = C.Replaces;
	head->Sealed = C.Sealed;
	head->Version = C.Version.Get();
	X = head;
}

%type class_ancestry {FNX_Identifier*}
class_ancestry(X) ::= . { X = nullptr; }
class_ancestry(X) ::= COLON dottable_id(A). { X = A; }

%type class_flags {ClassFlagsBlock}
class_flags(X) ::= . { X = ClassFlagsBlock{}; }
class_flags(X) ::= class_flags(A) ABSTRACT. { X = A; X.Flags |= FNX_Abstract; }
class_flags(X) ::= class_flags(A) FINAL. { X = A; X.Flags |= FNX_Final; }
class_flags(X) ::= class_flags(A) NATIVE. { X = A; X.Flags |= FNX_Native; }
class_flags(X) ::= class_flags(A) UI. { X = A; X.Flags |= FNX_UIFlag; }
class_flags(X) ::= class_flags(A) PLAY. { X = A; X.Flags |= FNX_Play; }
class_flags(X) ::= class_flags(A) REPLACES dottable_id(B). { X = A; X.Replaces = B; }
class_flags(X) ::= class_flags(A) VERSION LPAREN STRCONST(C) RPAREN. { X = A; X.Flags |= FNX_Version; X.Version.Set(C); }
class_flags(X) ::= class_flags(A) SEALED LPAREN identifier_list(B) RPAREN. { X = A; X.Flags |= FNX_Sealed; X.Sealed = B; }

%type dottable_id {FNX_Identifier*}
dottable_id(X) ::= IDENTIFIER(A). { X = NewIdentifier(stat, A, A.Name()); }
dottable_id(X) ::= dottable_id(A) DOT IDENTIFIER(B). { AppendTreeNodeSibling(A, NewIdentifier(stat, B, B.Name())); X = A; }
dottable_id(X) ::= dottable_id(A) DOT DEFAULT(B). { AppendTreeNodeSibling(A, NewIdentifier(stat, B, NAME_Default)); X = A; }
dottable_id(X) ::= dottable_id(A) DOT COLOR(B). { AppendTreeNodeSibling(A, NewIdentifier(stat, B, NAME_Color)); X = A; }
dottable_id(X) ::= ACTION(A). { X = NewIdentifier(stat, A, NAME_Action); }

%type class_body {FNX_TreeNode*}
class_body(X) ::= SEMICOLON class_innards(A) EOF. { X = A; }
class_body(X) ::= LBRACE class_innards(A) RBRACE. { X = A; }

%type class_innards {FNX_TreeNode*}
class_innards(X) ::= . { X = nullptr; }
class_innards(X) ::= class_innards(A) class_member(B). { X = AppendOrStart(A, B); }

%type class_member {FNX_TreeNode*}
class_member(X) ::= declarator(A). { X = A; }
class_member(X) ::= mixin_statement(A). { X = A; }
class_member(X) ::= enum_def(A). { X = A; }
class_member(X) ::= struct_def(A). { X = A; }
class_member(X) ::= states_def(A). { X = A; }
class_member(X) ::= default_def(A). { X = A; }
class_member(X) ::= const_def(A). { X = A; }
class_member(X) ::= property_def(A). { X = A; }
class_member(X) ::= flag_def(A). { X = A; }
class_member(X) ::= staticarray_statement(A). { X = A; }

%type mixin_statement {FNX_MixinStmt*}
mixin_statement(X) ::= MIXIN(T) IDENTIFIER(A) SEMICOLON.
{
	auto* node = NewNode<FNX_MixinStmt>(stat, NT_MixinStmt, T);
	node->MixinName = A.Name();
	X = node;
}

%type property_def {FNX_Property*}
property_def(X) ::= PROPERTY(T) IDENTIFIER(A) COLON identifier_list(B) SEMICOLON.
{
	auto* node = NewNode<FNX_Property>(stat, NT_Property, T);
	node->NodeName = A.Name();
	node->Body = B;
	X = node;
}

%type flag_def {FNX_FlagDef*}
flag_def(X) ::= FLAGDEF(T) IDENTIFIER(A) COLON IDENTIFIER(B) COMMA INTCONST(C) SEMICOLON.
{
	auto* node = NewNode<FNX_FlagDef>(stat, NT_FlagDef, T);
	node->NodeName = A.Name();
	node->RefName = B.Name();
	node->BitValue = C.Int;
	X = node;
}
flag_def(X) ::= FLAGDEF(T) INTERNAL IDENTIFIER(A) COLON IDENTIFIER(B) COMMA INTCONST(C) SEMICOLON.
{
	auto* node = NewNode<FNX_FlagDef>(stat, NT_FlagDef, T);
	node->NodeName = A.Name();
	node->RefName = B.Name();
	node->BitValue = C.Int + 0x10000;
	X = node;
}

%type identifier_list {FNX_Identifier*}
identifier_list(X) ::= IDENTIFIER(A). { X = NewIdentifier(stat, A, A.Name()); }
identifier_list(X) ::= identifier_list(A) COMMA IDENTIFIER(B). { AppendTreeNodeSibling(A, NewIdentifier(stat, B, B.Name())); X = A; }

/************ Mixins ************/

%type mixin_definition {FNX_MixinDef*}
mixin_definition(X) ::= MIXIN(T) CLASS IDENTIFIER(A) LBRACE mixin_class_body(B) RBRACE.
{
	auto* node = NewNode<FNX_MixinDef>(stat, NT_MixinDef, T);
	node->NodeName = A.Name();
	node->Body = B;
	node->MixinType = FNX_Mixin_Class;
	X = node;
}

%type mixin_class_body {FNX_TreeNode*}
mixin_class_body(X) ::= . { X = nullptr; }
mixin_class_body(X) ::= mixin_class_body(A) mixin_class_member(B). { X = AppendOrStart(A, B); }

%type mixin_class_member {FNX_TreeNode*}
mixin_class_member(X) ::= declarator(A). { X = A; }
mixin_class_member(X) ::= enum_def(A). { X = A; }
mixin_class_member(X) ::= struct_def(A). { X = A; }
mixin_class_member(X) ::= states_def(A). { X = A; }
mixin_class_member(X) ::= default_def(A). { X = A; }
mixin_class_member(X) ::= const_def(A). { X = A; }
mixin_class_member(X) ::= property_def(A). { X = A; }
mixin_class_member(X) ::= flag_def(A). { X = A; }
mixin_class_member(X) ::= staticarray_statement(A). { X = A; }

/************ Structs ************/

%type struct_def {FNX_Struct*}
struct_def(X) ::= STRUCT(T) IDENTIFIER(A) struct_flags(S) LBRACE opt_struct_body(B) RBRACE opt_semicolon.
{
	auto* node = NewNode<FNX_Struct>(stat, NT_Struct, T);
	node->NodeName = A.Name();
	node->Flags = S.Flags;
	node->Body = B;
	node->Version = S.Version.Get();
	X = node;
}
struct_def(X) ::= EXTEND(T) STRUCT IDENTIFIER(A) LBRACE opt_struct_body(B) RBRACE opt_semicolon.
{
	auto* node = NewNode<FNX_Struct>(stat, NT_Struct, T);
	node->NodeName = A.Name();
	node->Flags = FNX_Extension;
	node->Body = B;
	X = node;
}

%type struct_flags {ClassFlagsBlock}
struct_flags(X) ::= . { X = ClassFlagsBlock{}; }
struct_flags(X) ::= struct_flags(A) UI. { X = A; X.Flags |= FNX_UIFlag; }
struct_flags(X) ::= struct_flags(A) PLAY. { X = A; X.Flags |= FNX_Play; }
struct_flags(X) ::= struct_flags(A) CLEARSCOPE. { X = A; X.Flags |= FNX_ClearScope; }
struct_flags(X) ::= struct_flags(A) NATIVE. { X = A; X.Flags |= FNX_Native; }
struct_flags(X) ::= struct_flags(A) UNSAFE LPAREN INTERNAL RPAREN. { X = A; X.Flags |= FNX_Unsafe; }
struct_flags(X) ::= struct_flags(A) VERSION LPAREN STRCONST(C) RPAREN. { X = A; X.Flags |= FNX_Version; X.Version.Set(C); }

%type opt_struct_body {FNX_TreeNode*}
opt_struct_body(X) ::= . { X = nullptr; }
opt_struct_body(X) ::= error. { X = nullptr; }
opt_struct_body(X) ::= struct_body(A). { X = A; }

%type struct_body {FNX_TreeNode*}
struct_body(X) ::= struct_member(A). { X = A; }
struct_body(X) ::= struct_body(A) struct_member(B). { X = AppendOrStart(A, B); }

%type struct_member {FNX_TreeNode*}
struct_member(X) ::= declarator(A). { X = A; }
struct_member(X) ::= enum_def(A). { X = A; }
struct_member(X) ::= const_def(A). { X = A; }
struct_member(X) ::= staticarray_statement(A). { X = A; }
struct_member(X) ::= flag_def(A). { X = A; }

opt_semicolon ::= .
opt_semicolon ::= SEMICOLON.

opt_comma ::= .
opt_comma ::= COMMA.

/************ Constants and enums ************/

%type const_def {FNX_ConstantDef*}
const_def(X) ::= CONST(T) IDENTIFIER(A) EQ expr(B) SEMICOLON.
{
	auto* node = NewNode<FNX_ConstantDef>(stat, NT_ConstantDef, T);
	node->NodeName = A.Name();
	node->Value = B;
	X = node;
}

%type enum_def {FNX_Enum*}
enum_def(X) ::= ENUM(T) IDENTIFIER(A) enum_type(B) LBRACE opt_enum_list(C) RBRACE(E) opt_semicolon.
{
	X = FinishEnum(stat, T, A.Name(), B, C, E);
}

%type enum_type {int}
enum_type(X) ::= . { X = FNX_IntAuto; }
enum_type(X) ::= COLON int_type(A). { X = A.Int; }

%type opt_enum_list {FNX_ConstantDef*}
opt_enum_list(X) ::= . { X = nullptr; }
opt_enum_list(X) ::= enum_list(A) opt_comma. { X = A; }

%type enum_list {FNX_ConstantDef*}
enum_list(X) ::= error. { X = nullptr; }
enum_list(X) ::= enumerator(A). { X = A; }
enum_list(X) ::= enum_list(A) COMMA enumerator(B). { X = AppendOrStart(A, B); }

%type enumerator {FNX_ConstantDef*}
enumerator(X) ::= IDENTIFIER(A).
{
	auto* node = NewNode<FNX_ConstantDef>(stat, NT_ConstantDef, A);
	node->NodeName = A.Name();
	X = node;
}
enumerator(X) ::= IDENTIFIER(A) EQ expr(B).
{
	auto* node = NewNode<FNX_ConstantDef>(stat, NT_ConstantDef, A);
	node->NodeName = A.Name();
	node->Value = B;
	X = node;
}

/************ States ************/

%type states_def {FNX_States*}
states_def(X) ::= STATES(T) states_opts(B) scanner_mode LBRACE states_body(A) RBRACE.
{
	auto* node = NewNode<FNX_States>(stat, NT_States, T);
	node->Body = A;
	node->Flags = B;
	X = node;
}

%type states_opts {FNX_Identifier*}
states_opts(X) ::= . { X = nullptr; }
states_opts(X) ::= LPAREN identifier_list(A) RPAREN. { X = A; }

// Reduced once the token after it is the lookahead: the sprite and frame
// words that follow are read under the state rules.
scanner_mode ::= .
{
	if (stat->sc != nullptr)
	{
		stat->sc->SetStateMode(true);
	}
}

%type states_body {FNX_TreeNode*}
states_body(X) ::= . { X = nullptr; }
states_body(X) ::= error. { X = nullptr; }
states_body(X) ::= states_body(A) state_line(B). { X = AppendOrStart(A, B); }
states_body(X) ::= states_body(A) state_label(B). { X = AppendOrStart(A, B); }
states_body(X) ::= states_body(A) state_flow(B). { X = AppendOrStart(A, B); }

%type state_label {FNX_StateLabel*}
state_label(X) ::= NWS(A) COLON.
{
	auto* node = NewNode<FNX_StateLabel>(stat, NT_StateLabel, A);
	node->Label = A.Name();
	X = node;
}

%type state_flow {FNX_StatePart*}
state_flow(X) ::= state_flow_type(A) scanner_mode SEMICOLON. { X = A; }

%type state_flow_type {FNX_StatePart*}
state_flow_type(X) ::= STOP(A). { X = NewNode<FNX_StateStop>(stat, NT_StateStop, A); }
state_flow_type(X) ::= WAIT(A). { X = NewNode<FNX_StateWait>(stat, NT_StateWait, A); }
state_flow_type(X) ::= FAIL(A). { X = NewNode<FNX_StateFail>(stat, NT_StateFail, A); }
state_flow_type(X) ::= LOOP(A). { X = NewNode<FNX_StateLoop>(stat, NT_StateLoop, A); }
state_flow_type(X) ::= GOTO(T) dottable_id(A) state_goto_offset(B).
{
	auto* node = NewNode<FNX_StateGoto>(stat, NT_StateGoto, T);
	node->Label = A;
	node->Offset = B;
	X = node;
}
state_flow_type(X) ::= GOTO(T) IDENTIFIER(C) SCOPE dottable_id(A) state_goto_offset(B).
{
	auto* node = NewNode<FNX_StateGoto>(stat, NT_StateGoto, T);
	node->Qualifier = NewIdentifier(stat, C, C.Name());
	node->Label = A;
	node->Offset = B;
	X = node;
}
state_flow_type(X) ::= GOTO(T) SUPER(C) SCOPE dottable_id(A) state_goto_offset(B).
{
	auto* node = NewNode<FNX_StateGoto>(stat, NT_StateGoto, T);
	node->Qualifier = NewIdentifier(stat, C, NAME_Super);
	node->Label = A;
	node->Offset = B;
	X = node;
}

%type state_goto_offset {FNX_Expression*}
state_goto_offset(X) ::= . { X = nullptr; }
state_goto_offset(X) ::= ADD expr(A). { X = A; }

%type state_line {FNX_StateLine*}
state_line(X) ::= NWS(A) NWS(B) expr(E) state_opts(C) state_action(D).
{
	auto* line = NewNode<FNX_StateLine>(stat, NT_StateLine, A);
	line->Sprite = stat->Strings.Alloc(A.Name().GetChars());
	line->Frames = stat->Strings.Alloc(B.Name().GetChars());
	line->Duration = E;
	line->StateFlags = C.Flags;
	line->Offset = C.Offset;
	line->Lights = C.Lights;
	line->Action = D;
	X = line;
}

%type state_opts {StateOptionsBlock}
state_opts(X) ::= . { X = StateOptionsBlock{}; }
state_opts(X) ::= state_opts(A) BRIGHT. { X = A; X.Flags |= STATE_Bright; }
state_opts(X) ::= state_opts(A) FAST. { X = A; X.Flags |= STATE_Fast; }
state_opts(X) ::= state_opts(A) SLOW. { X = A; X.Flags |= STATE_Slow; }
state_opts(X) ::= state_opts(A) NODELAY. { X = A; X.Flags |= STATE_NoDelay; }
state_opts(X) ::= state_opts(A) CANRAISE. { X = A; X.Flags |= STATE_CanRaise; }
state_opts(X) ::= state_opts(A) OFFSET LPAREN expr(B) COMMA expr(C) RPAREN.
{
	X = A;
	X.Offset = Need(B);
	AppendTreeNodeSibling(B, Need(C));
}
state_opts(X) ::= state_opts(A) LIGHT LPAREN light_list(B) RPAREN. { X = A; X.Lights = B; }

%type light_list {FNX_ExprConstant*}
light_list(X) ::= STRCONST(A). { X = NewStringConstant(stat, A); }
light_list(X) ::= light_list(A) COMMA STRCONST(B). { AppendTreeNodeSibling(A, NewStringConstant(stat, B)); X = A; }

%type state_action {FNX_TreeNode*}
state_action(X) ::= LBRACE(T) statement_list(A) scanner_mode RBRACE.
{
	auto* body = NewNode<FNX_CompoundStmt>(stat, NT_CompoundStmt, T);
	body->Content = A;
	X = body;
}
state_action(X) ::= LBRACE scanner_mode RBRACE. { X = nullptr; }
state_action(X) ::= LBRACE error scanner_mode RBRACE. { X = nullptr; }
state_action(X) ::= state_call(A) scanner_mode SEMICOLON. { X = A; }

%type state_call {FNX_ExprFuncCall*}
state_call(X) ::= . { X = nullptr; }
state_call(X) ::= IDENTIFIER(A) state_call_params(B).
{
	auto* call = NewNode<FNX_ExprFuncCall>(stat, NT_ExprFuncCall, A);
	call->Operation = PEX_FuncCall;
	call->Function = NewExprID(stat, A);
	call->Parameters = B;
	X = call;
}

%type state_call_params {FNX_FuncParm*}
state_call_params(X) ::= . { X = nullptr; }
state_call_params(X) ::= LPAREN func_expr_list(A) RPAREN. { X = A; }

/************ Default blocks ************/

%type default_def {FNX_Default*}
default_def(X) ::= DEFAULT(T) LBRACE RBRACE. { X = NewNode<FNX_Default>(stat, NT_Default, T); }
default_def(X) ::= DEFAULT(T) LBRACE default_statement_list(A) RBRACE.
{
	auto* node = NewNode<FNX_Default>(stat, NT_Default, T);
	node->Content = A;
	X = node;
}
default_def(X) ::= DEFAULT(T) LBRACE error RBRACE. { X = NewNode<FNX_Default>(stat, NT_Default, T); }

%type default_statement_list {FNX_TreeNode*}
default_statement_list(X) ::= default_statement(A). { X = A; }
default_statement_list(X) ::= default_statement_list(A) default_statement(B). { X = AppendOrStart(A, B); }

%type default_statement {FNX_TreeNode*}
default_statement(X) ::= SEMICOLON. { X = nullptr; }
default_statement(X) ::= error SEMICOLON. { X = nullptr; }
default_statement(X) ::= property_statement(A). { X = A; }
default_statement(X) ::= flag_statement(A). { X = A; }

%type flag_statement {FNX_FlagStmt*}
flag_statement(X) ::= ADD(T) dottable_id(A).
{
	auto* node = NewNode<FNX_FlagStmt>(stat, NT_FlagStmt, T);
	node->set = true;
	node->name = A;
	X = node;
}
flag_statement(X) ::= SUB(T) dottable_id(A).
{
	auto* node = NewNode<FNX_FlagStmt>(stat, NT_FlagStmt, T);
	node->set = false;
	node->name = A;
	X = node;
}

%type property_statement {FNX_PropertyStmt*}
property_statement(X) ::= dottable_id(A) expr_list(B) SEMICOLON.
{
	auto* node = NewNode<FNX_PropertyStmt>(stat, NT_PropertyStmt, A);
	node->Prop = A;
	node->Values = B;
	X = node;
}
property_statement(X) ::= dottable_id(A) SEMICOLON.
{
	auto* node = NewNode<FNX_PropertyStmt>(stat, NT_PropertyStmt, A);
	node->Prop = A;
	X = node;
}

/************ Types ************/

%type int_type {FNXToken}
int_type(X) ::= SBYTE(T). { X = BuiltinToken(T, FNX_SInt8); }
int_type(X) ::= BYTE(T). { X = BuiltinToken(T, FNX_UInt8); }
int_type(X) ::= SHORT(T). { X = BuiltinToken(T, FNX_SInt16); }
int_type(X) ::= USHORT(T). { X = BuiltinToken(T, FNX_UInt16); }
int_type(X) ::= INT(T). { X = BuiltinToken(T, FNX_SInt32); }
int_type(X) ::= UINT(T). { X = BuiltinToken(T, FNX_UInt32); }

%type type_name1 {FNXToken}
type_name1(X) ::= BOOL(T). { X = BuiltinToken(T, FNX_Bool); }
type_name1(X) ::= int_type(A). { X = A; }
type_name1(X) ::= FLOAT(T). { X = BuiltinToken(T, FNX_FloatAuto); }
type_name1(X) ::= DOUBLE(T). { X = BuiltinToken(T, FNX_Float64); }
type_name1(X) ::= VECTOR2(T). { X = BuiltinToken(T, FNX_Vector2); }
type_name1(X) ::= VECTOR3(T). { X = BuiltinToken(T, FNX_Vector3); }
type_name1(X) ::= VECTOR4(T). { X = BuiltinToken(T, FNX_Vector4); }
type_name1(X) ::= NAME(T). { X = BuiltinToken(T, FNX_Name); }
type_name1(X) ::= SOUND(T). { X = BuiltinToken(T, FNX_Sound); }
type_name1(X) ::= STATE(T). { X = BuiltinToken(T, FNX_State); }
type_name1(X) ::= COLOR(T). { X = BuiltinToken(T, FNX_Color); }
type_name1(X) ::= LET(T). { X = BuiltinToken(T, FNX_Let); }

%type type_name {FNX_Type*}
type_name(X) ::= type_name1(A). { X = NewBasicType(stat, A, A.Int, nullptr, false); }
type_name(X) ::= IDENTIFIER(A). { X = NewBasicType(stat, A, FNX_UserType, NewIdentifier(stat, A, A.Name()), false); }
type_name(X) ::= ATSIGN(T) IDENTIFIER(A). { X = NewBasicType(stat, T, FNX_NativeType, NewIdentifier(stat, A, A.Name()), false); }
type_name(X) ::= READONLY(T) LT IDENTIFIER(A) GT. { X = NewBasicType(stat, T, FNX_UserType, NewIdentifier(stat, A, A.Name()), true); }
type_name(X) ::= READONLY(T) LT ATSIGN IDENTIFIER(A) GT. { X = NewBasicType(stat, T, FNX_NativeType, NewIdentifier(stat, A, A.Name()), true); }
type_name(X) ::= DOT(T) dottable_id(A). { X = NewBasicType(stat, T, FNX_UserType, A, false); }

%type aggregate_open {FNX_Type*}
aggregate_open(X) ::= MAP(T) LT type_or_array(A) COMMA type_or_array(B).
{
	auto* map = NewNode<FNX_MapType>(stat, NT_MapType, T);
	map->KeyType = A;
	map->ValueType = B;
	X = map;
}
aggregate_open(X) ::= MAPITERATOR(T) LT type_or_array(A) COMMA type_or_array(B).
{
	auto* map = NewNode<FNX_MapIteratorType>(stat, NT_MapIteratorType, T);
	map->KeyType = A;
	map->ValueType = B;
	X = map;
}
aggregate_open(X) ::= ARRAY(T) LT type_or_array(A).
{
	auto* array = NewNode<FNX_DynArrayType>(stat, NT_DynArrayType, T);
	array->ElementType = A;
	X = array;
}
aggregate_open(X) ::= func_ptr_open(A). { X = A; }
aggregate_open(X) ::= CLASS(T) LT dottable_id(A).
{
	auto* cls = NewNode<FNX_ClassType>(stat, NT_ClassType, T);
	cls->Restriction = A;
	X = cls;
}

%type aggregate_type {FNX_Type*}
aggregate_type(X) ::= aggregate_open(A) GT. { X = A; }
aggregate_type(X) ::= MAP(T) LT type_or_array(A) COMMA aggregate_open(B) RSH(R).
{
	CheckDoubleClose(stat, R);
	auto* map = NewNode<FNX_MapType>(stat, NT_MapType, T);
	map->KeyType = A;
	map->ValueType = B;
	X = map;
}
aggregate_type(X) ::= MAPITERATOR(T) LT type_or_array(A) COMMA aggregate_open(B) RSH(R).
{
	CheckDoubleClose(stat, R);
	auto* map = NewNode<FNX_MapIteratorType>(stat, NT_MapIteratorType, T);
	map->KeyType = A;
	map->ValueType = B;
	X = map;
}
aggregate_type(X) ::= ARRAY(T) LT aggregate_open(A) RSH(R).
{
	CheckDoubleClose(stat, R);
	auto* array = NewNode<FNX_DynArrayType>(stat, NT_DynArrayType, T);
	array->ElementType = A;
	X = array;
}
aggregate_type(X) ::= CLASS(T). { X = NewNode<FNX_ClassType>(stat, NT_ClassType, T); }

%type func_ptr_open {FNX_FuncPtrType*}
func_ptr_open(X) ::= FUNCTION(T) LT func_ptr_scope(S) type_list_or_void(R) LPAREN func_ptr_params(P) RPAREN.
{
	auto* fn = NewNode<FNX_FuncPtrType>(stat, NT_FuncPtrType, T);
	fn->Scope = S;
	fn->RetType = R;
	fn->Params = P;
	X = fn;
}
func_ptr_open(X) ::= FUNCTION(T) LT VOID.
{
	auto* fn = NewNode<FNX_FuncPtrType>(stat, NT_FuncPtrType, T);
	fn->Scope = -1;
	X = fn;
}

%type func_ptr_scope {int}
func_ptr_scope(X) ::= UI. { X = FNX_UIFlag; }
func_ptr_scope(X) ::= PLAY. { X = FNX_Play; }
func_ptr_scope(X) ::= CLEARSCOPE. { X = FNX_ClearScope; }

%type func_ptr_params {FNX_FuncPtrParamDecl*}
func_ptr_params(X) ::= . { X = nullptr; }
func_ptr_params(X) ::= VOID. { X = nullptr; }
func_ptr_params(X) ::= func_ptr_param_list(A). { X = A; }

%type func_ptr_param_list {FNX_FuncPtrParamDecl*}
func_ptr_param_list(X) ::= func_ptr_param(A). { X = A; }
func_ptr_param_list(X) ::= func_ptr_param_list(A) COMMA func_ptr_param(B). { AppendTreeNodeSibling(A, B); X = A; }

%type func_ptr_param {FNX_FuncPtrParamDecl*}
func_ptr_param(X) ::= func_param_flags(A) type(B).
{
	auto* param = NewNode<FNX_FuncPtrParamDecl>(stat, NT_FuncPtrParamDecl, B);
	param->Type = B;
	param->Flags = A;
	X = param;
}
func_ptr_param(X) ::= func_param_flags(A) type(B) AND.
{
	auto* param = NewNode<FNX_FuncPtrParamDecl>(stat, NT_FuncPtrParamDecl, B);
	param->Type = B;
	param->Flags = A | FNX_ParamOut;
	X = param;
}

%type type {FNX_Type*}
type(X) ::= type_name(A). { X = A; }
type(X) ::= aggregate_type(A). { X = A; }

%type type_or_array {FNX_Type*}
type_or_array(X) ::= type(A). { X = A; }
type_or_array(X) ::= type(A) array_size(B). { A->ArraySize = B; X = A; }

%type type_list {FNX_Type*}
type_list(X) ::= type_or_array(A). { X = A; }
type_list(X) ::= type_list(A) COMMA type_or_array(B). { AppendTreeNodeSibling(A, B); X = A; }

%type type_list_or_void {FNX_Type*}
type_list_or_void(X) ::= VOID. { X = nullptr; }
type_list_or_void(X) ::= type_list(A). { X = A; }

%type array_size_expr {FNX_Expression*}
array_size_expr(X) ::= LBRACKET(T) opt_expr(A) RBRACKET.
{
	if (A == nullptr)
	{
		auto* empty = NewNode<FNX_Expression>(stat, NT_Expression, T);
		empty->Operation = PEX_Nil;
		X = empty;
	}
	else
	{
		X = A;
	}
}

%type array_size {FNX_Expression*}
array_size(X) ::= array_size_expr(A). { X = A; }
array_size(X) ::= array_size(A) array_size_expr(B). { AppendTreeNodeSibling(A, B); X = A; }

/************ Declarations ************/

%type declarator {FNX_Declarator*}
declarator(X) ::= decl_flags(A) type_list_or_void(B) variables_or_function(C).
{
	X = FinishDeclarator(stat, A, B, C);
}

%type variables_or_function {DeclaratorRest}
variables_or_function(X) ::= IDENTIFIER(A) LPAREN func_params(B) RPAREN func_const(C) opt_func_body(D).
{
	auto* decl = NewNode<FNX_FuncDeclarator>(stat, NT_FuncDeclarator, A);
	decl->Name = A.Name();
	decl->Params = B;
	decl->Flags = C;
	decl->Body = D;
	X = DeclaratorRest{nullptr, decl, A.SourceLoc};
}
variables_or_function(X) ::= variable_list(A) SEMICOLON. { X = DeclaratorRest{A, nullptr, A->SourceLoc}; }
variables_or_function(X) ::= error SEMICOLON(T). { X = DeclaratorRest{nullptr, nullptr, T.SourceLoc}; }

%type variable_list {FNX_VarName*}
variable_list(X) ::= variable_name(A). { X = A; }
variable_list(X) ::= variable_list(A) COMMA variable_name(B). { AppendTreeNodeSibling(A, B); X = A; }

%type variable_name {FNX_VarName*}
variable_name(X) ::= IDENTIFIER(A).
{
	auto* var = NewNode<FNX_VarName>(stat, NT_VarName, A);
	var->Name = A.Name();
	X = var;
}
variable_name(X) ::= IDENTIFIER(A) array_size(B).
{
	auto* var = NewNode<FNX_VarName>(stat, NT_VarName, A);
	var->Name = A.Name();
	var->ArraySize = B;
	X = var;
}

%type decl_flags {FNX_DeclFlags*}
decl_flags(X) ::= . { X = nullptr; }
decl_flags(X) ::= decl_flags(A) decl_flag(B). { X = AddDeclFlag(stat, A, B, B.Int); }
decl_flags(X) ::= decl_flags(A) ACTION(T) states_opts(B).
{
	X = AddDeclFlag(stat, A, T, FNX_Action);
	X->Id = B;
}
decl_flags(X) ::= decl_flags(A) DEPRECATED(T) LPAREN STRCONST(B) opt_deprecation_message(C) RPAREN.
{
	X = AddDeclFlag(stat, A, T, FNX_Deprecated);
	X->Version = ParseVersionText(B.String->GetChars());
	X->DeprecationMessage = C;
}
decl_flags(X) ::= decl_flags(A) VERSION(T) LPAREN STRCONST(B) RPAREN.
{
	X = AddDeclFlag(stat, A, T, FNX_Version);
	X->Version = ParseVersionText(B.String->GetChars());
}

%type opt_deprecation_message {FString*}
opt_deprecation_message(X) ::= . { X = nullptr; }
opt_deprecation_message(X) ::= COMMA STRCONST(A). { X = A.String; }

%type decl_flag {FNXToken}
decl_flag(X) ::= NATIVE(T). { X = FlagToken(T, FNX_Native); }
decl_flag(X) ::= STATIC(T). { X = FlagToken(T, FNX_Static); }
decl_flag(X) ::= PRIVATE(T). { X = FlagToken(T, FNX_Private); }
decl_flag(X) ::= PROTECTED(T). { X = FlagToken(T, FNX_Protected); }
decl_flag(X) ::= LATENT(T). { X = FlagToken(T, FNX_Latent); }
decl_flag(X) ::= FINAL(T). { X = FlagToken(T, FNX_Final); }
decl_flag(X) ::= META(T). { X = FlagToken(T, FNX_Meta); }
decl_flag(X) ::= TRANSIENT(T). { X = FlagToken(T, FNX_Transient); }
decl_flag(X) ::= READONLY(T). { X = FlagToken(T, FNX_ReadOnly); }
decl_flag(X) ::= INTERNAL(T). { X = FlagToken(T, FNX_Internal); }
decl_flag(X) ::= VIRTUAL(T). { X = FlagToken(T, FNX_Virtual); }
decl_flag(X) ::= OVERRIDE(T). { X = FlagToken(T, FNX_Override); }
decl_flag(X) ::= ABSTRACT(T). { X = FlagToken(T, FNX_Abstract); }
decl_flag(X) ::= VARARG(T). { X = FlagToken(T, FNX_VarArg); }
decl_flag(X) ::= UI(T). { X = FlagToken(T, FNX_UIFlag); }
decl_flag(X) ::= PLAY(T). { X = FlagToken(T, FNX_Play); }
decl_flag(X) ::= CLEARSCOPE(T). { X = FlagToken(T, FNX_ClearScope); }
decl_flag(X) ::= VIRTUALSCOPE(T). { X = FlagToken(T, FNX_VirtualScope); }

%type func_const {int}
func_const(X) ::= . { X = 0; }
func_const(X) ::= CONST. { X = FNX_FuncConst; }

%type opt_func_body {FNX_CompoundStmt*}
opt_func_body(X) ::= SEMICOLON. { X = nullptr; }
opt_func_body(X) ::= compound_statement(A). { X = A; }

%type func_params {FNX_FuncParamDecl*}
func_params(X) ::= . { X = nullptr; }
func_params(X) ::= VOID. { X = nullptr; }
func_params(X) ::= func_param_list(A). { X = A; }
func_params(X) ::= func_param_list(A) COMMA ELLIPSIS(T).
{
	AppendTreeNodeSibling(A, NewNode<FNX_FuncParamDecl>(stat, NT_FuncParamDecl, T));
	X = A;
}

%type func_param_list {FNX_FuncParamDecl*}
func_param_list(X) ::= func_param(A). { X = A; }
func_param_list(X) ::= func_param_list(A) COMMA func_param(B). { AppendTreeNodeSibling(A, B); X = A; }

%type func_param {FNX_FuncParamDecl*}
func_param(X) ::= func_param_flags(A) type(B) IDENTIFIER(C). { X = NewParam(stat, A, B, C, nullptr); }
func_param(X) ::= func_param_flags(A) type(B) IDENTIFIER(C) EQ expr(D). { X = NewParam(stat, A, B, C, D); }
func_param(X) ::= func_param_flags(A) type(B) AND IDENTIFIER(C). { X = NewParam(stat, A | FNX_ParamOut, B, C, nullptr); }
func_param(X) ::= func_param_flags(A) type(B) AND IDENTIFIER(C) EQ expr(D). { X = NewParam(stat, A | FNX_ParamOut, B, C, D); }

%type func_param_flags {int}
func_param_flags(X) ::= . { X = 0; }
func_param_flags(X) ::= func_param_flags(A) IN. { X = A | FNX_ParamIn; }
func_param_flags(X) ::= func_param_flags(A) OUT. { X = A | FNX_ParamOut; }
func_param_flags(X) ::= func_param_flags(A) OPTIONAL. { X = A | FNX_ParamOptional; }

%type staticarray_statement {FNX_StaticArrayStatement*}
staticarray_statement(X) ::= STATICCONST(T) type(A) IDENTIFIER(B) LBRACKET RBRACKET EQ LBRACE expr_list(C) RBRACE SEMICOLON.
{
	X = NewStaticArrayStatement(stat, T, A, B.Name(), C);
}
staticarray_statement(X) ::= STATICCONST(T) type(A) LBRACKET RBRACKET IDENTIFIER(B) EQ LBRACE expr_list(C) RBRACE SEMICOLON.
{
	X = NewStaticArrayStatement(stat, T, A, B.Name(), C);
}

/************ Expressions ************/

%type primary {FNX_Expression*}
primary(X) ::= IDENTIFIER(A). { X = NewExprID(stat, A); }
primary(X) ::= SUPER(T).
{
	auto* expr = NewNode<FNX_Expression>(stat, NT_Expression, T);
	expr->Operation = PEX_Super;
	X = expr;
}
primary(X) ::= constant(A). { X = A; }
primary(X) ::= LPAREN(T) expr(A) COMMA expr(B) COMMA expr(C) COMMA expr(D) RPAREN. { X = NewVector(stat, T, A, B, C, D); }
primary(X) ::= LPAREN(T) expr(A) COMMA expr(B) COMMA expr(C) RPAREN. { X = NewVector(stat, T, A, B, C, nullptr); }
primary(X) ::= LPAREN(T) expr(A) COMMA expr(B) RPAREN. { X = NewVector(stat, T, A, B, nullptr, nullptr); }
primary(X) ::= LPAREN expr(A) RPAREN. { X = A; }
primary(X) ::= LPAREN error RPAREN. { X = nullptr; }
primary(X) ::= primary(A) LPAREN func_expr_list(B) RPAREN.
{
	auto* call = NewNode<FNX_ExprFuncCall>(stat, NT_ExprFuncCall, Need(A));
	call->Operation = PEX_FuncCall;
	call->Function = A;
	call->Parameters = B;
	X = call;
}
primary(X) ::= LPAREN(T) CLASS LT IDENTIFIER(A) GT RPAREN LPAREN func_expr_list(B) RPAREN.
{
	auto* cast = NewNode<FNX_ClassCast>(stat, NT_ClassCast, T);
	cast->Operation = PEX_ClassCast;
	cast->ClassName = A.Name();
	cast->Parameters = B;
	X = cast;
}
primary(X) ::= LPAREN(T) func_ptr_open(A) GT RPAREN LPAREN expr(B) RPAREN.
{
	auto* cast = NewNode<FNX_FunctionPtrCast>(stat, NT_FunctionPtrCast, T);
	cast->Operation = PEX_FunctionPtrCast;
	cast->PtrType = A;
	cast->Expr = Need(B);
	X = cast;
}
primary(X) ::= primary(A) LBRACKET expr(B) RBRACKET. { X = NewBinary(stat, PEX_ArrayAccess, A, B); }
primary(X) ::= primary(A) DOT IDENTIFIER(B).
{
	auto* access = NewNode<FNX_ExprMemberAccess>(stat, NT_ExprMemberAccess, Need(A));
	access->Operation = PEX_MemberAccess;
	access->Left = A;
	access->Right = B.Name();
	X = access;
}
primary(X) ::= primary(A) INCR. { X = NewUnary(stat, PEX_PostInc, A, A); }
primary(X) ::= primary(A) DECR. { X = NewUnary(stat, PEX_PostDec, A, A); }

%type unary_expr {FNX_Expression*}
unary_expr(X) ::= primary(A). { X = A; }
unary_expr(X) ::= SUB(T) unary_expr(A). [UNARY] { X = NegateOrWrap(stat, T, A); }
unary_expr(X) ::= ADD(T) unary_expr(A). [UNARY] { X = PlusOrWrap(stat, T, A); }
unary_expr(X) ::= DECR(T) unary_expr(A). [UNARY] { X = NewUnary(stat, PEX_PreDec, A, T); }
unary_expr(X) ::= INCR(T) unary_expr(A). [UNARY] { X = NewUnary(stat, PEX_PreInc, A, T); }
unary_expr(X) ::= TILDE(T) unary_expr(A). [UNARY] { X = NewUnary(stat, PEX_BitNot, A, T); }
unary_expr(X) ::= BANG(T) unary_expr(A). [UNARY] { X = NewUnary(stat, PEX_BoolNot, A, T); }
unary_expr(X) ::= SIZEOF(T) unary_expr(A). [UNARY] { X = NewUnary(stat, PEX_SizeOf, A, T); }
unary_expr(X) ::= ALIGNOF(T) unary_expr(A). [UNARY] { X = NewUnary(stat, PEX_AlignOf, A, T); }

%type expr {FNX_Expression*}
expr(X) ::= unary_expr(A). { X = A; }
expr(X) ::= expr(A) ADD expr(B). { X = NewBinary(stat, PEX_Add, A, B); }
expr(X) ::= expr(A) SUB expr(B). { X = NewBinary(stat, PEX_Sub, A, B); }
expr(X) ::= expr(A) MUL expr(B). { X = NewBinary(stat, PEX_Mul, A, B); }
expr(X) ::= expr(A) DIV expr(B). { X = NewBinary(stat, PEX_Div, A, B); }
expr(X) ::= expr(A) MOD expr(B). { X = NewBinary(stat, PEX_Mod, A, B); }
expr(X) ::= expr(A) POW expr(B). { X = NewBinary(stat, PEX_Pow, A, B); }
expr(X) ::= expr(A) CROSSPROD expr(B). { X = NewBinary(stat, PEX_CrossProduct, A, B); }
expr(X) ::= expr(A) DOTPROD expr(B). { X = NewBinary(stat, PEX_DotProduct, A, B); }
expr(X) ::= expr(A) LSH expr(B). { X = NewBinary(stat, PEX_LeftShift, A, B); }
expr(X) ::= expr(A) RSH expr(B). { X = NewBinary(stat, PEX_RightShift, A, B); }
expr(X) ::= expr(A) URSH expr(B). { X = NewBinary(stat, PEX_URightShift, A, B); }
expr(X) ::= expr(A) DOTDOT expr(B). { X = NewBinary(stat, PEX_Concat, A, B); }
expr(X) ::= expr(A) LT expr(B). { X = NewBinary(stat, PEX_LT, A, B); }
expr(X) ::= expr(A) GT expr(B). { X = NewBinary(stat, PEX_GT, A, B); }
expr(X) ::= expr(A) LTEQ expr(B). { X = NewBinary(stat, PEX_LTEQ, A, B); }
expr(X) ::= expr(A) GTEQ expr(B). { X = NewBinary(stat, PEX_GTEQ, A, B); }
expr(X) ::= expr(A) LTGTEQ expr(B). { X = NewBinary(stat, PEX_LTGTEQ, A, B); }
expr(X) ::= expr(A) IS expr(B). { X = NewBinary(stat, PEX_Is, A, B); }
expr(X) ::= expr(A) EQEQ expr(B). { X = NewBinary(stat, PEX_EQEQ, A, B); }
expr(X) ::= expr(A) NEQ expr(B). { X = NewBinary(stat, PEX_NEQ, A, B); }
expr(X) ::= expr(A) APPROXEQ expr(B). { X = NewBinary(stat, PEX_APREQ, A, B); }
expr(X) ::= expr(A) AND expr(B). { X = NewBinary(stat, PEX_BitAnd, A, B); }
expr(X) ::= expr(A) XOR expr(B). { X = NewBinary(stat, PEX_BitXor, A, B); }
expr(X) ::= expr(A) OR expr(B). { X = NewBinary(stat, PEX_BitOr, A, B); }
expr(X) ::= expr(A) ANDAND expr(B). { X = NewBinary(stat, PEX_BoolAnd, A, B); }
expr(X) ::= expr(A) OROR expr(B). { X = NewBinary(stat, PEX_BoolOr, A, B); }
expr(X) ::= expr(A) SCOPE expr(B). { X = NewBinary(stat, PEX_Scope, A, B); }
expr(X) ::= expr(A) QUESTION expr(B) COLON expr(C).
{
	auto* cond = NewNode<FNX_ExprTrinary>(stat, NT_ExprTrinary, Need(A));
	cond->Operation = PEX_Trinary;
	cond->Test = A;
	cond->Left = Need(B);
	cond->Right = Need(C);
	X = cond;
}
expr(X) ::= expr(A) EQ expr(B). { X = NewBinary(stat, PEX_Assign, A, B); }
expr(X) ::= expr(A) ADDEQ expr(B). { X = NewBinary(stat, PEX_AddAssign, A, B); }
expr(X) ::= expr(A) SUBEQ expr(B). { X = NewBinary(stat, PEX_SubAssign, A, B); }
expr(X) ::= expr(A) MULEQ expr(B). { X = NewBinary(stat, PEX_MulAssign, A, B); }
expr(X) ::= expr(A) DIVEQ expr(B). { X = NewBinary(stat, PEX_DivAssign, A, B); }
expr(X) ::= expr(A) MODEQ expr(B). { X = NewBinary(stat, PEX_ModAssign, A, B); }
expr(X) ::= expr(A) LSHEQ expr(B). { X = NewBinary(stat, PEX_LshAssign, A, B); }
expr(X) ::= expr(A) RSHEQ expr(B). { X = NewBinary(stat, PEX_RshAssign, A, B); }
expr(X) ::= expr(A) URSHEQ expr(B). { X = NewBinary(stat, PEX_URshAssign, A, B); }
expr(X) ::= expr(A) ANDEQ expr(B). { X = NewBinary(stat, PEX_AndAssign, A, B); }
expr(X) ::= expr(A) OREQ expr(B). { X = NewBinary(stat, PEX_OrAssign, A, B); }
expr(X) ::= expr(A) XOREQ expr(B). { X = NewBinary(stat, PEX_XorAssign, A, B); }

%type expr_list {FNX_Expression*}
expr_list(X) ::= expr(A). { X = Need(A); }
expr_list(X) ::= expr_list(A) COMMA expr(B). { AppendTreeNodeSibling(A, Need(B)); X = A; }

%type func_expr_list {FNX_FuncParm*}
func_expr_list(X) ::= func_expr_item(A). { X = A; }
func_expr_list(X) ::= func_expr_list(A) COMMA(T) func_expr_item(B).
{
	// An omitted argument keeps its place in the list.
	FNX_FuncParm* left = A != nullptr ? A : NewNode<FNX_FuncParm>(stat, NT_FuncParm, T);
	FNX_FuncParm* right = B != nullptr ? B : NewNode<FNX_FuncParm>(stat, NT_FuncParm, T);
	AppendTreeNodeSibling(left, right);
	X = left;
}

%type func_expr_item {FNX_FuncParm*}
func_expr_item(X) ::= . { X = nullptr; }
func_expr_item(X) ::= named_expr(A). { X = A; }

%type named_expr {FNX_FuncParm*}
named_expr(X) ::= IDENTIFIER(A) COLON expr(B).
{
	auto* parm = NewNode<FNX_FuncParm>(stat, NT_FuncParm, A);
	parm->Value = B;
	parm->Label = A.Name();
	X = parm;
}
named_expr(X) ::= expr(B).
{
	auto* parm = NewNode<FNX_FuncParm>(stat, NT_FuncParm, Need(B));
	parm->Value = B;
	X = parm;
}

%type string_constant {FNX_ExprConstant*}
string_constant(X) ::= STRCONST(A). { X = NewStringConstant(stat, A); }
string_constant(X) ::= string_constant(A) STRCONST(B).
{
	FString joined = *A->StringVal;
	joined += *B.String;
	A->StringVal = stat->Strings.Alloc(joined);
	X = A;
}

%type constant {FNX_ExprConstant*}
constant(X) ::= string_constant(A). { X = A; }
constant(X) ::= INTCONST(A). { X = NewIntConstant(stat, A, BuiltinInt32, A.Int); }
constant(X) ::= UINTCONST(A). { X = NewIntConstant(stat, A, BuiltinUInt32, A.Int); }
constant(X) ::= FLOATCONST(A).
{
	auto* value = NewNode<FNX_ExprConstant>(stat, NT_ExprConstant, A);
	value->Operation = PEX_ConstValue;
	value->Type = BuiltinFloat64;
	value->DoubleVal = A.Float;
	X = value;
}
constant(X) ::= NAMECONST(A). { X = NewIntConstant(stat, A, BuiltinName, A.Int); }
constant(X) ::= FALSE(A). { X = NewIntConstant(stat, A, BuiltinBool, 0); }
constant(X) ::= TRUE(A). { X = NewIntConstant(stat, A, BuiltinBool, 1); }
constant(X) ::= NULLPTR(A). { X = NewIntConstant(stat, A, BuiltinNullPointer, 0); }

/************ Statements ************/

%type statement {FNX_Statement*}
statement(X) ::= SEMICOLON. { X = nullptr; }
statement(X) ::= labeled_statement(A). { X = A; }
statement(X) ::= compound_statement(A). { X = A; }
statement(X) ::= expression_statement(A) SEMICOLON. { X = A; }
statement(X) ::= assign_statement(A) SEMICOLON. { X = A; }
statement(X) ::= assign_decl_statement(A) SEMICOLON. { X = A; }
statement(X) ::= local_var(A) SEMICOLON. { X = A; }
statement(X) ::= error SEMICOLON. { X = nullptr; }
statement(X) ::= staticarray_statement(A). { X = A; }
statement(X) ::= selection_statement(A). { X = A; }
statement(X) ::= iteration_statement(A). { X = A; }
statement(X) ::= foreach_statement(A). { X = A; }
statement(X) ::= jump_statement(A). { X = A; }

%type jump_statement {FNX_Statement*}
jump_statement(X) ::= CONTINUE(T) SEMICOLON. { X = NewNode<FNX_ContinueStmt>(stat, NT_ContinueStmt, T); }
jump_statement(X) ::= BREAK(T) SEMICOLON. { X = NewNode<FNX_BreakStmt>(stat, NT_BreakStmt, T); }
jump_statement(X) ::= RETURN(T) SEMICOLON. { X = NewNode<FNX_ReturnStmt>(stat, NT_ReturnStmt, T); }
jump_statement(X) ::= RETURN(T) expr_list(A) SEMICOLON.
{
	auto* ret = NewNode<FNX_ReturnStmt>(stat, NT_ReturnStmt, T);
	ret->Values = A;
	X = ret;
}

%type compound_statement {FNX_CompoundStmt*}
compound_statement(X) ::= LBRACE(T) RBRACE. { X = NewNode<FNX_CompoundStmt>(stat, NT_CompoundStmt, T); }
compound_statement(X) ::= LBRACE(T) statement_list(A) RBRACE.
{
	auto* block = NewNode<FNX_CompoundStmt>(stat, NT_CompoundStmt, T);
	block->Content = A;
	X = block;
}
compound_statement(X) ::= LBRACE(T) error RBRACE. { X = NewNode<FNX_CompoundStmt>(stat, NT_CompoundStmt, T); }

%type statement_list {FNX_Statement*}
statement_list(X) ::= statement(A). { X = A; }
statement_list(X) ::= statement_list(A) statement(B). { X = AppendOrStart(A, B); }

%type expression_statement {FNX_ExpressionStmt*}
expression_statement(X) ::= expr(A). { X = NewExpressionStatement(stat, A); }

%type iteration_statement {FNX_Statement*}
iteration_statement(X) ::= while_or_until(W) LPAREN expr(A) RPAREN statement(B).
{
	auto* loop = NewNode<FNX_IterationStmt>(stat, NT_IterationStmt, W);
	loop->LoopCondition = LoopCondition(stat, W, A);
	loop->LoopStatement = B;
	loop->CheckAt = 0;
	X = loop;
}
iteration_statement(X) ::= DO(T) statement(A) while_or_until(W) LPAREN expr(B) RPAREN.
{
	auto* loop = NewNode<FNX_IterationStmt>(stat, NT_IterationStmt, T);
	loop->LoopCondition = LoopCondition(stat, W, B);
	loop->LoopStatement = A;
	loop->CheckAt = 1;
	X = loop;
}
iteration_statement(X) ::= FOR(T) LPAREN for_init(I) SEMICOLON opt_expr(C) SEMICOLON for_bump(B) RPAREN statement(S).
{
	auto* loop = NewNode<FNX_IterationStmt>(stat, NT_IterationStmt, T);
	loop->LoopCondition = C;
	loop->LoopStatement = S;
	loop->LoopBumper = B;
	loop->CheckAt = 0;
	// The init statements' scope ends with the loop.
	auto* wrapper = NewNode<FNX_CompoundStmt>(stat, NT_CompoundStmt, T);
	wrapper->Content = AppendOrStart(I, loop);
	X = wrapper;
}

%type while_or_until {FNXToken}
while_or_until(X) ::= WHILE(T). { X = T; X.Int = 0; }
while_or_until(X) ::= UNTIL(T). { X = T; X.Int = 1; }

%type for_init {FNX_Statement*}
for_init(X) ::= local_var(A). { X = A; }
for_init(X) ::= for_bump(A). { X = A; }

%type for_bump {FNX_Statement*}
for_bump(X) ::= . { X = nullptr; }
for_bump(X) ::= expr(A). { X = NewExpressionStatement(stat, A); }
for_bump(X) ::= for_bump(A) COMMA expr(B). { X = AppendOrStart(A, NewExpressionStatement(stat, B)); }

%type foreach_statement {FNX_Statement*}
foreach_statement(X) ::= FOREACH(T) LPAREN variable_name(A) COLON expr(B) RPAREN statement(C).
{
	auto* loop = NewNode<FNX_ArrayIterationStmt>(stat, NT_ArrayIterationStmt, T);
	loop->ItName = A;
	loop->ItArray = B;
	loop->LoopStatement = C;
	X = loop;
}
foreach_statement(X) ::= FOREACH(T) LPAREN variable_name(A) COMMA variable_name(B) COLON expr(C) RPAREN statement(D).
{
	auto* loop = NewNode<FNX_MapIterationStmt>(stat, NT_MapIterationStmt, T);
	loop->ItKey = A;
	loop->ItValue = B;
	loop->ItMap = C;
	loop->LoopStatement = D;
	X = loop;
}
foreach_statement(X) ::= FOREACH(T) LPAREN variable_name(A) COMMA variable_name(B) COMMA variable_name(C) COLON expr(D) RPAREN statement(E).
{
	auto* loop = NewNode<FNX_BlockIterationStmt>(stat, NT_BlockIterationStmt, T);
	loop->ItBlock = A;
	loop->ItPos = B;
	loop->ItFlags = C;
	loop->BlockIteratorCall = D;
	loop->LoopStatement = E;
	X = loop;
}
foreach_statement(X) ::= FOREACH(T) LPAREN variable_name(A) variable_name(B) COLON expr(C) RPAREN statement(D).
{
	auto* loop = NewNode<FNX_CastIterationStmt>(stat, NT_CastIterationStmt, T);
	loop->ItType = A;
	loop->ItVar = B;
	loop->ItIterator = C;
	loop->LoopStatement = D;
	X = loop;
}

%type selection_statement {FNX_Statement*}
selection_statement(X) ::= IF(T) LPAREN expr(A) RPAREN statement(B). [IF]
{
	auto* branch = NewNode<FNX_IfStmt>(stat, NT_IfStmt, T);
	branch->Condition = A;
	branch->TruePath = B;
	X = branch;
}
selection_statement(X) ::= IF(T) LPAREN expr(A) RPAREN statement(B) ELSE statement(C).
{
	auto* branch = NewNode<FNX_IfStmt>(stat, NT_IfStmt, T);
	branch->Condition = A;
	branch->TruePath = B;
	branch->FalsePath = C;
	X = branch;
}
selection_statement(X) ::= SWITCH(T) LPAREN expr(A) RPAREN statement(B).
{
	auto* choice = NewNode<FNX_SwitchStmt>(stat, NT_SwitchStmt, T);
	choice->Condition = A;
	choice->Content = B;
	X = choice;
}

%type labeled_statement {FNX_CaseStmt*}
labeled_statement(X) ::= CASE(T) expr(A) COLON.
{
	auto* label = NewNode<FNX_CaseStmt>(stat, NT_CaseStmt, T);
	label->Condition = A;
	X = label;
}
labeled_statement(X) ::= DEFAULT(T) COLON. { X = NewNode<FNX_CaseStmt>(stat, NT_CaseStmt, T); }

%type assign_statement {FNX_AssignStmt*}
assign_statement(X) ::= LBRACKET(T) expr_list(A) RBRACKET EQ expr(B).
{
	auto* assign = NewNode<FNX_AssignStmt>(stat, NT_AssignStmt, T);
	assign->Dests = A;
	assign->Sources = B;
	assign->AssignOp = 1;
	X = assign;
}

%type assign_decl_statement {FNX_AssignDeclStmt*}
assign_decl_statement(X) ::= LET(T) LBRACKET identifier_list(A) RBRACKET EQ expr(B).
{
	auto* assign = NewNode<FNX_AssignDeclStmt>(stat, NT_AssignDeclStmt, T);
	assign->Dests = A;
	assign->Sources = B;
	assign->AssignOp = 1;
	X = assign;
}

%type local_var {FNX_LocalVarStmt*}
local_var(X) ::= type(A) variable_list_with_init(B).
{
	auto* local = NewNode<FNX_LocalVarStmt>(stat, NT_LocalVarStmt, A);
	local->Type = A;
	local->Vars = B;
	X = local;
}

%type variable_list_with_init {FNX_VarInit*}
variable_list_with_init(X) ::= var_init(A). { X = A; }
variable_list_with_init(X) ::= variable_list_with_init(A) COMMA var_init(B). { AppendTreeNodeSibling(A, B); X = A; }

%type var_init {FNX_VarInit*}
var_init(X) ::= IDENTIFIER(A). { X = NewVarInit(stat, A, nullptr, nullptr, false); }
var_init(X) ::= IDENTIFIER(A) array_size(B). { X = NewVarInit(stat, A, B, nullptr, false); }
var_init(X) ::= IDENTIFIER(A) EQ expr(B). { X = NewVarInit(stat, A, nullptr, B, false); }
var_init(X) ::= IDENTIFIER(A) EQ LBRACE expr_list(B) RBRACE. { X = NewVarInit(stat, A, nullptr, B, true); }
var_init(X) ::= IDENTIFIER(A) array_size(B) EQ LBRACE expr_list(C) RBRACE. { X = NewVarInit(stat, A, B, C, true); }
var_init(X) ::= IDENTIFIER(A) EQ LBRACE error RBRACE. { X = NewVarInit(stat, A, nullptr, nullptr, true); }

%type opt_expr {FNX_Expression*}
opt_expr(X) ::= . { X = nullptr; }
opt_expr(X) ::= expr(A). { X = A; }
