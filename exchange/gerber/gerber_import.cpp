// The Gerber reader: a character scanner cutting the file into blocks ending in "*", each interpreted
// by the letters it holds.
#include "exchange/gerber/gerber_import.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitives.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Draws Gerber text onto one board layer as fills, tracks, arcs and pads given to an import stage.
// BeginGerberImport makes the state that carries over between texts, such as the aperture table
// and decimal digits; ReadGerberText takes it and builds a new TGerberReader for each text, so
// position, units and macros start anew. Blocks between "%" signs set format, units, apertures and
// macros, while the others move the current point, draw or flash. Templates and macros are reduced
// to the shapes a TAperture can hold when they are defined, and selecting a D-code copies the
// result.
constexpr std::size_t BlockMax = 255;
constexpr std::size_t NumberWindow = 80;
constexpr std::size_t NumberSpan = 9;
constexpr std::size_t ApertureHeadMax = 8;
constexpr std::size_t MacroNameMax = 99;
constexpr std::size_t MacroBodyMax = 4096;
// The statements and apertures named in the message; the rest are only counted.
constexpr std::size_t NotUnderstoodNamed = 10;
constexpr std::size_t NotUnderstoodTextMax = 60;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Between blocks, characters outside this set are passed over, so line ends and blanks do no harm.
// A block that opens with another letter is picked up at its first letter from the set.
bool StartsBlock(char C)
{
    return C == 'A' || C == 'D' || C == 'F' || C == 'G' || C == 'M' || C == 'X' || C == 'Y';
}

// "-" then digits, or digits; within 32 bits.
std::optional<std::int32_t> SignedInteger(std::string_view T)
{
    std::size_t P = 0;
    if (P < T.size() && T[P] == '-')
        ++P;
    // An empty text and a lone "-" both end here without a value. A "-" further on, as in "12-5",
    // which NumberText can collect, fails in the loop below.
    if (P == T.size())
        return std::nullopt;
    for (std::size_t I = P; I < T.size(); ++I)
        if (!IsDigit(T[I]))
            return std::nullopt;
    const auto V = ParseDecimalInteger(T);
    // The range is checked before the cast, so 3000000000 gives no value rather than a wrapped
    // one.
    if (!V || *V < INT32_MIN || *V > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*V);
}

// The digits after the letter at At: zeros skipped, then "-" and digits collected, both within the
// nine characters after the letter and the block's first 80.
std::string NumberText(const std::string& Block, std::size_t At)
{
    // "X0012500Y3" gives "12500", and "X-0500" keeps its inner zero as "-0500". "X0000" gives an
    // empty text, which each caller has to treat for itself.
    const std::size_t End = std::min({ At + 1 + NumberSpan, Block.size(), NumberWindow });
    std::size_t P = At + 1;
    while (P < End && Block[P] == '0')
        ++P;
    std::string Digits;
    while (P < End && (Block[P] == '-' || IsDigit(Block[P])))
        Digits += Block[P++];
    return Digits;
}

// Fields of Text before each Separator; the text after the last one is no field.
std::vector<std::string> Fields(std::string_view Text, char Separator)
{
    std::vector<std::string> R;
    std::size_t Pos = 0;
    // Each search starts just after the separator found last, so "a,b,c" gives "a" and "b", and
    // two separators in a row give an empty field.
    for (std::size_t At = Text.find(Separator); At != std::string_view::npos; At = Text.find(Separator, Pos)) {
        R.emplace_back(Text.substr(Pos, At - Pos));
        Pos = At + 1;
    }
    return R;
}

// Fields of Text between separators, the last one included.
std::vector<std::string> AllFields(std::string_view Text, char Separator)
{
    std::vector<std::string> R = Fields(Text, Separator);
    const std::size_t Last = Text.rfind(Separator);
    // Without a separator the whole text is the one field, so the result holds at least one entry
    // even for an empty text.
    R.emplace_back(Last == std::string_view::npos ? Text : Text.substr(Last + 1));
    return R;
}

// The body is kept as text because its $n parameters take their values from each aperture that
// uses the macro; DefineFromMacro works them out.
struct TMacro {
    std::string Name;
    std::vector<std::string> Primitives; // the body's statements, blanks and line ends taken out
};

// An arithmetic expression of a macro body: numbers, $n parameters, + - x X / and parentheses.
class TMacroExpression {
public:
    // Only a view and a reference are kept, so the text and the parameters must outlive the
    // object.
    TMacroExpression(std::string_view T, const std::vector<double>& P)
        : Text(T)
        , Params(P)
    {
    }
    // Precedence comes from the nesting: Sum joins products and Product joins factors, all
    // advancing the same At. With $1 = 1.5, "$1-2x0.25" gives 1.5 - 0.5 = 1. Text left over, as in
    // "2)", fails the whole expression. At is not rewound, so an object serves for one call.
    std::optional<double> Value()
    {
        const auto V = Sum();
        if (!V || At != Text.size() || !std::isfinite(*V))
            return std::nullopt;
        return V;
    }

private:
    std::string_view Text;
    const std::vector<double>& Params;
    std::size_t At = 0;
    // Parentheses open at the moment; Factor gives up beyond 32, which bounds the recursion that
    // nested brackets cause.
    int Depth = 0;

