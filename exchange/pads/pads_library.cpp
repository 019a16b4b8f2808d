// The decal and part-type sections of a PADS-PCB file.
#include "exchange/pads/pads_library.h"

#include "exchange/common/layer_translation.h"
#include "model/load_support.h"
#include "model/units.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplies before rounding, so a fractional file value keeps its fraction until it is in board
// units.
TBig Scaled(double V, double Scale)
{
    return RoundToBig(V * Scale);
}

// Tenths of a degree to whole degrees, a half away from zero.
double WholeDegrees(double Tenths)
{
    // 905 tenths give 91 degrees and -905 give -91.
    return std::round(Tenths / 10.0);
}

// Case does not matter. An unknown or empty word falls through to the rectangular finger, and
// ReadPadStack then looks for rotation, length and offset after it, as it does for "OF".
TPadsPadShape ShapeOf(const std::string& W)
{
    const std::string U = UpperCase(W);
    if (U == "R")
        return pp_Round;
    if (U == "S")
        return pp_Square;
    if (U == "A")
        return pp_Annular;
    if (U == "O")
        return pp_Odd;
    if (U == "OF")
        return pp_OvalFinger;
    return pp_RectFinger;
}

// Decal pieces and labels: 0 is the top overlay, outlines drawn on outer copper go to the overlays.
TLayer DecalLayer(std::int32_t N, std::int32_t& Bad)
{
    if (N == 0)
        return 17;
    TLayer L = TranslatePadsLayer(N);
    // A layer that does not translate is counted and given as 0. The caller still keeps its piece
    // or label, so layer 0 can occur in the library.
    if (L == 0) {
        ++Bad;
        return 0;
    }
    return L == 1 ? TLayer(17) : L == 16 ? TLayer(18) : L;
}

// Turns a start and a signed sweep into two angles that run the same way round. A negative sweep
// swaps the ends: start 90 and sweep -90 give 0, then 360, and are stored as 360 to 90. Start can
// therefore exceed End, and a positive sweep can carry End past 360.
void ReadArcData(std::string& Line, double Scale, TPadsArcData& A)
{
    double Start = WholeDegrees(LineReal(Line));
    const double Sweep = WholeDegrees(LineReal(Line));
    double End = Start + Sweep;
    if (Sweep < 0) {
        End += 360;
        std::swap(Start, End);
    }
    A.StartAngle = Start;
    A.EndAngle = End;
    LineReal(Line);
    A.X1 = Scaled(LineReal(Line), Scale);
    A.Y1 = Scaled(LineReal(Line), Scale);
    A.X2 = Scaled(LineReal(Line), Scale);
    A.Y2 = Scaled(LineReal(Line), Scale);
}

void ReadPiece(TPadsReader& R, double Scale, TPadsLibrary& Lib, TPadsPiece& P)
{
    std::string Line = R.Line();
    const std::string Kind = UpperCase(NextLineWord(Line));
    // Any other word, known or not, is taken as closed copper.
    P.Kind = Kind == "OPEN" ? pk_Open
        : Kind == "CLOSED"  ? pk_Closed
        : Kind == "CIRCLE"  ? pk_Circle
        : Kind == "COPOPN"  ? pk_CopperOpen
                            : pk_Copper;
    const std::int32_t Corners = LineInteger(Line);
    P.Width = Scaled(LineReal(Line), Scale);
    P.Layer = DecalLayer(LineInteger(Line), Lib.BadLayers);
    // Tells how the corner about to be read is reached, so it is stored before the current line's
    // own tail is examined. Values after X and Y describe the arc leaving that corner: if corner 2
    // carries them, corner 3 gets Straight = false. Arcs are kept in file order, apart from the
    // corners.
    bool Straight = true;
    for (std::int32_t I = 0; I < Corners && !R.AtEnd() && !AbortRequested; ++I) {
        std::string C = R.Line();
        TPadsCorner Corner;
        Corner.X = Scaled(LineReal(C), Scale);
        Corner.Y = Scaled(LineReal(C), Scale);
        Corner.Straight = Straight;
        P.Corners.push_back(Corner);
        Straight = !LineHasMore(C);
        if (!Straight) {
            TPadsArcData A;
            ReadArcData(C, Scale, A);
            P.Arcs.push_back(A);
        }
    }
}

