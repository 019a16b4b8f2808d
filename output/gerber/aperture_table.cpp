// The aperture table, its file and its embedded definitions.
#include "output/gerber/aperture_table.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/regular_file.h"
#include "services/rounding.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

// Holds the aperture table in one global vector and does all work on it: reading and writing its
// text file, adding and sorting entries, searching by shape, size and use, and forming the
// embedded definitions of a photoplot. Loading parses a line, repairs its sizes and appends it;
// saving writes the same layout that the parser reads. The searches are plain scans that hand back
// a D-code, with -1 or 0 for none depending on the method. Coordinates and dimensions are
// formatted by the board's current unit and the Gerber options, so both must be set before text is
// made.
std::vector<TAperture> ApertureTable;
bool ApertureSpaceWarned = false;

namespace {

// Start value of the nearest searches. Two sizes within the 0 to 99990000 range differ by at most
// 199980000 over both axes, so a real candidate lies below it.
constexpr TCoord FarDistance = 999990000;

// Both keyword lists are indexed by the numbers stored in Shape and Use, and entry 0 stands for
// unknown. Their words are what the file contains, so changing one makes saved files unreadable.
const char* const ShapeKeywords[] = { "", "ROUNDED", "RECTANGULAR", "OCTAGONAL", "RELIEF" };
const char* const UseKeywords[] = { "", "MULTI", "LINE", "FLASH" };
const char* const ShapeNames[] = { "", "Rounded", "Rectangle", "Octagonal", "Relief" };
const char* const UseNames[] = { "", "Anything", "Drawing", "Flashing" };

bool Usable(const TAperture& A, int Use)
{
    // An aperture for anything serves every use, but asking for au_Anything finds only those
    // marked so.
    return A.Use == Use || A.Use == au_Anything;
}

bool IsSquare(const TAperture& A)
{
    return A.XSize == A.YSize;
}

TCoord Abs(TCoord V)
{
    return V < 0 ? -V : V;
}

bool WithinTolerance(TCoord D, TCoord Plus, TCoord Minus)
{
    // D is the wanted size minus the aperture's. For a wanted 50 mil an aperture of 52 gives -2
    // and needs a Plus of at least 2 mil; one of 47 gives 3 and needs a Minus of at least 3 mil.
    return D >= 0 ? D <= Minus : -D <= Plus;
}

std::string Padded(std::string Text, std::size_t Width)
{
    if (Text.size() < Width)
        Text.append(Width - Text.size(), ' ');
    return Text;
}

std::string MilField(TCoord V)
{
    // The file keeps three decimals of a mil, while a unit is a ten-thousandth of one, so the last
    // digit of a size is not kept exactly.
    return FormatFixedReal(UnitsToMil(V), 12, 3);
}

bool IsSeparator(char C)
{
    // The hyphen separates as well, so a minus sign never becomes part of a token and "-5" is read
    // as 5.
    return C == '\t' || C == ' ' || C == ',' || C == '-' || C == '\\';
}

std::vector<std::string> ApertureTokens(const std::string& Text)
{
    std::vector<std::string> Tokens;
    std::size_t I = 0;
    while (I < Text.size()) {
        // Runs of separators count as one, which is why columns padded with blanks give no empty
        // tokens.
        while (I < Text.size() && IsSeparator(Text[I]))
            ++I;
        std::string Token;
        while (I < Text.size() && !IsSeparator(Text[I]))
            Token += static_cast<char>(std::toupper(static_cast<unsigned char>(Text[I++])));
        if (!Token.empty())
            Tokens.push_back(Token);
    }
    return Tokens;
}

int KeywordIndex(const char* const* Keywords, const std::string& Token)
{
    // The length of the list is chosen by comparing the pointer: three words for the uses, four
    // for the shapes. Starting at 1 keeps the empty entry from matching, and 0 is left to mean not
    // found.
    for (int I = 1; I <= (Keywords == UseKeywords ? 3 : 4); ++I)
        if (Token == Keywords[I])
            return I;
    return 0;
}

bool ReadMil(const std::vector<std::string>& Tokens, std::size_t I, TCoord& V)
{
    // A missing token fails like an unreadable one, so the parser need not check the number of
    // tokens before each size.
    if (I >= Tokens.size())
        return false;
    std::optional<double> Mil = ParseDecimalReal(Tokens[I]);
    if (!Mil || *Mil > 1.0e6)
        return false;
    V = MilToUnits(*Mil);
    return true;
}

// The board files' ranges for pad sizes, holes and relief dimensions, so that the sums the writers form
// (the relief's outer diameter) stay well inside a coordinate.
constexpr TCoord MaxApertureSize = 99990000;
// In units of a ten-thousandth of a mil the three limits are 9999 mil for sizes, 1000 mil for
// holes and 999 mil for relief dimensions.
constexpr TCoord MaxApertureHole = 10000000;
constexpr TCoord MaxReliefDimension = 9990000;

bool ClampSize(TCoord& V, TCoord High)
{
    const TCoord Was = V;
    V = std::clamp<TCoord>(V, 0, High);
    return V != Was;
}

// Repairs the sizes of an aperture read from a file; true when one was out of range.
bool RepairApertureSizes(TAperture& A)
{
    bool Repaired = ClampSize(A.XSize, MaxApertureSize);
    // The |= form evaluates its right side each time; with || the first repaired size would stop
    // the others from being clamped.
    Repaired |= ClampSize(A.YSize, MaxApertureSize);
    Repaired |= ClampSize(A.HoleSize, MaxApertureHole);
    Repaired |= ClampSize(A.ReliefWidth, MaxReliefDimension);
    Repaired |= ClampSize(A.ReliefGap, MaxReliefDimension);
    return Repaired;
}

bool SortsBefore(const TAperture& J, const TAperture& I)
{
    // The D-code is no part of the key, because SortApertureTable leaves the codes where they are.
    auto Key = [](const TAperture& A) {
        return std::make_tuple(A.Shape, A.XSize, A.YSize, A.ReliefEntries, A.ReliefGap, A.ReliefWidth);
    };
    if (Key(J) != Key(I))
        return Key(J) < Key(I);
    // Between otherwise equal apertures the higher use number comes first: flashing, then drawing,
    // then anything.
    return J.Use > I.Use;
}

} // namespace

