// The earlier program's board format: the record writers and the whole-board writer, the line reader
// with one reader per record kind, and the registration with the board-file hub.
#include "files/quillbed_board_format.h"

#include "files/binary_reader_state.h"
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/board_scaling.h"
#include "files/library_converters.h"
#include "files/staged_board.h"
#include "files/text_board_stream.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/units.h"
#include "netlist/designator_index.h"
#include "netlist/unroute.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// The board layer of each of the format's layers (0 has none).
constexpr TLayer ReadLayers[14] = { 0, 1, 2, 3, 4, 15, 16, 17, 18, 23, 24, 29, 28, 34 };

// Coordinates and sizes past this many mils would not survive the scaling into board units.
constexpr long MaxMils = 200000;

// Board plane-connection codes 0..6 as the format's 1..7, and back.
constexpr int PlaneCodeOut[7] = { 1, 2, 3, 6, 4, 5, 7 };
// The inverse of PlaneCodeOut: board code 3 is written as 6, and entry 6 here gives 3 back. Entry
// 0 is not reached, as ReadPad limits the file's code to 1..7.
constexpr std::uint8_t PlaneCodeIn[8] = { 0, 0, 1, 2, 4, 5, 3, 6 };

// The format is line-based and treats 0x1A as the end of the file, so either kind of character
// inside a name would break up the records after it. Each becomes a blank and the length stays the
// same.
std::string OneLine(std::string_view Text)
{
    std::string Line(Text);
    for (char& C : Line)
        if (C == '\r' || C == '\n' || C == '\x1A')
            C = ' ';
    return Line;
}

// ---------------------------------------------------------------------------------------------------
// Writer

class TQuillbedWriter {
public:
    explicit TQuillbedWriter(TBinaryBlockSink Sink)
        : Out(Sink)
    {
    }
    bool Write(const std::string& DisplayName);

private:
    // Everything is written in whole mils, so finer positions are lost on saving.
    static std::int64_t M(TCoord V) { return UnitsToWholeMil(V); }
    // Called once by each record before it writes. False means stop: the user aborted or the
    // output failed, and the record then writes nothing. The abort check runs on every 64th step
    // only.
    bool Step()
    {
        if (AbortRequested || Out.Failed())
            return false;
        StepProgress();
        if ((++Steps & 63) == 0)
            PollAbortAndMemory();
        return !AbortRequested;
    }
    // Records inside a component start with C and free ones with F, so a track is "CT" or "FT".
    // The reader tells them apart by this letter together with COMP and ENDCOMP.
    void Keyword(char Kind) { Out.Line(std::string(1, InComponent ? 'C' : 'F') + Kind); }
    // The six values ReadStringData expects, in its order. The stroke width is a tenth of the
    // height but at least 1: 60 gives 6, and 5 gives 1 instead of 0.
    void StringData(const TStringPrim* S, int Layer)
    {
        const std::int64_t Height = M(S->Height);
        Out.Value(M(S->X)).Value(M(S->Y)).Value(Height).Value(StringRotationCode(S->Rotation, S->Mirrored != 0));
        Out.Value(std::max<std::int64_t>(Height / 10, 1)).Value(Layer).EndLine();
    }

    void Arc(const TArc* A);
    void Fill(const TFill* F);
    void Pad(const TPad* P);
    void String(const TStringPrim* S);
    void Track(const TTrack* T);
    void Via(const TVia* V);
    void Component(const TComponent* C);
    void Net(const TNet* N);

    TTextOutput Out;
    bool InComponent = false;
    std::uint32_t Steps = 0;
};

// Like the other layered records, an arc on a layer the format lacks is left out. Step comes first
// in the test, so such a record still moves the progress on.
void TQuillbedWriter::Arc(const TArc* A)
{
    int Layer = 0;
    if (!Step() || !QuillbedLayerOf(A->Layer, Layer))
        return;
    Keyword('A');
    Out.Value(M(A->CenterX)).Value(M(A->CenterY)).Value(M(A->Radius));
    // The angles are reduced to whole quadrants: an arc from 30 to 60 degrees is written as mask
    // 1, the quadrant from 0 to 90.
    Out.Value(ArcQuadrantMask(A->StartAngle, A->EndAngle)).Value(M(A->Width)).Value(Layer).EndLine();
}

void TQuillbedWriter::Fill(const TFill* F)
{
    int Layer = 0;
    if (!Step() || !QuillbedLayerOf(F->Layer, Layer))
        return;
    Keyword('F');
    Out.Value(M(F->X1)).Value(M(F->Y1)).Value(M(F->X2)).Value(M(F->Y2)).Value(Layer).EndLine();
}

