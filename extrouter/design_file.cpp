/*
 * Builds the router's design text in memory and saves it as one file. The sections are structure,
 * placement, library, network and wiring, and their order matters: structure finds the plane nets
 * and lists the via padstacks, library assigns the pin ids and defines the padstacks, and network
 * and wiring then refer to both. Padstacks are named by their position in a shared registry, so
 * equal shapes get one name wherever they are met. Saving recalculates the board extents first,
 * because the boundary is written from them.
 */
#include "extrouter/design_file.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/rounding.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Finds an equal padstack or adds one, and returns its name either way. The entry is first brought
// to a common form, because two descriptions of the same copper should compare equal. Entries are
// appended and keep their position, so a name handed out earlier stays valid.
std::string TPadstackRegistry::Register(std::int16_t TopShape, std::int16_t MidShape, std::int16_t BottomShape,
    int FirstLayer, int LastLayer, TCoord TopX, TCoord TopY, TCoord MidX, TCoord MidY, TCoord BottomX, TCoord BottomY,
    std::uint8_t PlaneConnection, std::uint8_t IsVia)
{
    // Puts the layers in ascending order, which the loop over the layers of a partial stack relies
    // on.
    if (LastLayer < FirstLayer)
        std::swap(FirstLayer, LastLayer);
    // Keep-out and multi-layer are not positions in the stack. A pad given as multi-layer for both
    // ends becomes the full range from the top to the bottom layer.
    if (FirstLayer == KeepOutLayer || FirstLayer == MultiLayer)
        FirstLayer = TopLayer;
    if (LastLayer == KeepOutLayer || LastLayer == MultiLayer)
        LastLayer = BottomLayer;
    TPadstackEntry E;
    E.TopShape = TopShape;
    E.MidShape = MidShape;
    E.BottomShape = BottomShape;
    E.FirstLayer = static_cast<std::int16_t>(FirstLayer);
    E.LastLayer = static_cast<std::int16_t>(LastLayer);
    E.TopXSize = TopX;
    E.TopYSize = TopY;
    E.MidXSize = MidX;
    E.MidYSize = MidY;
    E.BottomXSize = BottomX;
    E.BottomYSize = BottomY;
    // Relief and direct connections to one plane clear the same way, so they share a padstack.
    E.PlaneGroup = PlaneConnection >= 1 && PlaneConnection <= 12
        ? static_cast<std::uint8_t>((PlaneConnection - 1) / 3 * 3 + 1)
        : std::uint8_t { 0 };
    E.IsVia = IsVia;
    // A linear search over whole entries. Size, shape, layers, plane group and the via mark all
    // take part, so a pin and a via of the same shape get separate entries.
    const auto Found = std::find(Entries.begin(), Entries.end(), E);
    if (Found != Entries.end())
        return Name(static_cast<std::size_t>(Found - Entries.begin()) + 1);
    Entries.push_back(E);
    return Name(Entries.size());
}

// N counts from 1 and must not exceed the number of entries. The letter tells vias from pins and
// the number is shared by both: the third entry is v3 or p3, not both.
std::string TPadstackRegistry::Name(std::size_t N) const
{
    return (Entries[N - 1].IsVia == 1 ? "v" : "p") + std::to_string(N);
}

// The value in inches with three decimals and a leading blank, so that calls can be strung
// together without separators. Ten mil gives 0.010 after the blank.
std::string FormatInchValue(TCoord Value)
{
    std::string Text = FormatFixedReal(UnitsToMil(Value) / 1000.0, 0, 3);
    // A small negative value such as -0.2 mil rounds to zero but keeps its sign, so the sign is
    // removed here.
    if (Text == "-0.000")
        Text = "0.000";
    return " " + Text;
}

// Keep-out and multi-layer share the word signal, which stands for the signal layers together.
// Other names have their blanks replaced, so that a layer stays one word.
std::string DesignLayerName(int Layer)
{
    if (Layer == KeepOutLayer || Layer == MultiLayer)
        return "signal";
    std::string Name = GetLayerName(Layer);
    std::replace(Name.begin(), Name.end(), ' ', '_');
    return Name;
}

std::string DirectionWord(int Direction)
{
    switch (Direction) {
    case 0:
        return "off";
    case 1:
        return "horizontal";
    case 2:
        return "vertical";
    case 3:
        return "orthogonal";
    default:
        return "DIRECTION";
    }
}

// Component images are described as seen from the top, so a part on the other side has its signal
// layers counted from the opposite end: layer 1 becomes LastSignalLayer and the reverse. Applying
// it twice gives the first layer again. Layers that are not signal layers stay as they are.
int MirrorLayerForSide(int Side, int Layer)
{
    if (Side == TopLayer || !IsSignalLayer(Layer))
        return Layer;
    return LastSignalLayer + 1 - Layer;
}

// The partner of MirrorLayerForSide for positions. The image code applies it to X alone, since
// turning a part over flips one axis.
TCoord MirrorOffsetForSide(int Side, TCoord Offset)
{
    return Side == TopLayer ? Offset : -Offset;
}

