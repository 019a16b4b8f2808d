// The reader of the integer-headed older board format.
#include "files/pcb312_board_reader.h"

#include "files/binary_reader_state.h"
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/board_scaling.h"
#include "files/component_instancing.h"
#include "files/library_converters.h"
#include "files/staged_board.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/units.h"
#include "services/confirmations.h"
#include "services/number_text.h"
#include "services/services.h"

#include <array>
#include <charconv>
#include <sstream>
#include <vector>

namespace {

// One line of the entity table, in file order. What V2 to V5 hold depends on Kind: a track has its
// X pair in V2 and V3 and its Y pair in V4 and V5, while a pad packs style and orientation into
// V3. The low four bits of Flags are the layer code, bit 0x80 keeps an entity out of the free pass
// in Read, and the high byte can carry a pad number.
struct TEntity {
    std::int16_t Kind = 0, V2 = 0, V3 = 0, V4 = 0, V5 = 0, Flags = 0;
};

// X and Y are in mils as they apply to orientation 1; Build swaps them for other orientations.
// Surface rows get no hole and take their layer from the entity's flags.
struct TPadStyle {
    int Style;
    std::int16_t Shape;
    int X, Y;
    bool Surface;
};

constexpr TPadStyle PadStyles[] = { { 1, ShapeRound, 50, 50, false }, { 2, ShapeRound, 70, 70, false },
    { 3, ShapeRound, 100, 100, false }, { 4, ShapeRound, 150, 150, false }, { 5, ShapeRound, 200, 200, false },
    { 6, ShapeRound, 250, 250, false }, { 7, ShapeRound, 40, 40, false }, { 10, ShapeRectangle, 50, 50, false },
    { 11, ShapeRectangle, 70, 70, false }, { 12, ShapeRectangle, 100, 100, false },
    { 13, ShapeRectangle, 150, 150, false }, { 14, ShapeRectangle, 200, 200, false },
    { 15, ShapeRectangle, 250, 250, false }, { 20, ShapeRound, 120, 50, false }, { 21, ShapeRound, 120, 70, false },
    { 22, ShapeRectangle, 120, 50, false }, { 23, ShapeRectangle, 120, 70, false },
    { 30, ShapeRectangle, 250, 50, true }, { 31, ShapeRectangle, 500, 50, true }, { 32, ShapeRectangle, 500, 80, true },
    { 33, ShapeRectangle, 1000, 120, true }, { 40, ShapeRectangle, 40, 40, true } };

// A style the table does not hold gets a 60 mil round through-pad.
constexpr TPadStyle UnknownStyle { 0, ShapeRound, 60, 60, false };

// Masks off everything above the low four bits, because the same word also carries the 0x80 mark
// and a pad number, which must not reach the layer conversion.
TLayer LayerOf(std::int16_t Flags)
{
    return static_cast<TLayer>(OldLayerToLayer(static_cast<std::uint8_t>(Flags & 0x0F)));
}

// Splits the whole input at once and then hands lines out in order. Past the end Line gives an
// empty string, so a cut-off file shows up as a Numbers call that finds too few values, not as a
// separate error.
class TLines {
public:
    explicit TLines(const std::string& Bytes)
    {
        std::istringstream In(Bytes);
        for (std::string L; std::getline(In, L);) {
            // getline splits at LF only, so the CR of a CR LF pair would otherwise stay at the end
            // of names and texts.
            if (!L.empty() && L.back() == '\r')
                L.pop_back();
            Lines.push_back(L);
        }
    }
    bool Ended() const { return Next >= Lines.size(); }
    std::string Line() { return Ended() ? std::string() : Lines[Next++]; }
    // The whole numbers of the next line; false when the line holds fewer than Count.
    bool Numbers(std::size_t Count, std::vector<long>& Out)
    {
        // The line is used up whether or not it parses. Numbers beyond Count are kept and
        // accepted.
        Out.clear();
        std::istringstream In(Line());
        for (std::string Word; In >> Word;) {
            long V = 0;
            auto [Ptr, Ec] = std::from_chars(Word.data(), Word.data() + Word.size(), V);
            // The whole word must be a number: "12" passes, "12.5" or "7a" makes the line fail.
            if (Ec != std::errc() || Ptr != Word.data() + Word.size())
                return false;
            Out.push_back(V);
        }
        return Out.size() >= Count;
    }

private:
    std::vector<std::string> Lines;
    std::size_t Next = 0;
};

// Limits instead of wrapping, so 40000 becomes 32767 and not a negative coordinate.
std::int16_t Clamp16(long V)
{
    return static_cast<std::int16_t>(std::clamp<long>(V, INT16_MIN, INT16_MAX));
}

// Reads the parts in file order: entity table, free strings, components, then the entities no
// component claims. The records are staged in whole mils; ReadPcb312Bytes hands them over to the
// board and scales them afterwards. The table must be complete before the components, since each
// of them names a range of it.
class TPcb312Reader : TStagedBoard {
public:
    explicit TPcb312Reader(const std::string& Bytes)
        : In(Bytes)
    {
        NewestFirst = true;
    }
    using TStagedBoard::HandOver;