void TQuillbedWriter::Pad(const TPad* P)
{
    int Layer = 0;
    // A virtual pad stands for a connection end, which the format cannot hold.
    if (!Step() || P->TopShape == ShapeVirtual || !QuillbedLayerOf(P->Layer, Layer))
        return;
    const std::int16_t S = GetPadShapeOnOwnLayer(P);
    const bool Equal = P->TopXSize == P->TopYSize;
    // File shapes: 1 round, 2 rectangle, 3 octagon, 4 the rest. 1 and 3 are given only when both
    // sizes are equal, because the reader then takes the X size for Y; a round pad of 60 by 100 is
    // written as 4 to keep its Y size.
    const int Shape = S == ShapeRectangle ? 2 : S == ShapeRound && Equal ? 1 : S == ShapeOctagon && Equal ? 3 : 4;
    // Codes above 6 have no entry in the table and are written as 1, the code for plane connection
    // 0.
    const int Plane = P->PlaneConnection <= 6 ? PlaneCodeOut[P->PlaneConnection] : 1;
    Keyword('P');
    Out.Value(M(P->X)).Value(M(P->Y)).Value(M(GetPadXSizeOnOwnLayer(P))).Value(M(GetPadYSizeOnOwnLayer(P)));
    Out.Value(Shape).Value(M(P->HoleSize)).Value(Plane).Value(Layer).EndLine();
    // The designator has a line of its own after the numbers, written even when empty, since the
    // reader takes the next line as the designator in any case.
    Out.Line(OneLine(std::string_view(P->Designator).substr(0, PadDesignatorMax)));
}

void TQuillbedWriter::String(const TStringPrim* S)
{
    int Layer = 0;
    if (!Step() || !QuillbedLayerOf(S->Layer, Layer))
        return;
    Keyword('S');
    StringData(S, Layer);
    Out.Line(OneLine(std::string_view(S->Text).substr(0, StringTextMax)));
}

// A track without length is left out before Step, so it does not move the progress on.
void TQuillbedWriter::Track(const TTrack* T)
{
    int Layer = 0;
    if ((T->X1 == T->X2 && T->Y1 == T->Y2) || !Step() || !QuillbedLayerOf(T->Layer, Layer))
        return;
    Keyword('T');
    Out.Value(M(T->X1)).Value(M(T->Y1)).Value(M(T->X2)).Value(M(T->Y2)).Value(M(T->Width)).Value(Layer);
    Out.Value(T->PlacedMark).EndLine();
}

// No layer is written: the format has no field for a via's layer pair, and the reader sets it to
// 0.
void TQuillbedWriter::Via(const TVia* V)
{
    if (!Step())
        return;
    Keyword('V');
    Out.Value(M(V->X)).Value(M(V->Y)).Value(M(V->Diameter)).Value(M(V->HoleSize)).Value(V->PlacedMark).EndLine();
}

void TQuillbedWriter::Component(const TComponent* C)
{
    int DesignatorLayer = 0, CommentLayer = 0;
    if (!Step() || !C->DesignatorString || !C->CommentString)
        return;
    // Both text layers are looked up before the first line goes out, so a component is either left
    // out whole or started with a full header.
    if (!QuillbedLayerOf(C->DesignatorString->Layer, DesignatorLayer)
        || !QuillbedLayerOf(C->CommentString->Layer, CommentLayer))
        return;
    Out.Line("COMP");
    Out.Line(OneLine(std::string_view(C->DesignatorString->Text).substr(0, StringTextMax)));
    Out.Line(OneLine(std::string_view(C->Pattern).substr(0, PatternNameMax)));
    Out.Line(OneLine(std::string_view(C->CommentString->Text).substr(0, StringTextMax)));
    // The data lines come comment first, then designator, the reverse of the text lines above.
    // ReadComponent relies on this order.
    StringData(C->CommentString, CommentLayer);
    StringData(C->DesignatorString, DesignatorLayer);
    Out.Value(M(C->RefX)).Value(M(C->RefY)).Value(C->DesignatorShown ? 1 : 0).Value(C->CommentShown ? 1 : 0);
    // 1 stands for unlocked and 2 for locked.
    Out.Value(C->Unlocked ? 1 : 2).EndLine();
    // Switches Keyword to the C prefix for the records that follow; it must be reset afterwards,
    // or the free records would be written as component ones.
    InComponent = true;
    ForEachPrimitiveOfComponent(
        const_cast<TComponent*>(C), [&](TArc* A) { Arc(A); }, [&](TFill* F) { Fill(F); }, [&](TPad* P) { Pad(P); },
        [&](TStringPrim* S) { String(S); }, [&](TTrack* T) { Track(T); }, [&](TVia* V) { Via(V); });
    InComponent = false;
    if (!AbortRequested && !Out.Failed())
        Out.Line("ENDCOMP");
}

