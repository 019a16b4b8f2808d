// The PDIF import: the block walk, the drawing state, the primitive readers, and the finish.
#include "exchange/pdif/pdif_import.h"

#include "exchange/common/layer_translation.h"
#include "exchange/pdif/pdif_import_state.h"
#include "graphics/stroke_font.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/record_fields.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/net_topology.h"
#include "netlist/status_walks.h"
#include "services/confirmations.h"
#include "services/regular_file.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Imports a PDIF text onto the current board in two stages. The readers first walk the nested
// blocks and collect tracks, arcs, texts, symbols and polygons as wide-integer records, while
// bracket groups keep changing the shared drawing state. Once the outer block has closed properly,
// the collected data is shifted onto the board if needed, checked, turned into model records on a
// stage and handed over together. Nets then get their nodes and connections. A raised
// AbortRequested ends the block loops through OpenBlock(), so reading must stop cleanly at block
// boundaries.
constexpr TBig MilUnits = UnitsPerMil;
constexpr std::size_t PdifTextMax = 32;

} // namespace

// Moves to the next nested block and returns true just after its opening brace; false means that
// the enclosing block ended, the text ran out or the user aborted. Bracket groups on the way are
// applied at once, so the drawing state is current when the caller reads the block. Loose words
// are passed over.
bool TPdifImport::OpenBlock()
{
    // Left empty unless a closing brace ends the block, so the caller can tell it from the end of the text.
    L.LastCode = pt_Empty;
    // A pushed-back delimiter, such as the last closing brace, can still be waiting when the text
    // is used up. Testing AtEnd() alone would lose it.
    while (!L.AtEnd() || L.PushBack != 0) {
        if (AbortRequested)
            return false;
        const TPdifToken T = ReadPdifToken(L, PdifBlockDelims(), true);
        if (++Blocks % 101 == 0)
            PollAbort();
        if (T == pt_Percent)
            SkipPdifLine(L);
        else if (T == pt_OpenBrace) {
            StepProgress();
            return true;
        } else if (T == pt_CloseBrace)
            return false;
        else if (T == pt_OpenBracket)
            BracketGroup();
        else if (T == pt_Empty && L.AtEnd() && L.PushBack == 0)
            return false;
    }
    return false;
}

// Reads the next number and converts it to board units as value times UnitScale times Grid: 25
// with a scale of 10,000 and a grid of 1 gives 250,000. Unit and grid settings must therefore be
// read before the coordinates they apply to.
std::optional<TBig> TPdifImport::Coordinate()
{
    double V = RealUnits ? ReadPdifReal(L) : static_cast<double>(ReadPdifInteger(L));
    // A missing number is no coordinate: the record that needs it is dropped, not drawn at -32,000.
    if (L.NumberMissing)
        return std::nullopt;
    if (V <= -32767)
        V = 0;
    const TBig R = RoundToBig(V * UnitScale * static_cast<double>(Grid));
    // Twice the board limit is accepted in both directions here, since Relocate() may still shift
    // a drawing with negative coordinates onto the board. The builders make the final range check.
    if (R < -2 * static_cast<TBig>(BoardLimit) || R > 2 * static_cast<TBig>(BoardLimit))
        return std::nullopt;
    return R;
}

// Converts the word Keyword() has just read, with the same scale and range as Coordinate(). Point
// lists need it: their loops must look at a word first to notice the closing brace, and by then
// the X of the next pair is already consumed.
std::optional<TBig> TPdifImport::ConvertToken()
{
    double V = 0;
    if (!ConvertPdifReal(L.LastText, V))
        return std::nullopt;
    const TBig R = RoundToBig(V * UnitScale * static_cast<double>(Grid));
    if (R < -2 * static_cast<TBig>(BoardLimit) || R > 2 * static_cast<TBig>(BoardLimit))
        return std::nullopt;
    return R;
}

// Applies one setting to the drawing state. Nothing restores the old value when a block ends, so a
// width or layer stays in force for the following figures until another group changes it.
void TPdifImport::BracketGroup()
{
    const TPdifToken K = Keyword();
    // The keyword's own delimiter may be the closing bracket.
    if (L.PushBack != ']') {
        switch (K) {
        case pt_Wd:
            if (auto W = Coordinate())
                Width = *W == 0 ? 10 * MilUnits : std::max<TBig>(*W, 0);
            break;
        case pt_Ts:
            if (auto S = Coordinate())
                TextSize = std::max<TBig>(*S, 0);
            break;
        case pt_Ly:
            Layer = FindPdifLayer(ReadPdifString(L));
            if (Layer >= FirstLayer && Layer <= LastLayer)
                SetLayerVisible(Layer, true);
            break;
        case pt_Tj: {
            const std::string J = ReadPdifString(L);
            const char H = J.size() > 0 ? J[0] : ' ', V = J.size() > 1 ? J[1] : ' ';
            // The letters become the codes that Justify() tests: RT gives 2 and 3, CC gives 5 and
            // 5. Left and bottom get codes of their own but cause no shift there, just like 0.
            JustifyH = H == 'L' ? 1 : H == 'R' ? 2 : H == 'C' ? 5 : 0;
            JustifyV = V == 'T' ? 3 : V == 'B' ? 4 : V == 'C' ? 5 : 0;
            break;
        }
        case pt_Tr: {
            const long R = ReadPdifInteger(L);
            // The values 1 to 3 are quarter turns and other numbers are taken as degrees, so 2
            // means 180 while 45 stays 45.
            if (!L.NumberMissing)
                Rotation = R == 1 ? 90 : R == 2 ? 180 : R == 3 ? 270 : R;
            break;
        }
        case pt_Tm:
            Mirror = ReadPdifString(L).starts_with("Y");
            break;
        case pt_Gs:
            ReadPdifInteger(L);
            break;
        default:
            break;
        }
    }
    SkipToCloseBracket(L);
}