// Adds one to the digits at the end of the name, working from the right. A 9 turns to 0 and
// carries on: _z009 becomes _z010, _z199 becomes _z200.
std::string NextPinCounter(const std::string& Counter)
{
    std::string Next = Counter;
    std::size_t I = Next.size();
    while (I > 0) {
        char& C = Next[I - 1];
        if (C >= '0' && C <= '8') {
            ++C;
            return Next;
        }
        // A character that is no digit ends the number, and the carry must not change it.
        if (C != '9')
            break;
        C = '0';
        --I;
    }
    // The digits ran out (_z999): the count grows a digit instead of spilling into the prefix.
    Next.insert(I, 1, '1');
    return Next;
}

namespace {

constexpr const char* LineEnd = "\r\n";

bool InCopperSet(int Layer)
{
    return IsSignalLayer(Layer) || Layer == KeepOutLayer || Layer == MultiLayer;
}

// Counts by walking the linked list, so the cost grows with the net. A null net counts as 0, which
// lets callers pass the net of an unconnected object.
int NodeCount(const TNet* Net)
{
    int N = 0;
    for (const TRecordLinks* R = Net ? Net->NodeList : nullptr; R; R = R->Next)
        ++N;
    return N;
}

// The component must exist, but its designator string may be missing and then counts as empty.
std::string DesignatorText(const TComponent* C)
{
    return C->DesignatorString ? C->DesignatorString->Text : std::string {};
}

// The designator is part of the name, so components with the same pattern still have their own
// images. That is needed because pin offsets, layers and ids are taken from the individual
// component. Placement and library both call this, which keeps the two references equal.
std::string ImageName(const TComponent* C)
{
    std::string Name = SanitizeName(C->Pattern + DesignatorText(C));
    if (Name.size() > 80)
        Name.resize(80);
    return Name;
}

// Holds the state of one export: the growing text, the indentation, the padstacks and the lookups
// that one section fills for the next. An object is good for one Build, which moves the text out
// at the end.
class TDesignWriter {
public:
    std::string Build();

private:
    // Two blanks a level. A negative level counts as 0, since the cast to an unsigned size would
    // otherwise ask for a huge string.
    void Indent() { Out.append(static_cast<std::size_t>(2 * std::max(DesignIndent, 0)), ' '); }
    void Line(const std::string& Text)
    {
        Indent();
        Out += Text;
        Out += LineEnd;
    }
    void EndLine() { Out += LineEnd; }
    // A net with a polygon on a plane layer is treated as belonging to that plane; other nets use
    // their own layer. The answer is complete only after the structure section has collected the
    // polygons.
    TLayer RoutingLayer(const TNet* Net) const
    {
        const auto Found = PlaneLayers.find(Net);
        return Found != PlaneLayers.end() ? Found->second : Net->Layer;
    }
    bool RoutedLayer(int L) const { return Router.LayerDirection[static_cast<std::size_t>(L)] != 0; }
    std::string PinName(const TNode* Node) const;

    // A via through the whole board with one size on each layer. The last arguments give no plane
    // group and mark it as a via.
    std::string ThroughVia(TCoord Size)
    {
        return Padstacks.Register(1, 1, 1, TopLayer, BottomLayer, Size, Size, Size, Size, Size, Size, 0, 1);
    }
    std::string FreePadPadstack(const TPad* P);
    std::string ViaPadstack(const TVia* V);
    std::string PinPadstack(const TComponent* C, const TPad* P);

    void WritePadstackDefinitions();
    void WritePadstackShape(int Layer, int Shape, TCoord X, TCoord Y);

    void WriteStructureSection();
    void WriteBlindBuriedViaNames(TCoord Size);
    void WriteSpareName(const std::string& Name);
    void WriteKeepoutRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

    void WritePlacementSection();
    void WriteLibrarySection();
    void WriteComponentImage(const TComponent* C);
    void RegisterLaterPadstacks();
    void WriteNetworkSection();
    void WriteWiringSection();
    void WriteNetClause(const TNet* Net);
    void WriteWireType(const TConnection* Connection, std::uint8_t Unlocked);
    void WriteWireRect(int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, const TNet* Net, std::uint8_t Unlocked);
    void WriteWiringPad(const TPad* P);

