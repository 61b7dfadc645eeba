#include "level/setup/line_translator.h"

#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "utility/printf.h"

namespace
{
// A level without a translator gets no old-style translations at all.
FXlatTranslator EmptyTranslator;

enum
{
	GENERIC_DOOR = 202,
};

// Evaluates the node at pos, or gives 0 and -1 for a position outside the
// store, so a damaged store ends the walk instead of reading past it.
int EvalNode(int* dest, int pos, FXlatEvalContext* context)
{
	const TArray<int>& nodes = *context->Nodes;
	if (pos < 0 || unsigned(pos) >= nodes.Size() || unsigned(nodes[pos]) >= XEXP_Count)
	{
		*dest = 0;
		return -1;
	}
	return XlatExprEval[nodes[pos]](dest, pos, context);
}

int EvalConst(int* dest, int pos, FXlatEvalContext* context)
{
	if (pos < 1)
	{
		*dest = 0;
		return -1;
	}
	*dest = (*context->Nodes)[pos - 1];
	return pos - 2;
}

int EvalTag(int* dest, int pos, FXlatEvalContext* context)
{
	*dest = context->Tag;
	context->IsConstant = false;
	return pos - 1;
}

// The right operand ends just before the operator, the left one just before
// the right operand's first node.
template <typename Operation> int EvalBinary(int* dest, int pos, FXlatEvalContext* context, Operation operation)
{
	int left = 0, right = 0;
	const int rightStart = EvalNode(&right, pos - 1, context);
	const int leftStart = EvalNode(&left, rightStart, context);
	*dest = int(operation(uint32_t(left), uint32_t(right), left, right, context));
	return leftStart;
}

// Division by zero cannot stop a map load: the message names the line type
// and the value becomes 0, as 0 / 1 would give.
bool CheckDivisor(int& left, int& right, FXlatEvalContext* context)
{
	if (right != 0) return true;
	Printf(PRINT_HIGH, "Xlat: Division by 0 for line type %d\n", context->LineType);
	left = 0;
	right = 1;
	return false;
}

int EvalAdd(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t a, uint32_t b, int, int, FXlatEvalContext*) { return a + b; });
}

int EvalSub(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t a, uint32_t b, int, int, FXlatEvalContext*) { return a - b; });
}

int EvalMul(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t a, uint32_t b, int, int, FXlatEvalContext*) { return a * b; });
}

int EvalDiv(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t, uint32_t, int left, int right, FXlatEvalContext* context) {
		CheckDivisor(left, right, context);
		// INT_MIN / -1 overflows; negation wraps.
		if (right == -1) return 0u - uint32_t(left);
		return uint32_t(left / right);
	});
}

int EvalMod(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t, uint32_t, int left, int right, FXlatEvalContext* context) {
		CheckDivisor(left, right, context);
		if (right == -1) return 0u;
		return uint32_t(left % right);
	});
}

int EvalAnd(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t a, uint32_t b, int, int, FXlatEvalContext*) { return a & b; });
}

int EvalOr(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t a, uint32_t b, int, int, FXlatEvalContext*) { return a | b; });
}

int EvalXor(int* dest, int pos, FXlatEvalContext* context)
{
	return EvalBinary(dest, pos, context, [](uint32_t a, uint32_t b, int, int, FXlatEvalContext*) { return a ^ b; });
}

int EvalNeg(int* dest, int pos, FXlatEvalContext* context)
{
	int operand = 0;
	const int start = EvalNode(&operand, pos - 1, context);
	*dest = int(0u - uint32_t(operand));
	return start;
}
}

const XlatExprEvalFunc XlatExprEval[XEXP_Count] = {
	EvalConst, EvalTag, EvalAdd, EvalSub, EvalMul, EvalDiv, EvalMod, EvalAnd, EvalOr, EvalXor, EvalNeg,
};

int XlatEvalExpression(int* dest, int root, FXlatEvalContext* context)
{
	return EvalNode(dest, root, context);
}