int ApertureCount()
{
    return static_cast<int>(ApertureTable.size());
}

std::string ApertureShapeKeyword(int Shape)
{
    return Shape >= 1 && Shape <= 4 ? ShapeKeywords[Shape] : "";
}
std::string ApertureUseKeyword(int Use)
{
    return Use >= 1 && Use <= 3 ? UseKeywords[Use] : "";
}
std::string ApertureShapeName(int Shape)
{
    return Shape >= 1 && Shape <= 4 ? ShapeNames[Shape] : "";
}
std::string ApertureUseName(int Use)
{
    return Use >= 1 && Use <= 3 ? UseNames[Use] : "";
}

void ClearApertureTable()
{
    ApertureTable.clear();
}

// More than a query: an empty table also brings up a message, so it is meant for the start of a
// command.
bool ApertureTableEmpty()
{
    if (!ApertureTable.empty())
        return false;
    ShowStopMessage("No Apertures Loaded");
    return true;
}

bool ApertureTableFull()
{
    if (ApertureCount() < MaxApertures)
        return false;
    // The message is shown once until ApertureSpaceWarned is cleared again; the answer stays true
    // on each call.
    if (!ApertureSpaceWarned)
        ShowStopMessage("No Aperture Space (1000 Limit)");
    ApertureSpaceWarned = true;
    return true;
}