// Connection ends are numbered over the nodes that are written, so that the reader counts them alike; a
// connection to a node that is not written is left out.
void TQuillbedWriter::Net(const TNet* N)
{
    if (!Step())
        return;
    std::unordered_map<const TNode*, int> Numbers;
    Out.Line("NETDEF");
    Out.Line(OneLine(std::string_view(N->Name).substr(0, NetNameMax)));
    Out.Value(HasNetShownConnection(N) ? 1 : 0).EndLine();
    Out.Line("(");
    for (const TNode* D = N->NodeList; D; D = static_cast<const TNode*>(D->Next)) {
        // A node without a pad, a component or a designator cannot be named in the file. It gets
        // no number, so the next one closes the gap: with the second of three nodes left out, the
        // third is written as number 2.
        const TPad* P = GetNodeRealPad(D);
        const TComponent* C = P ? P->Component : nullptr;
        if (!P || !C || !C->DesignatorString)
            continue;
        const int Number = static_cast<int>(Numbers.size()) + 1;
        Numbers[D] = Number;
        // A node is written as designator, hyphen and pin, for example "U1-14".
        Out.Line(OneLine((C->DesignatorString->Text + "-" + P->Designator).substr(0, 80)));
    }
    Out.Line(")");
    Out.Line("{");
    for (const TConnection* K = N->ConnectionList; K; K = static_cast<const TConnection*>(K->Next)) {
        const auto A = Numbers.find(K->Node1), B = Numbers.find(K->Node2);
        if (A == Numbers.end() || B == Numbers.end())
            continue;
        // The routed mark must stay the last value on the line, as the reader takes it from the
        // last character.
        Out.Value(A->second).Value(B->second).Value(IsConnectionRouted(K) ? 1 : 0).EndLine();
    }
    Out.Line("}");
}

// Ends the duplicate removal however the write ends.
struct TDuplicatesOff {
    TDuplicatesOff() { RemoveDuplicatePrimitives(); }
    ~TDuplicatesOff() { RestoreDuplicatePrimitives(); }
    TDuplicatesOff(const TDuplicatesOff&) = delete;
    TDuplicatesOff& operator=(const TDuplicatesOff&) = delete;
};

bool TQuillbedWriter::Write(const std::string& DisplayName)
{
    ResetPollState();
    // Stands before the counting, so that the total and the records are taken from the same
    // reduced set, and puts the duplicates back on leaving the function.
    TDuplicatesOff Duplicates;
    // Counts components, their primitives, the free primitives and the nets, matching the one step
    // each record takes.
    std::int32_t Total = 0;
    ForEachComponent([&](TComponent* C) {
        ++Total;
        ForEachPrimitiveOfComponent(
            C, [&](TArc*) { ++Total; }, [&](TFill*) { ++Total; }, [&](TPad*) { ++Total; },
            [&](TStringPrim*) { ++Total; }, [&](TTrack*) { ++Total; }, [&](TVia*) { ++Total; });
    });
    ForEachString([&](TStringPrim*) { ++Total; });
    ForEachTrack([&](TTrack*) { ++Total; });
    ForEachFill([&](TFill*) { ++Total; });
    ForEachArc([&](TArc*) { ++Total; });
    ForEachVia([&](TVia*) { ++Total; });
    ForEachPad([&](TPad*) { ++Total; });
    ForEachNet([&](TNet*) { ++Total; });
    BeginProgress("Saving PCB File : " + MapTempToBoardName(DisplayName) + " (Quillbed)", true);
    SetProgressTotal(Total);
    Out.Line("PCB FILE 4");
    // Components have to precede the nets, because the reader looks up a net's pins among the
    // components it has read so far.
    ForEachComponent([&](TComponent* C) { Component(C); });
    ForEachString([&](TStringPrim* S) { String(S); });
    ForEachTrack([&](TTrack* T) { Track(T); });
    ForEachFill([&](TFill* F) { Fill(F); });
    ForEachArc([&](TArc* A) { Arc(A); });
    ForEachVia([&](TVia* V) { Via(V); });
    ForEachPad([&](TPad* P) { Pad(P); });
    ForEachNet([&](TNet* N) { Net(N); });
    if (!AbortRequested)
        Out.Line("ENDPCB");
    // A failed finish may leave no error code behind; a general write error is then set so that
    // CheckIOResult has something to report. After an abort no error is reported.
    if (!Out.Finish() && !AbortRequested) {
        if (PeekIOResult() == 0)
            SetIOResult(io_WriteError);
        CheckIOResult();
        AbortRequested = true;
    }
    EndProgress();
    return !AbortRequested;
}

// ---------------------------------------------------------------------------------------------------
// Reader

class TLineSource {
public:
    // Keeps a view and not a copy, so the caller's bytes must outlive this object.
    explicit TLineSource(std::string_view Data)
        : Data(Data)
    {
    }
    // A 0x1A ends the input even when bytes follow it.
    bool Ended() const { return Position >= Data.size() || Data[Position] == '\x1A'; }
    // The next line without its end (CR LF, LF or CR), cut to Max characters.
    std::string Line(std::size_t Max = 255)
    {
        std::size_t End = Position;
        while (End < Data.size() && Data[End] != '\r' && Data[End] != '\n' && Data[End] != '\x1A')
            ++End;
        // Only the text is cut to Max; the position moves past the whole line, so the surplus is
        // dropped and not read as the next line.
        std::string Text(Data.substr(Position, std::min(End - Position, Max)));
        Position = End;
        // CR and LF are tested one after the other, so CR LF counts as one line end and either
        // alone works too. At a 0x1A nothing is skipped, and Ended stays true.
        if (Position < Data.size() && Data[Position] == '\r')
            ++Position;
        if (Position < Data.size() && Data[Position] == '\n')
            ++Position;
        return Text;
    }

private:
    std::string_view Data;
    std::size_t Position = 0;
};

