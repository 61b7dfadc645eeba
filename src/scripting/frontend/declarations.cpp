// FNXCompiler: messages, the sorting of a unit's declarations into work
// records, mixins, the creation of class, struct and enum types and the
// rules that turn a written type into a script type.

#include "scripting/frontend/declaration_compiler.h"

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/vm/dynamic_array_type.h"
#include "scripting/vm/map_types.h"
#include "scripting/vm/scope_barrier.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace
{

const char* const FlagNames[] = {
	"native", "static", "private", "protected", "latent", "final", "meta", "action", "deprecated", "readonly",
	"const", "abstract", "extend", "virtual", "override", "transient", "vararg", "ui", "play", "clearscope",
	"virtualscope",
};

// The dotted text of an identifier ring: "a.B".
FString DottedName(FNX_Identifier* first)
{
	FString text;
	FNX_Identifier* id = first;
	do
	{
		if (text.Len() > 0)
		{
			text += '.';
		}
		text += FName(id->Id).GetChars();
		id = static_cast<FNX_Identifier*>(id->SiblingNext);
	} while (id != first);
	return text;
}

constexpr VersionInfo ScopeVersion = MakeVersion(2, 4);

int CountScopeFlags(uint32_t flags, uint32_t mask)
{
	int count = 0;
	for (uint32_t bit = 1; bit != 0; bit <<= 1)
	{
		if ((flags & mask & bit) != 0)
		{
			count++;
		}
	}
	return count;
}

}

// ---------------------------------------------------------------------------
// Construction and messages.

FNXCompiler::FNXCompiler(FNX_AST& tree, DObject* outer, PSymbolTable& symbols, PNamespace* outnamespace, int lumpnum,
	const VersionInfo& ver)
	: AST(static_cast<FNXParseState*>(&tree)), Outer(outer), GlobalTreeNodes(&symbols), OutNamespace(outnamespace),
	  Lump(lumpnum), mVersion(ver)
{
	FScriptPosition::ErrorCount = 0;
	FScriptPosition::WarningCount = 0;
	FNX_TreeNode* top = tree.TopNode;
	if (top == nullptr)
	{
		return;
	}

	// Mixins first, so that a class may use a mixin defined after it.
	FNX_TreeNode* node = top;
	do
	{
		if (node->NodeType == NT_MixinDef)
		{
			auto* mixin = static_cast<FNX_MixinDef*>(node);
			if (PSymbolTreeNode* tnode = AddTreeNode(mixin->NodeName, mixin, GlobalTreeNodes))
			{
				ProcessMixin(mixin, tnode);
			}
		}
		node = node->SiblingNext;
	} while (node != top);

	PEnum* currentEnum = nullptr;
	FNX_Enum* currentEnumNode = nullptr;
	node = top;
	do
	{
		switch (node->NodeType)
		{
		case NT_Class:
		{
			auto* cls = static_cast<FNX_Class*>(node);
			if (cls->Flags == FNX_Extension)
			{
				ProcessClass(cls, nullptr);
			}
			else if (PSymbolTreeNode* tnode = AddTreeNode(cls->NodeName, cls, GlobalTreeNodes))
			{
				ProcessClass(cls, tnode);
			}
			break;
		}
		case NT_Struct:
		{
			auto* strct = static_cast<FNX_Struct*>(node);
			if (strct->Flags == FNX_Extension)
			{
				ProcessStruct(strct, nullptr, nullptr);
			}
			else if (PSymbolTreeNode* tnode = AddTreeNode(strct->NodeName, strct, GlobalTreeNodes))
			{
				ProcessStruct(strct, tnode, nullptr);
			}
			break;
		}
		case NT_Enum:
		{
			auto* enumNode = static_cast<FNX_Enum*>(node);
			if (AddTreeNode(enumNode->NodeName, enumNode, GlobalTreeNodes) != nullptr)
			{
				currentEnum = NewEnum(enumNode->NodeName, OutNamespace);
				currentEnumNode = enumNode;
				enumNode->Symbol = new PSymbolType(enumNode->NodeName, currentEnum);
				OutNamespace->AddSymbol(enumNode->Symbol);
			}
			break;
		}
		case NT_EnumTerminator:
			currentEnum = nullptr;
			currentEnumNode = nullptr;
			break;
		case NT_ConstantDef:
		{
			auto* constant = static_cast<FNX_ConstantDef*>(node);
			if (AddTreeNode(constant->NodeName, constant, GlobalTreeNodes) != nullptr)
			{
				constant->EnumType = currentEnumNode;
				Constants.Push(constant);
			}
			break;
		}
		default:
			break;
		}
		node = node->SiblingNext;
	} while (node != top);
	(void)currentEnum;
}

FNXCompiler::~FNXCompiler()
{
	for (FNX_StructWork* work : Structs)
	{
		delete work;
	}
	for (FNX_ClassWorkItem* work : Classes)
	{
		delete work;
	}
	for (FNX_MixinWorkItem* work : Mixins)
	{
		delete work;
	}
}

FString FNXCompiler::FlagsToString(uint32_t flags)
{
	FString text;
	for (unsigned bit = 0; bit < sizeof(FlagNames) / sizeof(FlagNames[0]); bit++)
	{
		if ((flags & (1u << bit)) != 0)
		{
			if (text.Len() > 0)
			{
				text += ", ";
			}
			text += FlagNames[bit];
		}
	}
	return text;
}