    std::optional<double> Sum()
    {
        auto V = Product();
        while (V && At < Text.size() && (Text[At] == '+' || Text[At] == '-')) {
            const char Op = Text[At++];
            const auto R = Product();
            if (!R)
                return std::nullopt;
            V = Op == '+' ? *V + *R : *V - *R;
        }
        return V;
    }
    std::optional<double> Product()
    {
        auto V = Factor();
        while (V && At < Text.size() && (Text[At] == 'x' || Text[At] == 'X' || Text[At] == '/')) {
            const char Op = Text[At++];
            const auto R = Factor();
            if (!R)
                return std::nullopt;
            // A division by zero leaves V without a value, which ends the loop and fails the whole
            // expression.
            V = Op == '/' ? (*R == 0 ? std::nullopt : std::optional<double>(*V / *R)) : std::optional<double>(*V * *R);
        }
        return V;
    }
    std::optional<double> Factor()
    {
        if (At >= Text.size())
            return std::nullopt;
        // A sign belongs to the factor after it and may be repeated: "3x-2" is -6 and "--2" is 2.
        if (Text[At] == '-' || Text[At] == '+') {
            const bool Minus = Text[At++] == '-';
            const auto V = Factor();
            return V && Minus ? std::optional<double>(-*V) : V;
        }
        if (Text[At] == '(') {
            if (++Depth > 32)
                return std::nullopt;
            ++At;
            const auto V = Sum();
            --Depth;
            if (!V || At >= Text.size() || Text[At] != ')')
                return std::nullopt;
            ++At;
            return V;
        }
        const bool Parameter = Text[At] == '$';
        if (Parameter)
            ++At;
        const std::size_t Start = At;
        // A parameter number takes no decimal point, so "$1.5" reads as $1 and the ".5" left over
        // makes Value fail.
        while (At < Text.size() && (IsDigit(Text[At]) || (!Parameter && Text[At] == '.')))
            ++At;
        if (At == Start)
            return std::nullopt;
        const std::string_view Number = Text.substr(Start, At - Start);
        if (!Parameter)
            return ParseDecimalReal(Number);
        const auto N = ParseDecimalInteger(Number);
        // A parameter the definition does not give is 0.
        return N && *N >= 1 && static_cast<std::size_t>(*N) <= Params.size() ? Params[static_cast<std::size_t>(*N - 1)]
                                                                             : 0.0;
    }
};

// The import state, the stage and the text are held by reference or view and must outlive the
// reader. Run is meant for one call, since nothing sets Pos back.
class TGerberReader {
public:
    TGerberReader(TGerberImport& I, TImportStage& S, std::string_view T, TLayer L)
        : Import(I)
        , Stage(S)
        , Text(T)
        , Layer(L)
    {
        // The state may still hold the aperture selected in an earlier text; each text starts with
        // a round one of 1 mil instead, while the aperture table is kept.
        Import.Current.XSize = Import.Current.YSize = MilToUnits(1);
        Import.Current.Shape = ak_Rounded;
    }

    void Run()
    {
        while (Pos < Text.size() && !AbortRequested) {
            char First = 0;
            if (!NextBlockLetter(First))
                return;
            // Noted before the block is read, because a closing "%" can flip Extended inside the
            // loop. Extended stays set across a "*", so one pair of "%" signs may hold several
            // statements.
            const bool Statement = Extended;
            std::string Block(1, First);
            while (Pos < Text.size() && !AbortRequested) {
                const char C = Text[Pos++];
                StepProgress();
                if (C == '*')
                    break;
                // A statement's closing "%" ends a block that lacks its "*"; in a comment it is text.
                if (C == '%' && Statement) {
                    Extended = !Extended;
                    break;
                }
                // Characters past the limit are still consumed up to the "*", so an overlong block
                // is cut but the next one starts in the right place. Dropping line ends lets a
                // block run over several lines.
                if (Block.size() < BlockMax && C != '\r' && C != '\n')
                    Block += C;
            }
            // A block that the end of the text cuts off before its "*" also gets here and is
            // carried out as far as it was read.
            if (Statement)
                ExecuteStatement(Block);
            else
                Execute(Block);
        }
    }

private:
    TGerberImport& Import;
    TImportStage& Stage;
    std::string_view Text;
    TLayer Layer;
    // The next character to read. DefineMacro moves it too, past the body of the macro.
    std::size_t Pos = 0;
    std::vector<TMacro> Macros; // newest first
    // The current point in board units. Moves do not check it against the board, so FlashAperture
    // does that before narrowing it to TCoord.
    TBig X = 0, Y = 0;
    // Lasts from block to block: after D01, coordinates without a D-code go on drawing until
    // another D-code clears it.
    bool Exposure = false;
    bool SingleQuadrant = true;
    // Values are converted as they are read, so a change of units leaves the apertures defined and
    // the points reached before it as they are.
    bool Metric = false;
    bool Extended = false; // between the "%" signs of a statement
    bool TrailingZeros = false; // coordinates leave out their trailing zeros
    bool Incremental = false;
    // Used only when trailing zeros are left out, to know how many digits a full number has.
    std::int32_t IntegerDigits = 2;

    TAperture& Current() { return Import.Current; }

    // Passes over everything up to a block's first letter; false at the end, at an abort, or when the
    // file ends right after the letter.
    bool NextBlockLetter(char& Letter)
    {
        while (Pos < Text.size() && !AbortRequested) {
            const char C = Text[Pos++];
            StepProgress();
            if (C == '%') {
                // The closing sign usually stands after the last "*" of a statement, which is
                // between blocks, so it is caught here and not in Run.
                Extended = !Extended;
                continue;
            }
            // A statement begins with its two-letter code, whatever the letters.
            if (Extended ? C >= 'A' && C <= 'Z' : StartsBlock(C)) {
                Letter = C;
                return Pos < Text.size() && !AbortRequested;
            }
        }
        return false;
    }

    // Coordinate steps per mil, or per thousandth of a millimetre: 3 decimals give 1, 4 give 10
    // and 7 give 10000. The second condition stops the growth at 10000, whatever the digit count.
    std::int32_t CoordinateScale() const
    {
        std::int32_t Scale = 1;
        for (int I = 3; I < Import.DecimalDigits && Scale <= 3276; ++I)
            Scale *= 10;
        return Scale;
    }

    // With 4 decimals the number 12500 is 12500 / 10 = 1250 mil in inch units, and 12500 / 10000 =
    // 1.25 mm in metric units.
    TBig ToCoord(std::int32_t G) const
    {
        const double S = CoordinateScale();
        return RoundToBig(Metric ? MmToUnitsExact(G / (1000.0 * S)) : MilToUnitsExact(G / S));
    }

    // A dimension of an aperture: inches or millimetres by the units in force; none when it is empty,
    // not a number, negative or larger than the board.
    std::optional<TCoord> Dimension(const std::string& Field) const
    {
        const auto V = ParseDecimalReal(Field);
        if (!V || !std::isfinite(*V) || *V < 0)
            return std::nullopt;
        // The field is known to be finite before it is rounded, and the length is checked before
        // it is narrowed to TCoord. In inches "0.06" becomes 60 mil.
        const TBig U = RoundToBig(Metric ? MmToUnitsExact(*V) : MilToUnitsExact(*V * 1000.0));
        if (!IsBoardLength(U))
            return std::nullopt;
        return static_cast<TCoord>(U);
    }

