// Units and value formatting.
#include "model/units.h"

#include "model/board.h"
#include "services/number_text.h"
#include "services/rounding.h"
#include "services/text_helpers.h"

#include <cmath>
#include <cstdlib>

namespace {

// Converts board coordinates to and from mil and millimetres, reads typed lengths and writes them
// back with a unit. One mil is 10,000 units, and both directions go through that factor, with
// MmPerMil added for metric. The plain conversions round, while the Exact ones keep the fraction
// for callers that work in real units. The parsers strip the unit, read the number, convert it and
// refuse a result outside the 32-bit range; the formatters convert, print fixed decimals and strip
// the zeros.
constexpr double MilRounding = 1000.0;
constexpr double MmRounding = 100000.0;

// A fraction rounded to the given factor, whole part kept apart so large values lose nothing.
double RoundToFactor(double V, double Factor)
{
    // For 1234.5678 and a factor of 1000, W is 1234 and F becomes 567.8, rounded to 568, which
    // gives 1234.568.
    const double W = std::trunc(V);
    double F = V - W;
    F = std::nearbyint(F * Factor) / Factor;
    return ToReal48(W + F);
}

// A real as the records keep it (6-byte precision).
bool ReadReal(const std::string& Text, double& Value)
{
    double V = 0;
    if (!ReadRealText(Text, V))
        return false;
    Value = ToReal48(V);
    return true;
}

bool FitsCoord(double Units)
{
    // NaN and infinities fail here, so they never reach a conversion to a 32-bit integer.
    return std::isfinite(Units) && Units >= -2147483648.0 && Units <= 2147483647.0;
}

std::string Fixed(double V, int Decimals)
{
    std::string Text = StripTrailingZeros(FormatFixedReal(V, 0, Decimals));
    // A tiny negative value printed as "-0.000" strips down to "-0", and the sign must not show.
    return Text == "-0" ? "0" : Text;
}

bool ContainsUpper(const std::string& Text, const char* What)
{
    // Only Text is folded, so What must already be in upper case.
    return UpperCaseText(Text).find(What) != std::string::npos;
}

} // namespace

TCoord MilToUnits(double Mil)
{
    return Round(Mil * 10000.0);
}
TCoord MmToUnits(double Mm)
{
    // 25.4 mm is 1000 mil, so it gives 10,000,000 units.
    return Round(Mm * 10000.0 / MmPerMil);
}
double MilToUnitsExact(double Mil)
{
    return Mil * 10000.0;
}
double MmToUnitsExact(double Mm)
{
    return Mm * 10000.0 / MmPerMil;
}
double UnitsToMil(TCoord U)
{
    // Three decimals of a mil are steps of 10 units, so 4 units read as 0 mil.
    return RoundToFactor(U * 1.0 / 10000.0, MilRounding);
}
double UnitsToMm(TCoord U)
{
    return RoundToFactor(MmPerMil * U / 10000.0, MmRounding);
}
std::int32_t UnitsToWholeMil(TCoord U)
{
    // The value has already been rounded to three decimals: 14,996 units arrive here as 1.5, not
    // 1.4996.
    return Round(UnitsToMil(U));
}
std::int32_t UnitsToWholeMm(TCoord U)
{
    return Round(UnitsToMm(U));
}
double UnitsToMilExact(double X)
{
    return X * 1.0 / 10000.0;
}
double UnitsToMmExact(double X)
{
    return X * MmPerMil / 10000.0;
}

std::int16_t UnitsToScrollPos(TCoord U)
{
    const std::int32_t P = Round(U * 1.0 / BoardLimit * 32767.0);
    // Clamped before narrowing, because a coordinate beyond BoardLimit would otherwise wrap to the
    // opposite end of the scroll range.
    return static_cast<std::int16_t>(P > 32767 ? 32767 : (P < -32768 ? -32768 : P));
}

TCoord ScrollPosToUnits(std::int16_t P)
{
    return Round(P * 1.0 / 32767.0 * BoardLimit);
}

std::int16_t GetMilDecimals()
{
    // Must agree with MilRounding (1000) and the 3 decimals used by the mil formatters.
    return 3;
}
std::int16_t GetMmDecimals()
{
    return 5;
}