void FNXCompiler::MessageV(FNX_TreeNode* node, const char* prefix, const char* msg, va_list ap)
{
	FString composed;
	composed.Format("%s%s, line %d: ", prefix, node != nullptr && node->SourceName != nullptr ? node->SourceName->GetChars() : "",
		node != nullptr ? node->SourceLoc : 0);
	FString text;
	text.VFormat(msg, ap);
	composed += text;
	composed += '\n';
	Printf(PRINT_HIGH, "%s", composed.GetChars());
}

void FNXCompiler::Error(FNX_TreeNode* node, const char* msg, ...)
{
	va_list argptr;
	va_start(argptr, msg);
	MessageV(node, "\x1cG", msg, argptr);
	va_end(argptr);
	FScriptPosition::ErrorCount++;
}

void FNXCompiler::Warn(FNX_TreeNode* node, const char* msg, ...)
{
	va_list argptr;
	va_start(argptr, msg);
	MessageV(node, "\x1cI", msg, argptr);
	va_end(argptr);
	FScriptPosition::WarningCount++;
}

PSymbolTreeNode* FNXCompiler::AddTreeNode(FName name, FNX_TreeNode* node, PSymbolTable* treenodes, bool searchparents)
{
	PSymbol* check = treenodes->FindSymbol(name, searchparents);
	if (check != nullptr)
	{
		Error(node, "Attempt to redefine '%s'", name.GetChars());
		auto* original = dynamic_cast<PSymbolTreeNode*>(check);
		Error(original != nullptr ? original->Node : node, " Original definition is here");
		return nullptr;
	}
	auto* symbol = new PSymbolTreeNode(name, node);
	treenodes->AddSymbol(symbol);
	return symbol;
}

bool FNXCompiler::FileInRootArchive() const
{
	return Lump >= 0 && fileSystem.GetFileContainer(Lump) == 0;
}

// ---------------------------------------------------------------------------
// Sorting.

void FNXCompiler::ProcessMixin(FNX_MixinDef* node, PSymbolTreeNode* tnode)
{
	Mixins.Push(new FNX_MixinWorkItem(node, tnode));
}

FNX_MixinWorkItem* FNXCompiler::ResolveMixinStmt(FNX_MixinStmt* mixinStmt, EFNXMixinType type)
{
	for (FNX_MixinWorkItem* mixin : Mixins)
	{
		if (mixin->mixin->NodeName == mixinStmt->MixinName)
		{
			if (mixin->mixin->MixinType != type)
			{
				Error(mixinStmt, "Mixin %s is a %s mixin cannot be used here.", mixinStmt->MixinName.GetChars(),
					GetMixinTypeString(type));
				return nullptr;
			}
			return mixin;
		}
	}
	Error(mixinStmt, "Mixin %s does not exist.", mixinStmt->MixinName.GetChars());
	return nullptr;
}

void FNXCompiler::ProcessClass(FNX_Class* cnode, PSymbolTreeNode* treenode)
{
	FNX_ClassWorkItem* cls = nullptr;
	if (cnode->Flags == FNX_Extension)
	{
		for (FNX_ClassWorkItem* work : Classes)
		{
			if (work->NodeName() == cnode->NodeName)
			{
				cls = work;
				break;
			}
		}
		if (cls == nullptr)
		{
			Error(cnode, "Class %s cannot be found in the current translation unit.", cnode->NodeName.GetChars());
			return;
		}
	}
	else
	{
		cls = new FNX_ClassWorkItem(cnode, treenode);
		Classes.Push(cls);
	}

	FNX_TreeNode* body = cnode->Body;
	if (body == nullptr)
	{
		return;
	}

	// Mixin statements are collected before any is spliced: a splice changes
	// the ring being walked.
	TArray<FNX_MixinStmt*> statements;
	FNX_TreeNode* node = body;
	do
	{
		if (node->NodeType == NT_MixinStmt)
		{
			statements.Push(static_cast<FNX_MixinStmt*>(node));
		}
		node = node->SiblingNext;
	} while (node != body);

	bool mixinError = false;
	for (FNX_MixinStmt* statement : statements)
	{
		FNX_MixinWorkItem* mixin = ResolveMixinStmt(statement, FNX_Mixin_Class);
		if (mixin == nullptr)
		{
			mixinError = true;
			continue;
		}
		FNX_TreeNode* copy = TreeNodeDeepCopy(AST, mixin->mixin->Body, true);
		FNX_TreeNode* prev = statement->SiblingPrev;
		FNX_TreeNode* next = statement->SiblingNext;
		const bool alone = next == statement;
		if (copy == nullptr)
		{
			if (alone)
			{
				body = nullptr;
			}
			else
			{
				prev->SiblingNext = next;
				next->SiblingPrev = prev;
				if (body == statement)
				{
					body = next;
				}
			}
		}
		else if (alone)
		{
			body = copy;
		}
		else
		{
			FNX_TreeNode* copyLast = copy->SiblingPrev;
			prev->SiblingNext = copy;
			copy->SiblingPrev = prev;
			copyLast->SiblingNext = next;
			next->SiblingPrev = copyLast;
			if (body == statement)
			{
				body = copy;
			}
		}
		statement->ResetSiblings();
	}
	cnode->Body = body;
	if (mixinError || body == nullptr)
	{
		return;
	}

	FNX_Enum* currentEnum = nullptr;
	node = body;
	do
	{
		switch (node->NodeType)
		{
		case NT_MixinStmt:
			Error(node, "Internal mixin error.");
			break;
		case NT_Struct:
		{
			auto* strct = static_cast<FNX_Struct*>(node);
			PSymbolTreeNode* tnode = AddTreeNode(strct->NodeName, strct, &cls->TreeNodes);
			if (tnode != nullptr)
			{
				ProcessStruct(strct, tnode, cnode);
			}
			break;
		}
		case NT_Property:
			cls->Properties.Push(static_cast<FNX_Property*>(node));
			break;
		case NT_FlagDef:
			cls->ClassFlagDefs.Push(static_cast<FNX_FlagDef*>(node));
			break;
		case NT_Default:
			cls->Defaults.Push(static_cast<FNX_Default*>(node));
			break;
		case NT_States:
			cls->States.Push(static_cast<FNX_States*>(node));
			break;
		default:
			ProcessStructMember(cls, node, currentEnum);
			break;
		}
		node = node->SiblingNext;
	} while (node != body);
}