// False means either that an equal aperture exists or that there is no room; the caller cannot
// tell which.
bool AddAperture(std::int32_t DCode, TCoord X, TCoord Y, int Shape, bool Flash, TCoord ReliefWidth, TCoord ReliefGap,
    int ReliefEntries)
{
    const TGerberOptions* G = GetGerberOptions();
    const TCoord Max = G ? G->MaxGeneratedAperture : 250 * UnitsPerMil;
    // A shape beyond the limit becomes a square of its smaller side and loses its flash use. With
    // a limit of 250 mil, 400 x 60 turns into 60 x 60, and 400 x 300 into 300 x 300, which the
    // next two lines cut to 250 x 250.
    if (X > Max || Y > Max) {
        X = Y = std::min(X, Y);
        Flash = false;
    }
    X = std::min(X, Max);
    Y = std::min(Y, Max);
    // Compared after the sizes were reduced, so 400 x 60 and 500 x 60 mil share one 60 mil
    // aperture. Being ahead of the space test, a duplicate raises no message in a full table.
    for (const TAperture& A : ApertureTable)
        if (A.XSize == X && A.YSize == Y && A.Shape == Shape && A.ReliefEntries == ReliefEntries
            && A.ReliefWidth == ReliefWidth && A.ReliefGap == ReliefGap && ((A.Use == au_Flashing) == Flash))
            return false;
    if (ApertureTableFull())
        return false;
    // The photoplot passes cover D4..D1000 only; a higher number would never reach the film.
    if (DCode < FirstApertureDCode || DCode > LastApertureDCode) {
        if (!ApertureSpaceWarned)
            ShowStopMessage("No Aperture Space (1000 Limit)");
        ApertureSpaceWarned = true;
        return false;
    }
    TAperture A;
    A.DCode = static_cast<std::int16_t>(DCode);
    A.Shape = static_cast<std::int16_t>(Shape);
    A.XSize = X;
    A.YSize = Y;
    A.ReliefWidth = ReliefWidth;
    A.ReliefGap = ReliefGap;
    A.ReliefEntries = static_cast<std::int16_t>(ReliefEntries);
    // An aperture added without Flash is marked for anything, not for drawing alone, so the
    // flashing searches find it too.
    A.Use = (Flash || Shape == ak_Relief) ? au_Flashing : au_Anything;
    ApertureTable.push_back(A);
    return true;
}

void SortApertureTable()
{
    const int N = ApertureCount();
    for (int I = 0; I < N; ++I)
        for (int J = I + 1; J < N; ++J)
            if (SortsBefore(ApertureTable[J], ApertureTable[I])) {
                std::swap(ApertureTable[I], ApertureTable[J]);
                // Swapping the codes back leaves each number at its position while the contents
                // move: D11 of 60 mil and D12 of 20 mil become D11 of 20 and D12 of 60. D-codes
                // noted before sorting, such as those in the shape list, therefore no longer name
                // the same aperture.
                std::swap(ApertureTable[I].DCode, ApertureTable[J].DCode);
            }
}

// The pointer leads into the table's vector and is valid only until the table is changed.
const TAperture* FindAperture(std::int32_t DCode)
{
    for (const TAperture& A : ApertureTable)
        if (A.DCode == DCode)
            return &A;
    return nullptr;
}

bool IsDCodeUnavailable(std::int32_t N)
{
    return N < FirstApertureDCode || FindAperture(N) != nullptr;
}

TCoord SmallestSquareApertureSize(int Shape, int Use)
{
    // Here -1 serves both as the mark for none so far and as the answer when no aperture fits.
    TCoord Best = -1;
    for (const TAperture& A : ApertureTable)
        if (A.Shape == Shape && Usable(A, Use) && IsSquare(A) && (Best < 0 || A.XSize < Best))
            Best = A.XSize;
    return Best;
}

std::int32_t SmallestRoundApertureDCode(int Use)
{
    // None is answered with 0 here but with -1 in SmallestHoleApertureDCode; ChooseDrillApertures
    // relies on both.
    std::int32_t D = 0;
    TCoord Best = 0;
    for (const TAperture& A : ApertureTable)
        if (A.Shape == ak_Rounded && Usable(A, Use) && IsSquare(A) && (D == 0 || A.XSize < Best)) {
            D = A.DCode;
            Best = A.XSize;
        }
    return D;
}