// Turns a list of points into connected tracks, each starting where the last one ended: (0, 0),
// (100, 0), (100, 50) gives two tracks. A single point draws nothing.
void TPdifImport::TrackPath()
{
    auto X = Coordinate();
    auto Y = X ? Coordinate() : std::nullopt;
    if (!X || !Y) {
        Bad();
        SkipPdifBlock(L);
        return;
    }
    TBig PX = *X, PY = *Y;
    for (;;) {
        const TPdifToken T = Keyword();
        if (T == pt_CloseBrace || T == pt_Empty)
            break;
        auto NX = ConvertToken();
        auto NY = Coordinate();
        if (!NX || !NY) {
            // The start point is kept after a bad pair, so the next good point is joined to the
            // last good one.
            Bad();
            continue;
        }
        Into().Tracks.push_back(TPdifTrack { PX, PY, *NX, *NY, Width, Layer, Net });
        PX = *NX;
        PY = *NY;
    }
    if (L.LastCode == pt_Empty)
        SkipPdifBlock(L);
}

// Draws the outline as four tracks that share their corners; FillRecord() is the one that makes a
// solid area.
void TPdifImport::Rectangle()
{
    auto X1 = Coordinate(), Y1 = Coordinate(), X2 = Coordinate(), Y2 = Coordinate();
    if (X1 && Y1 && X2 && Y2) {
        auto& T = Into().Tracks;
        T.push_back(TPdifTrack { *X1, *Y1, *X1, *Y2, Width, Layer, Net });
        T.push_back(TPdifTrack { *X1, *Y2, *X2, *Y2, Width, Layer, Net });
        T.push_back(TPdifTrack { *X2, *Y2, *X2, *Y1, Width, Layer, Net });
        T.push_back(TPdifTrack { *X2, *Y1, *X1, *Y1, Width, Layer, Net });
    } else {
        Bad();
    }
    SkipPdifBlock(L);
}

void TPdifImport::FillRecord()
{
    auto X1 = Coordinate(), Y1 = Coordinate(), X2 = Coordinate(), Y2 = Coordinate();
    if (X1 && Y1 && X2 && Y2)
        Into().Fills.push_back(TPdifFill { *X1, *Y1, *X2, *Y2, Layer, Net });
    else
        Bad();
    SkipPdifBlock(L);
}

// A circle takes its angles from the defaults, 0 to 360, and an arc reads two more whole numbers
// in degrees. Each missing flag is saved before the next read, because that read sets it again.
void TPdifImport::ArcRecord(bool Circle)
{
    auto X = Coordinate(), Y = Coordinate(), R = Coordinate();
    double Start = 0, End = 360;
    bool Ok = X && Y && R && *R >= 0;
    if (Ok && !Circle) {
        const long S = ReadPdifInteger(L);
        const bool SMissing = L.NumberMissing;
        const long E = ReadPdifInteger(L);
        Ok = !SMissing && !L.NumberMissing;
        Start = static_cast<double>(S);
        End = static_cast<double>(E);
    }
    if (Ok)
        Into().Arcs.push_back(TPdifArc { *X, *Y, *R, Width, Start, End, Layer, Net });
    else
        Bad();
    SkipPdifBlock(L);
}

// Converts center, start point and end point into the angle form. The radius comes from the start
// point alone, and the end point contributes just its direction, so it need not lie exactly on the
// circle. The angles may be negative here; TBuilder::Arc() normalises them.
void TPdifImport::ThreePointArc()
{
    auto CX = Coordinate(), CY = Coordinate(), SX = Coordinate(), SY = Coordinate(), EX = Coordinate(),
         EY = Coordinate();
    if (CX && CY && SX && SY && EX && EY) {
        const double DX = static_cast<double>(*SX - *CX), DY = static_cast<double>(*SY - *CY);
        const TBig R = RoundToBig(std::hypot(DX, DY));
        const double Start = std::atan2(DY, DX) * 180 / M_PI;
        const double End = std::atan2(static_cast<double>(*EY - *CY), static_cast<double>(*EX - *CX)) * 180 / M_PI;
        Into().Arcs.push_back(TPdifArc { *CX, *CY, R, Width, Start, End, Layer, Net });
    } else {
        Bad();
    }
    SkipPdifBlock(L);
}

// Reads a text and its position and attaches the current size, rotation, mirroring and
// justification. The text is cut to PdifTextMax characters whenever it grows.
void TPdifImport::Text(bool ToAttributes)
{
    std::string S = ReadPdifString(L).substr(0, PdifTextMax);
    std::optional<TBig> X, Y;
    // A word where the position should be belongs to the text.
    for (int Tries = 0; Tries < 8; ++Tries) {
        // If a number fails, the word in its place is joined to the text and both coordinates are
        // read afresh. Eight attempts bound the loop, and the end of the block stops it earlier.
        X = Coordinate();
        if (X)
            Y = Coordinate();
        if (X && Y)
            break;
        if (L.LastText.empty() || L.LastCode == pt_CloseBrace || L.PushBack == '}')
            break;
        S = (S + "\" " + L.LastText).substr(0, PdifTextMax);
    }
    if (!X || !Y) {
        Bad();
        SkipPdifBlock(L);
        return;
    }
    TPdifString Str { *X, *Y, TextSize, static_cast<double>(Rotation), Mirror, Layer, S, JustifyH, JustifyV };
    (void)ToAttributes;
    Into().Strings.push_back(Str);
    SkipPdifBlock(L);
}

// Repeats the name of the current net as a text at each listed position. The first pair is read
// apart from the loop, so a label without a position is reported once and its block skipped.
void TPdifImport::NetLabels()
{
    const std::string Name = Net ? Net->Name : std::string();
    auto X = Coordinate(), Y = Coordinate();
    if (!X || !Y) {
        Bad();
        SkipPdifBlock(L);
        return;
    }
    auto Add = [&](TBig PX, TBig PY) {
        Into().Strings.push_back(
            TPdifString { PX, PY, TextSize, static_cast<double>(Rotation), Mirror, Layer, Name, JustifyH, JustifyV });
    };
    Add(*X, *Y);
    for (;;) {
        const TPdifToken T = Keyword();
        if (T == pt_CloseBrace || T == pt_Empty)
            break;
        auto NX = ConvertToken();
        auto NY = Coordinate();
        if (NX && NY)
            Add(*NX, *NY);
        else
            Bad();
    }
    if (L.LastCode == pt_Empty)
        SkipPdifBlock(L);
}