void FNXCompiler::ProcessStruct(FNX_Struct* cnode, PSymbolTreeNode* treenode, FNX_Class* outer)
{
	FNX_StructWork* cls = nullptr;
	if (cnode->Flags == FNX_Extension)
	{
		for (FNX_StructWork* work : Structs)
		{
			if (work->NodeName() == cnode->NodeName)
			{
				cls = work;
				break;
			}
		}
		if (cls == nullptr)
		{
			Error(cnode, "Struct %s cannot be found in the current translation unit.", cnode->NodeName.GetChars());
			return;
		}
	}
	else
	{
		if (outer != nullptr && (cnode->Flags & FNX_Native) != 0)
		{
			// Native structs belong at the top level, where the engine's
			// registry names them; inside a class the flag is dropped.
			Warn(cnode, "Cannot define native structs inside classes");
			cnode->Flags &= ~FNX_Native;
		}
		cls = new FNX_StructWork(cnode, outer, treenode);
		Structs.Push(cls);
	}

	FNX_TreeNode* body = cnode->Body;
	if (body == nullptr)
	{
		return;
	}
	FNX_Enum* currentEnum = nullptr;
	FNX_TreeNode* node = body;
	do
	{
		if (node->NodeType == NT_FlagDef)
		{
			cls->FlagDefs.Push(static_cast<FNX_FlagDef*>(node));
		}
		else
		{
			ProcessStructMember(cls, node, currentEnum);
		}
		node = node->SiblingNext;
	} while (node != body);
}

void FNXCompiler::ProcessStructMember(FNX_StructWork* work, FNX_TreeNode* node, FNX_Enum*& currentEnum)
{
	switch (node->NodeType)
	{
	case NT_ConstantDef:
	case NT_Enum:
	{
		auto* named = static_cast<FNX_NamedNode*>(node);
		if (AddTreeNode(named->NodeName, named, &work->TreeNodes) == nullptr)
		{
			break;
		}
		if (node->NodeType == NT_Enum)
		{
			currentEnum = static_cast<FNX_Enum*>(node);
			work->Enums.Push(currentEnum);
		}
		else
		{
			auto* constant = static_cast<FNX_ConstantDef*>(node);
			constant->EnumType = currentEnum;
			work->Constants.Push(constant);
		}
		break;
	}
	case NT_EnumTerminator:
		currentEnum = nullptr;
		break;
	case NT_VarDeclarator:
		work->Fields.Push(static_cast<FNX_VarDeclarator*>(node));
		break;
	case NT_FuncDeclarator:
		work->Functions.Push(static_cast<FNX_FuncDeclarator*>(node));
		break;
	case NT_StaticArrayStatement:
	{
		auto* array = static_cast<FNX_StaticArrayStatement*>(node);
		if (AddTreeNode(array->Id, array, &work->TreeNodes) != nullptr)
		{
			work->Arrays.Push(array);
		}
		break;
	}
	default:
		break;
	}
}

// ---------------------------------------------------------------------------
// The phases.

int FNXCompiler::Compile()
{
	CreateClassTypes();
	CreateStructTypes();
	CompileAllConstants();
	CompileAllFields();
	InitDefaults();
	InitFunctions();
	return FScriptPosition::ErrorCount;
}

int FNXCompiler::CheckActionKeyword(FNX_FuncDeclarator*, uint32_t&, int, FNX_StructWork*)
{
	return -1;
}

bool FNXCompiler::PrepareMetaData(PClass*)
{
	return false;
}

// ---------------------------------------------------------------------------
// Class and struct types.