    bool Read()
    {
        std::vector<long> V;
        // The upper limit is checked before the resize, so that a damaged count cannot ask for a
        // huge table.
        if (!In.Numbers(1, V) || V[0] < 0 || V[0] > 1'000'000)
            return Corrupt();
        Entities.resize(static_cast<std::size_t>(V[0]));
        for (TEntity& E : Entities) {
            PollAbortAndMemory();
            if (AbortRequested || !In.Numbers(6, V))
                return Corrupt();
            E = { Clamp16(V[0]), Clamp16(V[1]), Clamp16(V[2]), Clamp16(V[3]), Clamp16(V[4]), Clamp16(V[5]) };
        }
        if (!In.Numbers(1, V) || V[0] < 0)
            return Corrupt();
        // FreeString reads into vectors of its own, so V[0] still holds the string count on each
        // pass.
        for (long S = 0; S < V[0] && !AbortRequested; ++S)
            if (!FreeString())
                return Corrupt();
        std::vector<long> C;
        if (!In.Numbers(1, C) || C[0] < 0)
            return Corrupt();
        for (long I = 0; I < C[0] && !AbortRequested; ++I)
            if (!Component())
                return Corrupt();
        // Entities marked 0x80 are left to the component ranges; building them here as well would
        // put them on the board twice.
        for (std::size_t N = 0; N < Entities.size() && !AbortRequested; ++N)
            if (!(Entities[N].Flags & 0x80))
                Build(N, nullptr);
        // Also reached when an abort ended one of the loops early; the caller therefore tests
        // AbortRequested besides this result.
        return true;
    }

    // The components in reading order, kept so that their texts can be placed after HandOver and
    // the scaling. The pointers are for reaching the records only; nothing is freed through this
    // list.
    std::vector<TComponent*> Built;

private:
    // Gives false in every case, so a caller can report and leave in one statement.
    bool Corrupt()
    {
        ShowErrorText("File Corruption Error");
        AbortRequested = true;
        return false;
    }

    static void StringStyle(TStringPrim& S, long HeightCode, long RotationCode)
    {
        // A height code counts steps of 12 mil: code 5 gives 60 mil. The clamp keeps a damaged
        // code from overflowing the product.
        S.Height = static_cast<TCoord>(std::clamp<long>(HeightCode, 0, 10000) * 12);
        S.Font = 1;
        // StrokeWidthForHeight is given board units, so the height is converted for the call and
        // the result brought back to mils; the later scaling then treats it like the other sizes.
        S.LineWidth = UnitsToWholeMil(StrokeWidthForHeight(MilToUnits(S.Height)));
        double Rotation = 0;
        bool Mirrored = false;
        DecodeOldOrientation(static_cast<std::uint8_t>(RotationCode & 0xFF), Rotation, Mirrored);
        S.Rotation = Rotation;
        S.Mirrored = Mirrored ? 1 : 0;
    }

    // Takes three lines: the text, then height code, X, Y and layer, then five numbers of which
    // the first is the rotation code. A false result means a malformed number line; a record that
    // could not be made is passed over.
    bool FreeString()
    {
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = In.Line().substr(0, StringTextMax);
        std::vector<long> A, B;
        if (!In.Numbers(4, A) || !In.Numbers(5, B))
            return false;
        StringStyle(S, A[0], B[0]);
        S.X = static_cast<TCoord>(A[1]);
        S.Y = static_cast<TCoord>(A[2]);
        S.Layer = LayerOf(static_cast<std::int16_t>(A[3]));
        if (TStringPrim* Made = Hold(NewString(S), Strings))
            UpdateStringExtents(Made);
        return true;
    }