    // Every call counts, but only the first ten different texts are kept. They are compared after
    // being shortened, so two long statements that agree in their first 60 characters are listed
    // once.
    void NotUnderstood(const std::string& What)
    {
        ++Import.NotUnderstoodCount;
        const std::string Shown = What.substr(0, NotUnderstoodTextMax);
        if (Import.NotUnderstood.size() < NotUnderstoodNamed
            && std::find(Import.NotUnderstood.begin(), Import.NotUnderstood.end(), Shown) == Import.NotUnderstood.end())
            Import.NotUnderstood.push_back(Shown);
    }

    // A statement between "%" signs, by its two-letter code.
    void ExecuteStatement(const std::string& B)
    {
        // Units are matched by the whole text, the others by their code. A statement that is not
        // handled, not an attribute, name or comment, and not a restated default is reported,
        // because it may change the picture.
        const std::string Code = B.substr(0, 2);
        if (Code == "AD")
            DefineAperture(B);
        else if (Code == "AM")
            DefineMacro(B);
        else if (Code == "FS")
            ReadStandardFormat(B);
        else if (B == "MOIN")
            Metric = false;
        else if (B == "MOMM")
            Metric = true;
        else if (Code == "TF" || Code == "TA" || Code == "TO" || Code == "TD" || Code == "IN" || Code == "LN"
            || Code == "G0")
            return; // attributes, names and comments: nothing to draw
        else if (!IsDefaultStatement(B))
            NotUnderstood("%" + B + "*%");
    }

    // Statements that only restate what the reader assumes: positive image, dark polarity, no offset,
    // scale, mirror, rotation or repetition.
    static bool IsDefaultStatement(const std::string& B)
    {
        static const char* const Defaults[] = { "IPPOS", "LPD", "OFA0B0", "OFA0.0B0.0", "SFA1B1", "SFA1.0B1.0",
            "MIA0B0", "IR0", "ASAXBY", "SR", "SRX1Y1I0J0", "SRX1Y1I0.0J0.0", "LMN", "LR0", "LS1", "LS1.0" };
        // The match is letter for letter, so "LPD" passes, while "LPC" or a default written with
        // other decimals is reported.
        return std::find(std::begin(Defaults), std::end(Defaults), B) != std::end(Defaults);
    }

    // The order of the tests matters: comments go first because their text may hold any letter.
    // After that an A anywhere claims the block for an aperture or macro, then an F claims it for
    // the format, and only the rest is read as coordinates and codes.
    void Execute(const std::string& B)
    {
        if (B.starts_with("G04"))
            return; // a comment, whatever its letters
        if (B.find('A') != std::string::npos) {
            if (B.size() > 1 && B[1] == 'D')
                DefineAperture(B);
            else if (B.size() > 1 && B[1] == 'M')
                DefineMacro(B);
            return;
        }
        if (B.find('F') != std::string::npos) {
            ReadFormat(B);
            return;
        }
        if (B.size() < 2)
            return;
        Command(B);
    }

    // The older format block: the last digit after X, or after Y when there is no X, is the number
    // of decimals, so "X24" gives 24 % 10 = 4. With no usable digits the former setting stays.
    void ReadFormat(const std::string& B)
    {
        std::size_t At = B.find('X');
        if (At == std::string::npos)
            At = B.find('Y');
        if (At == std::string::npos)
            return;
        const std::string Digits = NumberText(B, At);
        if (Digits.empty())
            return;
        if (const auto N = SignedInteger(Digits))
            Import.DecimalDigits = std::abs(*N % 10);
    }

    // FS, zero omission (L, T or D), A or I, then X and Y with their integer and decimal digits.
    void ReadStandardFormat(const std::string& B)
    {
        std::size_t P = 2;
        bool Trailing = false, Relative = false;
        if (P < B.size() && (B[P] == 'L' || B[P] == 'T' || B[P] == 'D'))
            Trailing = B[P++] == 'T';
        if (P < B.size() && (B[P] == 'A' || B[P] == 'I'))
            Relative = B[P++] == 'I';
        // Sequence and code widths of old files (N2, G2, D2, M2) say nothing about coordinates.
        while (P + 1 < B.size() && (B[P] == 'N' || B[P] == 'G') && IsDigit(B[P + 1]))
            P += 2;
        // Reads a letter and its two digits at P and moves P on only when all three fit, so "X24"
        // gives 2 integer and 4 decimal digits.
        const auto Digits = [&](char Letter) -> std::optional<std::pair<int, int>> {
            if (P + 2 >= B.size() || B[P] != Letter || !IsDigit(B[P + 1]) || !IsDigit(B[P + 2]))
                return std::nullopt;
            const std::pair<int, int> D { B[P + 1] - '0', B[P + 2] - '0' };
            P += 3;
            return D;
        };
        const auto DX = Digits('X');
        const auto DY = DX ? Digits('Y') : std::nullopt;
        // X and Y must agree, because one pair of digit counts serves both axes. The members are
        // set only after this test, so a refused statement leaves the former format in force.
        if (!DX || !DY || *DX != *DY || DX->second > 7) {
            NotUnderstood("%" + B + "*%");
            return;
        }
        TrailingZeros = Trailing;
        Incremental = Relative;
        IntegerDigits = DX->first;
        Import.DecimalDigits = DX->second;
    }

    // The number after the letter at At, as the format gives it.
    std::optional<std::int32_t> CoordinateNumber(const std::string& B, std::size_t At) const
    {
        if (!TrailingZeros) {
            const std::string Digits = NumberText(B, At);
            // A number of nothing but zeros has no digits left, and that means coordinate 0, not a
            // missing one.
            return Digits.empty() ? std::optional<std::int32_t>(0) : SignedInteger(Digits);
        }
        // Trailing zeros left out: the digits given are the leading ones of the format's width.
        const std::size_t End = std::min({ At + 1 + NumberSpan, B.size(), NumberWindow });
        std::size_t P = At + 1;
        std::string Sign;
        if (P < End && (B[P] == '-' || B[P] == '+'))
            Sign = B[P++] == '-' ? "-" : "";
        std::string Digits;
        while (P < End && IsDigit(B[P]))
            Digits += B[P++];
        if (Digits.empty())
            return 0;
        // With 2 integer and 4 decimal digits the width is 6, so "0125" is filled up to "012500"
        // and read as 12500, which is 1.25 inch. Leading zeros must stay in place here, since they
        // hold the position of the other digits.
        const std::size_t Width = static_cast<std::size_t>(IntegerDigits + Import.DecimalDigits);
        if (Digits.size() < Width)
            Digits.append(Width - Digits.size(), '0');
        return SignedInteger(Sign + Digits);
    }