void FNXCompiler::CreateClassTypes()
{
	TArray<FNX_ClassWorkItem*> pending = std::move(Classes);
	Classes.Clear();
	// How many classes of each name still wait, so that a class whose parent
	// is among them waits too without searching the whole list (packages
	// hold thousands of classes).
	TMap<FName, int> pendingNames;
	for (FNX_ClassWorkItem* c : pending)
	{
		pendingNames[c->NodeName()]++;
	}

	// Passes over the list, as many as it takes for every parent to come
	// before its children; classes published in a pass drop out, the others
	// keep their order for the next. A class that waits for its parent is
	// visited again only once a class of the name it waits for has been
	// published, and where the passes would have come to it next: later in
	// the same pass, or in the next one. Visiting every waiting class in
	// every pass made a chain written children first quadratic.
	using Visit = std::pair<unsigned, unsigned>; // pass, place in the list
	std::priority_queue<Visit, std::vector<Visit>, std::greater<Visit>> visits;
	for (unsigned i = 0; i < pending.Size(); i++)
	{
		visits.push({ 0, i });
	}
	TMap<FName, TArray<unsigned>> waitingFor;
	unsigned pass = 0;
	unsigned i = 0;
	const auto wake = [&](FName published) {
		if (TArray<unsigned>* waiters = waitingFor.CheckKey(published))
		{
			for (unsigned waiter : *waiters)
			{
				visits.push({ waiter > i ? pass : pass + 1, waiter });
			}
			waitingFor.Remove(published);
		}
	};
	while (!visits.empty())
	{
		std::tie(pass, i) = visits.top();
		visits.pop();
		ClassVisits++;
		FNX_ClassWorkItem* c = pending[i];
		FNX_Identifier* parentName = c->cls->ParentName;
		PClass* parent = WrittenParentClass(c);
		if ((parent != nullptr && parent->ScriptType != nullptr) || c->NodeName() == NAME_Object)
		{
			CreateClassType(c, parent != nullptr ? parent : RUNTIME_CLASS(DObject));
		}
		else
		{
			// Without a written parent the parent is Object, which the
			// engine's own unit may declare after its first classes.
			const FName wanted = parentName != nullptr ? FName(parentName->Id) : FName(NAME_Object);
			const int* waitingCount = pendingNames.CheckKey(wanted);
			const int others = (waitingCount != nullptr ? *waitingCount : 0) - (c->NodeName() == wanted ? 1 : 0);
			if (others > 0)
			{
				waitingFor[wanted].Push(i);
				continue;
			}
			Error(c->cls, "Class %s has unknown base class %s", c->NodeName().GetChars(),
				parentName != nullptr ? FName(parentName->Id).GetChars() : "Object");
			PClass* me = RUNTIME_CLASS(DObject)->FindClassTentative(c->NodeName());
			c->cls->Type = NewClassType(me, AST->FileNo);
		}
		PublishClass(c);
		pendingNames[c->NodeName()]--;
		wake(c->NodeName());
	}

	// What still waits waits on itself: report it in the list's order.
	TArray<unsigned> circular;
	for (auto& pair : waitingFor)
	{
		for (unsigned waiter : pair.Value)
		{
			circular.Push(waiter);
		}
	}
	std::sort(circular.begin(), circular.end());
	for (unsigned index : circular)
	{
		FNX_ClassWorkItem* c = pending[index];
		Error(c->cls, "Class %s has circular inheritance", c->NodeName().GetChars());
		PClass* me = RUNTIME_CLASS(DObject)->FindClassTentative(c->NodeName());
		c->cls->Type = NewClassType(me, AST->FileNo);
		PublishClass(c);
	}
	LinkClassTables();
}

PClass* FNXCompiler::WrittenParentClass(FNX_ClassWorkItem* c)
{
	FNX_Identifier* parentName = c->cls->ParentName;
	if (parentName == nullptr)
	{
		return RUNTIME_CLASS(DObject);
	}
	if (parentName->SiblingNext == parentName)
	{
		return PClass::FindClass(parentName->Id);
	}
	Error(c->cls, "Qualified name '%s' for base class not supported in '%s'", DottedName(parentName).GetChars(),
		c->NodeName().GetChars());
	return RUNTIME_CLASS(DObject);
}

void FNXCompiler::PublishClass(FNX_ClassWorkItem* c)
{
	auto* symbol = new PSymbolType(c->NodeName(), c->cls->Type);
	c->cls->Symbol = symbol;
	OutNamespace->AddSymbol(symbol);
	Classes.Push(c);
}

void FNXCompiler::CreateClassType(FNX_ClassWorkItem* c, PClass* parent)
{
	if (parent->IsFinal)
	{
		Error(c->cls, "Class '%s' cannot extend final class '%s'", c->NodeName().GetChars(), parent->TypeName());
	}
	else if (parent->IsSealed && parent->SealedAllowList.Find(c->NodeName()) == parent->SealedAllowList.Size())
	{
		Error(c->cls, "Class '%s' cannot extend sealed class '%s'", c->NodeName().GetChars(), parent->TypeName());
	}
	if ((c->cls->Flags & FNX_Native) != 0)
	{
		BindNativeClass(c, parent);
	}
	else
	{
		DeriveScriptClass(c, parent);
	}
	if (c->cls->Type == nullptr)
	{
		c->cls->Type = NewClassType(parent->FindClassTentative(c->NodeName()), AST->FileNo);
	}
	PClass* me = c->ClassType()->ClassDescriptor;
	ApplyClassQualifiers(c, me);
	SetClassScope(c, parent, me);
}

void FNXCompiler::BindNativeClass(FNX_ClassWorkItem* c, PClass* parent)
{
	PClass* me = PClass::FindClass(c->NodeName());
	if (me == nullptr)
	{
		Error(c->cls, "Unknown native class %s", c->NodeName().GetChars());
		me = parent->FindClassTentative(c->NodeName());
	}
	else if (me->RuntimeDefined)
	{
		Error(c->cls, "%s is not a native class", c->NodeName().GetChars());
	}
	else
	{
		DPrintf(4, "Registered %s as native with parent %s\n", me->TypeName(), parent->TypeName());
	}
	c->cls->Type = NewClassType(me, AST->FileNo);
	if (c->cls->SourceName != nullptr)
	{
		me->SourceName = FName(c->cls->SourceName->GetChars());
	}
}