void FLevelLocals::TranslateLineDef(line_t* line, const maplinedef_t* record, int lineIndexForId)
{
	const FXlatTranslator& xlat = Translator != nullptr ? *Translator : EmptyTranslator;
	const uint16_t storedFlags = record->flags;
	const int special = uint16_t(record->special);
	const int tag = record->tag;

	uint32_t flags = storedFlags;
	for (int bit = 0; bit < 16; bit++)
	{
		// The mask entries of the stored bits apply, whatever earlier masks
		// removed.
		if ((storedFlags & (1u << bit)) && xlat.FlagEntries[bit].IsMask) flags &= uint32_t(xlat.FlagEntries[bit].Value);
	}

	uint32_t newflags = 0, newflags2 = 0;
	bool passThrough = false;
	for (int bit = 0; bit < 16; bit++)
	{
		if (!(flags & (1u << bit)) || xlat.FlagEntries[bit].IsMask) continue;
		const int value = xlat.FlagEntries[bit].Value;
		if (value == XLAT_FLAG_ALPHA25) line->alpha = 0.25;
		else if (value == XLAT_FLAG_ALPHA75) line->alpha = 0.75;
		else if (value == XLAT_FLAG_PASSTHROUGH) passThrough = true;
		else if (uint32_t(value) <= 0x80000000u) newflags |= uint32_t(value);
		else newflags2 |= uint32_t(value);
	}
	line->flags2 = newflags2;

	if (lineIndexForId >= 0) tagManager.AddLineID(lineIndexForId, tag);

	if (special == 0)
	{
		line->special = 0;
		line->flags = newflags;
		line->args[0] = tag;
		line->args[1] = line->args[2] = line->args[3] = line->args[4] = 0;
		return;
	}

	if (unsigned(special) < xlat.LineEntries.Size() && xlat.LineEntries[special].Special != 0)
	{
		const FXlatLineEntry& entry = xlat.LineEntries[special];
		line->special = entry.Special;
		uint32_t lineFlags = newflags | ((entry.Bits & 0x1F) << 9) | ((entry.Bits & 0x20) << 18);
		const int activationCode = (lineFlags >> 10) & 7;
		line->activation = (activationCode == 3 || activationCode == 7) ? SPAC_Impact | SPAC_PCross : 1u << activationCode;
		lineFlags &= ~0x1C00u;
		if (passThrough && line->activation == SPAC_Use) line->activation = SPAC_UseThrough;
		for (int k = 0; k < 5; k++)
		{
			switch ((entry.Bits >> (20 + 2 * k)) & 3)
			{
			case XLAT_ARG_CONSTANT: line->args[k] = entry.Args[k]; break;
			case XLAT_ARG_TAG: line->args[k] = tag; break;
			case XLAT_ARG_EXPRESSION:
			{
				FXlatEvalContext context;
				context.LineType = special;
				context.Tag = tag;
				context.Nodes = &xlat.ExprNodes;
				XlatEvalExpression(&line->args[k], entry.Args[k], &context);
				break;
			}
			default: line->args[k] = 0; break;
			}
		}
		if ((lineFlags & ML_SECRET) && (line->activation & (SPAC_Use | SPAC_UseThrough))) lineFlags &= ~uint32_t(ML_MONSTERSCANACTIVATE);
		line->flags = lineFlags;
		return;
	}

	for (int r = 0; r < xlat.RangeCount; r++)
	{
		const FXlatRange& range = xlat.Ranges[r];
		if (special < range.First || special > range.Last) continue;

		line->special = range.Special;
		line->args[0] = tag;
		line->args[1] = line->args[2] = line->args[3] = line->args[4] = 0;
		// The low three bits of a generalised type are its trigger: crossing,
		// use or impact, each once or repeatable.
		const int trigger = special & 7;
		uint32_t lineFlags = newflags | ((trigger & 1) ? uint32_t(ML_REPEAT_SPECIAL) : 0u);
		switch (trigger)
		{
		case 0:
		case 1: line->activation = SPAC_Cross; break;
		case 4:
		case 5: line->activation = SPAC_Impact; break;
		default: line->activation = passThrough ? SPAC_UseThrough : SPAC_Use; break;
		}

		for (const FXlatArgRule& rule : range.Rules)
		{
			int scratch = int(lineFlags >> 9) & 0x3F;
			int& destination = rule.Target < 4 ? line->args[rule.Target + 1] : scratch;
			int value;
			if (rule.ListCount == 0) value = rule.Constant;
			else
			{
				const int masked = special & rule.Mask;
				int found = -1;
				for (int j = 0; j < rule.ListCount && j < 15; j++)
				{
					if (rule.Keys[j] == masked) found = j;
				}
				if (found < 0) continue;
				value = rule.Values[found];
			}
			destination = rule.OrValue ? destination | value : value;
			if (rule.Target >= 4) lineFlags = (lineFlags & ~0x7E00u) | (uint32_t(scratch) << 9);
		}

		// Generalised doors keep their tag only where the door special takes
		// it (as a light tag, for the two door triggers that need no tag).
		if ((special & 6) == 6)
		{
			if (range.Special == int(GENERIC_DOOR)) line->args[2] |= 0x80;
			else line->args[0] = 0;
		}
		line->flags = lineFlags;
		if ((lineFlags & ML_MONSTERSCANACTIVATE) && line->activation == SPAC_Cross) line->activation = SPAC_AnyCross;
		return;
	}

	line->special = 0;
	line->flags = newflags;
	for (int& arg : line->args) arg = 0;
}

int FLevelLocals::TranslateSectorSpecial(int special)
{
	const FXlatTranslator& xlat = Translator != nullptr ? *Translator : EmptyTranslator;
	int mask = 0;
	for (unsigned i = xlat.SectorRules.Size(); i-- > 0;)
	{
		const FXlatSectorRule& rule = xlat.SectorRules[i];
		int bits = special & rule.Mask;
		if (bits == 0) continue;
		special &= ~bits;
		// A mod's lump may give any shift count; those the machine cannot
		// shift by move every bit out.
		const bool shiftable = rule.Amount >= 0 && rule.Amount <= 31;
		if (rule.Op == 1) bits = shiftable ? int(uint32_t(bits) << rule.Amount) : 0;
		else if (rule.Op == -1) bits = shiftable ? bits >> rule.Amount : 0;
		else if (rule.Op == 0 && rule.Amount == 1) bits = 0;
		mask |= bits;
	}
	if (unsigned(special) < xlat.SectorEntries.Size())
	{
		const FXlatSectorEntry& entry = xlat.SectorEntries[special];
		return (entry.KeepBits || mask == 0) ? entry.Type | mask : mask;
	}
	return special | mask;
}