    // Carries out one block of coordinates and codes. Its words are found by letter, wherever they
    // stand, and then applied in a fixed order: D-code, G-code, move, flash. The codes come before
    // the move because they decide whether and how it draws.
    void Command(const std::string& B)
    {
        TBig TX = X, TY = Y, I = 0, J = 0;
        bool GivenX = false, GivenY = false, GivenI = false, GivenJ = false;
        // A letter that is absent, or whose number does not fit 32 bits, leaves Value as it was
        // and Given false, so X and Y then keep the current point.
        const auto Read = [&](char Letter, TBig& Value, bool& Given) {
            const std::size_t At = B.find(Letter);
            if (At == std::string::npos)
                return;
            if (const auto N = CoordinateNumber(B, At)) {
                Value = ToCoord(*N);
                Given = true;
            }
        };
        Read('X', TX, GivenX);
        Read('Y', TY, GivenY);
        if (Incremental) {
            // In relative mode the number read is an offset: 200 read at X = 1000 gives 1200.
            // Without the letter TX holds X already, and adding it would double the position.
            TX = GivenX ? X + TX : X;
            TY = GivenY ? Y + TY : Y;
        }
        Read('I', I, GivenI);
        Read('J', J, GivenJ);

        std::string DCode;
        if (const std::size_t At = B.find('D'); At != std::string::npos) {
            DCode = B.substr(At, 3);
            if (At + 3 < B.size() && (B[At + 3] == '-' || IsDigit(B[At + 3])))
                DCode = B.substr(At, 4);
        }
        // Only the unit codes act here; other M codes, the end-of-program ones included, change
        // nothing, and reading goes on.
        if (const std::size_t At = B.find('M'); At != std::string::npos) {
            const std::string M = B.substr(At, 3);
            if (M == "MOM")
                Metric = true;
            else if (M == "MOI")
                Metric = false;
        }
        std::string GCode;
        if (const std::size_t At = B.find('G'); At != std::string::npos) {
            GCode = B.substr(At, 3);
            // G1, G2 ... of older files are G01, G02 ...
            if (GCode.size() == 3 && IsDigit(GCode[1]) && !IsDigit(GCode[2]))
                GCode = std::string("G0") + GCode[1];
        }

        bool Circular = GivenI || GivenJ;
        const bool Flash = DCode == "D03";
        if (!DCode.empty() && !Flash)
            ApplyDCode(DCode);
        if (!GCode.empty())
            ApplyGCode(GCode, Circular);
        // A D03 block travels without drawing even after D01, since the flash belongs at the end
        // of the move.
        if (GivenX || GivenY) {
            const bool Open = Exposure && !Flash;
            if (Circular)
                CircularMove(TX, TY, I, J, Open);
            else
                LinearMove(TX, TY, Open);
        }
        // The flash uses X and Y, so it follows the move. A block with D03 alone flashes at the
        // current point.
        if (Flash) {
            FlashAperture();
            Exposure = false;
        }
    }

    // D01 starts drawing; any other code that gets here stops it, the selection of an aperture
    // included.
    void ApplyDCode(const std::string& D)
    {
        if (D == "D01") {
            Exposure = true;
            return;
        }
        Exposure = false;
        if (D == "D02")
            return;
        const auto N = SignedInteger(std::string_view(D).substr(1));
        if (!N)
            return;
        for (const TAperture& A : Import.Apertures)
            if (A.DCode == *N) {
                // The entry is copied, so defining the same D-code again affects drawing only
                // after the code is selected again.
                Current() = A;
                return;
            }
        // An unknown code leaves the current aperture in use; lower numbers are not aperture codes
        // and are not reported.
        if (*N >= FirstApertureDCode)
            NotUnderstood(D + " (no such aperture)");
    }

    // Circular holds for the current block only, whereas the arc direction, the quadrant mode and
    // the units last until another code changes them. G54 and G55 merely announce a D-code, which
    // Command takes from the block by itself.
    void ApplyGCode(const std::string& G, bool& Circular)
    {
        if (G == "G01") {
            Circular = false;
        } else if (G == "G02" || G == "G20" || G == "G21") {
            Circular = true;
            Import.Clockwise = true;
        } else if (G == "G03" || G == "G30" || G == "G31") {
            Circular = true;
            Import.Clockwise = false;
        } else if (G == "G74") {
            SingleQuadrant = true;
        } else if (G == "G75") {
            SingleQuadrant = false;
        } else if (G == "G70") {
            Metric = false;
        } else if (G == "G71") {
            Metric = true;
        } else if (G != "G54" && G != "G55" && G != "G90" && G != "G04") {
            // Regions (G36, G37), relative moves (G91) and the rest: drawn as plain strokes, or not at all.
            NotUnderstood(G);
        }
    }

    void LinearMove(TBig TX, TBig TY, bool Open)
    {
        // The stroke starts at the old point, so it has to be added before X and Y change.
        if (Open)
            Segment(X, Y, TX, TY);
        X = TX;
        Y = TY;
    }

    // A rectangular aperture moved along an axis sweeps an exact rectangle, so the stroke becomes
    // a fill that reaches half an aperture beyond both ends. An aperture of 20 by 10 drawn from
    // (0, 0) to (100, 0) fills (-10, -5) to (110, 5). The ends are swapped first so that the
    // halves are added outwards.
    void Segment(TBig X1, TBig Y1, TBig X2, TBig Y2)
    {
        const TAperture& A = Current();
        if (A.Shape == ak_Rectangular && (Y1 == Y2 || X1 == X2)) {
            if (Y1 == Y2) {
                if (X1 > X2)
                    std::swap(X1, X2);
            } else if (Y1 > Y2) {
                std::swap(Y1, Y2);
            }
            AddImportedFill(Stage, Layer, X1 - A.XSize / 2, Y1 - A.YSize / 2, X2 + A.XSize / 2, Y2 + A.YSize / 2);
            return;
        }
        // Slanting strokes and other shapes become a track as wide as the aperture's X size; its Y
        // size plays no part.
        AddImportedTrack(Stage, Layer, X1, Y1, X2, Y2, A.XSize, true);
    }

