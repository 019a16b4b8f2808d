// The Gerber reader: a character scanner cutting the file into blocks ending in "*", each interpreted
// by the letters it holds.
#include "exchange/gerber/gerber_import.h"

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
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr std::size_t BlockMax = 255;
constexpr std::size_t NumberWindow = 80;
constexpr std::size_t NumberSpan = 9;
constexpr std::size_t ApertureHeadMax = 8;
constexpr std::size_t MacroNameMax = 99;
constexpr std::size_t MacroBodyMax = 255;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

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
    if (P == T.size())
        return std::nullopt;
    for (std::size_t I = P; I < T.size(); ++I)
        if (!IsDigit(T[I]))
            return std::nullopt;
    const auto V = ParseDecimalInteger(T);
    if (!V || *V < INT32_MIN || *V > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*V);
}

// The digits after the letter at At: zeros skipped, then "-" and digits collected, both within the
// nine characters after the letter and the block's first 80.
std::string NumberText(const std::string& Block, std::size_t At)
{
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
    for (std::size_t At = Text.find(Separator); At != std::string_view::npos; At = Text.find(Separator, Pos)) {
        R.emplace_back(Text.substr(Pos, At - Pos));
        Pos = At + 1;
    }
    return R;
}

struct TMacro {
    std::string Name, Body;
};

class TGerberReader {
public:
    TGerberReader(TGerberImport& I, std::string_view T, TLayer L)
        : Import(I)
        , Text(T)
        , Layer(L)
    {
        Import.Current.XSize = Import.Current.YSize = MilToUnits(1);
        Import.Current.Shape = ak_Rounded;
    }

    void Run()
    {
        while (Pos < Text.size() && !AbortRequested) {
            char First = 0;
            if (!NextBlockLetter(First))
                return;
            std::string Block(1, First);
            while (Pos < Text.size() && !AbortRequested) {
                const char C = Text[Pos++];
                StepProgress();
                if (C == '*')
                    break;
                if (Block.size() < BlockMax)
                    Block += C;
            }
            Execute(Block);
        }
    }

private:
    TGerberImport& Import;
    std::string_view Text;
    TLayer Layer;
    std::size_t Pos = 0;
    std::vector<TMacro> Macros; // newest first
    TBig X = 0, Y = 0;
    bool Exposure = false;
    bool SingleQuadrant = true;
    bool Metric = false;

    TAperture& Current() { return Import.Current; }

    // Passes over everything up to a block's first letter; false at the end, at an abort, or when the
    // file ends right after the letter.
    bool NextBlockLetter(char& Letter)
    {
        while (Pos < Text.size() && !AbortRequested) {
            const char C = Text[Pos++];
            StepProgress();
            if (StartsBlock(C)) {
                Letter = C;
                return Pos < Text.size() && !AbortRequested;
            }
        }
        return false;
    }