std::int32_t SmallestHoleApertureDCode()
{
    std::int32_t D = -1;
    TCoord Best = 0;
    for (const TAperture& A : ApertureTable)
        if (IsSquare(A) && A.HoleSize > 0 && (D == -1 || A.XSize < Best)) {
            D = A.DCode;
            Best = A.XSize;
        }
    return D;
}

// The sizes may differ within the tolerances, but the relief's gap, width and entries must agree
// exactly. X and Y change only on success, so a caller can go on to another search with its own
// values after a failure.
bool FindApertureWithinTolerance(std::int32_t& DCode, TCoord& X, TCoord& Y, int Shape, TCoord ReliefGap,
    TCoord ReliefWidth, int ReliefEntries, int Use, TCoord Plus, TCoord Minus)
{
    TCoord Best = FarDistance;
    const TAperture* Found = nullptr;
    for (const TAperture& A : ApertureTable) {
        if (A.Shape != Shape)
            continue;
        if (Shape == ak_Relief
            && (A.ReliefGap != ReliefGap || A.ReliefWidth != ReliefWidth || A.ReliefEntries != ReliefEntries))
            continue;
        if (!Usable(A, Use))
            continue;
        const TCoord DX = X - A.XSize, DY = Y - A.YSize;
        if (!WithinTolerance(DX, Plus, Minus) || !WithinTolerance(DY, Plus, Minus))
            continue;
        // Nearest is the smallest sum of both differences. The comparison is strict, so of two
        // equally near apertures the one earlier in the table wins.
        if (Abs(DX) + Abs(DY) < Best) {
            Best = Abs(DX) + Abs(DY);
            Found = &A;
        }
    }
    DCode = Found ? Found->DCode : -1;
    if (!Found)
        return false;
    X = Found->XSize;
    Y = Found->YSize;
    return true;
}

// Both ends of the range are included. Best starts at 0, so an aperture of size 0 is never chosen,
// and a range whose lower end exceeds its upper end yields none. DCode is reset on entry, which
// lets callers chain several searches on one variable.
bool FindLargestSquareAperture(std::int32_t& DCode, int Shape, TCoord MinSize, TCoord MaxSize, int Use)
{
    DCode = -1;
    TCoord Best = 0;
    for (const TAperture& A : ApertureTable)
        if (A.Shape == Shape && Usable(A, Use) && IsSquare(A) && A.XSize >= MinSize && A.XSize <= MaxSize
            && A.XSize > Best) {
            Best = A.XSize;
            DCode = A.DCode;
        }
    return DCode != -1;
}

namespace {

bool FindSquareForSide(
    std::int32_t& DCode, TCoord& Side, TCoord Other, bool AlongX, int Shape, int Use, TCoord Plus, TCoord Minus)
{
    TCoord Best = FarDistance;
    const TAperture* Found = nullptr;
    for (const TAperture& A : ApertureTable) {
        if (A.Shape != Shape || !Usable(A, Use))
            continue;
        const TCoord Own = AlongX ? A.XSize : A.YSize;
        const TCoord Cross = AlongX ? A.YSize : A.XSize;
        const TCoord D = Side - Own;
        // The side must match within the tolerances, while across it the aperture may be smaller
        // than the shape but at most Plus larger, or it would stick out when moved along.
        if (!WithinTolerance(D, Plus, Minus) || Cross > Other + Plus || Abs(D) >= Best || !IsSquare(A))
            continue;
        Best = Abs(D);
        Found = &A;
    }
    DCode = Found ? Found->DCode : -1;
    // Right for both directions, as only square apertures get this far.
    if (Found)
        Side = Found->XSize;
    return Found != nullptr;
}

} // namespace

bool FindSquareApertureForX(std::int32_t& DCode, TCoord& X, TCoord Y, int Shape, int Use, TCoord Plus, TCoord Minus)
{
    return FindSquareForSide(DCode, X, Y, true, Shape, Use, Plus, Minus);
}