    void CircularMove(TBig X2, TBig Y2, TBig I, TBig J, bool Open)
    {
        const TBig X1 = X, Y1 = Y;
        const auto MoveOn = [&] {
            X = X2;
            Y = Y2;
        };
        if (!Open) {
            MoveOn();
            return;
        }
        TBig CX = X1 + I, CY = Y1 + J;
        bool ZeroIsFull = false;
        if (SingleQuadrant) {
            // An arc inside one quadrant changes both coordinates, so when either stays the same
            // only the current point moves.
            if (X2 == X1 || Y2 == Y1) {
                MoveOn();
                return;
            }
            const bool Right = X2 > X1, Up = Y2 > Y1;
            const bool Cw = Import.Clockwise;
            // The direction of travel and the sense of rotation leave one possible side for the
            // centre. Clockwise from (0, 0) to (100, 100) with I = 100 and J = 0 puts it at (100,
            // 0), and the arc runs between 90 and 180 degrees.
            if (Right && Up) {
                CX = Cw ? X1 + I : X1 - I;
                CY = Cw ? Y1 - J : Y1 + J;
                ZeroIsFull = !Cw;
            } else if (Right) {
                CX = Cw ? X1 - I : X1 + I;
                CY = Cw ? Y1 - J : Y1 + J;
            } else if (Up) {
                CX = Cw ? X1 + I : X1 - I;
                CY = Cw ? Y1 + J : Y1 - J;
            } else {
                CX = Cw ? X1 - I : X1 + I;
                CY = Cw ? Y1 + J : Y1 - J;
                ZeroIsFull = Cw;
            }
        }
        double A1 = GetLineAngle(double(X1), double(Y1), double(CX), double(CY));
        double A2 = GetLineAngle(double(X2), double(Y2), double(CX), double(CY));
        // In these two cases the arc lies in the last quadrant, where an angle of 0 has to count
        // as 360. Otherwise an arc from 270 to 0 would be sorted as 0 to 270 and cover three
        // quadrants instead of one.
        if (ZeroIsFull) {
            if (A1 == 0)
                A1 = 360;
            if (A2 == 0)
                A2 = 360;
        }
        // The radius is measured from the start point alone; the end point contributes only its
        // angle.
        const TBig R = RoundToBig(PointDistance(double(CX), double(CY), double(X1), double(Y1)));
        if (R == 0)
            return;
        double Start = 0, End = 0;
        if (SingleQuadrant) {
            // The arc lies within one quadrant, so the smaller angle is its start whichever way it
            // was drawn.
            Start = std::min(A1, A2);
            End = std::max(A1, A2);
        } else {
            // Arcs are stored running counter-clockwise, so a clockwise one is turned round: from
            // 90 to 0 degrees it becomes 0 to 90.
            if (Import.Clockwise)
                std::swap(A1, A2);
            Start = A1;
            End = A2 == 0 ? 360 : A2;
            // Equal angles mean that the path returns to its start, which is a full circle in this
            // mode.
            if (Start == End) {
                Start = 0;
                End = 360;
            }
        }
        AddImportedArc(Stage, Layer, CX, CY, R, Start, End, Current().XSize);
        MoveOn();
    }

    void FlashAperture()
    {
        const TAperture& A = Current();
        // This test has to come before the casts to TCoord further down; a flash off the board is
        // counted as skipped and not drawn.
        if (!IsOnBoard(X) || !IsOnBoard(Y)) {
            ++Import.Result.Skipped;
            return;
        }
        const TBig Small = std::min(A.XSize, A.YSize);
        if (A.Shape == ak_Relief) {
            if (A.ReliefGap == 0 && A.ReliefWidth == 0 && A.ReliefEntries == 0) {
                const TBig R = Small / 2 - 5;
                if (R > 0)
                    AddImportedArc(Stage, Layer, X, Y, R, 0, 360, MilToUnits(10));
                return;
            }
            // The middle line of the ring, whose drawn width is the gap. With an inner diameter of
            // 60 and a gap of 10 the radius is 30 + 5 = 35, and the ring covers 30 to 40.
            const TBig R = Small / 2 + A.ReliefGap / 2;
            // A ring of no radius has no spokes to leave out.
            if (R <= 0)
                return;
            // Half the angle left free for a spoke, in whole degrees. The gap is added to the
            // spoke's width to allow for the width of the arcs at their ends. With gap 10, spoke
            // 10 and radius 35 it is atan(10 / 35), about 15.9, so S is 16.
            const double Half = std::atan(double((TBig(A.ReliefGap) + A.ReliefWidth) / 2) / double(R)) * 57.2957;
            const double S = std::floor(Half + 0.5);
            const auto Ring
                = [&](double From, double To) { AddImportedArc(Stage, Layer, X, Y, R, From, To, A.ReliefGap); };
            // Spokes stand at 45, 135, 225 and 315 degrees; with S = 16 the first arc runs from 61
            // to 119. The arc across 0 degrees is split in two so that each part has its start
            // below its end.
            if (A.ReliefEntries == 4) {
                Ring(45 + S, 135 - S);
                Ring(135 + S, 225 - S);
                Ring(225 + S, 315 - S);
                Ring(315 + S, 360);
                Ring(0, 45 - S);
            } else {
                Ring(45 + S, 225 - S);
                Ring(225 + S, 360);
                Ring(0, 45 - S);
            }
            return;
        }
        TPad P;
        // The defaults fill every field first; those that would show, such as hole, net, component
        // and designator, are then set so that the pad is a bare copper shape.
        CopyPadDefaults(&P);
        P.Layer = Layer;
        P.X = static_cast<TCoord>(X);
        P.Y = static_cast<TCoord>(Y);
        P.TopXSize = P.MidXSize = P.BottomXSize = A.XSize;
        P.TopYSize = P.MidYSize = P.BottomYSize = A.YSize;
        P.TopShape = P.MidShape = P.BottomShape = A.Shape;
        P.HoleSize = 0;
        P.PlaneConnection = 0;
        P.Designator.clear();
        P.Net = nullptr;
        P.Component = nullptr;
        // The pad shows on no mask but the one it was read onto.
        const TCoord Hide = -(std::max(A.XSize, A.YSize) / 2);
        // A pad of 60 by 40 gets -30, which takes 60 off each dimension and leaves no opening.
        P.PasteMaskExpansion = (Layer == TopPasteLayer || Layer == BottomPasteLayer) ? 0 : Hide;
        P.SolderMaskExpansion = (Layer == TopSolderLayer || Layer == BottomSolderLayer) ? 0 : Hide;
        AddImportedPad(Stage, P);
    }