    std::string Out;
    int DesignIndent = 0;
    TPadstackRegistry Padstacks;
    // The number of padstacks already dealt with while the via list is written. A larger count
    // after a registration means that the padstack is new.
    std::size_t LastReportedPadstack = 0;
    // The routing layers of plane nets, for this export only: the board's nets keep their own.
    std::unordered_map<const TNet*, TLayer> PlaneLayers;
    // Set while component primitives are written, which makes WriteWireType protect them
    // regardless of their own flags.
    bool WiringComponentPhase = false;
    // The id each image gave its pins, so that the network names the very pins the images define.
    std::unordered_map<const TPad*, std::string> PinIds;
    TRouterSetup Router;
    TDesignRules Rules;
    TShapeRouterSetup Shape;
};

// The settings are copied once at the start, so the sections all work from the same values.
// Structure must come before network because of the plane nets, and library before network because
// of the pin ids.
std::string TDesignWriter::Build()
{
    Router = *GetRouterSetup();
    Rules = *GetDesignRules();
    Shape = *GetShapeRouterSetup();
    Line("(pcb " + SanitizeName(GetBoardTitle()));
    ++DesignIndent;
    Line("(resolution INCH 1000000)");
    WriteStructureSection();
    WritePlacementSection();
    WriteLibrarySection();
    WriteNetworkSection();
    WriteWiringSection();
    --DesignIndent;
    Line(")");
    return std::move(Out);
}

// Prefers the id that the image gave the pad, including a made-up one such as _z001, and puts the
// designator before it. A node without a recorded pad falls back to its own designator and pin
// text. A null node finds no entry and leaves by the first half of the test, before its component
// is read.
std::string TDesignWriter::PinName(const TNode* Node) const
{
    const TPad* Real = Node ? GetNodeRealPad(Node) : nullptr;
    const auto Found = PinIds.find(Real);
    if (Found == PinIds.end() || !Node->Component)
        return SanitizeName(GetNodeDesignatorPin(Node));
    return SanitizeName(DesignatorText(Node->Component)) + "-" + Found->second;
}

// Padstacks ------------------------------------------------------------------------------------------------

std::string TDesignWriter::FreePadPadstack(const TPad* P)
{
    // Free pads keep at least the size of their hole: a 40 mil pad with a 50 mil hole is written
    // as 50 mil.
    const auto Raised = [P](TCoord S) { return std::max(S, P->HoleSize); };
    const bool Stack = P->Layer == KeepOutLayer || P->Layer == MultiLayer;
    // Marked as a via, because the wiring section writes free pads as vias. Structure, library and
    // wiring all come through here, so they get the same name for a pad.
    return Padstacks.Register(P->TopShape, P->MidShape, P->BottomShape, Stack ? TopLayer : P->Layer,
        Stack ? BottomLayer : P->Layer, Raised(P->TopXSize), Raised(P->TopYSize), Raised(P->MidXSize),
        Raised(P->MidYSize), Raised(P->BottomXSize), Raised(P->BottomYSize), P->PlaneConnection, 1);
}

std::string TDesignWriter::ViaPadstack(const TVia* V)
{
    const TCoord D = V->Diameter;
    return Padstacks.Register(1, 1, 1, GetViaStartLayer(V), GetViaEndLayer(V), D, D, D, D, D, D, 0, 1);
}

// The padstack of a component pin, in the terms of its image: single-layer pins on a component
// that is not on the top side move to the mirrored layer. Three cases follow, for pads no larger
// than their hole, for full stacks and for single-layer pads.
std::string TDesignWriter::PinPadstack(const TComponent* C, const TPad* P)
{
    const int Side = C->Layer;
    const int L = P->Layer;
    // When the hole covers the pad in both directions, the hole size is used as the outline, so
    // the drilled area still blocks routing.
    if (P->HoleSize >= GetPadXExtent(P) && P->HoleSize >= GetPadYExtent(P)) {
        const TCoord H = P->HoleSize;
        const int M = MirrorLayerForSide(Side, L);
        return Padstacks.Register(1, 1, 1, M, M, H, H, H, H, H, H, 0, 0);
    }
    // A full stack keeps its separate top, middle and bottom shapes. Register turns the
    // multi-layer mark into the range from top to bottom.
    if (L == MultiLayer)
        return Padstacks.Register(P->TopShape, P->MidShape, P->BottomShape, MultiLayer, MultiLayer, P->TopXSize,
            P->TopYSize, P->MidXSize, P->MidYSize, P->BottomXSize, P->BottomYSize, 0, 0);
    // The shape on the pad's own layer is repeated for all three positions, so the definition
    // comes out right whichever layer the mirroring leads to.
    const std::int16_t S = GetPadShapeOnLayer(P, L);
    const TCoord X = GetPadXSizeOnLayer(P, L);
    const TCoord Y = GetPadYSizeOnLayer(P, L);
    const int M = MirrorLayerForSide(Side, L);
    return Padstacks.Register(S, S, S, M, M, X, Y, X, Y, X, Y, 0, 0);
}

// Writes each registered entry once. It must run after the last new registration, since a padstack
// added later would be named in the file without a definition.
void TDesignWriter::WritePadstackDefinitions()
{
    for (std::size_t N = 1; N <= Padstacks.Count(); ++N) {
        const TPadstackEntry& E = Padstacks.Entry(N);
        Line("(padstack " + Padstacks.Name(N));
        ++DesignIndent;
        // A full stack is written as its middle shape on the common signal name, with the top and
        // bottom added just where they differ. A pad that is equal on all layers therefore needs a
        // single shape.
        if (E.FirstLayer == TopLayer && E.LastLayer == BottomLayer) {
            if (E.TopShape != E.MidShape || E.TopXSize != E.MidXSize || E.TopYSize != E.MidYSize) {
                WritePadstackShape(TopLayer, E.TopShape, E.TopXSize, E.TopYSize);
                // WritePadstackShape leaves its last line open, so the line is ended here before
                // the next shape starts.
                EndLine();
            }
            WritePadstackShape(MultiLayer, E.MidShape, E.MidXSize, E.MidYSize);
            if (E.BottomShape != E.MidShape || E.BottomXSize != E.MidXSize || E.BottomYSize != E.MidYSize) {
                EndLine();
                WritePadstackShape(BottomLayer, E.BottomShape, E.BottomXSize, E.BottomYSize);
            }
        } else {
            for (int L = E.FirstLayer; L <= E.LastLayer; ++L) {
                // A partial stack names its layers one by one, and those without a routing
                // direction are passed over.
                if (!IsSignalLayer(L) || !RoutedLayer(L))
                    continue;
                if (L == TopLayer)
                    WritePadstackShape(L, E.TopShape, E.TopXSize, E.TopYSize);
                else if (L == BottomLayer)
                    WritePadstackShape(L, E.BottomShape, E.BottomXSize, E.BottomYSize);
                else
                    WritePadstackShape(L, E.MidShape, E.MidXSize, E.MidYSize);
            }
        }
        --DesignIndent;
        Line(")");
    }
}

// Round and octagonal pads are written as circles, or as a rectangle with a circle at each end
// when they are longer one way. Rectangles are centred on the origin. Other shapes write nothing.
void TDesignWriter::WritePadstackShape(int Layer, int Shape, TCoord X, TCoord Y)
{
    const std::string L = DesignLayerName(Layer);
    const auto Circle = [&](TCoord D, const std::string& At) {
        Indent();
        Out += "(shape (circle " + L + FormatInchValue(D) + At + "))";
    };
    const auto Rect = [&](TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) {
        Indent();
        Out += "(shape (rect " + L + FormatInchValue(X1) + FormatInchValue(Y1) + FormatInchValue(X2)
            + FormatInchValue(Y2) + "))";
    };
    if (Shape == ShapeRound || Shape == ShapeOctagon) {
        if (X == Y) {
            Circle(X, "");
        } else if (X < Y) {
            // For 40 by 100 mil, A is 20: the rectangle runs from -20, -30 to 20, 30, and circles
            // of 40 mil sit at Y -30 and 30. The circle diameter is 2 * A and not X, so it equals
            // the rectangle's width even if halving drops a remainder.
            const TCoord A = X / 2;
            Rect(-A, (-Y) / 2 + A, A, Y / 2 - A);
            EndLine();
            Circle(2 * A, FormatInchValue(0) + FormatInchValue((-Y) / 2 + A));
            EndLine();
            Circle(2 * A, FormatInchValue(0) + FormatInchValue(Y / 2 - A));
        } else {
            const TCoord B = Y / 2;
            Rect((-X) / 2 + B, -B, X / 2 - B, B);
            EndLine();
            Circle(2 * B, FormatInchValue((-X) / 2 + B) + FormatInchValue(0));
            EndLine();
            Circle(2 * B, FormatInchValue(X / 2 - B) + FormatInchValue(0));
        }
    } else if (Shape == ShapeRectangle) {
        Rect((-X) / 2, (-Y) / 2, X / 2, Y / 2);
    }
}

// Structure ------------------------------------------------------------------------------------------------

void TDesignWriter::WriteBlindBuriedViaNames(TCoord Size)
{
    if (Router.BlindBuriedVias == 0 || Shape.UseHyb10 == 0)
        return;
    // Takes the layers in fixed pairs, 1 with 2, 3 with 4 and so on, and names a via for a pair
    // when both layers are routed. Each name is registered and appended to the open line.
    for (int First = 1; First < BottomLayer; First += 2) {
        if (!RoutedLayer(First) || !RoutedLayer(First + 1))
            continue;
        Out += " " + Padstacks.Register(1, 1, 1, First, First + 1, Size, Size, Size, Size, Size, Size, 0, 1);
    }
}

// The caller registers the padstack while forming the argument, so the count has already grown
// here if it is new. A name met before is left out, which keeps the spare list free of repeats.
void TDesignWriter::WriteSpareName(const std::string& Name)
{
    if (Padstacks.Count() > LastReportedPadstack)
        Out += " " + Name;
}

void TDesignWriter::WriteKeepoutRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    Line("(keepout (rect signal" + FormatInchValue(X1) + FormatInchValue(Y1) + FormatInchValue(X2) + FormatInchValue(Y2)
        + "))");
}