// Only the stack index is kept with the via. TBuilder::Via() looks the size up after the whole
// text has been read, so a stack that is drawn later in the file still applies.
void TPdifImport::Via()
{
    auto X = Coordinate(), Y = Coordinate();
    const long Index = ReadPdifInteger(L);
    // A via needs a pad stack the table holds; without one it would have no size.
    if (X && Y && !L.NumberMissing && Stack(Index))
        Into().Vias.push_back(TPdifVia { *X, *Y, Index, Net });
    else
        Bad();
    SkipPdifBlock(L);
}

// Collects an outline from one or more corner lists, which are joined in the order read. Pairs
// that cannot be converted are left out, and an outline with fewer than three corners is reported
// and dropped.
void TPdifImport::Polygon()
{
    TPdifPolygon P { Layer, Net, 10, {} };
    while (OpenBlock()) {
        const TPdifToken K = Keyword();
        if (K == pt_PolyAp) {
            if (auto W = Coordinate())
                P.Width = *W <= 0 ? 10 * MilUnits : *W;
            SkipPdifBlock(L);
        } else if (K == pt_Ol) {
            ReadPdifInteger(L);
            auto X = Coordinate(), Y = Coordinate();
            if (X && Y) {
                P.Corners.emplace_back(*X, *Y);
                for (;;) {
                    const TPdifToken T = Keyword();
                    if (T == pt_CloseBrace || T == pt_Empty)
                        break;
                    auto NX = ConvertToken();
                    auto NY = Coordinate();
                    if (NX && NY)
                        P.Corners.emplace_back(*NX, *NY);
                }
                if (L.LastCode == pt_Empty)
                    SkipPdifBlock(L);
            } else {
                SkipPdifBlock(L);
            }
        } else {
            SkipPdifBlock(L);
        }
    }
    if (P.Corners.size() >= 3) {
        // Repeating the first corner closes the outline, so four corners become five entries and
        // the sides can be walked as neighbouring pairs in BuildPolygon().
        P.Corners.push_back(P.Corners.front());
        Polygons.push_back(std::move(P));
    } else {
        Bad();
    }
}

// Sends each figure block to its reader. Each reader consumes its own block, so this loop skips
// just the unknown ones. A nested picture is read by the same method and draws into the same
// target.
void TPdifImport::Picture()
{
    while (OpenBlock()) {
        switch (Keyword()) {
        case pt_T:
            Text();
            break;
        case pt_L:
            TrackPath();
            break;
        case pt_R:
            Rectangle();
            break;
        case pt_Fr:
            FillRecord();
            break;
        case pt_A:
            ArcRecord(false);
            break;
        case pt_C:
            ArcRecord(true);
            break;
        case pt_Poly:
            Polygon();
            break;
        case pt_Arc:
            ThreePointArc();
            break;
        // An annotation may hold its drawing in a picture of its own.
        case pt_Pic:
            Picture();
            break;
        default:
            SkipPdifBlock(L);
            break;
        }
    }
}