    // "ADD10C,0.06" splits into code 10, name "C" and parameters "0.06". A code already in the
    // table is redefined in its place, so the table holds a single entry for it.
    void DefineAperture(const std::string& B)
    {
        // AD, an optional D, the D-code, the template's name, then its parameters after a ",".
        std::size_t P = 2;
        if (P < B.size() && B[P] == 'D')
            ++P;
        const std::size_t DStart = P;
        while (P < B.size() && IsDigit(B[P]))
            ++P;
        const auto N = SignedInteger(std::string_view(B).substr(DStart, P - DStart));
        const std::size_t Comma = B.find(',', P);
        const std::string Name = B.substr(P, Comma == std::string::npos ? std::string::npos : Comma - P);
        const std::string Params = Comma == std::string::npos ? std::string() : B.substr(Comma + 1);
        if (!N || *N < 0 || *N > INT16_MAX || Name.empty()) {
            NotUnderstood("%" + B + "*%");
            return;
        }
        TAperture* Entry = nullptr;
        for (TAperture& A : Import.Apertures)
            if (A.DCode == *N)
                Entry = &A;
        if (!Entry) {
            if (Import.Apertures.size() >= static_cast<std::size_t>(MaxApertures))
                return;
            // The entry joins the table as a circle of one unit before its template is read. If
            // the template is not understood it stays that way, so a later selection still finds
            // the code.
            TAperture A;
            A.DCode = static_cast<std::int16_t>(*N);
            A.Shape = ak_Rounded;
            A.Use = au_Anything;
            A.XSize = A.YSize = 1;
            A.ReliefEntries = 4;
            Import.Apertures.push_back(A);
            Entry = &Import.Apertures.back();
        }
        if (!DefineTemplate(*Entry, Name, Params))
            NotUnderstood("%" + B + "*%");
    }

    // The standard templates and the macros; false when the definition is not understood (the entry then
    // keeps what it had).
    bool DefineTemplate(TAperture& A, const std::string& Name, const std::string& Params)
    {
        // AllFields would make one empty field of an empty text, and a macro used without
        // parameters would then seem to have an argument.
        const std::vector<std::string> F = Params.empty() ? std::vector<std::string>() : AllFields(Params, 'X');
        const auto Dim = [&](std::size_t K) { return K < F.size() ? Dimension(F[K]) : std::nullopt; };
        // Only the first field is read for a circle, and the first two for an oblong or rectangle;
        // fields after them, where the format allows a hole, have no effect.
        if (Name == "C") {
            const auto D = Dim(0);
            if (!D)
                return false;
            A.XSize = A.YSize = *D;
            A.Shape = ak_Rounded;
            return true;
        }
        if (Name == "O" || Name == "R") {
            const auto SX = Dim(0), SY = Dim(1);
            if (!SX || !SY)
                return false;
            // Both sizes have been read by now, so a bad second field cannot leave the entry half
            // changed.
            A.XSize = *SX;
            A.YSize = *SY;
            A.Shape = Name == "O" ? ak_Rounded : ak_Rectangular;
            return true;
        }
        if (Name == "P") {
            const auto S = Dim(0);
            const auto Vertices = F.size() > 1 ? ParseDecimalInteger(F[1]) : std::nullopt;
            if (!S || !Vertices || *Vertices < 3 || *Vertices > 12)
                return false;
            const double Rotation = F.size() > 2 ? ParseDecimalReal(F[2]).value_or(0) : 0;
            SetPolygon(A, *S, static_cast<int>(*Vertices), Rotation);
            return true;
        }
        for (const TMacro& M : Macros)
            if (M.Name == Name)
                return DefineFromMacro(A, M, F);
        return false;
    }

    // A polygon by its outer diameter: an octagon lying flat on the axes is as wide as that across its flats.
    static void SetPolygon(TAperture& A, TCoord Diameter, int Vertices, double Rotation)
    {
        A.XSize = A.YSize = Diameter;
        // Only eight corners have a shape of their own; other polygons become a circle of the
        // outer diameter.
        A.Shape = Vertices == 8 ? ak_Octagonal : ak_Rounded;
        // A turn of 22.5 degrees, give or take whole steps of 45, puts the flats on the axes; the
        // limit lies slightly lower to allow for rounded angles. An outer diameter of 100 then
        // gives 100 x 0.924, or 92.
        if (Vertices == 8 && std::abs(std::remainder(Rotation, 45.0)) > 22.49)
            A.XSize = A.YSize = Round(Diameter * std::cos(std::numbers::pi / 8));
    }