void TDesignWriter::WriteStructureSection()
{
    StepProgress();
    Line("(structure");
    ++DesignIndent;
    Line("(rule");
    ++DesignIndent;
    Line("(width " + FormatInchValue(Router.TrackWidth) + ")");
    // One clearance serves all the listed pairs, so the larger of the via and pad values is added
    // to the track value: 5 and 8 with a track value of 5 give 13 mil, written as 0.013.
    Line("(clearance " + FormatInchValue(std::max(Rules.ViaClearance, Rules.PadClearance) + Rules.TrackClearance)
        + " (type wire_wire wire_via wire_pin wire_smd wire_area via_wire via_via via_pin via_smd via_area))");
    Line("(tjunction off)");
    --DesignIndent;
    Line(")");

    // Via mode 2 leaves out the whole via clause. The padstacks it would have registered are then
    // first met by the later sections.
    if (Router.ViaMode != 2) {
        Indent();
        Out += "(via " + ThroughVia(Router.ViaSize);
        WriteBlindBuriedViaNames(Router.ViaSize);
        // The candidates are counted beforehand to decide whether a spare clause is opened at all.
        int Candidates = 0;
        ForEachNet([&](TNet* N) { Candidates += N->ViaDiameter != 0 ? 1 : 0; });
        ForEachVia([&](TVia*) { ++Candidates; });
        ForEachPad([&](TPad* P) { Candidates += !IsPadVirtual(P) && InCopperSet(P->Layer) ? 1 : 0; });
        if (Candidates > 0) {
            Out += " (spare";
            LastReportedPadstack = Padstacks.Count();
            // Net vias come first, and a new size also brings its blind and buried variants. The
            // count is taken again afterwards, so that those variants are not mistaken for new
            // ones at the next net.
            ForEachNet([&](TNet* N) {
                if (N->ViaDiameter == 0)
                    return;
                const std::string Name = ThroughVia(N->ViaDiameter);
                if (Padstacks.Count() > LastReportedPadstack) {
                    Out += " " + Name;
                    WriteBlindBuriedViaNames(N->ViaDiameter);
                }
                LastReportedPadstack = Padstacks.Count();
            });
            LastReportedPadstack = Padstacks.Count();
            ForEachVia([&](TVia* V) {
                WriteSpareName(ViaPadstack(V));
                LastReportedPadstack = Padstacks.Count();
            });
            LastReportedPadstack = Padstacks.Count();
            ForEachPad([&](TPad* P) {
                if (IsPadVirtual(P) || !InCopperSet(P->Layer))
                    return;
                WriteSpareName(FreePadPadstack(P));
                LastReportedPadstack = Padstacks.Count();
            });
            Out += ")";
        }
        Out += ")";
        EndLine();
    }

    Line("(grid wire " + FormatInchValue(Round(Shape.WireGrid)) + ")");
    Line("(grid via " + FormatInchValue(Round(Shape.ViaGrid)) + ")");

    const TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1(), X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    // The same rectangle is written twice, once as the board outline and once as the limit for the
    // signal layers. The first corner is repeated as the fifth point to close the path.
    for (const char* Opening : { "(boundary (path pcb ", "(boundary (path signal " }) {
        Line(Opening + FormatInchValue(10 * UnitsPerMil));
        ++DesignIndent;
        for (auto [X, Y] : { std::pair { X1, Y1 }, { X1, Y2 }, { X2, Y2 }, { X2, Y1 }, { X1, Y1 } })
            Line(FormatInchValue(X) + FormatInchValue(Y));
        --DesignIndent;
        Line("))");
    }

    // A keep-out track becomes the rectangle around it, widened by half its width: from 0, 0 to
    // 100, 50 with width 10 it covers -5, -5 to 105, 55. The min and max allow for tracks drawn in
    // either direction.
    ForEachTrackOnLayer(
        [&](TTrack* T) {
            const TCoord H = T->Width / 2;
            WriteKeepoutRect(std::min(T->X1, T->X2) - H, std::min(T->Y1, T->Y2) - H, std::max(T->X1, T->X2) + H,
                std::max(T->Y1, T->Y2) + H);
        },
        KeepOutLayer);
    ForEachFillOnLayer([&](TFill* F) { WriteKeepoutRect(F->X1, F->Y1, F->X2, F->Y2); }, KeepOutLayer);
    // An arc is written as a full disc around its centre, whatever its angles. Radius 100 and
    // width 10 give a diameter of 220.
    ForEachArcOnLayer(
        [&](TArc* A) {
            Line("(keepout (circle signal" + FormatInchValue(2 * (A->Radius + A->Width)) + FormatInchValue(A->CenterX)
                + FormatInchValue(A->CenterY) + "))");
        },
        KeepOutLayer);
    // Equal-sided round and octagonal pads become circles, the rest rectangles. The middle size is
    // used for both.
    ForEachPadOnLayer(
        [&](TPad* P) {
            if ((P->MidShape == ShapeRound || P->MidShape == ShapeOctagon) && P->MidXSize == P->MidYSize)
                Line("(keepout (circle signal" + FormatInchValue(P->MidXSize) + FormatInchValue(P->X)
                    + FormatInchValue(P->Y) + "))");
            else
                WriteKeepoutRect(
                    P->X - P->MidXSize / 2, P->Y - P->MidYSize / 2, P->X + P->MidXSize / 2, P->Y + P->MidYSize / 2);
        },
        KeepOutLayer);
    ForEachStringOnLayer([&](TStringPrim* S) { WriteKeepoutRect(S->X1, S->Y1, S->X2, S->Y2); }, KeepOutLayer);

    for (int L = TopLayer; L <= BottomLayer; ++L) {
        // A layer is listed when it has a direction or is in use, and the top and bottom layers
        // are listed in any case. The direction word is off for one that is not to be routed.
        const int Direction = Router.LayerDirection[static_cast<std::size_t>(L)];
        if (Direction != 0 || IsLayerInUse(L) || L == TopLayer || L == BottomLayer)
            Line("(layer " + DesignLayerName(L) + " (type signal) (direction " + DirectionWord(Direction) + "))");
    }

    // Must come before the plane layers are written, since RoutingLayer looks here first. If a net
    // has polygons on several plane layers, the one visited last decides.
    ForEachPolygon([&](TPolygon* P) {
        if (P->Layer >= FirstPlaneLayer && P->Layer <= LastPlaneLayer && P->Net)
            PlaneLayers[P->Net] = P->Layer;
    });
    for (int L = FirstPlaneLayer; L <= LastPlaneLayer; ++L) {
        std::string Names;
        ForEachNet([&](TNet* N) {
            if (RoutingLayer(N) == L)
                Names += " " + SanitizeName(N->Name);
        });
        // A plane layer without nets is not mentioned in the file.
        if (Names.empty())
            continue;
        Line("(layer " + DesignLayerName(L) + " (type power)");
        ++DesignIndent;
        Line("(use_net" + Names + "))");
        --DesignIndent;
    }
    for (int L = FirstPlaneLayer; L <= LastPlaneLayer; ++L) {
        ForEachPolygonInList(
            [&](TPolygon* P) {
                // Just polygons with a net and no hatching in either direction are written as
                // planes.
                if (P->HatchHorizontal != 0 || P->HatchVertical != 0 || !P->Net)
                    return;
                Line("(plane " + SanitizeName(P->Net->Name) + " (polygon " + DesignLayerName(L) + " "
                    + FormatInchValue(P->TrackWidth));
                ++DesignIndent;
                // The vertex count is limited to the size of the array, so that a larger stored
                // count cannot read past its end.
                for (int V = 0; V < std::min<int>(P->VertexCount, PolygonMaxVertices); ++V) {
                    const TVertex& At = P->Vertices[static_cast<std::size_t>(V)];
                    Line(FormatInchValue(At.X) + " " + FormatInchValue(At.Y));
                }
                --DesignIndent;
                Line("))");
            },
            GetBoardPolygonList(L));
    }
    --DesignIndent;
    Line(")");
}