// The whole numbers of a data line; false when a word is not one.
bool NumbersOf(const std::string& Line, std::vector<long>& Out)
{
    // A blank line succeeds with no numbers, so callers have to check the count themselves.
    Out.clear();
    std::size_t I = 0;
    while (I < Line.size()) {
        while (I < Line.size() && IsBlankOrControl(Line[I]))
            ++I;
        if (I >= Line.size())
            break;
        std::size_t End = I;
        while (End < Line.size() && !IsBlankOrControl(Line[End]))
            ++End;
        long V = 0;
        const auto [Ptr, Ec] = std::from_chars(Line.data() + I, Line.data() + End, V);
        // The word must be used up entirely: "1.5" or "3x" makes the whole line fail.
        if (Ec != std::errc() || Ptr != Line.data() + End)
            return false;
        Out.push_back(V);
        I = End;
    }
    return true;
}

// Read dispatches on the keyword lines, and each record reader takes exactly the lines its record
// has, so the next line is a keyword again. Records are staged in mils and go onto the board in
// HandOver, except that components go earlier when nets follow.
class TQuillbedReader : TStagedBoard {
public:
    TQuillbedReader(std::string_view Bytes)
        : In(Bytes)
    {
    }
    TQuillbedReader(const TQuillbedReader&) = delete;
    TQuillbedReader& operator=(const TQuillbedReader&) = delete;

    bool Read();

private:
    // The message appears once per file, however many readers report damage on the way out.
    bool Corrupt()
    {
        if (!Damaged)
            ShowErrorText("File Corruption Error");
        Damaged = true;
        AbortRequested = true;
        return false;
    }
    bool Stopped() const { return Damaged || AbortRequested; }
    void Step()
    {
        StepProgress();
        if ((++Steps & 63) == 0)
            PollAbortAndMemory();
    }
    // The next data line with at least Count numbers, each within the board's reach.
    bool Data(std::size_t Count, std::vector<long>& V)
    {
        if (In.Ended() || !NumbersOf(In.Line(), V) || V.size() < Count)
            return Corrupt();
        // The limit applies to all numbers on the line, including codes and surplus ones, and the
        // line is used up even when it fails.
        for (long X : V)
            if (X < -MaxMils || X > MaxMils)
                return Corrupt();
        return true;
    }
    // The board layer of a file layer; false (the record passed over) for none or one outside the table.
    static bool LayerOf(long Code, TLayer& Layer)
    {
        if (Code < 1 || Code > 13)
            return false;
        Layer = ReadLayers[Code];
        return true;
    }

    void ReadVia();
    void ReadPad();
    void ReadFill();
    void ReadArc();
    void ReadTrack();
    void ReadString();
    bool ReadStringData(TStringPrim& S, bool& OnLayer);
    void ReadComponent();
    void ReadNet();

    TLineSource In;
    // Set for files headed "PCB FILE 5". Their hole values are not used: vias get 32 mil, and pads
    // get 32 mil on the multi-layer and none elsewhere.
    bool Version5 = false;
    bool Damaged = false;
    // Set at the first net. From then on the designator index exists and has to be freed at the
    // end.
    bool ComponentsHandedOver = false;
    std::uint32_t Steps = 0;
    // While a component's records are read they go onto its lists.
    TStagedComponent* Owner = nullptr;
};

// The element type is deduced from R and Free only. With Own in the deduction, the calls that pass
// a plain nullptr would not compile. A null record is dropped.
template <class T>
void Keep(T* R, std::vector<T*>& Free, std::type_identity_t<std::vector<T*>>* Own)
{
    if (R)
        (Own ? *Own : Free).push_back(R);
}

void TQuillbedReader::ReadVia()
{
    std::vector<long> V;
    if (!Data(4, V))
        return;
    Step();
    TVia R;
    CopyViaDefaults(&R);
    R.X = V[0];
    R.Y = V[1];
    R.Diameter = std::max<long>(V[2], 0);
    // The fourth number must be present in either version, though it is used in only one.
    R.HoleSize = Version5 ? 32 : std::max<long>(V[3], 0);
    // The fifth value is optional; without it the mark is 0.
    R.PlacedMark = V.size() > 4 && V[4] != 0 ? 1 : 0;
    R.LayerPair = 0;
    R.SolderMaskExpansion = UnitsToWholeMil(R.SolderMaskExpansion);
    R.PlaneClearance = UnitsToWholeMil(R.PlaneClearance);
    Keep(NewVia(R), Vias, Owner ? &Owner->Vias : nullptr);
}