bool FindSquareApertureForY(std::int32_t& DCode, TCoord X, TCoord& Y, int Shape, int Use, TCoord Plus, TCoord Minus)
{
    return FindSquareForSide(DCode, Y, X, false, Shape, Use, Plus, Minus);
}

// The order of the fields is the order of the tokens ParseApertureLine reads by index. The padding
// leaves at least one blank even after D1000 and RECTANGULAR, so code, shape and size stay
// separate tokens.
std::string FormatApertureLine(const TAperture& A)
{
    std::string Line = "D" + Padded(std::to_string(A.DCode), 5) + Padded(ApertureShapeKeyword(A.Shape), 13)
        + MilField(A.XSize) + MilField(A.YSize) + MilField(A.HoleSize) + " " + ApertureUseKeyword(A.Use);
    if (A.Shape == ak_Relief)
        Line += MilField(A.ReliefWidth) + MilField(A.ReliefGap) + " " + std::to_string(A.ReliefEntries);
    return Line;
}

bool ParseApertureLine(const std::string& Line, TAperture& A, std::string& Error)
{
    const std::vector<std::string> T = ApertureTokens(Line);
    // The entry is reset first and filled step by step, so after a failure it may be half filled
    // and must not be used. The error text is set in advance for all early returns and cleared
    // only at the end.
    A = TAperture {};
    Error = "Bad Format In Aperture File";
    if (T.empty() || T[0].size() < 2 || T[0][0] != 'D')
        return false;
    std::optional<std::int64_t> D = ParseDecimalInteger(std::string_view(T[0]).substr(1));
    // D1..D3 are the operation codes and the passes stop at D1000.
    if (!D || *D < FirstApertureDCode || *D > LastApertureDCode)
        return false;
    A.DCode = static_cast<std::int16_t>(*D);
    if (T.size() < 2)
        return false;
    // The other names are accepted on reading only; saving writes such an aperture back as
    // RECTANGULAR or ROUNDED.
    std::string Shape = T[1];
    if (Shape == "SQUARE")
        Shape = "RECTANGULAR";
    else if (Shape == "CIRCULAR" || Shape == "MOIRE" || Shape == "TARGET" || Shape == "ROUNDRECT")
        Shape = "ROUNDED";
    A.Shape = static_cast<std::int16_t>(KeywordIndex(ShapeKeywords, Shape));
    if (A.Shape == 0)
        return false;
    if (!ReadMil(T, 2, A.XSize) || !ReadMil(T, 3, A.YSize) || !ReadMil(T, 4, A.HoleSize))
        return false;
    // The use may be left out at the end of a line and then means anything. A word that is present
    // but unknown gives 0 and fails the line.
    A.Use = static_cast<std::uint8_t>(T.size() > 5 ? KeywordIndex(UseKeywords, T[5]) : au_Anything);
    if (A.Use == 0)
        return false;
    if (A.Shape == ak_Relief) {
        // The relief values are tokens 6 to 8, so a relief line has to name its use, although
        // other shapes may omit it.
        if (!ReadMil(T, 6, A.ReliefWidth) || !ReadMil(T, 7, A.ReliefGap) || T.size() < 9)
            return false;
        std::optional<std::int64_t> E = ParseDecimalInteger(T[8]);
        // Two and four are the forms EmbeddedApertureText can describe.
        if (!E || (*E != 2 && *E != 4))
            return false;
        A.ReliefEntries = static_cast<std::int16_t>(*E);
    }
    Error.clear();
    return true;
}