// Takes the first line word by word and finishes it with R.Line, so that the next R.Line yields
// the label's text whole, spaces included.
void ReadLabel(TPadsReader& R, double Scale, TPadsLibrary& Lib, TPadsLabel& L)
{
    L.X = Scaled(R.Real(), Scale);
    L.Y = Scaled(R.Real(), Scale);
    L.Rotation = R.Real();
    L.Layer = DecalLayer(R.Integer(), Lib.BadLayers);
    L.Height = PadsTextHeight(Scaled(R.Real(), Scale));
    R.Word();
    L.Mirror = ContainsText("M", R.Line());
    L.Text = R.Line();
}

// Reads one pad stack: a line with the pin and the level count, then a line for each level. Values
// missing from a level line leave what was there before, and the levels seen with a positive width
// decide the pad's layer at the end.
void ReadPadStack(TPadsReader& R, double Scale, TPadsLibrary& Lib, TPadsPadStack& S)
{
    const TBig Fifty = 50 * TBig(UnitsPerMil);
    // A level the file never mentions keeps 50 mil.
    S.TopX = S.MidX = S.BottomX = S.TopY = S.MidY = S.BottomY = Fifty;
    R.Word();
    S.Pin = R.Integer();
    const std::int32_t Lines = R.Integer();
    R.Line();
    bool TopSeen = false, InnerSeen = false, BottomSeen = false;
    for (std::int32_t I = 0; I < Lines && !R.AtEnd(); ++I) {
        std::string Line = R.Line();
        // An empty level line counts as the inner level, -1.
        const std::int32_t L = LineHasMore(Line) ? LineInteger(Line) : -1;
        TBig W = 0, Length = 0;
        bool HaveW = false, HaveLength = false;
        TPadsPadShape Shape = pp_Round;
        if (LineHasMore(Line)) {
            W = Scaled(LineReal(Line), Scale);
            HaveW = true;
        }
        if (LineHasMore(Line))
            Shape = ShapeOf(NextLineWord(Line));
        // The optional values stand in a fixed order, and the shape decides how many come before
        // the hole. Fingers have rotation, length and offset, while an annular pad has one value
        // that is read and dropped so that the hole is not taken from it.
        if (Shape == pp_OvalFinger || Shape == pp_RectFinger) {
            if (LineHasMore(Line))
                S.Rotation = LineReal(Line);
            if (LineHasMore(Line)) {
                Length = Scaled(LineReal(Line), Scale);
                HaveLength = true;
            }
            if (LineHasMore(Line))
                S.Offset = Scaled(LineReal(Line), Scale);
        } else if (Shape == pp_Annular && LineHasMore(Line)) {
            LineReal(Line);
        }
        // Rotation, offset and hole belong to the whole stack, so the last line giving one wins.
        if (LineHasMore(Line))
            S.Hole = Scaled(LineReal(Line), Scale);
        // The shape is replaced even when the line has no size. Only a positive width marks the
        // level as seen, so a level of width 0 counts as absent below.
        auto Set = [&](TBig& X, TBig& Y, TPadsPadShape& Sh, bool& Seen) {
            if (HaveW)
                X = W;
            if (HaveLength)
                Y = Length;
            Sh = Shape;
            Seen = Seen || (HaveW && W > 0);
        };
        if (L == -2)
            Set(S.TopX, S.TopY, S.TopShape, TopSeen);
        else if (L == -1)
            Set(S.MidX, S.MidY, S.MidShape, InnerSeen);
        else if (L == 0)
            Set(S.BottomX, S.BottomY, S.BottomShape, BottomSeen);
        else if (L >= 1 && L <= 31) {
            const TLayer B = TranslatePadsLayer(L);
            // One inner layer can only shrink the common inner size: against 50 mil, a 40 mil line
            // gives 40 and a 60 mil line changes nothing. Its shape is ignored, and so are lines
            // for the outer layers.
            if (B >= 2 && B <= 15) {
                if (HaveW && W < S.MidX)
                    S.MidX = W;
                if (HaveLength && Length < S.MidY)
                    S.MidY = Length;
            } else if (B == 0 && L <= PadsLayerCount) {
                ++Lib.BadLayers;
            }
        }
    }
    // Pads on both sides make a multi-layer pad (34), and a pad on one side goes to layer 1 or 16.
    // A negative inner width takes over the top's size and shape.
    if (TopSeen && BottomSeen) {
        S.PadLayer = 34;
        if (S.MidX < 0) {
            S.MidX = S.TopX;
            S.MidY = S.TopY;
            S.MidShape = S.TopShape;
        }
    } else if (TopSeen) {
        S.PadLayer = 1;
    } else if (BottomSeen) {
        S.PadLayer = 16;
        S.TopShape = S.MidShape = S.BottomShape;
        S.TopX = S.TopY = S.MidX = S.MidY = 0;
    } else {
        // Neither side has a positive width. The pad stays multi-layer, and a side with a negative
        // width copies the inner level, while a width of 0 stays 0.
        S.PadLayer = 34;
        if (S.TopX < 0) {
            S.TopX = S.MidX;
            S.TopY = S.MidY;
            S.TopShape = S.MidShape;
        }
        if (S.BottomX < 0) {
            S.BottomX = S.MidX;
            S.BottomY = S.MidY;
            S.BottomShape = S.MidShape;
        }
    }
}

} // namespace