void TQuillbedReader::ReadPad()
{
    std::vector<long> V;
    if (!Data(8, V))
        return;
    // The designator line is taken before the layer is checked. A pad passed over for its layer
    // would otherwise leave that line to be read as a keyword.
    const std::string Designator = In.Line(PadDesignatorMax);
    Step();
    TLayer Layer = 0;
    if (!LayerOf(V[7], Layer))
        return;
    const long X = V[0], Y = V[1], XSize = std::max<long>(V[2], 0);
    const long Shape = V[4];
    if (Shape == 5) {
        // A target cross: two 12 mil tracks on mechanical layer 1, always free.
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = FirstMechLayer;
        T.Width = 12;
        // With X = 500 and a size of 100 the horizontal track runs from 450 to 550; the vertical
        // one uses the same X size, so the cross is even.
        T.X1 = X - XSize / 2;
        T.X2 = X + XSize / 2;
        T.Y1 = T.Y2 = Y;
        // Passes null for the component's list, which keeps the target free even between COMP and
        // ENDCOMP.
        Keep(NewTrack(T), Tracks, nullptr);
        T.X1 = T.X2 = X;
        T.Y1 = Y - XSize / 2;
        T.Y2 = Y + XSize / 2;
        Keep(NewTrack(T), Tracks, nullptr);
        return;
    }
    if (Shape == 6) {
        // A target of rings, 70 mil apart.
        for (long Ring = 1; Ring <= XSize / 140; ++Ring) {
            TArc A;
            CopyArcDefaults(&A);
            A.Layer = FirstMechLayer;
            A.CenterX = X;
            A.CenterY = Y;
            // The ring count is the size divided by 140, rounded down: a size of 300 gives two
            // rings with radii 70 and 140, and one below 140 gives none.
            A.Radius = 70 * Ring;
            A.StartAngle = 0;
            A.EndAngle = 360;
            A.Width = 35;
            Keep(NewArc(A), Arcs, nullptr);
        }
        return;
    }
    TPad P;
    CopyPadDefaults(&P);
    P.SolderMaskExpansion = UnitsToWholeMil(P.SolderMaskExpansion);
    P.PasteMaskExpansion = UnitsToWholeMil(P.PasteMaskExpansion);
    P.ReliefWidth = UnitsToWholeMil(P.ReliefWidth);
    P.ReliefGap = UnitsToWholeMil(P.ReliefGap);
    P.PlaneClearance = UnitsToWholeMil(P.PlaneClearance);
    P.X = X;
    P.Y = Y;
    P.Layer = Layer;
    P.TopXSize = XSize;
    // Shapes 1 and 3 are equal-sided, so the file's Y size is ignored for them; the others use it,
    // which is how a shape 4 pad keeps an oblong form.
    P.TopYSize = Shape == 1 || Shape == 3 ? XSize : std::max<long>(V[3], 0);
    P.TopShape = Shape == 2 ? ShapeRectangle : Shape == 3 ? ShapeOctagon : ShapeRound;
    P.MidXSize = P.BottomXSize = P.TopXSize;
    P.MidYSize = P.BottomYSize = P.TopYSize;
    P.MidShape = P.BottomShape = P.TopShape;
    P.HoleSize = Version5 ? (Layer == MultiLayer ? 32 : 0) : std::max<long>(V[5], 0);
    // The clamp keeps a code outside 1..7 from reading past the table: 0 is treated as 1 and 9 as
    // 7.
    P.PlaneConnection = PlaneCodeIn[std::clamp<long>(V[6], 1, 7)];
    P.Rotation = 0;
    P.Designator = TrimBlanks(Designator);
    Keep(NewPad(P), HeldFreePads, Owner ? &Owner->Pads : nullptr);
}

void TQuillbedReader::ReadFill()
{
    std::vector<long> V;
    if (!Data(5, V))
        return;
    Step();
    TLayer Layer = 0;
    if (!LayerOf(V[4], Layer))
        return;
    TFill F;
    CopyFillDefaults(&F);
    F.Layer = Layer;
    // Corners may stand in either order in the file; they are sorted so that X1 and Y1 are the
    // smaller ones.
    F.X1 = std::min(V[0], V[2]);
    F.X2 = std::max(V[0], V[2]);
    F.Y1 = std::min(V[1], V[3]);
    F.Y2 = std::max(V[1], V[3]);
    Keep(NewFill(F), Fills, Owner ? &Owner->Fills : nullptr);
}

void TQuillbedReader::ReadArc()
{
    std::vector<long> V;
    if (!Data(6, V))
        return;
    Step();
    TLayer Layer = 0;
    if (!LayerOf(V[5], Layer))
        return;
    // The mask can describe two separate sweeps, so one record may become two arcs with the same
    // centre, radius, width and layer.
    const TQuadrantArcs Q = QuadrantsToAngles(static_cast<std::uint8_t>(V[3] & 0x0F));
    auto Add = [&](double Start, double End) {
        TArc A;
        CopyArcDefaults(&A);
        A.Layer = Layer;
        A.CenterX = V[0];
        A.CenterY = V[1];
        A.Radius = std::max<long>(V[2], 0);
        A.StartAngle = Start;
        A.EndAngle = End;
        A.Width = std::max<long>(V[4], 0);
        Keep(NewArc(A), Arcs, Owner ? &Owner->Arcs : nullptr);
    };
    Add(Q.Start, Q.End);
    if (Q.Second)
        Add(Q.Start2, Q.End2);
}