bool LoadApertureFile(const std::string& FileName)
{
    // Paths are kept whole: a cut name would open another file or none.
    std::string Text;
    if (const int Code = ReadRegularFile(FileName, Text, MaxTextFileBytes)) {
        SetIOResult(Code);
        CheckIOResult();
        return false;
    }
    std::istringstream In(std::move(Text));
    // Cleared only once the file has been read, so an unreadable one leaves the old table in
    // place. After a bad line the table holds the entries before it.
    ApertureTable.clear();
    std::set<int> Seen;
    std::string Raw;
    bool Repaired = false;
    auto TellRepairs = [&] {
        if (Repaired)
            ShowStopMessage("Out of Range Data found, See file : " + FileName);
    };
    while (!AbortRequested && std::getline(In, Raw)) {
        const std::string Line = TrimBlanks(Raw.substr(0, 255));
        // Lines that do not begin with a capital D are skipped as remarks, before the tokens are
        // turned into capitals.
        if (Line.empty() || Line[0] != 'D')
            continue;
        TAperture A;
        std::string Error;
        const bool Ok = ParseApertureLine(Line, A, Error);
        // A D-code that occurs twice is refused like a malformed line. The insertion comes second,
        // so it is reached with a parsed code only.
        if (!Ok || !Seen.insert(A.DCode).second) {
            TellRepairs();
            ShowStopMessage("Bad Format In Aperture File\n" + Line.substr(0, 60));
            return false;
        }
        if (ApertureTableFull()) {
            TellRepairs();
            return false;
        }
        Repaired |= RepairApertureSizes(A);
        ApertureTable.push_back(A);
    }
    TellRepairs();
    if (In.bad()) {
        SetIOResult(io_ReadError);
        CheckIOResult();
        return false;
    }
    return true;
}

bool SaveApertureFile(const std::string& FileName, TSafeFileBatch* Batch)
{
    // With a batch the file is not written here: the text is formed from the table as it stands
    // now and handed over, so later changes to the table do not reach it.
    if (Batch) {
        if (const int Code = TSafeFileBatch::CheckCreatable(FileName)) {
            SetIOResult(Code);
            CheckIOResult();
            return false;
        }
        std::string Text;
        for (const TAperture& A : ApertureTable)
            Text += FormatApertureLine(A) + "\r\n";
        Batch->Add(FileName, std::move(Text));
        return true;
    }
    TSafeFile F;
    if (!F.Open(FileName)) {
        SetIOResult(F.IOCode() ? F.IOCode() : io_AccessDenied);
        CheckIOResult();
        return false;
    }
    for (const TAperture& A : ApertureTable)
        F.WriteLine(FormatApertureLine(A));
    if (!F.Commit()) {
        SetIOResult(F.IOCode() ? F.IOCode() : io_WriteError);
        CheckIOResult();
        return false;
    }
    return true;
}

std::int32_t GetGerberCoordinateScale()
{
    const TGerberOptions* G = GetGerberOptions();
    // Never below 1, which keeps the division in GerberToCoord away from zero.
    return G && G->ScaleFactor > 0 ? G->ScaleFactor : 1;
}

std::int32_t GerberDisplayDecimals()
{
    // The digits count decimals of an inch or a millimetre. Imperial values are shown in mils, a
    // thousandth of an inch, so four decimals of an inch leave one.
    return IsBoardImperialUnits() ? GetGerberDecimalDigits() - 3 : GetGerberDecimalDigits();
}

std::int32_t GerberCoordinate(TCoord V)
{
    // The conversion goes through the records' real precision and is asked for the same points again
    // and again (every plot, every pass): the answers are kept by value for the scale and unit last used,
    // in a table large enough to hold a plot's points until the next plot asks for them again.
    struct TKept {
        TCoord V = 0;
        std::int32_t G = 0;
    };
    constexpr TCoord Empty = std::numeric_limits<TCoord>::min(); // marks a free slot; never kept
    static std::vector<TKept> Kept;
    static std::int32_t KeptScale = 0;
    static bool KeptImperial = false;
    const std::int32_t Scale = GetGerberCoordinateScale();
    const bool Imperial = IsBoardImperialUnits();
    // Whole mils (the 2:3 inch format), away from the halves where the rounding to three decimals first
    // could decide.
    if (std::int32_t G = 0; Scale == 1 && Imperial && NearestWholeMil(V, G))
        return G;
    // The answers hold for one scale and unit only, so a change of either empties the whole table.
    if (Kept.empty() || Scale != KeptScale || Imperial != KeptImperial) {
        Kept.assign(std::size_t { 1 } << 16, TKept { Empty, 0 });
        KeptScale = Scale;
        KeptImperial = Imperial;
    }
    // The top 16 bits of the 32-bit product give an index of 0 to 65535, just the number of slots.
    // The cast lets negative values wrap into range. Values that share a slot replace each other,
    // and the stored V tells whether the answer belongs to the one asked for.
    TKept& K = Kept[(static_cast<std::uint32_t>(V) * 2654435761u) >> 16];
    // Free slots carry the Empty value, so asking for that value itself must not count as a hit.
    if (K.V == V && V != Empty)
        return K.G;
    const double S = Scale;
    // Counts mils or thousandths of a millimetre times the scale: 12.34 mil at a scale of 10 is
    // 123, and 1 mm at a scale of 1 is 1000.
    const std::int32_t G = Round(Imperial ? UnitsToMil(V) * S : UnitsToMm(V) * 1000.0 * S);
    if (V != Empty)
        K = { V, G };
    return G;
}