// Reads the settings that later sections depend on: the layer table, grid, units and the layer
// span of each pad stack. The physical layers and the spans refer to table positions, so the layer
// list has to come before them.
void TPdifImport::Environment()
{
    while (OpenBlock()) {
        switch (Keyword()) {
        case pt_LyrStr: {
            PdifLayerTable.Clear();
            for (;;) {
                // An empty name ends the list, because names and numbers alternate with no other
                // end mark.
                const std::string Name = ReadPdifString(L).substr(0, 80);
                if (Name.empty())
                    break;
                const long N = ReadPdifInteger(L);
                PdifLayerTable.Add(Name, static_cast<std::int16_t>(std::clamp<long>(N, -32768, 32767)));
                if (L.AtEnd())
                    break;
            }
            SkipPdifBlock(L);
            // A false result cancels the import: AbortRequested ends this method below and then
            // the enclosing block loops.
            if (!RunPdifLayersDialogs(PdifLayerTable))
                AbortRequested = true;
            break;
        }
        case pt_LyrPhid:
            for (;;) {
                const TPdifToken T = Keyword();
                if (T == pt_CloseBrace || T == pt_Empty)
                    break;
                long Index = 0;
                // A word that is not a number is stepped over, and the next word is tried as the
                // start of an entry.
                if (!ConvertPdifInteger(L.LastText, Index))
                    continue;
                const long A = ReadPdifInteger(L), B = ReadPdifInteger(L);
                if (TPdifLayerEntry* E = PdifLayerTable.At(Index)) {
                    E->PhysicalA = static_cast<std::int16_t>(std::clamp<long>(A, -32768, 32767));
                    E->PhysicalB = static_cast<std::int16_t>(std::clamp<long>(B, -32768, 32767));
                }
            }
            if (L.LastCode == pt_Empty)
                SkipPdifBlock(L);
            break;
        case pt_DbGrid: {
            const long G = ReadPdifInteger(L);
            // A grid that would carry coordinates off every board is refused.
            if (!L.NumberMissing && G >= 1 && G <= 10'000)
                Grid = G;
            else
                Bad();
            SkipPdifBlock(L);
            break;
        }
        case pt_DbUnit: {
            const std::string U = ReadPdifString(L);
            if (U == "CENTIMIL") {
                UnitScale = 10'000;
                RealUnits = true;
            } else if (U == "MIL") {
                UnitScale = 10'000;
                RealUnits = false;
            }
            SkipPdifBlock(L);
            break;
        }
        case pt_SsymTbl:
            StackLayers();
            break;
        default:
            SkipPdifBlock(L);
            break;
        }
        if (AbortRequested)
            return;
    }
}

// The sections run in file order. Nets need no fixed place among them, since a pin and a net
// definition both go through SelectNet() and reach the same record.
void TPdifImport::Detail()
{
    while (OpenBlock()) {
        switch (Keyword()) {
        case pt_Annotate:
            Picture();
            break;
        case pt_NetDef:
            NetDefs();
            break;
        case pt_PadStack:
            PadStacks();
            break;
        case pt_Subcomp:
            Subcomp();
            break;
        default:
            SkipPdifBlock(L);
            break;
        }
    }
}

namespace {

// Both ends of the range count as valid. The builders test the wide values with this before
// narrowing them to TCoord, because a test after the cast could pass a wrapped number.
bool OnBoard(TBig V)
{
    return V >= 0 && V <= BoardLimit;
}

bool IsLength(TBig V)
{
    return V >= 0 && V <= BoardLimit;
}

// Moves the text by its justification, with its extent known.
void Justify(TStringPrim* S, std::uint8_t H, std::uint8_t V)
{
    // The width and height used below come from the extents, so these must be current first.
    UpdateStringExtents(S);
    const TBig W = TBig(S->X2) - S->X1, Ht = TBig(S->Y2) - S->Y1;
    TBig DX = 0, DY = 0;
    // With extents from 100 to 300, right justification moves the text by -200 and centering by
    // -100.
    if (H == 2)
        DX = -W;
    else if (H == 5)
        DX = -(TBig(S->X2) / 2 - TBig(S->X1) / 2);
    if (S->Rotation != 0)
        DX += W;
    if (V == 3)
        DY = -Ht;
    else if (V == 5)
        DY = -(TBig(S->Y2) / 2 - TBig(S->Y1) / 2);
    // If the shift would carry the anchor off the board, the text stays where it was and loses its
    // justification instead of being dropped.
    if (OnBoard(TBig(S->X) + DX) && OnBoard(TBig(S->Y) + DY)) {
        S->X = static_cast<TCoord>(TBig(S->X) + DX);
        S->Y = static_cast<TCoord>(TBig(S->Y) + DY);
    }
    UpdateStringExtents(S);
}

// Stages the records held aside as free records (Owner nil) or on a component's lists.
struct TBuilder {
    TPdifImport& I;
    TComponent* Owner = nullptr;

    // Creates the record by one of two routes. With an Owner it is allocated here and passed to
    // InsertOwned, and deleted again if that refuses it; otherwise MakeFree builds it and the
    // staged list Free holds it. The result is null on failure, and only a made record is counted.
    template <typename T, typename TOwned, typename TMakeFree>
    T* Put(const T& R, TOwned InsertOwned, TMakeFree MakeFree, std::vector<T*>& Free)
    {
        T* Made = nullptr;
        if (Owner) {
            Made = new (std::nothrow) T(R);
            if (Made && !InsertOwned(Made, Owner)) {
                delete Made;
                Made = nullptr;
            }
        } else if ((Made = MakeFree(R))) {
            Free.push_back(Made);
        }
        if (Made) {
            // The net is set on the finished record, so both routes end with the same net.
            Made->Net = R.Net;
            ++I.Built.Inserted;
        }
        return Made;
    }

    void Track(const TPdifTrack& P)
    {
        if (!OnBoard(P.X1) || !OnBoard(P.Y1) || !OnBoard(P.X2) || !OnBoard(P.Y2) || !IsLength(P.Width)
            || P.Layer < FirstLayer || P.Layer > LastLayer) {
            I.Bad();
            return;
        }
        TTrack T;
        CopyTrackDefaults(&T);
        T.Status = 0;
        T.PlacedMark = 1;
        T.X1 = static_cast<TCoord>(P.X1);
        T.Y1 = static_cast<TCoord>(P.Y1);
        T.X2 = static_cast<TCoord>(P.X2);
        T.Y2 = static_cast<TCoord>(P.Y2);
        T.Width = static_cast<TCoord>(P.Width);
        T.Layer = P.Layer;
        T.Net = P.Net;
        Put(
            T, InsertComponentTrack,
            [](const TTrack& R) {
                TTrack* Made = NewTrack(R);
                // The mark is set on the record that NewTrack() returns, so it does not depend on
                // what NewTrack() does with the one in the template.
                if (Made)
                    Made->PlacedMark = 1;
                return Made;
            },
            I.Stage.Board.Tracks);
    }

    void Arc(const TPdifArc& P)
    {
        // The box around the full circle must fit on the board, even when just a part of it is
        // drawn.
        if (!OnBoard(P.X - P.Radius) || !OnBoard(P.X + P.Radius) || !OnBoard(P.Y - P.Radius) || !OnBoard(P.Y + P.Radius)
            || !IsLength(P.Width) || P.Layer < FirstLayer || P.Layer > LastLayer) {
            I.Bad();
            return;
        }
        TArc A;
        CopyArcDefaults(&A);
        A.Status = 0;
        A.CenterX = static_cast<TCoord>(P.X);
        A.CenterY = static_cast<TCoord>(P.Y);
        A.Radius = static_cast<TCoord>(P.Radius);
        A.Width = static_cast<TCoord>(P.Width);
        A.StartAngle = P.Start;
        A.EndAngle = P.End;
        // A full circle keeps its raw angles, since 0 and 360 are the same direction and
        // normalising could leave an arc without any sweep. Partial arcs may arrive negative or
        // above 360 after a component is turned.
        if (std::abs(P.End - P.Start) < 360) {
            NormalizeAngle(A.StartAngle);
            NormalizeAngle(A.EndAngle);
        }
        A.Layer = P.Layer;
        A.Net = P.Net;
        // The end points depend on center, radius and angles, so they come last.
        // TraceNetsThroughCopper() later starts its trace at the start point.
        UpdateArcEndPoints(&A);
        Put(A, InsertComponentArc, NewArc, I.Stage.Board.Arcs);
    }

    void Fill(const TPdifFill& P)
    {
        if (!OnBoard(P.X1) || !OnBoard(P.Y1) || !OnBoard(P.X2) || !OnBoard(P.Y2) || P.Layer < FirstLayer
            || P.Layer > LastLayer) {
            I.Bad();
            return;
        }
        TFill F;
        CopyFillDefaults(&F);
        F.Status = 0;
        // Turning or mirroring a component can swap the corners, so the lower values are sorted
        // into X1 and Y1 again.
        F.X1 = static_cast<TCoord>(std::min(P.X1, P.X2));
        F.Y1 = static_cast<TCoord>(std::min(P.Y1, P.Y2));
        F.X2 = static_cast<TCoord>(std::max(P.X1, P.X2));
        F.Y2 = static_cast<TCoord>(std::max(P.Y1, P.Y2));
        F.Layer = P.Layer;
        F.Net = P.Net;
        Put(F, InsertComponentFill, NewFill, I.Stage.Board.Fills);
    }

    void String(const TPdifString& P)
    {
        if (!OnBoard(P.X) || !OnBoard(P.Y) || !IsLength(P.Height) || P.Layer < FirstLayer || P.Layer > LastLayer) {
            I.Bad();
            return;
        }
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Status = 0;
        S.X = static_cast<TCoord>(P.X);
        S.Y = static_cast<TCoord>(P.Y);
        S.Height = static_cast<TCoord>(P.Height);
        S.Font = 2;
        S.LineWidth = GetStringStrokeWidth(S.Height, 2);
        S.Rotation = P.Rotation;
        NormalizeAngle(S.Rotation);
        S.Mirrored = P.Mirror ? 1 : 0;
        S.Layer = P.Layer;
        S.Text = P.Text;
        S.Net = nullptr;
        // The text is shifted after it has been created, because its extents have to be measured
        // on the finished record.
        if (TStringPrim* Made = Put(S, InsertComponentString, NewString, I.Stage.Board.Strings))
            Justify(Made, P.JustifyH, P.JustifyV);
    }

    void Via(const TPdifVia& P)
    {
        const TPdifPadStack* St = I.Stack(P.Stack);
        // The middle size gives the diameter. FinishPadStacks() has filled it from the top or
        // bottom where no middle shape was drawn, so a size of zero here means the stack has none
        // at all.
        const TBig D = St ? St->MidX : -1;
        if (!St || !OnBoard(P.X) || !OnBoard(P.Y) || D <= 0 || !IsLength(D)) {
            I.Bad();
            return;
        }
        TVia V;
        CopyViaDefaults(&V);
        V.Status = 0;
        V.PlacedMark = 1;
        V.X = static_cast<TCoord>(P.X);
        V.Y = static_cast<TCoord>(P.Y);
        V.Diameter = static_cast<TCoord>(D);
        // The hole is held between zero and the diameter, so it cannot be larger than the copper
        // around it.
        V.HoleSize = static_cast<TCoord>(std::clamp<TBig>(St->Hole, 0, D));
        V.Net = P.Net;
        SetViaLayerPairFromLayers(&V, St->LayerA, St->LayerB);
        const auto MakeVia = [](const TVia& R) {
            TVia* Made = NewVia(R);
            if (Made)
                Made->PlacedMark = 1;
            return Made;
        };
        if (TVia* Made = Put(V, InsertComponentVia, MakeVia, I.Stage.Board.Vias))
            NotifyViaChanged(Made);
    }

    // Starts from a round pad of 50 mil without a hole and replaces that by the pad stack where
    // there is one. A null result means that the pad was refused or could not be made.
    TPad* Pad(const TPdifPad& P)
    {
        TPad D;
        CopyPadDefaults(&D);
        D.Status = 0;
        D.Designator = P.Designator;
        D.TopXSize = D.TopYSize = D.MidXSize = D.MidYSize = D.BottomXSize = D.BottomYSize
            = static_cast<TCoord>(50 * UnitsPerMil);
        D.HoleSize = 0;
        D.TopShape = D.MidShape = D.BottomShape = ShapeRound;
        D.Layer = P.Layer;
        if (const TPdifPadStack* S = I.Stack(P.Stack)) {
            const TBig Sizes[] = { S->TopX, S->TopY, S->MidX, S->MidY, S->BottomX, S->BottomY };
            if (std::any_of(std::begin(Sizes), std::end(Sizes), [](TBig V) { return V > BoardLimit; })) {
                I.Bad();
                return nullptr;
            }
            auto C = [](TBig V) { return static_cast<TCoord>(std::max<TBig>(V, 0)); };
            D.TopXSize = C(S->TopX);
            D.TopYSize = C(S->TopY);
            D.MidXSize = C(S->MidX);
            D.MidYSize = C(S->MidY);
            D.BottomXSize = C(S->BottomX);
            D.BottomYSize = C(S->BottomY);
            D.HoleSize = C(std::min<TBig>(S->Hole, BoardLimit));
            D.TopShape = S->TopShape;
            D.MidShape = S->MidShape;
            D.BottomShape = S->BottomShape;
            const bool NoSize = std::all_of(std::begin(Sizes), std::end(Sizes), [](TBig V) { return V <= 0; });
            // FinishPadStacks() marks a stack without any size as multi-layer; its pad goes to the
            // top layer instead.
            D.Layer = NoSize ? TopLayer : S->PadLayer;
        }
        // The largest dimension on any side is used for both axes, so the board check holds
        // whichever way the pad is turned. It may refuse a long, narrow pad near the edge.
        const TBig Half
            = std::max({ D.TopXSize, D.TopYSize, D.MidXSize, D.MidYSize, D.BottomXSize, D.BottomYSize }) / 2;
        if (!OnBoard(P.X - Half) || !OnBoard(P.X + Half) || !OnBoard(P.Y - Half) || !OnBoard(P.Y + Half)
            || D.Layer < FirstLayer || D.Layer > LastLayer) {
            I.Bad();
            return nullptr;
        }
        D.X = static_cast<TCoord>(P.X);
        D.Y = static_cast<TCoord>(P.Y);
        D.Net = P.Net;
        TPad* Made = Put(D, InsertComponentPad, NewPad, I.Stage.Board.HeldFreePads);
        if (Made)
            NotifyPadChanged(Made);
        return Made;
    }

    void All(const TPdifSymbol& S)
    {
        for (const auto& T : S.Tracks)
            Track(T);
        for (const auto& A : S.Arcs)
            Arc(A);
        for (const auto& F : S.Fills)
            Fill(F);
        for (const auto& T : S.Strings)
            String(T);
        for (const auto& V : S.Vias)
            Via(V);
        for (const auto& P : S.Pads)
            Pad(P);
    }
};

// Moves everything in the set by the same amount, including the reference and designator
// positions. Sizes and angles do not change.
void Shift(TPdifSymbol& S, TBig DX, TBig DY)
{
    for (auto& T : S.Tracks) {
        T.X1 += DX, T.Y1 += DY, T.X2 += DX, T.Y2 += DY;
    }
    for (auto& A : S.Arcs)
        A.X += DX, A.Y += DY;
    for (auto& F : S.Fills) {
        F.X1 += DX, F.Y1 += DY, F.X2 += DX, F.Y2 += DY;
    }
    for (auto& T : S.Strings)
        T.X += DX, T.Y += DY;
    for (auto& V : S.Vias)
        V.X += DX, V.Y += DY;
    for (auto& P : S.Pads)
        P.X += DX, P.Y += DY;
    S.RefX += DX, S.RefY += DY, S.DesignatorX += DX, S.DesignatorY += DY;
}

// Starts inverted, with the low corner at the largest value and the high one at the smallest, so
// the first point sets both. While X1 is above X2, nothing has been added. Line widths and pad
// sizes are not counted.
struct TExtent {
    TBig X1 = INT64_MAX, Y1 = INT64_MAX, X2 = INT64_MIN, Y2 = INT64_MIN;
    void Add(TBig X, TBig Y) { X1 = std::min(X1, X), Y1 = std::min(Y1, Y), X2 = std::max(X2, X), Y2 = std::max(Y2, Y); }
    void Add(const TPdifSymbol& S)
    {
        for (const auto& T : S.Tracks)
            Add(T.X1, T.Y1), Add(T.X2, T.Y2);
        for (const auto& A : S.Arcs)
            Add(A.X - A.Radius, A.Y - A.Radius), Add(A.X + A.Radius, A.Y + A.Radius);
        for (const auto& F : S.Fills)
            Add(F.X1, F.Y1), Add(F.X2, F.Y2);
        for (const auto& T : S.Strings)
            Add(T.X, T.Y);
        for (const auto& V : S.Vias)
            Add(V.X, V.Y);
        for (const auto& P : S.Pads)
            Add(P.X, P.Y);
    }
};

// A board that uses negative coordinates moves into the positive range, 100 mil from the edge.
void Relocate(TPdifImport& I)
{
    TExtent E;
    E.Add(I.Board);
    for (const auto& C : I.Instances)
        E.Add(C);
    for (const auto& P : I.Polygons)
        for (const auto& [X, Y] : P.Corners)
            E.Add(X, Y);
    // Nothing moves when there is no geometry, when both low edges are already at zero or above,
    // or when the drawing is too large for the board in one direction.
    if (E.X1 > E.X2 || (E.X1 >= 0 && E.Y1 >= 0) || E.X2 - E.X1 >= BoardLimit || E.Y2 - E.Y1 >= BoardLimit)
        return;
    auto Offset = [](TBig Low, TBig High) {
        // The low edge is brought to 100 mil as far as the room at the high edge allows. A low
        // edge at -250 mil gives a shift of 350 mil, and one at 300 mil gives none.
        TBig D = std::min<TBig>(std::max<TBig>(0, 100 * UnitsPerMil - Low), BoardLimit - High);
        // Whole mils keep points that lie on a mil grid on that grid.
        return D / UnitsPerMil * UnitsPerMil;
    };
    // Board, instances and polygons get the same shift, because their positions relative to each
    // other must not change.
    const TBig DX = Offset(E.X1, E.X2), DY = Offset(E.Y1, E.Y2);
    Shift(I.Board, DX, DY);
    for (auto& C : I.Instances)
        Shift(C, DX, DY);
    for (auto& P : I.Polygons)
        for (auto& [X, Y] : P.Corners)
            X += DX, Y += DY;
}

void BuildPolygon(TPdifImport& I, const TPdifPolygon& P)
{
    std::vector<TOutlineVertex> V;
    // All corners are checked before any record is made, so a refused polygon leaves nothing half
    // built on the stage.
    for (const auto& [X, Y] : P.Corners) {
        if (!OnBoard(X) || !OnBoard(Y)) {
            I.Bad();
            return;
        }
        V.push_back(TOutlineVertex { static_cast<TCoord>(X), static_cast<TCoord>(Y) });
    }
    if (P.Layer < FirstLayer || P.Layer > LastLayer || !IsLength(P.Width)) {
        I.Bad();
        return;
    }
    THatchTarget H;
    H.Layer = P.Layer;
    H.Spacing = static_cast<TCoord>(P.Width);
    H.Grid = CurrentRoutingGrid();
    H.Net = P.Net;
    // An axis-aligned rectangle goes straight to hatching. Other outlines also get a polygon
    // record and tracks along their sides, which point back to it.
    if (!IsAxisRectangle(V)) {
        auto* Poly = new (std::nothrow) TPolygon();
        if (!Poly) {
            HandleOutOfMemory();
            return;
        }
        Poly->Layer = P.Layer;
        Poly->Net = P.Net;
        Poly->HatchVertical = 1;
        Poly->PourOverSameNet = 1;
        Poly->GridSize = Poly->TrackWidth = static_cast<TCoord>(P.Width);
        // The stored vertex list is limited by the record's fixed array, while the extents and the
        // side tracks still use all the corners.
        Poly->VertexCount = static_cast<std::int16_t>(std::min<std::size_t>(V.size(), PolygonMaxVertices - 1));
        TCoord X1 = BoardLimit, Y1 = BoardLimit, X2 = 0, Y2 = 0;
        for (std::size_t K = 0; K < V.size(); ++K) {
            if (K < static_cast<std::size_t>(Poly->VertexCount))
                Poly->Vertices[K] = TVertex { V[K].X, V[K].Y };
            X1 = std::min(X1, V[K].X), Y1 = std::min(Y1, V[K].Y), X2 = std::max(X2, V[K].X), Y2 = std::max(Y2, V[K].Y);
        }
        Poly->X1 = X1, Poly->Y1 = Y1, Poly->X2 = X2, Poly->Y2 = Y2;
        I.Stage.Board.Polygons.push_back(Poly);
        H.Polygon = Poly;
        // The last entry repeats the first corner, so neighbouring pairs cover the closing side
        // too: five entries give four tracks.
        for (std::size_t K = 0; K + 1 < V.size(); ++K)
            if (TTrack* T = AddImportedTrack(I.Stage, P.Layer, V[K].X, V[K].Y, V[K + 1].X, V[K + 1].Y, P.Width)) {
                T->Net = P.Net;
                T->Polygon = Poly;
            }
    }
    HatchImportedOutline(V, H, I.Stage);
}

// Makes the component, stages it, and then has TBuilder hang the symbol's records on it. A record
// that is refused is left out alone; the component and its other records stay.
void BuildComponent(TPdifImport& I, const TPdifSymbol& S)
{
    if (!OnBoard(S.RefX) || !OnBoard(S.RefY)) {
        I.Bad();
        return;
    }
    TComponent C;
    CopyComponentDefaults(&C);
    C.Status = 0;
    C.Pattern = S.Pattern.substr(0, PatternNameMax);
    C.RefX = static_cast<TCoord>(S.RefX);
    C.RefY = static_cast<TCoord>(S.RefY);
    C.Layer = S.Layer;
    TComponent* Made = NewComponent(C);
    if (!Made)
        return;
    I.Stage.Board.Components.push_back(TStagedComponent { Made, {}, {}, {}, {}, {}, {} });
    TStringPrim T;
    CopyStringDefaults(&T);
    T.Layer = S.Layer == BottomLayer ? 18 : 17;
    // The designator has no size of its own in the collected data, so it uses the text size in
    // force at the end of the file, or 60 mil if that is not usable.
    T.Height = I.TextSize > 0 && I.TextSize <= BoardLimit ? static_cast<TCoord>(I.TextSize) : 60 * UnitsPerMil;
    T.Font = 2;
    T.LineWidth = GetStringStrokeWidth(T.Height, 2);
    T.X = OnBoard(S.DesignatorX) ? static_cast<TCoord>(S.DesignatorX) : C.RefX;
    T.Y = OnBoard(S.DesignatorY) ? static_cast<TCoord>(S.DesignatorY) : C.RefY;
    T.Text = S.Designator.substr(0, StringTextMax);
    Made->DesignatorString = NewString(T);
    // The same template serves for the comment text, which starts empty at the designator's
    // position.
    T.Text.clear();
    Made->CommentString = NewString(T);
    for (TStringPrim* P : { Made->DesignatorString, Made->CommentString })
        if (P) {
            P->Component = Made;
            UpdateStringExtents(P);
        }
    ShowComponentDesignator(Made);
    TBuilder B { I, Made };
    B.All(S);
    // Comes after the copper and texts are attached, because the extents are taken from them.
    UpdateComponentExtents(Made);
    ++I.Counts.Components;
}

// With Convert, the copper of each net is traced from its first through via, else its first signal
// track, else its first signal arc: the pads it reaches join the net, the first net to reach a pad
// keeps it.
void TraceNetsThroughCopper()
{
    // The trace is steered by global switches. They are saved here and restored at the end, so
    // that interactive work finds its own settings again.
    const bool Pass = PassThroughPads, Any = AnyNetMode, Assign = AssignNetMode, Draw = DrawReached,
               Lists = FloodUsesLists;
    const TFloodAcceptHook Hook = AcceptHook;
    PassThroughPads = true, AnyNetMode = true, AssignNetMode = false, DrawReached = false, FloodUsesLists = false;
    AcceptHook = nullptr;
    // The normal rules are loaded again by LoadClearanceRules() after the walk.
    ZeroClearanceRules();
    ClearPadViaVisitedFlags();
    ClearSelectionFlags();
    const bool Indexed = BuildSpatialIndex(false, 0, 0, BoardLimit, BoardLimit);
    BeginProgress("Setting up Net List", false);
    int Nets = 0;
    ForEachNet([&](TNet*) { ++Nets; });
    SetProgressTotal(Nets);
    ForEachNet([](TNet* N) {
        StepProgress();
        // After an abort the remaining nets are passed over instead of leaving the function, so
        // the clean-up below still runs.
        if (AbortRequested)
            return;
        // One seed per net is enough, so the later walks do nothing once it is set. The trace
        // leaves the copper it reaches selected.
        bool Seeded = false;
        ForEachVia([&](TVia* V) {
            if (!Seeded && V->Net == N && V->LayerPair == 0) {
                SelectConnectedCopperAtPoint(V->X, V->Y, TopLayer);
                Seeded = true;
            }
        });
        ForEachSignalTrack([&](TTrack* T) {
            if (!Seeded && T->Net == N) {
                SelectConnectedCopperAtPoint(T->X1, T->Y1, T->Layer);
                Seeded = true;
            }
        });
        ForEachSignalArc([&](TArc* A) {
            if (!Seeded && A->Net == N) {
                SelectConnectedCopperAtPoint(A->StartX, A->StartY, A->Layer);
                Seeded = true;
            }
        });
        if (!Seeded)
            return;
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                if (IsPrimitiveSelected(P) && !IsPrimitiveVisited(P)) {
                    P->Net = N;
                    MarkPrimitiveVisited(P);
                }
        // The selection must be empty before the next net is traced, or its pads would include
        // those of this one.
        ClearSelectionFlags();
    });
    EndProgress();
    if (Indexed)
        FreeSpatialIndex();
    ClearPadViaVisitedFlags();
    ClearSelectionFlags();
    LoadClearanceRules();
    PassThroughPads = Pass, AnyNetMode = Any, AssignNetMode = Assign, DrawReached = Draw, FloodUsesLists = Lists;
    AcceptHook = Hook;
}

// Every net gets the pads that carry it as its nodes, then its connections by its topology.
void SetUpNets(bool Convert)
{
    if (Convert)
        TraceNetsThroughCopper();
    ForEachNet([](TNet* N) {
        // The pads' net pointers are the source here, so any change by the copper trace has to be
        // finished first. Pads outside components do not become nodes.
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                if (P->Net == N)
                    if (TNode* Node = AddNodeToList(N->NodeList)) {
                        SetNodeComponent(Node, C);
                        SetNodePad(Node, P);
                    }
        RebuildNetConnections(N);
    });
}

} // namespace

// Reads the whole text before building anything from its geometry, and returns false without
// handing the stage to the board if the outer block is not complete. It needs a current board;
// Counts may be null.
bool ImportPdifText(std::string_view Text, TPdifImportCounts* Counts)
{
    if (!CurrentBoard)
        return false;
    PdifLayerTable.Clear();
    TPdifImport I(Text);
    bool Ok = false;
    while (!AbortRequested && I.OpenBlock()) {
        // The first block decides: if it is not a component, the import fails as an unrecognised
        // format. Whatever follows that block is not read.
        if (I.Keyword() != pt_Component)
            break;
        I.Keyword(); // the board's name
        bool Closed = false;
        for (;;) {
            if (!I.OpenBlock()) {
                // The COMPONENT block ends at its brace, not at the end of the text.
                Closed = I.L.LastCode == pt_CloseBrace && !AbortRequested;
                break;
            }
            switch (I.Keyword()) {
            case pt_Detail:
                I.Detail();
                break;
            case pt_Environment:
                I.Environment();
                break;
            case pt_Symbol: {
                I.SymbolDefinition();
                // A symbol at this level is part of the drawing, so it is also placed as a
                // component at its own coordinates. The copy leaves the Library entry available to
                // later instances.
                TPdifSymbol S = I.Library.back();
                if (!S.Tracks.empty() || !S.Arcs.empty() || !S.Fills.empty() || !S.Strings.empty() || !S.Vias.empty()
                    || !S.Pads.empty()) {
                    S.Designator = "SYMBOL";
                    I.Instances.push_back(std::move(S));
                }
                break;
            }
            default:
                SkipPdifBlock(I.L);
                break;
            }
            if (AbortRequested)
                break;
        }
        Ok = Closed;
        break;
    }
    if (!Ok) {
        if (!AbortRequested)
            ShowUnrecognisedFormatError();
        // Callers learn about the failure from this flag as well as from the result.
        AbortRequested = true;
        return false;
    }
    // Must run before the builders, which refuse negative coordinates.
    Relocate(I);
    TBuilder B { I, nullptr };
    B.All(I.Board);
    for (const TPdifSymbol& S : I.Instances)
        BuildComponent(I, S);
    for (const TPdifPolygon& P : I.Polygons)
        BuildPolygon(I, P);
    // The staged records reach the board together here. The owner links and the net setup below
    // walk the board's lists and need them in place.
    I.Stage.HandOver();
    I.Counts.Primitives += I.Built.Inserted;
    I.Counts.Skipped += I.Built.Skipped;
    I.Counts.HatchTracks = I.Built.HatchTracks;
    I.Counts.OutlinesCut += I.Built.OutlinesCut;
    RebuildOwnerLinks();
    // The question about tracing the copper is asked only when the board has nets. Without consent
    // the pads keep the nets the file gave them.
    SetUpNets(GetBoardNetList() && ConfirmConvertNetlist());
    ClearBoardModified();
    if (Counts)
        *Counts = I.Counts;
    if (I.Counts.Skipped > 0)
        ShowInfoText(std::to_string(I.Counts.Skipped)
            + " PDIF records were not imported: numbers were missing, they named pad stacks, layers or symbols the "
              "file does not hold, or they lie off the board.");
    if (I.Counts.OutlinesCut > 0)
        ShowInfoText(HatchBoundText(I.Counts.OutlinesCut));
    return true;
}

// Judges by the first opening brace alone, which must be followed by the component keyword;
// comment lines before it are skipped. Without a brace within 200 tokens the text is taken as some
// other format.
bool IsPdifText(std::string_view Text)
{
    TPdifLexer L(Text);
    for (int N = 0; N < 200 && (!L.AtEnd() || L.PushBack); ++N) {
        const TPdifToken T = ReadPdifToken(L, PdifBlockDelims(), true);
        if (T == pt_Percent) {
            SkipPdifLine(L);
        } else if (T == pt_OpenBrace) {
            return ReadPdifToken(L, PdifKeywordDelims(), true) == pt_Component;
        }
    }
    return false;
}

bool IsPdifFile(const std::string& FileName)
{
    // Only the head tells the format.
    std::string Head;
    // A longer file is cut to 64 KB instead of being refused, which is enough for a test that
    // looks at no more than the first tokens.
    return ReadRegularFile(FileName, Head, 64 * 1024, TOversizeFile::Cut) == 0 && IsPdifText(Head);
}

bool ImportPdifFile(const std::string& FileName)
{
    std::string Text;
    if (ReadRegularFile(FileName, Text, MaxTextFileBytes) != 0) {
        ShowErrorText("The PDIF file " + FileName + " could not be read.");
        AbortRequested = true;
        return false;
    }
    BeginProgress("Loading " + FileName + " (PDIF)", false);
    // OpenBlock() advances the progress once per block it opens, so the number of opening braces
    // is the upper estimate. Skipped blocks hide their inner braces from it, and the bar may then
    // end early.
    SetProgressTotal(static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '{')) + 1, INT32_MAX)));
    const bool Ok = ImportPdifText(Text);
    EndProgress();
    return Ok;
}