void TQuillbedReader::ReadTrack()
{
    std::vector<long> V;
    if (!Data(6, V))
        return;
    Step();
    TLayer Layer = 0;
    if (!LayerOf(V[5], Layer))
        return;
    TTrack T;
    CopyTrackDefaults(&T);
    T.X1 = V[0];
    T.Y1 = V[1];
    T.X2 = V[2];
    T.Y2 = V[3];
    T.Width = std::max<long>(V[4], 0);
    T.Layer = Layer;
    // Older or shorter lines may lack the seventh value; the mark is then 0.
    T.PlacedMark = V.size() > 6 && V[6] != 0 ? 1 : 0;
    Keep(NewTrack(T), Tracks, Owner ? &Owner->Tracks : nullptr);
}

// A string's data line: X Y Height RotationCode StrokeWidth Layer (the stroke width is not used).
bool TQuillbedReader::ReadStringData(TStringPrim& S, bool& OnLayer)
{
    std::vector<long> V;
    if (!Data(6, V))
        return false;
    CopyStringDefaults(&S);
    S.X = V[0];
    S.Y = V[1];
    S.Height = std::max<long>(V[2], 0);
    double Rotation = 0;
    bool Mirrored = false;
    DecodeQuillbedRotation(static_cast<int>(V[3]), Rotation, Mirrored);
    S.Rotation = Rotation;
    S.Mirrored = Mirrored ? 1 : 0;
    S.Font = 1;
    // The stroke width is worked out from the height in board units and turned back into mils, to
    // be scaled with the rest later.
    S.LineWidth = UnitsToWholeMil(StrokeWidthForHeight(MilToUnits(static_cast<double>(S.Height))));
    TLayer Layer = 0;
    // An unknown layer does not fail the read. A free string is then dropped by ReadString, while
    // a component's text stays on the top overlay, since a component needs both of its texts.
    OnLayer = LayerOf(V[5], Layer);
    S.Layer = OnLayer ? Layer : TopOverlayLayer;
    return true;
}

void TQuillbedReader::ReadString()
{
    TStringPrim S;
    bool OnLayer = false;
    if (!ReadStringData(S, OnLayer))
        return;
    // Read before the layer is considered, so that a dropped string leaves no stray line behind.
    S.Text = In.Line(StringTextMax);
    Step();
    if (OnLayer)
        Keep(NewString(S), Strings, Owner ? &Owner->Strings : nullptr);
}

void TQuillbedReader::ReadComponent()
{
    Step();
    // Trimmed before it is cut, so leading blanks do not use up the allowed length.
    const std::string Designator = TrimBlanks(In.Line(255)).substr(0, StringTextMax);
    const std::string Pattern = In.Line(PatternNameMax);
    const std::string Comment = TrimBlanks(In.Line(255)).substr(0, StringTextMax);
    TStringPrim CommentString, DesignatorString;
    bool CommentOn = false, DesignatorOn = false;
    // The comment's data line comes first although the designator's text does; the order matches
    // the writer's.
    if (!ReadStringData(CommentString, CommentOn) || !ReadStringData(DesignatorString, DesignatorOn))
        return;
    std::vector<long> V;
    if (!Data(4, V))
        return;
    CommentString.Text = Comment;
    DesignatorString.Text = Designator;
    TComponent C;
    CopyComponentDefaults(&C);
    C.Pattern = Pattern;
    C.RefX = V[0];
    C.RefY = V[1];
    C.DesignatorShown = V[2] == 1 ? 1 : 0;
    C.CommentShown = V[3] == 1 ? 1 : 0;
    TComponent* Made = NewComponent(C);
    if (!Made) {
        HandleOutOfMemory();
        return;
    }
    // Without the lock value the component is locked.
    Made->Unlocked = V.size() > 4 && V[4] != 2 ? 1 : 0;
    Made->DesignatorString = NewString(DesignatorString);
    Made->CommentString = NewString(CommentString);
    // The component has no layer field in the file and takes the layer of its designator.
    if (Made->DesignatorString)
        SetComponentLayer(Made, Made->DesignatorString->Layer);
    // Staged before the texts are checked, so a component with a missing text can still be reached
    // through Components.
    Components.push_back({});
    Components.back().Record = Made;
    if (!Made->DesignatorString || !Made->CommentString) {
        HandleOutOfMemory();
        return;
    }
    // From here until the reset below, the record readers put what they read onto this component.
    // Every way out of the loop passes the reset.
    Owner = &Components.back();
    while (!In.Ended() && !Stopped()) {
        // Keywords outside the known set are passed over line by line, until ENDCOMP, the end of
        // the input or damage.
        const std::string Keyword = In.Line();
        if (Keyword == "ENDCOMP")
            break;
        if (Keyword == "CP")
            ReadPad();
        else if (Keyword == "CT")
            ReadTrack();
        else if (Keyword == "CA")
            ReadArc();
        else if (Keyword == "CV")
            ReadVia();
        else if (Keyword == "CF")
            ReadFill();
        else if (Keyword == "CS")
            ReadString();
    }
    Owner = nullptr;
}