// Reverses GerberCoordinate up to its rounding: at a scale of 10 the 123 made from 12.34 mil comes
// back as 12.3 mil.
TCoord GerberToCoord(std::int32_t G)
{
    const double S = GetGerberCoordinateScale();
    return IsBoardImperialUnits() ? MilToUnits(G / S) : MmToUnits(G / (1000.0 * S));
}

namespace {

// Steps of 10^-Exact inch or millimetre, with at least the format's decimals and no zeros beyond them.
std::string FormatExactDecimal(std::int64_t Steps, int Exact)
{
    // The size is formed without sign, so that even the lowest 64-bit value can be negated.
    const std::uint64_t Size = Steps < 0 ? 0 - static_cast<std::uint64_t>(Steps) : static_cast<std::uint64_t>(Steps);
    std::uint64_t PerWhole = 1;
    for (int I = 0; I < Exact; ++I)
        PerWhole *= 10;
    std::string Fraction = std::to_string(Size % PerWhole);
    // Puts back the leading zeros the number lost. 600000 steps at seven decimals give "600000",
    // then "0600000"; with three decimals in the format the zeros behind are cut and the result is
    // 0.060.
    Fraction.insert(0, static_cast<std::size_t>(Exact) - Fraction.size(), '0');
    const std::size_t Least = static_cast<std::size_t>(std::max(GetGerberDecimalDigits(), 0));
    if (Fraction.size() < Least)
        Fraction.append(Least - Fraction.size(), '0');
    while (Fraction.size() > Least && Fraction.back() == '0')
        Fraction.pop_back();
    std::string Text = (Steps < 0 ? "-" : "") + std::to_string(Size / PerWhole);
    // The fraction is empty only when the format asks for no decimals and none are needed; the
    // point is then left out as well.
    return Fraction.empty() ? Text : Text + "." + Fraction;
}

// Half units, exactly: 5e-8 inch, or 1.27e-6 mm.
std::string FormatHalfUnits(std::int64_t Halves)
{
    return IsBoardImperialUnits() ? FormatExactDecimal(Halves * 5, 8) : FormatExactDecimal(Halves * 127, 8);
}

// The pad octagon of the aperture's size as an outline, so that the flash covers what the board draws.
// Its corners are taken in half units, so an odd size keeps its exact width.
std::string OctagonMacroBody(const TAperture& A)
{
    const std::array<TOutlinePoint, 8> C = PadOctagonCorners(A.XSize, A.YSize);
    std::string Body = "4,1,8";
    // Runs one step past the last corner and comes back to the first, because a Gerber outline has
    // to be closed: eight corners are written as nine points.
    for (std::size_t I = 0; I <= C.size(); ++I) {
        const TOutlinePoint& P = C[I % C.size()];
        Body += "," + FormatHalfUnits(P.X) + "," + FormatHalfUnits(P.Y);
    }
    return Body + ",0*";
}

} // namespace