// Placement and library ------------------------------------------------------------------------------------

void TDesignWriter::WritePlacementSection()
{
    StepProgress();
    Line("(placement");
    ++DesignIndent;
    // The rotation is written as 0 because the image holds the pin offsets as they lie on the
    // board, with the component's rotation already in them.
    ForEachComponent([&](TComponent* C) {
        StepProgress();
        Line("(component " + ImageName(C));
        ++DesignIndent;
        Line("(place " + SanitizeName(DesignatorText(C)) + FormatInchValue(C->RefX) + FormatInchValue(C->RefY)
            + (C->Layer == TopLayer ? " front 0)" : " back 0)"));
        --DesignIndent;
        Line(")");
    });
    --DesignIndent;
    Line(")");
}

// Writes one component's pins relative to its reference point and records the id of each. A pad
// passed over here has no entry in PinIds, and PinName then uses its fallback.
void TDesignWriter::WriteComponentImage(const TComponent* C)
{
    StepProgress();
    Line("(image " + ImageName(C));
    ++DesignIndent;
    std::string PinCounter = "_z001";
    ForEachPadInList(
        [&](TPad* P) {
            // With MinimizePins, pads without a net are not pins. The wiring section writes them
            // as obstacles instead, under the opposite test, so a change here must be made there
            // too.
            if (!InCopperSet(P->Layer) || (Shape.MinimizePins != 0 && !P->Net))
                return;
            // Sanitised as the network names the pin, so that both sides of the file agree.
            std::string Id = SanitizeName(P->Designator);
            // Pads without a usable number get ids of their own, counted afresh in each image.
            // Without that, several pins of one image would share an id.
            if (Id.empty() || Id == "0") {
                Id = PinCounter;
                PinCounter = NextPinCounter(PinCounter);
            }
            PinIds[P] = Id;
            Indent();
            Out += "(pin " + PinPadstack(C, P) + " " + Id
                + FormatInchValue(MirrorOffsetForSide(C->Layer, P->X - C->RefX)) + FormatInchValue(P->Y - C->RefY);
            // A half turn leaves the pad shapes unchanged, so 0 and 180 degrees need no rotation
            // clause.
            if (P->Rotation != 0.0 && P->Rotation != 180.0)
                Out += " (rotate " + std::to_string(Round(P->Rotation)) + ")";
            Out += ")";
            EndLine();
        },
        C->PadList);
    --DesignIndent;
    Line(")");
}