void TQuillbedReader::ReadNet()
{
    Step();
    if (In.Ended())
        return;
    const std::string Name = In.Line(NetNameMax);
    if (In.Ended())
        return;
    std::vector<long> Shown;
    // An unreadable flag line counts as "not shown" and is not treated as damage.
    const bool ShowConnections = NumbersOf(In.Line(), Shown) && !Shown.empty() && Shown[0] != 0;
    // The node table grows with the net: a net of any size keeps its nodes.
    std::vector<std::pair<TComponent*, TPad*>> Nodes;
    while (!In.Ended()) {
        std::string Text = In.Line(255);
        if (TrimBlanks(Text) == ")")
            break;
        std::string Designator, Pin;
        TComponent* Comp = nullptr;
        TPad* Pad = nullptr;
        if (ResolveNodeText(Text, Designator, Pin, Comp, Pad) && Comp && Pad)
            Nodes.emplace_back(Comp, Pad);
    }
    // A net without a single resolved node is not created. Its remaining lines go back to Read,
    // where they match no keyword and are passed over.
    if (Nodes.empty() || In.Ended() || TrimBlanks(In.Line()) != "{")
        return;
    struct TLink {
        std::size_t From, To;
        bool Routed;
    };
    std::vector<TLink> Connections;
    while (!In.Ended()) {
        const std::string Line = In.Line(255);
        const std::string Trimmed = TrimBlanks(Line);
        if (Trimmed == "}")
            break;
        std::vector<long> V;
        if (!NumbersOf(Trimmed, V) || V.size() < 2)
            continue;
        const long Count = static_cast<long>(Nodes.size());
        // Node numbers count from 1; a connection that names one outside the list is left out and
        // the net goes on.
        if (V[0] < 1 || V[0] > Count || V[1] < 1 || V[1] > Count)
            continue;
        // "1 2 1" joins the first two nodes, as indexes 0 and 1, and marks the connection as
        // routed.
        Connections.push_back({ std::size_t(V[0] - 1), std::size_t(V[1] - 1), Trimmed.back() == '1' });
    }
    TNet* N = AddNet();
    if (!N) {
        HandleOutOfMemory();
        return;
    }
    N->Name = Name;
    N->Layer = MultiLayer;
    std::vector<TNode*> Made(Nodes.size(), nullptr);
    // Nodes, and below them connections, are added from last to first. Made[I] keeps the file's
    // numbering, so a connection finds its nodes wherever they stand in the net's list.
    for (std::size_t I = Nodes.size(); I-- > 0;) {
        TNode* D = AddNodeToList(N->NodeList);
        if (!D) {
            HandleOutOfMemory();
            return;
        }
        D->Component = Nodes[I].first;
        D->Pad = Nodes[I].second;
        // The pad learns its net here; one named in two nets ends up with the net read last.
        D->Pad->Net = N;
        Made[I] = D;
    }
    for (auto It = Connections.rbegin(); It != Connections.rend(); ++It) {
        TConnection* K = AddConnectionToList(N->ConnectionList);
        if (!K) {
            HandleOutOfMemory();
            return;
        }
        K->Node1 = Made[It->From];
        K->Node2 = Made[It->To];
        if (It->Routed)
            MarkConnectionRouted(K, 0);
        else
            MarkConnectionUnrouted(K);
        SetConnectionRouteKey(K, 0);
    }
    if (ShowConnections)
        SetNetConnectionsShown(N);
    else
        ClearNetConnectionsShown(N);
}

bool TQuillbedReader::Read()
{
    ResetPollState();
    const std::string First = In.Line(80);
    // rfind with position 0 tests for a prefix, so anything may follow the version digit.
    Version5 = First.rfind("PCB FILE 5", 0) == 0;
    if (!Version5 && First.rfind("PCB FILE 4", 0) != 0)
        return Corrupt();
    while (!In.Ended() && !Stopped()) {
        const std::string Keyword = TrimBlanks(In.Line(80));
        if (Keyword == "FV")
            ReadVia();
        else if (Keyword == "FP")
            ReadPad();
        else if (Keyword == "FF")
            ReadFill();
        else if (Keyword == "FA")
            ReadArc();
        else if (Keyword == "FT")
            ReadTrack();
        else if (Keyword == "FS")
            ReadString();
        else if (Keyword == "COMP")
            ReadComponent();
        else if (Keyword == "NETDEF") {
            // Nodes name their pins by designator: the components go into the board before the first net.
            if (!ComponentsHandedOver) {
                // Done once, at the first net: the index covers the components read up to then,
                // and building it before they are on the board would leave it empty.
                HandOverComponents();
                ComponentsHandedOver = true;
                BuildDesignatorIndex();
            }
            ReadNet();
        } else if (Keyword == "ENDPCB")
            break;
    }
    const bool Indexed = ComponentsHandedOver;
    // Runs after damage or an abort as well, so what was staged reaches the board. The index is
    // freed only if it was built.
    HandOver();
    if (Indexed)
        FreeDesignatorIndex();
    return !Stopped();
}

} // namespace