    // Takes three text lines and one line of at least eight numbers. Of these, V[4] is the first
    // entity (counted from 1), V[5] the number of entities, and V[6] and V[7] the reference point;
    // the first four are not used.
    bool Component()
    {
        const std::string Designator = In.Line().substr(0, StringTextMax);
        const std::string Pattern = In.Line().substr(0, PatternNameMax);
        const std::string Comment = In.Line().substr(0, StringTextMax);
        std::vector<long> V;
        if (!In.Numbers(8, V))
            return false;
        TComponent C;
        CopyComponentDefaults(&C);
        C.Pattern = Pattern;
        TComponent* Made = NewComponent(C);
        if (!Made)
            return false;
        Made->RefX = static_cast<TCoord>(V[6]);
        Made->RefY = static_cast<TCoord>(V[7]);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = Comment;
        // S serves for both strings: only the text changes between the two calls, so comment and
        // designator start from the same defaults.
        Made->CommentString = NewString(S);
        S.Text = Designator;
        Made->DesignatorString = NewString(S);
        // Nothing is staged yet at this point, so the record and whichever string was made have to
        // be freed here. Deleting a null pointer does nothing.
        if (!Made->CommentString || !Made->DesignatorString) {
            delete Made->CommentString;
            delete Made->DesignatorString;
            delete Made;
            return false;
        }
        Made->Status = 0;
        InitComponentText(Made->CommentString);
        InitComponentText(Made->DesignatorString);
        TOwnedLists Own;
        // A range that leaves the table is cut to it.
        const long First = std::max<long>(V[4], 1),
                   Last = std::min<long>(V[4] + V[5] - 1, static_cast<long>(Entities.size()));
        // N counts from 1 and Build from 0, so adding 1 to its answer gives the last entity used
        // in N's terms. With V[4] = 5 and V[5] = 3 the loop covers 5 to 7; if entity 6 is a text,
        // Build answers 6, N becomes 7 and the loop ends without building the character line as an
        // entity.
        for (long N = First; N <= Last && !AbortRequested; ++N)
            N = Build(static_cast<std::size_t>(N - 1), &Own) + 1;
        Components.push_back(TStagedComponent {});
        Components.back().Record = Made;
        // The finished lists go straight onto the record, and SetComponentOwnership is called only
        // after the last of them is attached.
        Made->TrackList = Own.Tracks;
        Made->FillList = Own.Fills;
        Made->PadList = Own.Pads;
        Made->ViaList = Own.Vias;
        Made->ArcList = Own.Arcs;
        Made->StringList = Own.Strings;
        SetComponentOwnership(Made);
        Built.push_back(Made);
        return true;
    }