    // The macros of one dark primitive (circle, polygon, centre or corner line, a line along an axis),
    // the thermal primitive, and our own two-spoke relief (ring, hole and one line across).
    bool DefineFromMacro(TAperture& A, const TMacro& M, const std::vector<std::string>& Args)
    {
        // Works in two steps: the body is evaluated with the aperture's arguments into lists of
        // plain numbers, then these lists are compared with the patterns that a TAperture can
        // express. The entry is written only once a pattern fits.
        std::vector<double> Params;
        for (const std::string& Arg : Args) {
            const auto V = ParseDecimalReal(Arg);
            if (!V)
                return false;
            Params.push_back(*V);
        }
        std::vector<std::vector<double>> Shapes;
        for (const std::string& Primitive : M.Primitives) {
            if (Primitive.empty() || Primitive[0] == '0')
                continue; // a comment
            if (Primitive[0] == '$') {
                const std::size_t Equal = Primitive.find('=');
                const auto N = Equal == std::string::npos
                    ? std::nullopt
                    : ParseDecimalInteger(std::string_view(Primitive).substr(1, Equal - 1));
                const auto V = Equal == std::string::npos
                    ? std::nullopt
                    : TMacroExpression(std::string_view(Primitive).substr(Equal + 1), Params).Value();
                if (!N || !V || *N < 1 || *N > 100)
                    return false;
                // An assignment such as "$3=$1x0.5" may name a parameter beyond those given; the
                // ones in between become 0. Statements are taken in order, so the primitives after
                // it see the new value and those before it do not.
                if (Params.size() < static_cast<std::size_t>(*N))
                    Params.resize(static_cast<std::size_t>(*N), 0.0);
                Params[static_cast<std::size_t>(*N - 1)] = *V;
                continue;
            }
            std::vector<double> Values;
            for (const std::string& Field : AllFields(Primitive, ',')) {
                const auto V = TMacroExpression(Field, Params).Value();
                if (!V)
                    return false;
                Values.push_back(*V);
            }
            Shapes.push_back(std::move(Values));
        }
        const auto Length = [&](double V) -> std::optional<TCoord> {
            // Written as a negation so that a value that is not a number is refused as well.
            if (!(V >= 0))
                return std::nullopt;
            const TBig U = RoundToBig(Metric ? MmToUnitsExact(V) : MilToUnitsExact(V * 1000.0));
            return IsBoardLength(U) ? std::optional<TCoord>(static_cast<TCoord>(U)) : std::nullopt;
        };
        const auto Is = [](const std::vector<double>& S, double Code, std::size_t Fields) {
            // The first value is the primitive's code; extra values are allowed, since some
            // trailing fields are optional.
            return S.size() >= Fields && S[0] == Code;
        };
        const auto Quarter = [](double Rotation) {
            const double R = std::remainder(Rotation, 90.0);
            // True for an odd number of quarter turns, when width and height change places: 90 and
            // 270 give true, 0 and 180 false. Angles between quarters have no value.
            return std::abs(R) < 1e-9 ? std::optional<bool>(std::abs(std::remainder(Rotation, 180.0)) > 45)
                                      : std::nullopt;
        };
        if (Shapes.size() == 3 && Is(Shapes[0], 1, 5) && Shapes[0][1] == 1 && Is(Shapes[1], 1, 5) && Shapes[1][1] == 0
            && Is(Shapes[2], 21, 7)) {
            // The outer diameter comes from the dark circle, the inner one from the clear circle,
            // and the spoke's width from the height field of the line.
            const auto Outer = Length(Shapes[0][2]), Inner = Length(Shapes[1][2]), Width = Length(Shapes[2][3]);
            if (!Outer || !Inner || !Width || *Inner > *Outer)
                return false;
            SetRelief(A, *Outer, *Inner, *Width, 2);
            return true;
        }
        // Our own octagon: the outline of the pad octagon, with a clear hole at its centre for an aperture
        // that has one.
        const auto CentreHole
            = [&](const std::vector<double>& S) { return Is(S, 1, 5) && S[1] == 0 && S[3] == 0 && S[4] == 0; };
        // Reading the first value needs no test of its own, because AllFields gives at least one
        // field for each primitive.
        if (!Shapes.empty() && Shapes[0][0] == 4
            && (Shapes.size() == 1 || (Shapes.size() == 2 && CentreHole(Shapes[1]))))
            return DefineOctagonOutline(A, Shapes[0], Quarter);
        if (Shapes.size() != 1)
            return false;
        const std::vector<double>& S = Shapes[0];
        // The thermal has to be handled before the exposure test below: its second value is the X
        // of its centre, not an exposure, and is normally 0.
        if (Is(S, 7, 7)) {
            const auto Outer = Length(S[3]), Inner = Length(S[4]), Width = Length(S[5]);
            if (!Outer || !Inner || !Width || *Inner > *Outer)
                return false;
            SetRelief(A, *Outer, *Inner, *Width, 4);
            return true;
        }
        if (S.size() < 2 || S[1] != 1)
            return false; // a clear primitive alone draws nothing
        if (Is(S, 1, 3)) {
            const auto D = Length(S[2]);
            if (!D)
                return false;
            A.XSize = A.YSize = *D;
            A.Shape = ak_Rounded;
            return true;
        }
        if (Is(S, 5, 6)) {
            const auto D = Length(S[5]);
            if (!D || S[2] < 3)
                return false;
            SetPolygon(A, *D, static_cast<int>(S[2]), S.size() > 6 ? S[6] : 0);
            return true;
        }
        if (Is(S, 21, 4) || Is(S, 22, 4)) {
            const auto W = Length(S[2]), H = Length(S[3]);
            const auto Turned = Quarter(S.size() > 6 ? S[6] : 0);
            if (!W || !H || !Turned)
                return false;
            // A line of 60 by 20 turned by a quarter is stored as 20 by 60, since an aperture has
            // no rotation.
            A.XSize = *Turned ? *H : *W;
            A.YSize = *Turned ? *W : *H;
            A.Shape = ak_Rectangular;
            return true;
        }
        if (Is(S, 20, 7) && (S[3] == S[5] || S[4] == S[6])) {
            // The line runs along an axis, so one of the two differences is 0 and their sum is the
            // length.
            const auto W = Length(S[2]), L = Length(std::abs(S[5] - S[3]) + std::abs(S[6] - S[4]));
            const auto Turned = Quarter(S.size() > 7 ? S[7] : 0);
            if (!W || !L || !Turned)
                return false;
            const bool Across = (S[3] == S[5]) != *Turned; // the line runs along Y
            A.XSize = Across ? *W : *L;
            A.YSize = Across ? *L : *W;
            A.Shape = ak_Rectangular;
            return true;
        }
        return false;
    }

