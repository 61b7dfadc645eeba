// FraggleScript built-ins of arithmetic and value conversion. The
// transcendental functions come from the deterministic maths library and the
// fast sine table, so that every machine of a network game agrees.

#include "simulation/mapscripts/fragglescript/builtins.h"
#include "utility/dmath.h"

namespace
{

uint32_t RadiansToBam(double radians)
{
	return FsBinaryAngle(radians, 683565275.5764316);
}

void SetFixed(FParser& parser, double number)
{
	parser.result.setFixed(FsDoubleToFixed(number));
}

void SF_Max(FParser& parser)
{
	parser.CheckArgs(2);
	const int32_t first = fixedvalue(parser.args[0]);
	const int32_t second = fixedvalue(parser.args[1]);
	parser.result.setFixed(first > second ? first : second);
}

void SF_Min(FParser& parser)
{
	parser.CheckArgs(2);
	const int32_t first = fixedvalue(parser.args[0]);
	const int32_t second = fixedvalue(parser.args[1]);
	parser.result.setFixed(first < second ? first : second);
}

void SF_Abs(FParser& parser)
{
	parser.CheckArgs(1);
	const int32_t number = fixedvalue(parser.args[0]);
	// The smallest value has no positive counterpart and stays.
	parser.result.setFixed(number < 0 && number != INT32_MIN ? -number : number);
}

void SF_Sin(FParser& parser)
{
	parser.CheckArgs(1);
	SetFixed(parser, fasttrig.sin(RadiansToBam(floatvalue(parser.args[0]))));
}

void SF_Cos(FParser& parser)
{
	parser.CheckArgs(1);
	SetFixed(parser, fasttrig.cos(RadiansToBam(floatvalue(parser.args[0]))));
}

template<double (*Function)(double)>
void Unary(FParser& parser)
{
	parser.CheckArgs(1);
	SetFixed(parser, Function(floatvalue(parser.args[0])));
}

void SF_Floor(FParser& parser)
{
	parser.CheckArgs(1);
	parser.result.setFixed(int32_t(uint32_t(fixedvalue(parser.args[0])) & 0xFFFF0000u));
}

void SF_Pow(FParser& parser)
{
	parser.CheckArgs(2);
	SetFixed(parser, dm_pow(floatvalue(parser.args[0]), floatvalue(parser.args[1])));
}

void SF_PointToAngle(FParser& parser)
{
	parser.CheckArgs(4);
	const double x1 = floatvalue(parser.args[0]);
	const double y1 = floatvalue(parser.args[1]);
	const double x2 = floatvalue(parser.args[2]);
	const double y2 = floatvalue(parser.args[3]);
	const double degrees = dm_atan2(y2 - y1, x2 - x1) * 57.29577951308232;
	SetFixed(parser, FsBamToDegrees(FsDegreesToBam(degrees)));
}

void SF_PointToDist(FParser& parser)
{
	parser.CheckArgs(4);
	const double dx = floatvalue(parser.args[2]) - floatvalue(parser.args[0]);
	const double dy = floatvalue(parser.args[3]) - floatvalue(parser.args[1]);
	SetFixed(parser, dm_sqrt(dx * dx + dy * dy));
}

void SF_MobjValue(FParser& parser)
{
	parser.CheckArgs(1);
	parser.result.setActor(actorvalue(parser.level, parser.args[0]));
}

void SF_StringValue(FParser& parser)
{
	parser.CheckArgs(1);
	parser.result.setString(stringvalue(parser.args[0]));
}

void SF_IntValue(FParser& parser)
{
	parser.CheckArgs(1);
	parser.result.setInt(intvalue(parser.args[0]));
}

void SF_FixedValue(FParser& parser)
{
	parser.CheckArgs(1);
	parser.result.setFixed(fixedvalue(parser.args[0]));
}

const FsBuiltin MathBuiltins[] = {
	{ "max", SF_Max },
	{ "min", SF_Min },
	{ "abs", SF_Abs },
	{ "sin", SF_Sin },
	{ "asin", Unary<dm_asin> },
	{ "cos", SF_Cos },
	{ "acos", Unary<dm_acos> },
	{ "tan", Unary<dm_tan> },
	{ "atan", Unary<dm_atan> },
	{ "exp", Unary<dm_exp> },
	{ "log", Unary<dm_log> },
	{ "sqrt", Unary<dm_sqrt> },
	{ "floor", SF_Floor },
	{ "pow", SF_Pow },
	{ "pointtoangle", SF_PointToAngle },
	{ "pointtodist", SF_PointToDist },
	{ "mobjvalue", SF_MobjValue },
	{ "stringvalue", SF_StringValue },
	{ "intvalue", SF_IntValue },
	{ "fixedvalue", SF_FixedValue },
};

} // namespace

std::span<const FsBuiltin> FsMathBuiltins()
{
	return MathBuiltins;
}