// Every padstack that the network and the wiring name is registered before the definitions are written,
// so that each name the file uses is also defined in it.
void TDesignWriter::RegisterLaterPadstacks()
{
    // Follows the conditions under which the network section writes its use_via clause. The names
    // appended by the call for blind and buried vias are cut off again by the caller.
    if (Shape.UseAdv10 != 0)
        ForEachNet([&](TNet* N) {
            if (NodeCount(N) >= 2 && N->ViaDiameter != 0) {
                ThroughVia(N->ViaDiameter);
                WriteBlindBuriedViaNames(N->ViaDiameter);
            }
        });
    ForEachPad([&](TPad* P) {
        if (!IsPadVirtual(P) && InCopperSet(P->Layer))
            FreePadPadstack(P);
    });
    ForEachVia([&](TVia* V) { ViaPadstack(V); });
    // Vias inside components are written in the wiring section as well, so their padstacks are
    // needed too.
    ForEachComponent([&](TComponent* C) { ForEachViaInList([&](TVia* V) { ViaPadstack(V); }, C->ViaList); });
}

void TDesignWriter::WriteLibrarySection()
{
    StepProgress();
    Line("(library");
    ++DesignIndent;
    // The images register the pin padstacks and fill PinIds while they are written, so they come
    // before the definitions and before the network.
    ForEachComponent([&](TComponent* C) { WriteComponentImage(C); });
    // The blind and buried names are only wanted for their registration here.
    const std::size_t Length = Out.size();
    RegisterLaterPadstacks();
    // Cuts the text back to its length before the registration; the registry keeps its new
    // entries.
    Out.resize(Length);
    WritePadstackDefinitions();
    --DesignIndent;
    Line(")");
}