    // Builds entity N (0-based) into the board or the lists; answers the last entity it used.
    std::size_t Build(std::size_t N, TOwnedLists* Own)
    {
        // Own decides where the result goes: with lists given the record joins the component, with
        // null it is staged as a free one. Unknown kinds build nothing and still count as one
        // entity used.
        const TEntity& E = Entities[N];
        const TLayer Layer = LayerOf(E.Flags);
        switch (E.Kind) {
        case 30:
        case 31:
        case 32:
        case 33: {
            // Widths in mils for kinds 30 to 33, indexed by the kind less 30: kind 32 gives 50.
            static constexpr int Widths[] = { 12, 30, 50, 100 };
            TTrack T;
            CopyTrackDefaults(&T);
            T.Layer = Layer;
            // The file keeps both X values before both Y values, so V3 is the second X and not the
            // first Y.
            T.X1 = E.V2;
            T.X2 = E.V3;
            T.Y1 = E.V4;
            T.Y2 = E.V5;
            T.Width = Widths[E.Kind - 30];
            T.PlacedMark = 1;
            if (Own)
                AddTrackToList(T, Own->Tracks);
            else
                Hold(NewTrack(T), Tracks);
            break;
        }
        case 15: {
            // A number in the high byte turns the rectangle into a surface pad; without one it is
            // a plain fill. Flags 0x0301 means pad 3 with layer code 1, the top layer.
            const int PadNumber = (E.Flags >> 8) & 0xFF;
            if (PadNumber != 0) {
                const int Low = E.Flags & 0x0F;
                // A numbered rectangle with a layer code other than 1 or 6 is dropped; it does not
                // fall back to a fill.
                if (Low != 1 && Low != 6)
                    break;
                TPad P = DefaultPadInMils();
                P.Layer = Low == 1 ? TopLayer : BottomLayer;
                // The two corners become a centre and a size: V2 = 100 and V3 = 160 give X = 130
                // and an X size of 60. The sums are done in int, so two large 16-bit values do not
                // overflow.
                P.X = (E.V2 + E.V3) / 2;
                P.Y = (E.V4 + E.V5) / 2;
                P.TopXSize = P.MidXSize = P.BottomXSize = std::abs(E.V2 - E.V3);
                P.TopYSize = P.MidYSize = P.BottomYSize = std::abs(E.V4 - E.V5);
                P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
                P.HoleSize = 0;
                P.Designator = std::to_string(PadNumber);
                AddPadTo(P, Own);
                break;
            }
            TFill F;
            CopyFillDefaults(&F);
            F.Layer = Layer;
            // The file's corners may come in either order; the fill is stored with X1 and Y1 as
            // the smaller values.
            F.X1 = std::min(E.V2, E.V3);
            F.X2 = std::max(E.V2, E.V3);
            F.Y1 = std::min(E.V4, E.V5);
            F.Y2 = std::max(E.V4, E.V5);
            if (Own)
                AddFillToList(F, Own->Fills);
            else
                Hold(NewFill(F), Fills);
            break;
        }
        case 20: {
            // V3 packs two bytes: 0x0114 is style 20 in orientation 1, a round pad of 120 by 50
            // mil; in another orientation the same style gives 50 by 120.
            const int Style = E.V3 & 0xFF, Orientation = (E.V3 >> 8) & 0xFF, PadNumber = E.V5 & 0xFF;
            const bool ViaStyle = Style == 1 || Style == 2 || Style == 3 || Style == 7;
            // A free entity becomes a via only with one of four round styles, no pad number and
            // nothing in the high byte of Flags. In a component, or with a number, the same style
            // makes a pad.
            if (ViaStyle && !Own && PadNumber == 0 && E.Flags >= 0 && E.Flags < 256) {
                // Indexed by style; the zero entries are out of reach because ViaStyle admits 1,
                // 2, 3 and 7 only. The sizes differ from PadStyles: style 1 is 40 mil as a via but
                // 50 mil as a pad.
                static constexpr int Diameters[] = { 0, 40, 50, 70, 0, 0, 0, 100 };
                TVia V;
                CopyViaDefaults(&V);
                V.X = E.V2;
                V.Y = E.V4;
                V.Diameter = Diameters[Style];
                V.HoleSize = 32;
                V.PlacedMark = 1;
                V.LayerPair = 0;
                // The defaults are in board units while the rest of the record is in mils; left as
                // they are, they would be scaled twice.
                V.SolderMaskExpansion = UnitsToWholeMil(V.SolderMaskExpansion);
                V.PlaneClearance = UnitsToWholeMil(V.PlaneClearance);
                Hold(NewVia(V), Vias);
                break;
            }
            // The fallback stands unless a row matches. Style numbers have gaps, so the table is
            // searched and not indexed.
            const TPadStyle* S = &UnknownStyle;
            for (const TPadStyle& Row : PadStyles)
                if (Row.Style == Style)
                    S = &Row;
            TPad P = DefaultPadInMils();
            P.X = E.V2;
            P.Y = E.V4;
            const int X = Orientation == 1 ? S->X : S->Y, Y = Orientation == 1 ? S->Y : S->X;
            P.TopXSize = P.MidXSize = P.BottomXSize = X;
            P.TopYSize = P.MidYSize = P.BottomYSize = Y;
            P.TopShape = P.MidShape = P.BottomShape = S->Shape == ShapeRectangle ? ShapeRectangle : ShapeRound;
            P.Designator = std::to_string(PadNumber).substr(0, PadDesignatorMax);
            if (S->Surface) {
                // Surface pads with a layer code other than 1 or 6 go to the multi-layer, still
                // without a hole.
                const int Low = E.Flags & 0x0F;
                P.HoleSize = 0;
                P.Layer = Low == 1 ? TopLayer : Low == 6 ? BottomLayer : MultiLayer;
            } else {
                P.HoleSize = 32;
                P.Layer = MultiLayer;
            }
            AddPadTo(P, Own);
            break;
        }
        case 11: {
            // The low four bits of V5 are a quadrant mask. One entity can become two arcs when the
            // mask gives a second sweep; both share centre, radius and width.
            const TQuadrantArcs Q = QuadrantsToAngles(static_cast<std::uint8_t>(E.V5 & 0x0F));
            auto Add = [&](double Start, double End) {
                TArc A;
                CopyArcDefaults(&A);
                A.Layer = Layer;
                A.CenterX = E.V2;
                A.Radius = std::max<TCoord>(E.V3, 0);
                A.CenterY = E.V4;
                A.StartAngle = Start;
                A.EndAngle = End;
                A.Width = 10;
                // Either way Made is the stored record, not the local A, so the end points are
                // computed on the arc that stays. It is null when the arc could not be made.
                TArc* Made = Own ? AddArcToList(A, Own->Arcs) : Hold(NewArc(A), Arcs);
                if (Made)
                    UpdateArcEndPoints(Made);
            };
            Add(Q.Start, Q.End);
            if (Q.Second)
                Add(Q.Start2, Q.End2);
            break;
        }
        case 50: {
            // The text's characters stand in the next entity line, two to a value.
            if (!Own || N + 1 >= Entities.size())
                break;
            const TEntity& T = Entities[N + 1];
            std::string Text;
            // The values are taken in the order V2, V4, V3, V5, low byte first: V2 = 0x3152 starts
            // the text with "R1". Reading them in field order would swap the middle pairs.
            for (std::int16_t Pair : { T.V2, T.V4, T.V3, T.V5 }) {
                Text.push_back(static_cast<char>(Pair & 0xFF));
                Text.push_back(static_cast<char>((Pair >> 8) & 0xFF));
            }
            // The low four bits of the character line's flags are the text length. They can say up
            // to 15, but four values hold only 8 characters, so the smaller number counts.
            Text.resize(std::min<std::size_t>(T.Flags & 0x0F, Text.size()));
            TStringPrim S;
            CopyStringDefaults(&S);
            StringStyle(S, E.V3, E.V5);
            S.X = E.V2;
            S.Y = E.V4;
            S.Layer = Layer;
            S.Text = Text;
            AddStringToList(S, Own->Strings);
            // Reports the character line as used, so that the component loop steps over it.
            return N + 1;
        }
        default:
            break;
        }
        return N;
    }