void FNXCompiler::DeriveScriptClass(FNX_ClassWorkItem* c, PClass* parent)
{
	if (parent->ScriptType != nullptr && mVersion < parent->ScriptType->Version)
	{
		const VersionInfo& v = mVersion;
		Error(c->cls, "Parent class %s of %s not accessible to Fennic version %d.%d.%d", parent->TypeName(),
			c->NodeName().GetChars(), v.major, v.minor, int(v.revision));
	}
	try
	{
		PClass* me = parent->CreateDerivedClass(c->NodeName(), PClass::PlaceholderSize, nullptr, AST->FileNo);
		if (me == nullptr)
		{
			Error(c->cls, "Class name %s already exists", c->NodeName().GetChars());
		}
		else
		{
			c->cls->Type = NewClassType(me, AST->FileNo);
			DPrintf(4, "Created class %s with parent %s\n", me->TypeName(), parent->TypeName());
		}
	}
	catch (const CRecoverableError& err)
	{
		Error(c->cls, "%s", err.GetMessage());
	}
}

void FNXCompiler::ApplyClassQualifiers(FNX_ClassWorkItem* c, PClass* me)
{
	const uint32_t flags = c->cls->Flags;
	if ((flags & FNX_Abstract) != 0)
	{
		me->IsAbstract = true;
	}
	if ((flags & FNX_Version) != 0)
	{
		c->ClassType()->Version = c->cls->Version;
	}
	if ((flags & FNX_Final) != 0)
	{
		me->IsFinal = true;
	}
	if ((flags & FNX_Sealed) != 0 && c->cls->Sealed != nullptr)
	{
		me->IsSealed = true;
		FNX_Identifier* id = c->cls->Sealed;
		do
		{
			me->SealedAllowList.Push(id->Id);
			id = static_cast<FNX_Identifier*>(id->SiblingNext);
		} while (id != c->cls->Sealed);
	}
}

void FNXCompiler::SetClassScope(FNX_ClassWorkItem* c, PClass* parent, PClass* me)
{
	PClassType* type = c->ClassType();
	if (mVersion < ScopeVersion)
	{
		type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope, FScopeBarrier::Side_Play);
		return;
	}
	const uint32_t flags = c->cls->Flags;
	if (CountScopeFlags(flags, FNX_UIFlag | FNX_Play | FNX_ClearScope) > 1)
	{
		Error(c->cls, "Class %s has incompatible flags", c->NodeName().GetChars());
	}
	if ((flags & FNX_UIFlag) != 0)
	{
		type->ObjectScope = Scope_UI;
	}
	if ((flags & FNX_Play) != 0)
	{
		type->ObjectScope = Scope_Play;
	}
	PClassType* parentType = parent != me ? parent->ScriptType : nullptr;
	if (parentType != nullptr && (parentType->ObjectScope & (Scope_UI | Scope_Play)) != 0)
	{
		if ((flags & (FNX_UIFlag | FNX_Play)) != 0)
		{
			Error(c->cls, "Can't change class scope in class %s", c->NodeName().GetChars());
		}
		type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope,
			FScopeBarrier::SideFromObjectFlags(parentType->ObjectScope));
	}
}

void FNXCompiler::LinkClassTables()
{
	// The first work item of each class, as the parent tables are searched in
	// publication order.
	TMap<PClass*, FNX_ClassWorkItem*> itemOfClass;
	for (FNX_ClassWorkItem* c : Classes)
	{
		if (itemOfClass.CheckKey(c->ClassType()->ClassDescriptor) == nullptr)
		{
			itemOfClass.Insert(c->ClassType()->ClassDescriptor, c);
		}
	}
	for (FNX_ClassWorkItem* c : Classes)
	{
		PClassType* type = c->ClassType();
		for (FNX_Enum* enumNode : c->Enums)
		{
			PEnum* enumType = NewEnum(enumNode->NodeName, type);
			enumNode->Symbol = new PSymbolType(enumNode->NodeName, enumType);
			type->MemberSymbols.AddSymbol(enumNode->Symbol);
		}
		PClass* parent = type->ClassDescriptor->ParentClass;
		if (parent == nullptr)
		{
			continue;
		}
		FNX_ClassWorkItem** other = itemOfClass.CheckKey(parent);
		if (other != nullptr && *other != c)
		{
			c->TreeNodes.SetParentTable(&(*other)->TreeNodes);
		}
	}
}