// Several board layers share one file layer, so the way back is not exact: board layer 6 is
// written as 2, which reads back as board layer 2. False, with Quillbed at 0, means the format has
// no layer for it.
bool QuillbedLayerOf(TLayer Layer, int& Quillbed)
{
    static constexpr std::int8_t Table[35] = { 0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5, 2, 5, 6, 7, 8, 0, 0, 0, 0, 9,
        10, 9, 10, 0, 12, 11, 11, 11, 11, 0, 13 };
    Quillbed = Layer >= 0 && Layer <= 34 ? Table[Layer] : 0;
    return Quillbed != 0;
}

// Gives one bit per quadrant the arc touches: 1 for 0 to 90, 2 for 90 to 180, 4 for 180 to 270 and
// 8 for 270 to 360. Equal angles mean a full circle, mask 15.
int ArcQuadrantMask(double StartAngle, double EndAngle)
{
    double S = StartAngle, E = EndAngle;
    if (S == E) {
        S = 0;
        E = 360;
    }
    // An end at 0 means the end of the turn; left at 0 it would lie before every start.
    if (E == 0)
        E = 360;
    if (S >= 360)
        S -= 360;
    // An arc through 0 degrees is split there and the two masks joined: 300 to 45 gives 1 for the
    // part from 0 to 45 and 8 for the part from 300 to 360, together 9.
    if (S > E)
        return ArcQuadrantMask(0, E) | ArcQuadrantMask(S, 360);
    int Mask = 0;
    if (S < 90)
        Mask |= 1;
    // The comparisons are strict, so an arc that ends at exactly 90 does not claim the second
    // quadrant.
    if (S < 180 && E > 90)
        Mask |= 2;
    if (S < 270 && E > 180)
        Mask |= 4;
    if (E > 270)
        Mask |= 8;
    return Mask;
}

int StringRotationCode(double Rotation, bool Mirrored)
{
    // Mirrored text counts its angle the other way round: 90 degrees mirrored becomes 270, quarter
    // 3, and with 16 added for the mirroring the code is 19.
    double A = Mirrored ? 360 - Rotation : Rotation;
    A = std::fmod(A, 360.0);
    if (A < 0)
        A += 360;
    // Rounds to whole degrees, then cuts down to a quarter turn: 89.6 gives 1 and 45 gives 0. The
    // mask brings 359.7, which rounds to 360 and quarter 4, back to 0.
    const int Quarter = static_cast<int>(std::lround(A) / 90) & 3;
    return Quarter + (Mirrored ? 16 : 0);
}

// Undoes the reversal StringRotationCode makes for mirrored text: a decoded 270 becomes 90, and a
// decoded 0 would become 360 and is brought back to 0.
void DecodeQuillbedRotation(int Code, double& Rotation, bool& Mirrored)
{
    DecodeOldOrientation(static_cast<std::uint8_t>(Code & 0xFF), Rotation, Mirrored);
    if (Mirrored) {
        Rotation = 360 - Rotation;
        if (Rotation >= 360)
            Rotation -= 360;
    }
}

// Without a board the abort flag is set too, so a caller that looks only at the flag also sees the
// failure.
bool WriteQuillbedBoard(TBinaryBlockSink Sink, const std::string& DisplayName)
{
    if (!CurrentBoard) {
        AbortRequested = true;
        return false;
    }
    TQuillbedWriter Writer(Sink);
    return Writer.Write(DisplayName);
}

bool ReadQuillbedBytes(const std::string& Bytes)
{
    if (!CurrentBoard) {
        AbortRequested = true;
        return false;
    }
    bool Ok = false;
    {
        TQuillbedReader Reader(Bytes);
        Ok = Reader.Read();
    }
    // The records are in mils until here. The extents below depend on sizes in board units and so
    // have to wait for this step.
    ScaleBoard(MilToUnits(1.0));
    ForEachString([](TStringPrim* S) { UpdateStringExtents(S); });
    ForEachComponentString([](TStringPrim* S) { UpdateStringExtents(S); });
    ForEachComponent([](TComponent* C) {
        UpdateStringExtents(C->DesignatorString);
        UpdateStringExtents(C->CommentString);
    });
    if (Ok && GetBoardComponentList() && !AbortRequested && ConfirmUpdateRotations())
        RecalculateAllRotations();
    // Follows the string extents and any change of rotation, so that each component is measured in
    // its final state.
    ForEachComponent([](TComponent* C) { UpdateComponentExtents(C); });
    RebuildOwnerLinks();
    // Reading and scaling do not count as edits, so a board just loaded is not marked as changed.
    CurrentBoard->Modified = CurrentBoard->ModifiedSinceBackup = 0;
    return Ok && !AbortRequested;
}

// The progress display starts only once the bytes are in memory; a failed file read returns before
// it and needs no EndProgress.
bool ReadQuillbedBoardFile(const std::string& FileName)
{
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxOlderBoardFileBytes, Bytes))
        return false;
    BeginProgress("Loading " + FileName + " (Quillbed)", true);
    const bool Ok = ReadQuillbedBytes(Bytes);
    EndProgress();
    return Ok;
}

// Registers both directions; the board-file code reaches this format only through these two hooks.
void InstallQuillbedBoardFormat()
{
    BoardFormatHooks.ReadQuillbed = ReadQuillbedBoardFile;
    BoardFormatHooks.WriteQuillbed = WriteQuillbedBoard;
}