// The metric product is formed in 64 bits, since a size of 1000 mil is 10000000 units and 254
// times that no longer fits 32 bits.
std::string FormatApertureDimension(TCoord V)
{
    // Exactly: a unit is 1e-7 inch and 2.54e-6 mm, so seven decimals of an inch or eight of a millimetre
    // hold every size. Zeros beyond the format's own decimals are left off.
    return IsBoardImperialUnits() ? FormatExactDecimal(V, 7) : FormatExactDecimal(std::int64_t { V } * 254, 8);
}

std::string EmbeddedApertureText()
{
    std::string Out;
    auto Line = [&Out](const std::string& L) { Out += L + "\r\n"; };
    // The macros come before the definitions that name them. Both loops form the name from the
    // position in the table, not from the D-code, so the numbering must stay the same in the two.
    for (int P = 1; P <= ApertureCount(); ++P) {
        const TAperture& A = ApertureTable[P - 1];
        if (A.Shape == ak_Octagonal && IsSquare(A)) {
            Line("%AMOCT" + std::to_string(P) + "*");
            Line(OctagonMacroBody(A));
            // A circle with exposure off, which cuts the hole out of the outline drawn before it.
            if (A.HoleSize > 0)
                Line("1,0," + FormatApertureDimension(A.HoleSize) + ",0,0*");
            Line("%");
            continue;
        }
        if (A.Shape != ak_Relief)
            continue;
        // The painted relief: clear ring from the inner diameter out by the air gap on each side,
        // conductors of the relief width across it at 45 degrees.
        const std::string Outer = FormatApertureDimension(A.XSize + 2 * A.ReliefGap);
        const std::string Inner = FormatApertureDimension(A.XSize);
        const std::string Width = FormatApertureDimension(A.ReliefWidth);
        Line("%AMTHD" + std::to_string(P) + "*");
        if (A.ReliefEntries == 4) {
            // The thermal primitive takes the outer and inner diameter and the width of its gaps.
            // The gaps are the conductors here, so the relief width goes there.
            Line("7,0,0," + Outer + "," + Inner + "," + Width + ",45*");
        } else {
            // Two entries are put together in order: a full disc, the inner disc cleared from it,
            // then one cleared bar across at 45 degrees that opens the ring at two opposite
            // places. The clearing parts work on what precedes them, so the disc must be first.
            Line("1,1," + Outer + ",0,0*");
            Line("1,0," + Inner + ",0,0*");
            Line("21,0," + Outer + "," + Width + ",0,0,45*");
        }
        Line("%");
    }
    for (int P = 1; P <= ApertureCount(); ++P) {
        const TAperture& A = ApertureTable[P - 1];
        const std::string X = FormatApertureDimension(A.XSize), Y = FormatApertureDimension(A.YSize);
        const std::string H = FormatApertureDimension(A.HoleSize);
        std::string Template;
        // Rounded and octagonal apertures with unequal sides match none of the special cases and
        // end as the obround O.
        if (A.Shape == ak_Rounded && IsSquare(A))
            Template = "C," + X + "X" + H;
        else if (A.Shape == ak_Rectangular)
            Template = "R," + X + "X" + Y + "X" + H;
        else if (A.Shape == ak_Octagonal && IsSquare(A))
            Template = "OCT" + std::to_string(P);
        else if (A.Shape == ak_Relief)
            Template = "THD" + std::to_string(P);
        else
            Template = "O," + X + "X" + Y + "X" + H;
        Line("%ADD" + std::to_string(A.DCode) + Template + "*%");
    }
    return Out;
}

void WarnNonSymmetricalOctagons()
{
    const TGerberOptions* G = GetGerberOptions();
    if (!G || !G->EmbeddedApertures)
        return;
    // One message is enough for the whole table, so the first octagon found ends the search.
    for (const TAperture& A : ApertureTable)
        if (A.Shape == ak_Octagonal && !IsSquare(A)) {
            ShowStopMessage("Non-Symmetrical Octagonal Apertures will be Embedded as Rounded Rectangles");
            return;
        }
}