void FNXCompiler::CreateStructTypes()
{
	for (FNX_StructWork* s : Structs)
	{
		PSymbolTable* syms;
		PTypeBase* outer;
		if (s->OuterDef != nullptr && s->OuterDef->Type != nullptr)
		{
			auto* outerType = static_cast<PClassType*>(s->OuterDef->Type);
			s->Outer = outerType->ClassDescriptor;
			syms = &outerType->MemberSymbols;
			outer = outerType;
		}
		else
		{
			s->Outer = nullptr;
			syms = OutNamespace;
			outer = OutNamespace;
		}

		if (s->NodeName() == NAME_Underscore && FileInRootArchive())
		{
			continue;
		}

		const uint32_t flags = s->strct->Flags;
		PStruct* type = NewStruct(s->NodeName(), outer, (flags & FNX_Native) != 0, AST->FileNo);
		s->strct->Type = type;
		// Unknown until the field pass has placed every field.
		type->SizeFinal = false;
		if ((flags & FNX_Version) != 0)
		{
			type->Version = s->strct->Version;
		}
		if ((flags & FNX_Unsafe) != 0)
		{
			if (!FileInRootArchive())
			{
				Error(s->strct, "Internal structs are only allowed in the root pk3");
			}
			else
			{
				type->Internal = true;
			}
		}

		if (mVersion >= ScopeVersion)
		{
			if ((flags & (FNX_UIFlag | FNX_Play)) == (FNX_UIFlag | FNX_Play))
			{
				Error(s->strct, "Struct %s has incompatible flags", s->NodeName().GetChars());
			}
			if (s->OuterDef == nullptr)
			{
				if ((flags & FNX_ClearScope) != 0)
				{
					Warn(s->strct, "Useless 'ClearScope' on struct %s not inside a class", s->NodeName().GetChars());
				}
			}
			else if (s->OuterDef->Type != nullptr)
			{
				type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope,
					FScopeBarrier::SideFromObjectFlags(s->OuterDef->Type->ObjectScope));
			}
			if ((flags & FNX_UIFlag) != 0)
			{
				type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope, FScopeBarrier::Side_UI);
			}
			if ((flags & FNX_Play) != 0)
			{
				type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope, FScopeBarrier::Side_Play);
			}
			if ((flags & FNX_ClearScope) != 0)
			{
				type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope, FScopeBarrier::Side_Data);
			}
		}
		else
		{
			type->ObjectScope = FScopeBarrier::ChangeSideInObjectFlags(type->ObjectScope, FScopeBarrier::Side_Play);
		}

		s->strct->Symbol = new PSymbolType(s->NodeName(), type);
		syms->AddSymbol(s->strct->Symbol);

		for (FNX_Enum* enumNode : s->Enums)
		{
			PEnum* enumType = NewEnum(enumNode->NodeName, type);
			enumNode->Symbol = new PSymbolType(enumNode->NodeName, enumType);
			type->MemberSymbols.AddSymbol(enumNode->Symbol);
		}
	}
}

FNX_StructWork* FNXCompiler::StructTypeToWork(const PStruct* type) const
{
	for (FNX_StructWork* work : Structs)
	{
		if (work->Type() == type)
		{
			return work;
		}
	}
	return nullptr;
}

void FNXCompiler::AddStruct(TArray<FNX_StructWork*>& new_order, FNX_StructWork* my_def)
{
	auto* my_type = static_cast<PStruct*>(my_def->Type());
	if (my_type == nullptr)
	{
		// The global container struct has no type of its own.
		if (new_order.Find(my_def) == new_order.Size())
		{
			new_order.Push(my_def);
		}
		return;
	}
	if (my_type->Ordered)
	{
		return;
	}
	my_type->Ordered = true;

	for (FNX_VarDeclarator* field : my_def->Fields)
	{
		PType* fieldtype = DetermineType(my_type, field, field->Names != nullptr ? field->Names->Name : FName(NAME_None),
			field->Type, true, true);
		// An array of structs embeds them as well.
		while (fieldtype->isArray())
		{
			fieldtype = static_cast<PArray*>(fieldtype)->Element;
		}
		if (fieldtype->TypeTableKind == NAME_Struct && !static_cast<PStruct*>(fieldtype)->Ordered)
		{
			if (FNX_StructWork* dep = StructTypeToWork(static_cast<PStruct*>(fieldtype)))
			{
				AddStruct(new_order, dep);
			}
		}
	}
	new_order.Push(my_def);
}

TArray<FNX_StructWork*> FNXCompiler::OrderStructs()
{
	TArray<FNX_StructWork*> new_order;
	for (FNX_StructWork* work : Structs)
	{
		if (new_order.Find(work) == new_order.Size())
		{
			AddStruct(new_order, work);
		}
	}
	return new_order;
}

// ---------------------------------------------------------------------------
// Written types.

PType* FNXCompiler::DetermineType(PType* outertype, FNX_TreeNode* field, FName name, FNX_Type* ztype,
	bool allowarraytypes, bool formember)
{
	if (!allowarraytypes && ztype->ArraySize != nullptr)
	{
		Error(field, "%s: Array type not allowed", name.GetChars());
		return BuiltinError;
	}
	PType* retval = BuiltinError;
	switch (ztype->NodeType)
	{
	case NT_BasicType:
		retval = BasicTypeOf(outertype, field, name, static_cast<FNX_BasicType*>(ztype), formember);
		break;
	case NT_MapType:
	case NT_MapIteratorType:
		retval = MapTypeOf(outertype, field, name, ztype);
		break;
	case NT_DynArrayType:
		retval = DynArrayTypeOf(outertype, field, name, static_cast<FNX_DynArrayType*>(ztype));
		break;
	case NT_FuncPtrType:
		retval = FunctionPointerTypeOf(outertype, field, name, static_cast<FNX_FuncPtrType*>(ztype));
		break;
	case NT_ClassType:
		retval = ClassPointerTypeOf(outertype, field, static_cast<FNX_ClassType*>(ztype));
		break;
	default:
		break;
	}

	if (retval != BuiltinError && retval->StorageOnly && !formember)
	{
		Error(field, "Invalid type %s", retval->DescriptiveName());
		return BuiltinError;
	}
	return retval;
}