    // Both pad branches start here, and what they set afterwards must be in mils too, as one scale
    // factor is applied to the whole record.
    static TPad DefaultPadInMils()
    {
        TPad P;
        CopyPadDefaults(&P);
        // Whole mils, so that the scaling at the end gives the defaults back.
        P.SolderMaskExpansion = UnitsToWholeMil(P.SolderMaskExpansion);
        P.PasteMaskExpansion = UnitsToWholeMil(P.PasteMaskExpansion);
        P.ReliefWidth = UnitsToWholeMil(P.ReliefWidth);
        P.ReliefGap = UnitsToWholeMil(P.ReliefGap);
        P.PlaneClearance = UnitsToWholeMil(P.PlaneClearance);
        return P;
    }

    void AddPadTo(const TPad& P, TOwnedLists* Own)
    {
        if (Own)
            AddPadToList(P, Own->Pads);
        else
            Hold(NewPad(P), HeldFreePads);
    }
    // A free record is held for the board.
    template <class T>
    static T* Hold(T* Made, std::vector<T*>& Free)
    {
        // Null records are not stored, so code that walks the staged lists finds only real ones.
        if (Made)
            Free.push_back(Made);
        return Made;
    }

    TLines In;
    std::vector<TEntity> Entities;
};

} // namespace

// The order matters: records are handed over first, owner links rebuilt, and then everything on
// the board is scaled from mils in one step. Without a current board it gives false and touches
// nothing.
bool ReadPcb312Bytes(const std::string& Bytes)
{
    if (!CurrentBoard)
        return false;
    TPcb312Reader Reader(Bytes);
    const bool Ok = Reader.Read();
    // A damaged file still leaves what was read on the board, for the caller to discard.
    Reader.HandOver();
    RebuildOwnerLinks();
    ScaleBoard(MilToUnits(1.0));
    // The component texts are placed once the board is in internal units, as the text settings are.
    for (TComponent* C : Reader.Built)
        PlaceComponentTexts(C);
    // The question about rotations comes only after a complete read with at least one component on
    // the board.
    if (Ok && GetBoardComponentList() && !AbortRequested && ConfirmUpdateRotations())
        RecalculateAllRotations();
    return Ok && !AbortRequested;
}

// A file that cannot be read returns before the progress display starts, so BeginProgress and
// EndProgress stay paired.
bool ReadPcb312BoardFile(const std::string& FileName)
{
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxOlderBoardFileBytes, Bytes))
        return false;
    BeginProgress("Loading " + FileName + " (PCB 3.12)", true);
    const bool Ok = ReadPcb312Bytes(Bytes);
    EndProgress();
    return Ok;
}

// Fills in the reader hook only; this format has no writer to register.
void InstallPcb312BoardFormat()
{
    BoardFormatHooks.ReadPcb312 = ReadPcb312BoardFile;
}