    std::int32_t CoordinateScale() const
    {
        std::int32_t Scale = 1;
        for (int I = 3; I < Import.DecimalDigits && Scale <= 3276; ++I)
            Scale *= 10;
        return Scale;
    }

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
        const TBig U = RoundToBig(Metric ? MmToUnitsExact(*V) : MilToUnitsExact(*V * 1000.0));
        if (!IsBoardLength(U))
            return std::nullopt;
        return static_cast<TCoord>(U);
    }

    void Execute(const std::string& B)
    {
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

    void Command(const std::string& B)
    {
        TBig TX = X, TY = Y, I = 0, J = 0;
        bool GivenX = false, GivenY = false, GivenI = false, GivenJ = false;
        const auto Read = [&](char Letter, TBig& Value, bool& Given) {
            const std::size_t At = B.find(Letter);
            if (At == std::string::npos)
                return;
            const std::string Digits = NumberText(B, At);
            if (const auto N = Digits.empty() ? std::optional<std::int32_t>(0) : SignedInteger(Digits)) {
                Value = ToCoord(*N);
                Given = true;
            }
        };
        Read('X', TX, GivenX);
        Read('Y', TY, GivenY);
        Read('I', I, GivenI);
        Read('J', J, GivenJ);

        std::string DCode;
        if (const std::size_t At = B.find('D'); At != std::string::npos) {
            DCode = B.substr(At, 3);
            if (At + 3 < B.size() && (B[At + 3] == '-' || IsDigit(B[At + 3])))
                DCode = B.substr(At, 4);
        }
        if (const std::size_t At = B.find('M'); At != std::string::npos) {
            const std::string M = B.substr(At, 3);
            if (M == "MOM")
                Metric = true;
            else if (M == "MOI")
                Metric = false;
        }
        std::string GCode;
        if (const std::size_t At = B.find('G'); At != std::string::npos)
            GCode = B.substr(At, 3);

        bool Circular = GivenI || GivenJ;
        const bool Flash = DCode == "D03";
        if (!DCode.empty() && !Flash)
            ApplyDCode(DCode);
        if (!GCode.empty())
            ApplyGCode(GCode, Circular);
        if (GivenX || GivenY) {
            const bool Open = Exposure && !Flash;
            if (Circular)
                CircularMove(TX, TY, I, J, Open);
            else
                LinearMove(TX, TY, Open);
        }
        if (Flash) {
            FlashAperture();
            Exposure = false;
        }
    }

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
                Current() = A;
                return;
            }
    }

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
        }
    }

    void LinearMove(TBig TX, TBig TY, bool Open)
    {
        if (Open)
            Segment(X, Y, TX, TY);
        X = TX;
        Y = TY;
    }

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
            AddImportedFill(
                Import.Result, Layer, X1 - A.XSize / 2, Y1 - A.YSize / 2, X2 + A.XSize / 2, Y2 + A.YSize / 2);
            return;
        }
        AddImportedTrack(Import.Result, Layer, X1, Y1, X2, Y2, A.XSize, true);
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
            if (X2 == X1 || Y2 == Y1) {
                MoveOn();
                return;
            }
            const bool Right = X2 > X1, Up = Y2 > Y1;
            const bool Cw = Import.Clockwise;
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
        if (ZeroIsFull) {
            if (A1 == 0)
                A1 = 360;
            if (A2 == 0)
                A2 = 360;
        }
        const TBig R = RoundToBig(PointDistance(double(CX), double(CY), double(X1), double(Y1)));
        if (R == 0)
            return;
        double Start = 0, End = 0;
        if (SingleQuadrant) {
            Start = std::min(A1, A2);
            End = std::max(A1, A2);
        } else {
            if (Import.Clockwise)
                std::swap(A1, A2);
            Start = A1;
            End = A2 == 0 ? 360 : A2;
            if (Start == End) {
                Start = 0;
                End = 360;
            }
        }
        AddImportedArc(Import.Result, Layer, CX, CY, R, Start, End, Current().XSize);
        MoveOn();
    }

    void FlashAperture()
    {
        const TAperture& A = Current();
        if (!IsOnBoard(X) || !IsOnBoard(Y)) {
            ++Import.Result.Skipped;
            return;
        }
        const TBig Small = std::min(A.XSize, A.YSize);
        if (A.Shape == ak_Relief) {
            if (A.ReliefGap == 0 && A.ReliefWidth == 0 && A.ReliefEntries == 0) {
                const TBig R = Small / 2 - 5;
                if (R > 0)
                    AddImportedArc(Import.Result, Layer, X, Y, R, 0, 360, MilToUnits(10));
                return;
            }
            const TBig R = Small / 2 + A.ReliefGap / 2;
            // A ring of no radius has no spokes to leave out.
            if (R <= 0)
                return;
            const double Half = std::atan(double((TBig(A.ReliefGap) + A.ReliefWidth) / 2) / double(R)) * 57.2957;
            const double S = std::floor(Half + 0.5);
            const auto Ring
                = [&](double From, double To) { AddImportedArc(Import.Result, Layer, X, Y, R, From, To, A.ReliefGap); };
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
        P.PasteMaskExpansion = (Layer == TopPasteLayer || Layer == BottomPasteLayer) ? 0 : Hide;
        P.SolderMaskExpansion = (Layer == TopSolderLayer || Layer == BottomSolderLayer) ? 0 : Hide;
        AddImportedPad(Import.Result, P);
    }

    void DefineAperture(const std::string& B)
    {
        std::string DText, Params;
        char Letter = 'T';
        if (const std::size_t Comma = B.find(','); Comma != std::string::npos) {
            const std::string Head = B.substr(0, std::min(Comma, ApertureHeadMax));
            Letter = Head.back();
            DText = Head.size() > 3 ? Head.substr(2, Head.size() - 3) : std::string();
            Params = B.substr(Comma + 1);
        } else {
            const std::size_t T = B.find('T');
            const std::string Head = B.substr(0, std::min(T, ApertureHeadMax));
            DText = Head.size() > 2 ? Head.substr(2) : std::string();
            Params = T == std::string::npos ? std::string() : B.substr(T);
        }
        if (!DText.empty() && DText.front() == 'D')
            DText.erase(0, 1);
        const auto N = SignedInteger(DText);
        if (!N || *N < 0 || *N > INT16_MAX)
            return;
        TAperture* Entry = nullptr;
        for (TAperture& A : Import.Apertures)
            if (A.DCode == *N)
                Entry = &A;
        if (!Entry) {
            if (Import.Apertures.size() >= static_cast<std::size_t>(MaxApertures))
                return;
            TAperture A;
            A.DCode = static_cast<std::int16_t>(*N);
            A.Shape = ak_Rounded;
            A.Use = au_Anything;
            A.XSize = A.YSize = 1;
            A.ReliefEntries = 4;
            Import.Apertures.push_back(A);
            Entry = &Import.Apertures.back();
        }
        TAperture& A = *Entry;
        const std::vector<std::string> F = Fields(Params, 'X');
        const auto Dim = [&](std::size_t K) { return K < F.size() ? Dimension(F[K]) : std::nullopt; };
        switch (Letter) {
        case 'C':
            if (const auto D = Dim(0)) {
                A.XSize = A.YSize = *D;
                A.Shape = ak_Rounded;
            }
            break;
        case 'O':
        case 'R': {
            const auto SX = Dim(0);
            if (!SX)
                break;
            A.XSize = *SX;
            const auto SY = Dim(1);
            if (!SY)
                break;
            A.YSize = *SY;
            A.Shape = Letter == 'O' ? ak_Rounded : ak_Rectangular;
            break;
        }
        case 'P': {
            const auto S = Dim(0);
            if (!S)
                break;
            A.XSize = A.YSize = *S;
            if (F.size() < 2 || F[1].empty())
                break;
            A.Shape = F[1] == "8" ? ak_Octagonal : ak_Rounded;
            // Our own octagons are turned to lie flat on the axes, and are as wide as that across the flats.
            if (A.Shape == ak_Octagonal && F.size() > 2 && F[2] == OctagonApertureRotation)
                A.XSize = A.YSize = Round(*S * std::cos(std::numbers::pi / 8));
            break;
        }
        case 'T':
            Thermal(A, Params);
            break;
        default:
            break;
        }
    }

    // The thermal primitive our writer embeds: 7,x,y,outer,inner,gap thickness,rotation.
    void Thermal(TAperture& A, const std::string& Name)
    {
        const TMacro* M = nullptr;
        for (const TMacro& Each : Macros)
            if (Each.Name == Name) {
                M = &Each;
                break;
            }
        if (!M)
            return;
        const std::vector<std::string> F = Fields(M->Body, ',');
        if (F.empty() || F[0] != "7")
            return;
        const auto Outer = F.size() > 3 ? Dimension(F[3]) : std::nullopt;
        if (!Outer)
            return;
        const auto Inner = F.size() > 4 ? Dimension(F[4]) : std::nullopt;
        if (!Inner || *Inner > *Outer)
            return;
        A.XSize = A.YSize = *Inner;
        // The clear ring reaches the gap beyond the inner diameter on each side.
        A.ReliefGap = (*Outer - *Inner) / 2;
        const auto Width = F.size() > 5 ? Dimension(F[5]) : std::nullopt;
        if (!Width)
            return;
        A.ReliefWidth = *Width;
        A.ReliefEntries = 4;
        A.Shape = ak_Relief;
    }

    // The name is the block after "AM"; the rest of the line is passed over and the next line is the
    // body. These characters do not step the meter.
    void DefineMacro(const std::string& B)
    {
        TMacro M;
        M.Name = B.substr(2, MacroNameMax);
        std::size_t End = Text.find('\n', Pos);
        Pos = End == std::string_view::npos ? Text.size() : End + 1;
        End = Text.find('\n', Pos);
        std::string_view Body = Text.substr(Pos, End == std::string_view::npos ? std::string_view::npos : End - Pos);
        Pos = End == std::string_view::npos ? Text.size() : End + 1;
        if (!Body.empty() && Body.back() == '\r')
            Body.remove_suffix(1);
        M.Body = std::string(Body.substr(0, MacroBodyMax));
        Macros.insert(Macros.begin(), std::move(M));
    }
};

} // namespace

TGerberImport BeginGerberImport()
{
    TGerberImport I;
    I.Apertures = ApertureTable;
    I.DecimalDigits = GetGerberDecimalDigits();
    I.Current.XSize = I.Current.YSize = MilToUnits(1);
    return I;
}

void ReadGerberText(TGerberImport& Import, std::string_view Text, TLayer Layer)
{
    TGerberReader Reader(Import, Text, Layer);
    Reader.Run();
}

std::string GerberBatchBaseName(const std::string& Name)
{
    const std::size_t Slash = Name.find_last_of('/');
    const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    const std::size_t Dot = Name.find('.', NameStart);
    return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}