PType* FNXCompiler::BasicTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_BasicType* btype, bool formember)
{
	switch (btype->BasicType)
	{
	case FNX_SInt8:
		return formember ? static_cast<PType*>(BuiltinInt8) : BuiltinError;
	case FNX_UInt8:
		return formember ? static_cast<PType*>(BuiltinUInt8) : BuiltinError;
	case FNX_SInt16:
		return formember ? static_cast<PType*>(BuiltinInt16) : BuiltinError;
	case FNX_UInt16:
		return formember ? static_cast<PType*>(BuiltinUInt16) : BuiltinError;
	case FNX_SInt32:
	case FNX_IntAuto:
		return BuiltinInt32;
	case FNX_UInt32:
		return BuiltinUInt32;
	case FNX_Bool:
		return BuiltinBool;
	case FNX_Float64:
		return BuiltinFloat64;
	case FNX_FloatAuto:
		return formember ? static_cast<PType*>(BuiltinFloat32) : BuiltinFloat64;
	case FNX_String:
		return BuiltinString;
	case FNX_Vector2:
		return BuiltinVector2;
	case FNX_Vector3:
		return BuiltinVector3;
	case FNX_Vector4:
		return BuiltinVector4;
	case FNX_Name:
		return BuiltinName;
	case FNX_Color:
		return BuiltinColor;
	case FNX_State:
		return BuiltinStatePointer;
	case FNX_Sound:
		return BuiltinSound;
	case FNX_Let:
		return BuiltinAuto;
	case FNX_UserType:
	{
		const FName first = btype->UserType->Id;
		if (first == NAME_Voidptr)
		{
			return BuiltinVoidPointer;
		}
		if (first == NAME_StateLabel)
		{
			return BuiltinStateLabel;
		}
		if (first == NAME_SpriteID)
		{
			return BuiltinSpriteID;
		}
		if (first == NAME_TextureID)
		{
			return BuiltinTextureID;
		}
		if (first == NAME_TranslationID)
		{
			return BuiltinTranslationID;
		}
		PSymbolTable* table = outertype != nullptr ? &outertype->MemberSymbols : OutNamespace;
		return ResolveUserType(outertype, btype, btype->UserType, table, false);
	}
	case FNX_NativeType:
	{
		if (!FileInRootArchive() || !formember)
		{
			Error(field, "%s: @ not allowed for user scripts", name.GetChars());
		}
		PSymbolTable* table = outertype != nullptr ? &outertype->MemberSymbols : OutNamespace;
		return ResolveUserType(outertype, btype, btype->UserType, table, true);
	}
	default:
		return BuiltinError;
	}
}

PType* FNXCompiler::MapTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_Type* ztype)
{
	const bool iterator = ztype->NodeType == NT_MapIteratorType;
	const char* kind = iterator ? "MapIterator" : "Map";
	if (AST->ParseVersion < MakeVersion(4, 10))
	{
		const VersionInfo& v = AST->ParseVersion;
		Error(field, "%s not accessible to Fennic version %d.%d.%d", kind, v.major, v.minor, int(v.revision));
		return BuiltinError;
	}
	FNX_Type* keyNode = iterator ? static_cast<FNX_MapIteratorType*>(ztype)->KeyType : static_cast<FNX_MapType*>(ztype)->KeyType;
	FNX_Type* valueNode = iterator ? static_cast<FNX_MapIteratorType*>(ztype)->ValueType : static_cast<FNX_MapType*>(ztype)->ValueType;
	PType* keytype = DetermineType(outertype, field, name, keyNode, false, false);
	PType* valuetype = DetermineType(outertype, field, name, valueNode, false, false);
	const bool keyOk = keytype->RegType == REGT_STRING || (keytype->RegType == REGT_INT && keytype->Size == 4);
	if (!keyOk)
	{
		if (name != NAME_None)
		{
			Error(field, "%s : %s<%s , ...> not implemented yet", name.GetChars(), kind, keytype->DescriptiveName());
		}
		else
		{
			Error(field, "%s<%s , ...> not implemented yet", kind, keytype->DescriptiveName());
		}
	}
	const int valueReg = valuetype->RegType;
	if ((valueReg != REGT_INT && valueReg != REGT_FLOAT && valueReg != REGT_STRING && valueReg != REGT_POINTER)
		|| valuetype->RegCount > 1)
	{
		if (name != NAME_None)
		{
			Error(field, "%s : Base type for map value types must be integral, but got %s", name.GetChars(),
				valuetype->DescriptiveName());
		}
		else
		{
			Error(field, "Base type for map value types must be integral, but got %s", valuetype->DescriptiveName());
		}
		return BuiltinError;
	}
	try
	{
		return iterator ? static_cast<PType*>(NewMapIterator(keytype, valuetype)) : NewMap(keytype, valuetype);
	}
	catch (const CRecoverableError&)
	{
		// The type system has no storage for this key: already reported
		// above, so the declaration just gets the error type.
		return BuiltinError;
	}
}

PType* FNXCompiler::DynArrayTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_DynArrayType* ztype)
{
	PType* ttype = DetermineType(outertype, field, name, ztype->ElementType, false, true);
	if (ttype->RegType == REGT_NIL || ttype->RegCount > 1)
	{
		if (field->NodeType == NT_VarDeclarator && (static_cast<FNX_VarDeclarator*>(field)->Flags & FNX_Native) != 0
			&& FileInRootArchive())
		{
			// The engine's own arrays of structs: reached through a pointer
			// whose layout the engine knows.
			PStaticArray* array = NewStaticArray(ttype);
			array->Size = ~0u;
			array->Align = ~0u;
			return NewPointer(array, false);
		}
		Error(field, "%s: Base type for dynamic array types must be integral, but got %s", name.GetChars(),
			ttype->DescriptiveName());
		return BuiltinError;
	}
	return NewDynArray(ttype);
}