// Takes 60 percent of the height and rounds it to a whole mil: 100 mil give 60, and 88 mil give
// 52.8, hence 53.
TBig PadsTextHeight(TBig Height)
{
    const double H = std::round(double(Height) * 0.6);
    return TBig(std::llround(H / UnitsPerMil)) * UnitsPerMil;
}

// Searches from the newest, so a later decal of the same name hides an earlier one. The key is cut
// to 12 characters just as ReadPadsDecals cuts the stored names. The library owns the result,
// which is valid until Clear.
const TPadsDecal* TPadsLibrary::FindDecal(std::string_view Name) const
{
    const std::string_view Key = Name.substr(0, 12);
    for (auto I = Decals.rbegin(); I != Decals.rend(); ++I)
        if ((*I)->Name == Key)
            return I->get();
    return nullptr;
}

// For "A@B" the part before the sign is tried first, then the part after it, each cut to 16
// characters. The comparison is exact and ReadPadsPartTypes stores names in upper case, so the
// caller must pass upper case.
const TPadsPartType* TPadsLibrary::FindPartType(std::string_view Name) const
{
    auto Find = [this](std::string_view Key) -> const TPadsPartType* {
        Key = Key.substr(0, 16);
        for (auto I = PartTypes.rbegin(); I != PartTypes.rend(); ++I)
            if ((*I)->Name == Key)
                return I->get();
        return nullptr;
    };
    const std::size_t At = Name.find('@');
    if (At == std::string_view::npos)
        return Find(Name);
    if (const TPadsPartType* T = Find(Name.substr(0, At)))
        return T;
    return Find(Name.substr(At + 1));
}

// Part types point into Decals without owning them, so the two lists are emptied together.
void TPadsLibrary::Clear()
{
    PartTypes.clear();
    Decals.clear();
}

// The newest stack of the pin itself wins, then the first stack for pin 0 as the default, and
// otherwise null. The pointer leads into Stacks and does not survive a change to that vector.
const TPadsPadStack* FindPinStack(const std::vector<TPadsPadStack>& Stacks, std::int32_t Pin)
{
    for (auto I = Stacks.rbegin(); I != Stacks.rend(); ++I)
        if (I->Pin == Pin)
            return &*I;
    for (const TPadsPadStack& S : Stacks)
        if (S.Pin == 0)
            return &S;
    return nullptr;
}

