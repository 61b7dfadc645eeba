#include "scripting/compiler/control_flow.h"

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/type_casts.h"

bool IsTrueConstant(FxExpression* cond)
{
	const ExpVal& value = static_cast<FxConstant*>(cond)->GetValue();
	if (value.Type == nullptr)
	{
		return false;
	}
	if (value.Type->RegType == REGT_FLOAT)
	{
		return value.Float != 0;
	}
	if (value.Type->RegType == REGT_INT)
	{
		return value.Int != 0;
	}
	return false;
}

static void EmitBranch(VMFunctionBuilder* build, FxExpression* branch)
{
	if (branch != nullptr)
	{
		branch->EmitStatement(build);
	}
}

//==========================================================================
// if
//==========================================================================

FxIfStatement::FxIfStatement(FxExpression* cond, FxExpression* true_part, FxExpression* false_part,
	const FScriptPosition& pos)
	: FxExpression(EFX_IfStatement, pos), Condition(cond), WhenTrue(true_part), WhenFalse(false_part)
{
	if (WhenTrue != nullptr)
	{
		WhenTrue->NeedResult = false;
	}
	if (WhenFalse != nullptr)
	{
		WhenFalse->NeedResult = false;
	}
	ValueType = BuiltinVoid;
}

FxIfStatement::~FxIfStatement()
{
	delete Condition;
	delete WhenTrue;
	delete WhenFalse;
}

FxExpression* FxIfStatement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Condition, ctx))
	{
		return Fail();
	}
	if (WhenTrue == nullptr && WhenFalse == nullptr)
	{
		ScriptPosition.Message(SevWarning, "empty if statement");
		return ReplaceWith(new FxNop(ScriptPosition), ctx);
	}
	if (Condition->ValueType != BuiltinBool)
	{
		Condition = new FxBoolCast(Condition, false);
		if (!ResolveOperand(Condition, ctx))
		{
			return Fail();
		}
	}
	// Both branches are resolved before a constant condition drops one, so
	// that errors in the dropped one are still reported.
	bool fail = false;
	if (WhenTrue != nullptr && !ResolveOperand(WhenTrue, ctx))
	{
		fail = true;
	}
	if (WhenFalse != nullptr && !ResolveOperand(WhenFalse, ctx))
	{
		fail = true;
	}
	if (fail)
	{
		return Fail();
	}
	if (Condition->isConstant())
	{
		FxExpression*& taken = IsTrueConstant(Condition) ? WhenTrue : WhenFalse;
		FxExpression* replacement = taken != nullptr ? taken : new FxNop(ScriptPosition);
		taken = nullptr;
		delete this;
		return replacement;
	}
	return this;
}

ExpEmit FxIfStatement::Emit(VMFunctionBuilder* build)
{
	TArray<size_t> yes;
	TArray<size_t> no;
	Condition->EmitCompare(build, WhenTrue == nullptr, yes, no);
	// Inverted, the yes list leads into the else-branch.
	build->BackpatchListToHere(yes);
	EmitBranch(build, WhenTrue);
	if (WhenFalse != nullptr)
	{
		size_t jumpOver = 0;
		bool jumped = false;
		if (WhenTrue != nullptr)
		{
			if (!WhenTrue->CheckReturn())
			{
				jumpOver = build->Emit(OP_JMP, 0);
				jumped = true;
			}
			build->BackpatchListToHere(no);
		}
		EmitBranch(build, WhenFalse);
		if (jumped)
		{
			build->BackpatchToHere(jumpOver);
		}
		if (WhenTrue == nullptr)
		{
			build->BackpatchListToHere(no);
		}
	}
	else
	{
		build->BackpatchListToHere(no);
	}
	return ExpEmit();
}

bool FxIfStatement::CheckReturn()
{
	return WhenTrue != nullptr && WhenFalse != nullptr && WhenTrue->CheckReturn() && WhenFalse->CheckReturn();
}

//==========================================================================
// switch
//==========================================================================

FxCaseStatement::FxCaseStatement(FxExpression* label, const FScriptPosition& pos)
	: FxExpression(EFX_CaseStatement, pos), Condition(label)
{
	ValueType = BuiltinVoid;
}

FxCaseStatement::~FxCaseStatement()
{
	delete Condition;
}