PType* FNXCompiler::FunctionPointerTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_FuncPtrType* fn)
{
	if (fn->Scope == -1)
	{
		return NewFunctionPointer(nullptr, TArray<uint32_t>(), -1);
	}
	TArray<PType*> returns;
	TArray<PType*> args;
	TArray<uint32_t> argflags;
	if (fn->RetType != nullptr)
	{
		FNX_Type* t = fn->RetType;
		do
		{
			returns.Push(DetermineType(outertype, field, name, t, false, false));
			t = static_cast<FNX_Type*>(t->SiblingNext);
		} while (t != fn->RetType);
	}
	if (fn->Params != nullptr)
	{
		FNX_FuncPtrParamDecl* p = fn->Params;
		do
		{
			PType* paramType = DetermineType(outertype, field, name, p->Type, false, false);
			uint32_t flags = 0;
			if (PassedByReference(paramType))
			{
				paramType = NewPointer(paramType);
				flags = VARF_Ref;
			}
			if ((p->Flags & FNX_ParamOut) != 0)
			{
				flags |= VARF_Out;
			}
			args.Push(paramType);
			argflags.Push(flags);
			p = static_cast<FNX_FuncPtrParamDecl*>(p->SiblingNext);
		} while (p != fn->Params);
	}
	int scope = fn->Scope;
	switch (scope)
	{
	case 0:
		scope = -1;
		break;
	case FNX_UIFlag:
		scope = FScopeBarrier::Side_UI;
		break;
	case FNX_Play:
		scope = FScopeBarrier::Side_Play;
		break;
	case FNX_ClearScope:
		scope = FScopeBarrier::Side_Data;
		break;
	default:
		Error(field, "Invalid Scope for Function Pointer");
		break;
	}
	return NewFunctionPointer(NewPrototype(returns, args), std::move(argflags), scope);
}

PType* FNXCompiler::ClassPointerTypeOf(PType* outertype, FNX_TreeNode* field, FNX_ClassType* ctype)
{
	if (ctype->Restriction == nullptr)
	{
		return NewClassPointer(RUNTIME_CLASS(DObject));
	}
	const FName restriction = ctype->Restriction->Id;
	PSymbol* sym = outertype != nullptr ? outertype->MemberSymbols.FindSymbol(restriction, true) : nullptr;
	if (sym == nullptr)
	{
		sym = OutNamespace->FindSymbol(restriction, true);
	}
	if (sym == nullptr)
	{
		Error(field, "%s: Unknown identifier", restriction.GetChars());
		return BuiltinError;
	}
	auto* typesym = dynamic_cast<PSymbolType*>(sym);
	if (typesym == nullptr || typesym->Type == nullptr || typesym->Type->TypeTableKind != NAME_Object)
	{
		Error(field, "%s does not represent a class type", restriction.GetChars());
		return BuiltinError;
	}
	if (typesym->Type->Version > mVersion)
	{
		Error(field, "Class %s not accessible to Fennic version %d.%d.%d", restriction.GetChars(), mVersion.major,
			mVersion.minor, int(mVersion.revision));
		return BuiltinError;
	}
	return NewClassPointer(static_cast<PClassType*>(typesym->Type)->ClassDescriptor);
}

FString FNXCompiler::UserTypeName(FNX_BasicType* type)
{
	return DottedName(type->UserType);
}

PType* FNXCompiler::ResolveUserType(PType* outertype, FNX_BasicType* type, FNX_Identifier* id, PSymbolTable* symt,
	bool nativetype)
{
	PSymbol* sym = symt->FindSymbol(id->Id, true);
	if (sym == nullptr && id == type->UserType)
	{
		sym = OutNamespace->FindSymbol(id->Id, true);
	}
	auto* typesym = dynamic_cast<PSymbolType*>(sym);
	if (typesym != nullptr && typesym->Type != nullptr)
	{
		PType* ptype = typesym->Type;
		if (ptype->Version > mVersion)
		{
			Error(type, "Type %s not accessible to Fennic version %d.%d.%d", FName(type->UserType->Id).GetChars(),
				mVersion.major, mVersion.minor, int(mVersion.revision));
			return BuiltinError;
		}
		if (ptype->Internal && (outertype == nullptr || !outertype->Internal))
		{
			Error(type, "Type %s not accessible", FName(type->UserType->Id).GetChars());
			return BuiltinError;
		}
		if (id->SiblingNext != type->UserType)
		{
			ptype = ResolveUserType(outertype, type, static_cast<FNX_Identifier*>(id->SiblingNext), &ptype->MemberSymbols,
				nativetype);
			if (ptype == BuiltinError)
			{
				return ptype;
			}
		}

		const FName kind = ptype->TypeTableKind;
		if (kind == NAME_Object)
		{
			return NewPointer(ptype, type->IsConst);
		}
		if (kind == NAME_Struct && static_cast<PStruct*>(ptype)->NativeStruct)
		{
			return nativetype ? ptype : NewPointer(ptype, type->IsConst);
		}
		if (kind == NAME_Struct)
		{
			if (!nativetype)
			{
				return ptype;
			}
		}
		else if (kind == NAME_Enum)
		{
			if (!nativetype)
			{
				return BuiltinInt32;
			}
		}
		else if (!nativetype)
		{
			return ptype;
		}
	}
	Error(type, "Unable to resolve %s%s as a type.", nativetype ? "@" : "", UserTypeName(type).GetChars());
	return BuiltinError;
}