bool TakeUnitSuffix(std::string& Text)
{
    if (ContainsUpper(Text, "MM")) {
        Text.erase(Text.size() - 2);
        return true;
    }
    if (ContainsUpper(Text, "MIL")) {
        Text.erase(Text.size() - 3);
        return false;
    }
    return !IsBoardImperialUnits();
}

bool ParseLength(const std::string& Text, TCoord& Value, bool& IsMil)
{
    // TakeUnitSuffix edits its argument, so it works on a copy.
    std::string Rest = Text;
    const bool Mm = TakeUnitSuffix(Rest);
    double Number = 0.0;
    if (!ReadReal(Rest, Number))
        return false;
    const double Units = Mm ? MmToUnitsExact(Number) : MilToUnitsExact(Number);
    // MilToUnits and MmToUnits saturate, so an oversized length has to be refused before they run.
    // The check uses the rounded value, as that is what gets stored.
    if (!FitsCoord(std::nearbyint(Units)))
        return false;
    Value = Mm ? MmToUnits(Number) : MilToUnits(Number);
    IsMil = !Mm;
    return true;
}

bool ParseLengthExact(const std::string& Text, double& Value, bool& IsMil)
{
    std::string Rest = Text;
    std::size_t I = 0;
    // Leading blanks are skipped so that the search below finds the blank after the number. In "
    // 10 mil" it stops at index 1, the blank is at 3, and the tail is "mil".
    while (I < Rest.size() && Rest[I] == ' ')
        ++I;
    const std::size_t Blank = Rest.find(' ', I);
    std::string Tail;
    if (Blank != std::string::npos) {
        Tail = TrimBlanks(Rest.substr(Blank));
        Rest = Rest.substr(0, Blank);
    }
    bool Mm;
    // A unit word typed after a blank ("10 mil") names the unit; anything else after the blank is ignored.
    const std::string TailUpper = UpperCaseText(Tail);
    if (TailUpper == "MM")
        Mm = true;
    else if (TailUpper == "MIL")
        Mm = false;
    else
        Mm = TakeUnitSuffix(Rest);
    IsMil = !Mm;
    double Number = 0.0;
    if (!ReadReal(Rest, Number))
        return false;
    const double Units = Mm ? MmToUnitsExact(Number) : MilToUnitsExact(Number);
    // Tested without rounding, since the fraction is kept in Value.
    if (!FitsCoord(Units))
        return false;
    Value = Units;
    return true;
}

std::string FormatCoordMil(TCoord U)
{
    return Fixed(UnitsToMil(U), 3) + "mil";
}
std::string FormatCoordMm(TCoord U)
{
    return Fixed(UnitsToMm(U), 5) + "mm";
}
std::string FormatCoordIn(TCoord U, bool IsMil)
{
    return IsMil ? FormatCoordMil(U) : FormatCoordMm(U);
}
std::string FormatCoord(TCoord U)
{
    return FormatCoordIn(U, IsBoardImperialUnits());
}
std::string FormatUnitsMil(double X, int Extra)
{
    return Fixed(UnitsToMilExact(X), 3 + Extra) + "mil";
}
std::string FormatUnitsMm(double X, int Extra)
{
    return Fixed(UnitsToMmExact(X), 5 + Extra) + "mm";
}
std::string FormatUnitsIn(double X, bool IsMil)
{
    return IsMil ? FormatUnitsMil(X, 0) : FormatUnitsMm(X, 0);
}
std::string FormatUnitsFineIn(double X, bool IsMil)
{
    // Three extra decimals give 6 for mil and 8 for millimetres.
    return IsMil ? FormatUnitsMil(X, 3) : FormatUnitsMm(X, 3);
}

// Only a fraction loses zeros: a whole number such as 100 keeps its own.
std::string StripTrailingZeros(const std::string& Text)
{
    std::string R = Text;
    if (R.find('.') == std::string::npos)
        return R;
    // The loop halts at the point, so "100.00" becomes "100." and then "100".
    while (!R.empty() && R.back() == '0')
        R.pop_back();
    if (!R.empty() && R.back() == '.')
        R.pop_back();
    return R;
}