FxExpression* FxCaseStatement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (Condition == nullptr)
	{
		return this;
	}
	if (!ResolveOperand(Condition, ctx))
	{
		return Fail();
	}
	if (!Condition->isConstant())
	{
		ScriptPosition.Message(SevError, "Case label must be a constant value");
		return Fail();
	}
	if (Condition->ValueType == BuiltinName)
	{
		const ExpVal& value = static_cast<FxConstant*>(Condition)->GetValue();
		if (value.Type == BuiltinString)
		{
			CaseValue = value.String.IsEmpty() ? 0 : int(FName(value.String.GetChars()).GetIndex());
		}
		else
		{
			CaseValue = value.Int;
		}
		return this;
	}
	Condition = new FxIntCast(Condition, false);
	if (!ResolveOperand(Condition, ctx))
	{
		return Fail();
	}
	CaseValue = static_cast<FxConstant*>(Condition)->GetValue().GetInt();
	return this;
}

FxSwitchStatement::FxSwitchStatement(FxExpression* cond, TDeletingArray<FxExpression*>& content,
	const FScriptPosition& pos)
	: FxExpression(EFX_SwitchStatement, pos), Condition(cond), Content(std::move(content))
{
	content.Clear();
	ValueType = BuiltinVoid;
}

FxSwitchStatement::~FxSwitchStatement()
{
	delete Condition;
}

static bool IsJump(FxExpression* statement, int token)
{
	return statement != nullptr && statement->ExprType == EFX_JumpStatement &&
		(token < 0 || static_cast<FxJumpStatement*>(statement)->Token == token);
}

FxExpression* FxSwitchStatement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Condition, ctx))
	{
		return Fail();
	}
	if (Condition->ValueType != BuiltinName)
	{
		Condition = new FxIntCast(Condition, false);
		if (!ResolveOperand(Condition, ctx))
		{
			return Fail();
		}
	}
	if (Content.Size() == 0)
	{
		ScriptPosition.Message(SevWarning, "Empty switch statement");
		if (Condition->isConstant())
		{
			return ReplaceWith(new FxNop(ScriptPosition), ctx);
		}
		// The condition keeps its side effects.
		FxExpression* condition = Condition;
		Condition = nullptr;
		condition->NeedResult = false;
		delete this;
		return condition;
	}

	FxExpression* outerControl = ctx.ControlStmt;
	ctx.ControlStmt = this;
	bool fail = false;
	for (FxExpression*& statement : Content)
	{
		if (statement == nullptr)
		{
			continue;
		}
		if (!ResolveOperand(statement, ctx))
		{
			fail = true;
			continue;
		}
		statement->NeedResult = false;
	}
	ctx.ControlStmt = outerControl;
	if (fail)
	{
		return Fail();
	}

	if (Condition->isConstant())
	{
		return Fold(ctx);
	}
	for (FxExpression* statement : Content)
	{
		if (statement != nullptr && statement->ExprType == EFX_CaseStatement)
		{
			auto* label = static_cast<FxCaseStatement*>(statement);
			if (label->Condition != nullptr)
			{
				CaseJumps.Push({label->CaseValue, 0});
			}
		}
	}
	return this;
}