// Network --------------------------------------------------------------------------------------------------

void TDesignWriter::WriteNetworkSection()
{
    StepProgress();
    Line("(network");
    ++DesignIndent;
    ForEachNet([&](TNet* N) {
        // A net with fewer than two nodes has nothing to connect. WriteNetClause uses the same
        // limit, so the wiring does not name a net that is missing here.
        if (NodeCount(N) < 2)
            return;
        Indent();
        Out += "(net " + SanitizeName(N->Name);
        ++DesignIndent;
        // Counts the pins on the current line to break long lists. The first line takes seven; the
        // eighth starts a new line and sets the count to 0, so later lines take eight.
        int Column = 0;
        Out += " (pins";
        ForEachNodeInList(
            [&](TNode* Node) {
                if (++Column > 7) {
                    Column = 0;
                    EndLine();
                    Indent();
                }
                Out += " " + PinName(Node);
            },
            N->NodeList);
        Out += ")";
        EndLine();
        // A width of 0 means the net has none of its own, and the width from the structure section
        // applies.
        if (N->TrackWidth != 0) {
            Line("(rule");
            ++DesignIndent;
            Line(" (width " + FormatInchValue(N->TrackWidth) + ")");
            --DesignIndent;
            Line(")");
        }
        if (Shape.UseAdv10 != 0) {
            Line("(circuit ");
            ++DesignIndent;
            if (N->ViaDiameter != 0) {
                Indent();
                Out += "(use_via  " + ThroughVia(N->ViaDiameter);
                WriteBlindBuriedViaNames(N->ViaDiameter);
                Out += ")";
                EndLine();
            }
            // The number falls by 40 for each step of the net's priority: 0 gives 240 and 2 gives
            // 160.
            Line("(priority " + std::to_string(240 - 40 * static_cast<int>(N->Priority)) + ")");
            --DesignIndent;
            Line(")");
        }
        // When nets are not to be reordered, the board's own connections are passed on pin by pin.
        // Nets assigned to a plane are left out, as their routing layer is then the plane.
        if (RoutingLayer(N) == MultiLayer && Shape.ReorderNets == 0)
            ForEachConnectionInList(
                [&](TConnection* K) { Line("(fromto " + PinName(K->Node1) + " " + PinName(K->Node2) + ")"); },
                N->ConnectionList);
        if (N->SourceNode)
            Line("(source " + PinName(N->SourceNode) + ")");
        if (N->TerminalNode)
            Line("(terminator " + PinName(N->TerminalNode) + ")");
        --DesignIndent;
        Line(")");
    });
    --DesignIndent;
    Line(")");
}

// Wiring ---------------------------------------------------------------------------------------------------

void TDesignWriter::WriteNetClause(const TNet* Net)
{
    if (Net && NodeCount(Net) >= 2)
        Out += " (net " + SanitizeName(Net->Name) + ")";
}

// Copper is protected from the router in three cases: pre-routes are locked and no connection is
// given, it belongs to a component, or its own Unlocked value is 0.
void TDesignWriter::WriteWireType(const TConnection* Connection, std::uint8_t Unlocked)
{
    const bool Protect = (Shape.LockPreRoutes != 0 && !Connection) || WiringComponentPhase || Unlocked == 0;
    Out += Protect ? " (type protect)" : " (type normal)";
}

void TDesignWriter::WriteWireRect(
    int Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, const TNet* Net, std::uint8_t Unlocked)
{
    StepProgress();
    Indent();
    Out += "(wire (rect " + DesignLayerName(Layer) + FormatInchValue(X1) + FormatInchValue(Y1) + FormatInchValue(X2)
        + FormatInchValue(Y2) + ")";
    WriteNetClause(Net);
    // Rectangles pass no connection, so locking the pre-routes protects them all.
    WriteWireType(nullptr, Unlocked);
    Out += ")";
    EndLine();
}

// A free pad is written as a via at its position, using the padstack that the library has already
// defined. Virtual pads and pads outside the copper layers are passed over, as they were when the
// padstacks were registered.
void TDesignWriter::WriteWiringPad(const TPad* P)
{
    if (IsPadVirtual(P) || !InCopperSet(P->Layer))
        return;
    StepProgress();
    Indent();
    Out += "(via " + FreePadPadstack(P) + FormatInchValue(P->X) + FormatInchValue(P->Y);
    WriteNetClause(P->Net);
    WriteWireType(nullptr, P->Unlocked);
    Out += ")";
    EndLine();
}