    // An outline primitive (4, exposure, corners, the points with the first repeated, rotation) whose eight
    // corners are those of the pad octagon of its width and height, turned by quarters at most.
    template <class TQuarter>
    bool DefineOctagonOutline(TAperture& A, const std::vector<double>& S, const TQuarter& Quarter) const
    {
        constexpr std::size_t Corners = 8;
        // Code, exposure and corner count, nine points of two values and the rotation make 3 + 18
        // + 1 = 22 values.
        if (S.size() != 3 + 2 * (Corners + 1) + 1 || S[1] != 1 || S[2] != static_cast<double>(Corners))
            return false;
        const auto Turned = Quarter(S.back());
        if (!Turned)
            return false;
        // In half units, so that the offsets of an odd width or height are exact.
        std::array<TOutlinePoint, Corners + 1> P;
        for (std::size_t I = 0; I <= Corners; ++I) {
            const double X = S[3 + 2 * I], Y = S[4 + 2 * I];
            // Bounds the coordinates before they are scaled and rounded; the negated form also
            // refuses a value that is not a number.
            if (!(std::abs(X) < 1e3 && std::abs(Y) < 1e3))
                return false;
            const TBig HX = RoundToBig(2 * (Metric ? MmToUnitsExact(X) : MilToUnitsExact(X * 1000.0)));
            const TBig HY = RoundToBig(2 * (Metric ? MmToUnitsExact(Y) : MilToUnitsExact(Y * 1000.0)));
            // One quarter turn stands for three as well, because the outline is required below to
            // be centred and the octagon looks the same after half a turn.
            P[I] = *Turned ? TOutlinePoint { -HY, HX } : TOutlinePoint { HX, HY };
        }
        TBig X1 = P[0].X, X2 = P[0].X, Y1 = P[0].Y, Y2 = P[0].Y;
        for (const TOutlinePoint& Q : P) {
            X1 = std::min(X1, Q.X), X2 = std::max(X2, Q.X);
            Y1 = std::min(Y1, Q.Y), Y2 = std::max(Y2, Q.Y);
        }
        // The points are in half units, so half their extent is the size in units.
        const TBig Width = (X2 - X1) / 2, Height = (Y2 - Y1) / 2;
        if (Width <= 0 || Height <= 0 || !IsBoardLength(Width) || !IsBoardLength(Height))
            return false;
        // Within what the file's decimals can hold, and far closer than a regular octagon comes.
        const TBig Tolerance = 4 + std::max(Width, Height) / 500;
        const auto Near = [&](TBig U, TBig V) { return std::llabs(U - V) <= Tolerance; };
        // The last point must repeat the first, and the outline must be centred on the origin,
        // because a flash places the aperture by its centre. At a size of 1000 the tolerance is 4
        // + 2 = 6 half units.
        if (!Near(P[0].X, P[Corners].X) || !Near(P[0].Y, P[Corners].Y) || !Near(X1 + X2, 0) || !Near(Y1 + Y2, 0))
            return false;
        // The half sizes in half units are the sizes in units.
        for (const TOutlinePoint& E : PadOctagonCorners(Width, Height))
            if (std::none_of(P.begin(), P.begin() + Corners,
                    [&](const TOutlinePoint& Q) { return Near(Q.X, E.X) && Near(Q.Y, E.Y); }))
                return false;
        A.XSize = static_cast<TCoord>(Width);
        A.YSize = static_cast<TCoord>(Height);
        A.Shape = ak_Octagonal;
        return true;
    }

    // An outer diameter of 80 and an inner one of 60 give a gap of 10. Callers have made sure that
    // the inner diameter is not the larger, so the gap is not negative.
    static void SetRelief(TAperture& A, TCoord Outer, TCoord Inner, TCoord Width, int Entries)
    {
        A.XSize = A.YSize = Inner;
        // The clear ring reaches the gap beyond the inner diameter on each side.
        A.ReliefGap = (Outer - Inner) / 2;
        A.ReliefWidth = Width;
        A.ReliefEntries = static_cast<std::int16_t>(Entries);
        A.Shape = ak_Relief;
    }

    // The name is the block after "AM"; the body is the text after it up to the statement's closing "%"
    // (a body on the next line, as older files have it, is the same), its primitives each ending in "*".
    // These characters do not step the meter.
    void DefineMacro(const std::string& B)
    {
        TMacro M;
        M.Name = B.substr(2, MacroNameMax);
        // Run has just consumed the "*" after the name, so Pos stands at the start of the body.
        // Without a closing "%" the rest of the text is taken as the body.
        const std::size_t Close = Text.find('%', Pos);
        std::string_view Body
            = Text.substr(Pos, Close == std::string_view::npos ? std::string_view::npos : Close - Pos);
        // The closing "%" is consumed here and not by NextBlockLetter, so Extended has to be
        // cleared by hand; otherwise the drawing blocks that follow would be taken for statements.
        Pos = Close == std::string_view::npos ? Text.size() : Close + 1;
        Extended = false;
        std::string Statement;
        // Only the part kept is limited; Pos has already passed the whole body, so a long macro
        // loses its tail without upsetting what follows.
        for (const char C : Body.substr(0, MacroBodyMax)) {
            if (C == '*') {
                M.Primitives.push_back(Statement);
                Statement.clear();
            } else if (C != ' ' && C != '\t' && C != '\r' && C != '\n') {
                Statement += C;
            }
        }
        if (!Statement.empty())
            M.Primitives.push_back(Statement);
        // Putting the newest in front lets the search in DefineTemplate find the latest definition
        // when a name is used twice.
        Macros.insert(Macros.begin(), std::move(M));
    }
};

} // namespace

// Call this once, then ReadGerberText for each text that shares the state. The board's aperture
// table is copied, so definitions in the files change only the import's list; the digit count from
// the settings holds until a format statement replaces it.
TGerberImport BeginGerberImport()
{
    TGerberImport I;
    I.Apertures = ApertureTable;
    I.DecimalDigits = GetGerberDecimalDigits();
    I.Current.XSize = I.Current.YSize = MilToUnits(1);
    return I;
}

// The stage is handed over after the reader has finished. This also happens when the user's abort
// ends Run early, so what was read until then is still passed on.
void ReadGerberText(TGerberImport& Import, std::string_view Text, TLayer Layer)
{
    TImportStage Stage(Import.Result);
    TGerberReader Reader(Import, Stage, Text, Layer);
    Reader.Run();
    Stage.HandOver();
}

// The count covers every occurrence, while the list below it holds only the different texts kept,
// so 12 may be announced with fewer lines following.
std::string GerberNotUnderstoodText(const TGerberImport& Import)
{
    if (Import.NotUnderstoodCount == 0)
        return {};
    std::string Text = std::to_string(Import.NotUnderstoodCount)
        + " Gerber statements or apertures were not understood and were passed over:";
    for (const std::string& S : Import.NotUnderstood)
        Text += "\n" + S;
    return Text;
}

// Cuts at the first dot of the file name and keeps the folder: "out.d/board.top.gbr" gives
// "out.d/board". The search starts after the last slash so that a dot in a folder's name is not
// taken; a name without a dot is returned whole.
std::string GerberBatchBaseName(const std::string& Name)
{
    const std::size_t Slash = Name.find_last_of('/');
    const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    const std::size_t Dot = Name.find('.', NameStart);
    return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}