FxExpression* FxSwitchStatement::Fold(FCompileContext& ctx)
{
	ScriptPosition.Message(SevWarning, "Case expression is constant");
	const ExpVal& value = static_cast<FxConstant*>(Condition)->GetValue();
	const int conditionValue = value.GetInt();
	const bool nameSwitch = Condition->ValueType == BuiltinName;

	int defaultIndex = -1;
	int defaultBreak = -1;
	int selectedIndex = -1;
	int selectedBreak = -1;
	for (unsigned i = 0; i < Content.Size(); i++)
	{
		FxExpression* statement = Content[i];
		if (statement == nullptr)
		{
			continue;
		}
		if (statement->ExprType == EFX_CaseStatement)
		{
			auto* label = static_cast<FxCaseStatement*>(statement);
			if (label->Condition == nullptr)
			{
				defaultIndex = int(i);
				continue;
			}
			if ((label->Condition->ValueType == BuiltinName) != nameSwitch)
			{
				label->ScriptPosition.Message(SevError, "Type mismatch in case statement");
				return Fail();
			}
			// A later label of the same value takes the match, as the
			// emitted case table does.
			if (label->CaseValue == conditionValue)
			{
				selectedIndex = int(i);
			}
		}
		else if (IsJump(statement, TK_Break))
		{
			if (defaultIndex >= 0 && defaultBreak < 0)
			{
				defaultBreak = int(i);
			}
			if (selectedIndex >= 0)
			{
				selectedBreak = int(i);
				break;
			}
		}
	}
	if (selectedIndex < 0)
	{
		selectedIndex = defaultIndex;
		selectedBreak = defaultBreak;
	}

	// A break nested in the taken statements would have nothing to patch it
	// to once the switch is gone: such a switch is emitted as it stands.
	TArray<FxJumpStatement*> topLevel;
	for (FxExpression* statement : Content)
	{
		if (IsJump(statement, TK_Break))
		{
			topLevel.Push(static_cast<FxJumpStatement*>(statement));
		}
	}
	for (FxJumpStatement* jump : Breaks)
	{
		if (topLevel.Find(jump) == topLevel.Size())
		{
			for (FxExpression* statement : Content)
			{
				if (statement != nullptr && statement->ExprType == EFX_CaseStatement)
				{
					auto* label = static_cast<FxCaseStatement*>(statement);
					if (label->Condition != nullptr)
					{
						CaseJumps.Push({label->CaseValue, 0});
					}
				}
			}
			return this;
		}
	}

	if (selectedIndex < 0)
	{
		return ReplaceWith(new FxNop(ScriptPosition), ctx);
	}
	const unsigned end = selectedBreak >= 0 ? unsigned(selectedBreak) : Content.Size();
	auto* taken = new FxSequence(ScriptPosition);
	for (unsigned i = unsigned(selectedIndex) + 1; i < end; i++)
	{
		FxExpression* statement = Content[i];
		if (statement != nullptr && statement->ExprType != EFX_CaseStatement)
		{
			taken->Add(statement);
			Content[i] = nullptr;
		}
	}
	if (taken->Expressions.Size() == 0)
	{
		delete taken;
		return ReplaceWith(new FxNop(ScriptPosition), ctx);
	}
	return ReplaceWith(taken, ctx);
}

ExpEmit FxSwitchStatement::Emit(VMFunctionBuilder* build)
{
	ExpEmit emit = Condition->Emit(build);
	if (emit.Konst)
	{
		ExpEmit loaded(build, REGT_INT);
		build->Emit(OP_LK, loaded.RegNum, emit.RegNum);
		emit = loaded;
	}
	for (CaseAddr& entry : CaseJumps)
	{
		if (entry.casevalue >= 0 && entry.casevalue <= 0xffff)
		{
			build->Emit(OP_TEST, emit.RegNum, entry.casevalue);
		}
		else if (entry.casevalue < 0 && entry.casevalue >= -0xffff)
		{
			build->Emit(OP_TESTN, emit.RegNum, -entry.casevalue);
		}
		else
		{
			build->Emit(OP_EQ_K, CMP_CHECK, emit.RegNum, int(build->GetConstantInt(entry.casevalue)));
		}
		entry.jumpaddress = build->Emit(OP_JMP, 0);
	}
	emit.Free(build);
	const size_t defaultJump = build->Emit(OP_JMP, 0);
	bool hasDefault = false;
	for (FxExpression* statement : Content)
	{
		if (statement == nullptr)
		{
			continue;
		}
		if (statement->ExprType != EFX_CaseStatement)
		{
			statement->EmitStatement(build);
			continue;
		}
		auto* label = static_cast<FxCaseStatement*>(statement);
		if (label->Condition == nullptr)
		{
			build->BackpatchToHere(defaultJump);
			hasDefault = true;
			continue;
		}
		for (CaseAddr& entry : CaseJumps)
		{
			if (entry.casevalue == label->CaseValue)
			{
				build->BackpatchToHere(entry.jumpaddress);
				break;
			}
		}
	}
	for (FxJumpStatement* jump : Breaks)
	{
		build->BackpatchToHere(jump->Address);
	}
	if (!hasDefault)
	{
		build->BackpatchToHere(defaultJump);
	}
	// The body stays: a continue in it belongs to the enclosing loop, which
	// patches it only after this switch is emitted.
	return ExpEmit();
}