void TDesignWriter::WriteWiringSection()
{
    StepProgress();
    Line("(wiring");
    ++DesignIndent;
    WiringComponentPhase = false;
    // The writers are kept as local functions because the same ones serve the free primitives
    // first and the component primitives afterwards.
    const auto Track = [&](TTrack* T) {
        StepProgress();
        Indent();
        Out += "(wire (path " + DesignLayerName(T->Layer) + FormatInchValue(T->Width) + FormatInchValue(T->X1)
            + FormatInchValue(T->Y1) + FormatInchValue(T->X2) + FormatInchValue(T->Y2) + ")";
        WriteNetClause(T->Net);
        WriteWireType(T->RouteConnection, T->Unlocked);
        Out += ")";
        EndLine();
    };
    const auto Fill = [&](TFill* F) { WriteWireRect(F->Layer, F->X1, F->Y1, F->X2, F->Y2, F->Net, F->Unlocked); };
    const auto String
        = [&](TStringPrim* S) { WriteWireRect(S->Layer, S->X1, S->Y1, S->X2, S->Y2, S->Net, S->Unlocked); };
    // An arc is written as the square around its full circle: centre 0, 0, radius 100 and width 10
    // give -110, -110 to 110, 110.
    const auto Arc = [&](TArc* A) {
        const TCoord R = A->Radius + A->Width;
        WriteWireRect(A->Layer, A->CenterX - R, A->CenterY - R, A->CenterX + R, A->CenterY + R, A->Net, A->Unlocked);
    };
    const auto Via = [&](TVia* V) {
        StepProgress();
        Indent();
        Out += "(via " + ViaPadstack(V) + FormatInchValue(V->X) + FormatInchValue(V->Y);
        WriteNetClause(V->Net);
        WriteWireType(V->RouteConnection, V->Unlocked);
        Out += ")";
        EndLine();
    };
    ForEachSignalTrack(Track);
    ForEachPad([&](TPad* P) { WriteWiringPad(P); });
    ForEachSignalFill(Fill);
    ForEachSignalString(String);
    ForEachSignalArc(Arc);
    ForEachVia(Via);

    // From here on everything written is protected, so the router does not move copper that
    // belongs to a component. The flag must be set after the free primitives and before the first
    // component.
    WiringComponentPhase = true;
    ForEachComponent([&](TComponent* C) {
        // Component lists can hold primitives on any layer, so the layer is tested here before the
        // shared writers are called.
        ForEachArcInList(
            [&](TArc* A) {
                if (InCopperSet(A->Layer))
                    Arc(A);
            },
            C->ArcList);
        ForEachFillInList(
            [&](TFill* F) {
                if (InCopperSet(F->Layer))
                    Fill(F);
            },
            C->FillList);
        ForEachPadInList(
            [&](TPad* P) {
                // Picks up exactly the pads that WriteComponentImage left out for having no net,
                // so the router still keeps clear of them.
                if (Shape.MinimizePins == 0 || P->Net || !InCopperSet(P->Layer))
                    return;
                // Half the pad size on either side of its centre, without a net. The size is asked
                // for by layer, since a stack may differ from one layer to another.
                const auto Obstacle = [&](int L) {
                    const TCoord X = GetPadXSizeOnLayer(P, L) / 2, Y = GetPadYSizeOnLayer(P, L) / 2;
                    WriteWireRect(L, P->X - X, P->Y - Y, P->X + X, P->Y + Y, nullptr, P->Unlocked);
                };
                const auto Differs = [&](int L) {
                    return GetPadXSizeOnLayer(P, MultiLayer) != GetPadXSizeOnLayer(P, L)
                        || GetPadYSizeOnLayer(P, MultiLayer) != GetPadYSizeOnLayer(P, L);
                };
                if (P->Layer != MultiLayer) {
                    Obstacle(P->Layer);
                    return;
                }
                // As in the padstack definitions, the common size is written once for the signal
                // layers, and the top and bottom get a rectangle of their own just when their size
                // differs.
                if (Differs(TopLayer))
                    Obstacle(TopLayer);
                Obstacle(MultiLayer);
                if (Differs(BottomLayer))
                    Obstacle(BottomLayer);
            },
            C->PadList);
        ForEachStringInList(
            [&](TStringPrim* S) {
                if (InCopperSet(S->Layer))
                    String(S);
            },
            C->StringList);
        ForEachTrackInList(
            [&](TTrack* T) {
                if (InCopperSet(T->Layer))
                    Track(T);
            },
            C->TrackList);
        ForEachViaInList(Via, C->ViaList);
    });
    --DesignIndent;
    Line(")");
}

} // namespace

// A new writer for each call, so padstack numbers and pin ids start afresh. The board extents are
// used as they stand, so a caller other than WriteDesignFile must have them up to date.
std::string BuildDesignFile()
{
    TDesignWriter Writer;
    return Writer.Build();
}

// Compares the names after sanitising, because that is the form in which the file refers to nets:
// two names that differ on the board may become the same text.
bool DesignNetNamesUnique()
{
    std::unordered_set<std::string> Seen;
    bool Unique = true;
    // The insertion stands before the test of Unique, so each name is still added after a repeat
    // has been found.
    ForEachNet([&](TNet* N) { Unique = Seen.insert(SanitizeName(N->Name)).second && Unique; });
    return Unique;
}

// Returns 0 on success and an error code otherwise. The text is complete before it is handed to
// the file.
int WriteDesignFile(const std::string& FileName)
{
    RecalcBoardExtents();
    TSafeFile File;
    if (!File.Open(FileName))
        return File.IOCode();
    File.Write(BuildDesignFile());
    // A failed commit may come without a code of its own. The fixed nonzero value then keeps the
    // failure from being returned as 0.
    if (!File.Commit())
        return File.IOCode() != 0 ? File.IOCode() : 101;
    return 0;
}