// Returns the upper-cased word that ended the section, or an empty string at the end of the file
// or on an abort. A decal joins the library only once read to its end, so an abort leaves no
// half-read one.
std::string ReadPadsDecals(TPadsReader& R, TPadsUnits& Units, TPadsLibrary& Lib)
{
    const double SectionScale = Units.CoordScale;
    while (!R.AtEnd() && !AbortRequested) {
        PollAbortAndMemory();
        const std::string Name = R.Word();
        if (Name.empty())
            break;
        // The word that ends the section leaves its line to the section loop.
        if (EndsPadsSection(Name))
            return UpperCase(Name);
        if (Name[0] == '*') {
            R.Line();
            continue;
        }
        auto D = std::make_unique<TPadsDecal>();
        D->Name = Name.substr(0, 12);
        // A decal's units word holds for that decal only.
        double Scale = SectionScale;
        // The units word is present only when the file has a units header. Reading it unasked
        // would take the first number of the head line.
        if (Units.UnitsHeader)
            Scale = (R.Word() == "I" ? UnitsPerMil : UnitsPerMillimetre) * Units.UnitScale;
        std::string Head = R.Line();
        D->OriginX = Scaled(LineReal(Head), Scale);
        D->OriginY = Scaled(LineReal(Head), Scale);
        D->LabelX = Scaled(LineReal(Head), Scale);
        D->LabelY = Scaled(LineReal(Head), Scale);
        D->LabelRotation = LineInteger(Head);
        const std::int32_t Pieces = LineInteger(Head);
        D->TerminalCount = std::max(0, LineInteger(Head));
        const std::int32_t Stacks = LineInteger(Head);
        const std::int32_t Labels = LineInteger(Head);
        // Pieces, labels, terminals and pad stacks follow in this order, each as many as the head
        // line says. The end-of-file test stops a count larger than the file holds.
        for (std::int32_t I = 0; I < Pieces && !R.AtEnd() && !AbortRequested; ++I)
            ReadPiece(R, Scale, Lib, D->Pieces.emplace_back());
        for (std::int32_t I = 0; I < Labels && !R.AtEnd() && !AbortRequested; ++I)
            ReadLabel(R, Scale, Lib, D->Labels.emplace_back());
        for (std::int32_t I = 0; I < D->TerminalCount && !R.AtEnd() && !AbortRequested; ++I) {
            std::string T = R.Line();
            // Drops the letter glued to the first number: "T100 50" becomes "100 50".
            T = T.empty() ? T : T.substr(1);
            TPadsTerminal& Term = D->Terminals.emplace_back();
            Term.X = Scaled(LineReal(T), Scale);
            Term.Y = Scaled(LineReal(T), Scale);
        }
        // The count is what was read: a file cut short numbers only the terminals it holds.
        D->TerminalCount = static_cast<std::int32_t>(D->Terminals.size());
        for (std::int32_t I = 0; I < Stacks && !R.AtEnd() && !AbortRequested; ++I)
            ReadPadStack(R, Scale, Lib, D->PadStacks.emplace_back());
        if (AbortRequested)
            return {};
        Lib.Decals.push_back(std::move(D));
    }
    Units.CoordScale = SectionScale;
    return {};
}

// Must run after the decals are read, because decal names are resolved to pointers at once.
std::string ReadPadsPartTypes(TPadsReader& R, TPadsUnits& Units, TPadsLibrary& Lib)
{
    const double SectionScale = Units.CoordScale;
    std::string End;
    while (!R.AtEnd() && !AbortRequested) {
        PollAbortAndMemory();
        const std::string Word = UpperCase(R.Word());
        if (Word.empty())
            break;
        if (EndsPadsSection(Word)) {
            End = Word;
            break;
        }
        if (Word[0] == '*') {
            R.Line();
            continue;
        }
        auto T = std::make_unique<TPadsPartType>();
        T->Name = Word.substr(0, 16);
        const std::string Names = R.Word();
        // Splits the list at colons and skips empty names, so "A::B" gives two entries. An unknown
        // decal adds a null entry, which still counts as a named decal below, so users must test
        // for null.
        for (std::size_t From = 0; From <= Names.size();) {
            std::size_t To = Names.find(':', From);
            if (To == std::string::npos)
                To = Names.size();
            if (To > From)
                T->Decals.push_back(Lib.FindDecal(std::string_view(Names).substr(From, To - From)));
            From = To + 1;
        }
        if (Units.UnitsHeader)
            R.Word();
        R.Word();
        std::string Line = R.Line();
        std::int32_t Gates = LineInteger(Line), Signals = LineInteger(Line), Pins = LineInteger(Line);
        // Three or four numbers start with gates, signals and pins. With five or more, the first
        // counts extra lines to skip and the others shift by one: "2 4 1 14 0" skips 2 lines and
        // leaves 4 gates, 1 signal and 14 pins.
        if (LineHasMore(Line)) {
            const std::int32_t D = LineInteger(Line);
            if (LineHasMore(Line)) {
                for (std::int32_t I = 0; I < Gates && !R.AtEnd(); ++I)
                    R.Line();
                Gates = Signals;
                Signals = Pins;
                Pins = D;
            }
        }
        // Gates and signals are read only to get past them, since the pin names come after.
        for (std::int32_t G = 0; G < Gates && !R.AtEnd(); ++G) {
            R.Word();
            R.Word();
            const std::int32_t N = R.Integer();
            for (std::int32_t I = 0; I < N && !R.AtEnd(); ++I)
                R.Word();
            R.Line();
        }
        for (std::int32_t I = 0; I < Signals && !R.AtEnd(); ++I)
            R.Line();
        for (std::int32_t I = 0; I < Pins && !R.AtEnd(); ++I)
            T->PinNames.push_back(R.Word().substr(0, 4));
        // A part type that names no decal is not kept.
        if (!T->Decals.empty())
            Lib.PartTypes.push_back(std::move(T));
    }
    Units.CoordScale = SectionScale;
    // The poll can request an abort in the same round that finds the end word, so that word is
    // withheld here.
    return AbortRequested ? std::string() : End;
}