bool FxSwitchStatement::CheckReturn()
{
	// A break anywhere in the body, nested ones included, leaves the switch
	// with the function still running.
	if (Breaks.Size() > 0)
	{
		return false;
	}
	bool hasDefault = false;
	for (FxExpression* statement : Content)
	{
		if (statement == nullptr)
		{
			continue;
		}
		if (IsJump(statement, -1))
		{
			return false;
		}
		if (statement->ExprType == EFX_CaseStatement && static_cast<FxCaseStatement*>(statement)->Condition == nullptr)
		{
			hasDefault = true;
		}
	}
	return hasDefault && Content.Size() > 0 && Content.Last() != nullptr && Content.Last()->CheckReturn();
}

//==========================================================================
// Loops
//==========================================================================

FxLoopStatement::FxLoopStatement(EFxType type, const FScriptPosition& pos) : FxExpression(type, pos)
{
	ValueType = BuiltinVoid;
}

FxExpression* FxLoopStatement::Resolve(FCompileContext& ctx)
{
	FxExpression* outerControl = ctx.ControlStmt;
	FxLoopStatement* outerLoop = ctx.Loop;
	ctx.ControlStmt = this;
	ctx.Loop = this;
	FxExpression* resolved = DoResolve(ctx);
	ctx.ControlStmt = outerControl;
	ctx.Loop = outerLoop;
	return resolved;
}

void FxLoopStatement::Backpatch(VMFunctionBuilder* build, size_t loopstart, size_t loopend)
{
	for (FxJumpStatement* jump : JumpAddresses)
	{
		build->Backpatch(jump->Address, jump->Token == TK_Break ? loopend : loopstart);
	}
	JumpAddresses.Clear();
}

bool FxLoopStatement::ToBool(FxExpression*& cond, FCompileContext& ctx)
{
	if (cond->ValueType == BuiltinBool)
	{
		return true;
	}
	cond = new FxBoolCast(cond, true);
	return ResolveOperand(cond, ctx);
}

FxWhileLoop::FxWhileLoop(FxExpression* condition, FxExpression* code, const FScriptPosition& pos)
	: FxLoopStatement(EFX_WhileLoop, pos), Condition(condition), Code(code)
{
	if (Code != nullptr)
	{
		Code->NeedResult = false;
	}
}

FxWhileLoop::~FxWhileLoop()
{
	delete Condition;
	delete Code;
}

FxExpression* FxWhileLoop::DoResolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	bool fail = Condition != nullptr && !ResolveOperand(Condition, ctx);
	if (Code != nullptr && !ResolveOperand(Code, ctx))
	{
		fail = true;
	}
	if (fail)
	{
		return Fail();
	}
	if (Condition == nullptr)
	{
		Condition = new FxConstant(true, ScriptPosition);
	}
	if (!ToBool(Condition, ctx))
	{
		return Fail();
	}
	if (Condition->isConstant())
	{
		if (!IsTrueConstant(Condition))
		{
			return ReplaceWith(new FxNop(ScriptPosition), ctx);
		}
		if (Code == nullptr)
		{
			ScriptPosition.Message(SevWarning, "Infinite empty loop");
		}
	}
	return this;
}

ExpEmit FxWhileLoop::Emit(VMFunctionBuilder* build)
{
	const size_t start = build->GetAddress();
	TArray<size_t> yes;
	TArray<size_t> no;
	if (!Condition->isConstant())
	{
		Condition->EmitCompare(build, false, yes, no);
	}
	build->BackpatchListToHere(yes);
	EmitBranch(build, Code);
	build->Backpatch(build->Emit(OP_JMP, 0), start);
	build->BackpatchListToHere(no);
	Backpatch(build, start, build->GetAddress());
	return ExpEmit();
}

FxDoWhileLoop::FxDoWhileLoop(FxExpression* condition, FxExpression* code, const FScriptPosition& pos)
	: FxLoopStatement(EFX_DoWhileLoop, pos), Condition(condition), Code(code)
{
	if (Code != nullptr)
	{
		Code->NeedResult = false;
	}
}

FxDoWhileLoop::~FxDoWhileLoop()
{
	delete Condition;
	delete Code;
}

FxExpression* FxDoWhileLoop::DoResolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	bool fail = !ResolveOperand(Condition, ctx);
	if (Code != nullptr && !ResolveOperand(Code, ctx))
	{
		fail = true;
	}
	if (fail || !ToBool(Condition, ctx))
	{
		return Fail();
	}
	if (Condition->isConstant())
	{
		if (IsTrueConstant(Condition))
		{
			if (Code == nullptr)
			{
				ScriptPosition.Message(SevWarning, "Infinite empty loop");
			}
		}
		else if (JumpAddresses.Size() == 0)
		{
			FxExpression* body = Code != nullptr ? Code : new FxNop(ScriptPosition);
			Code = nullptr;
			delete this;
			return body;
		}
	}
	return this;
}

ExpEmit FxDoWhileLoop::Emit(VMFunctionBuilder* build)
{
	const size_t start = build->GetAddress();
	EmitBranch(build, Code);
	const size_t continueTarget = build->GetAddress();
	if (Condition->isConstant())
	{
		if (IsTrueConstant(Condition))
		{
			build->Backpatch(build->Emit(OP_JMP, 0), start);
		}
	}
	else
	{
		TArray<size_t> yes;
		TArray<size_t> no;
		Condition->EmitCompare(build, true, yes, no);
		build->BackpatchList(no, start);
		build->BackpatchListToHere(yes);
	}
	Backpatch(build, continueTarget, build->GetAddress());
	return ExpEmit();
}

FxForLoop::FxForLoop(FxExpression* init, FxExpression* condition, FxExpression* iteration, FxExpression* code,
	const FScriptPosition& pos)
	: FxLoopStatement(EFX_ForLoop, pos), Init(init), Condition(condition), Iteration(iteration), Code(code)
{
	if (Iteration != nullptr)
	{
		Iteration->NeedResult = false;
	}
	if (Code != nullptr)
	{
		Code->NeedResult = false;
	}
}

FxForLoop::~FxForLoop()
{
	delete Init;
	delete Condition;
	delete Iteration;
	delete Code;
}

FxExpression* FxForLoop::DoResolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	bool fail = false;
	for (FxExpression** part : {&Init, &Condition, &Iteration, &Code})
	{
		if (*part != nullptr && !ResolveOperand(*part, ctx))
		{
			fail = true;
		}
	}
	if (fail)
	{
		return Fail();
	}
	if (Condition != nullptr)
	{
		if (!ToBool(Condition, ctx))
		{
			return Fail();
		}
		if (Condition->isConstant())
		{
			if (!IsTrueConstant(Condition))
			{
				return ReplaceWith(new FxNop(ScriptPosition), ctx);
			}
			delete Condition;
			Condition = nullptr;
		}
	}
	if (Condition == nullptr && Code == nullptr)
	{
		ScriptPosition.Message(SevWarning, "Infinite empty loop");
	}
	return this;
}

ExpEmit FxForLoop::Emit(VMFunctionBuilder* build)
{
	if (Init != nullptr)
	{
		ExpEmit init = Init->Emit(build);
		init.Free(build);
	}
	const size_t start = build->GetAddress();
	TArray<size_t> yes;
	TArray<size_t> no;
	if (Condition != nullptr)
	{
		Condition->EmitCompare(build, false, yes, no);
	}
	build->BackpatchListToHere(yes);
	EmitBranch(build, Code);
	const size_t continueTarget = build->GetAddress();
	if (Iteration != nullptr)
	{
		ExpEmit iteration = Iteration->Emit(build);
		iteration.Free(build);
	}
	build->Backpatch(build->Emit(OP_JMP, 0), start);
	const size_t end = build->GetAddress();
	build->BackpatchListToHere(no);
	Backpatch(build, continueTarget, end);
	return ExpEmit();
}

//==========================================================================
// break and continue
//==========================================================================

FxJumpStatement::FxJumpStatement(int token, const FScriptPosition& pos)
	: FxExpression(EFX_JumpStatement, pos), Token(token)
{
	ValueType = BuiltinVoid;
}

FxExpression* FxJumpStatement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	const char* word = Token == TK_Break ? "break" : "continue";
	if (ctx.ControlStmt == nullptr || (Token == TK_Continue && ctx.Loop == nullptr))
	{
		ScriptPosition.Message(SevError, "'%s' outside of a loop", word);
		return Fail();
	}
	if (ctx.ControlStmt == ctx.Loop || Token == TK_Continue)
	{
		ctx.Loop->JumpAddresses.Push(this);
	}
	else
	{
		static_cast<FxSwitchStatement*>(ctx.ControlStmt)->Breaks.Push(this);
	}
	return this;
}

ExpEmit FxJumpStatement::Emit(VMFunctionBuilder* build)
{
	Address = build->Emit(OP_JMP, 0);
	return ExpEmit();
}
