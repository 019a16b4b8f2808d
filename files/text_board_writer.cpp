// The text board writer: one record writer per kind, the numbering of the records that others refer to,
// and the drivers of the whole board, the 1.10 export and the selection file.
#include "files/text_board_writer.h"

#include "files/text_board_format.h"
#include "files/text_board_stream.h"
#include "files/text_settings_blocks.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "model/status_word.h"
#include "services/file_helpers.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Writes the current board as text records in one of three modes: the full board, the 1.10 export,
// or the selected items. WriteInMode checks the board and runs a TTextWriter, whose Write sends a
// header and counts, numbers the records, then walks components, polygons, free primitives and
// nets in turn. References between records are the Index values set by NumberRecords and, for
// pads, by Pad as it writes, so nets must follow the pads. Step guards the start of each record,
// so after an abort or a failed write the walks run out without starting new ones.
enum class TTextWriteMode { Board, ExportV110, Selection };

// A line break inside a text would shift every following line on reading, and a ^Z would end the
// file there. Each is replaced by one blank, so a text already cut to its maximum keeps its
// length.
std::string OneLine(std::string_view Text)
{
    std::string Line(Text);
    for (char& C : Line)
        if (C == '\r' || C == '\n' || C == '\x1A')
            C = ' ';
    return Line;
}

// Records are numbered from 1, which leaves 0 free to mean no reference.
std::int32_t NumberOf(const TRecordLinks* R)
{
    return R ? R->Index : 0;
}

class TTextWriter {
public:
    TTextWriter(TBinaryBlockSink Sink, TTextWriteMode Mode)
        : Out(Sink)
        , Mode(Mode)
        , Divisor(Mode == TTextWriteMode::ExportV110 ? TextUnitsMil : TextUnitsFine)
    {
    }

    bool Write(const std::string& DisplayName);

private:
    bool V110() const { return Mode == TTextWriteMode::ExportV110; }
    bool Selection() const { return Mode == TTextWriteMode::Selection; }
    // A coordinate or length in file units, truncated toward zero.
    std::int64_t C(TCoord Value) const { return Value / Divisor; }
    // A selection file carries no nets or polygons, so a number would point at nothing there. Net
    // calls NumberOf directly because it does not run in that mode.
    std::int32_t Ref(const TRecordLinks* R) const { return Selection() ? 0 : NumberOf(R); }
    // Asked before a record's first line, so a refused record leaves no partial lines. A failed
    // write also gives false but does not set AbortRequested; Write relies on that difference to
    // report the failure at the end.
    bool Step()
    {
        if (AbortRequested || Out.Failed())
            return false;
        StepProgress();
        // The abort and memory poll runs on every 64th step, when the low six bits of the counter
        // are zero.
        if ((++Steps & 63) == 0)
            PollAbortAndMemory();
        return !AbortRequested;
    }
    // The first letter tells the owner: a track is CT inside a component and FT when free.
    // InComponent must therefore be right before any primitive is written.
    void Keyword(char Kind) { Out.Line(std::string(1, InComponent ? 'C' : 'F') + Kind); }
    void StatusPair(const TPrimitive* P)
    {
        Out.Value(IsPrimitiveSelected(P) ? 1 : 0).Value(HasPrimitiveDrcError(P) ? 1 : 0);
    }

    void Track(TTrack* T);
    void Arc(TArc* A);
    void Fill(TFill* R);
    void Via(TVia* V);
    void Pad(TPad* P);
    void String(TStringPrim* S);
    void Polygon(TPolygon* G);
    void Component(TComponent* Comp);
    void Net(TNet* N);
    void NumberRecords();

    TTextOutput Out;
    TTextWriteMode Mode;
    // Track multiplies by this again to compare with BoardLimit, so it must be the same divisor
    // that C uses.
    TCoord Divisor;
    bool InComponent = false;
    // The number of the last pad written in the current component, or among the free pads; it
    // restarts at 0 for each such group.
    std::int32_t PadCounter = 0;
    std::uint32_t Steps = 0;
};

void TTextWriter::Track(TTrack* T)
{
    // The zero-length test comes before Step, so such a track takes no progress step, just as
    // CountRecords leaves it out of the total.
    if ((T->X1 == T->X2 && T->Y1 == T->Y2) || !Step())
        return;
    std::int64_t X1 = C(T->X1), Y1 = C(T->Y1), X2 = C(T->X2), Y2 = C(T->Y2);
    // The test uses the truncated ends. In the 1.10 export a track from X 0 to half a file unit
    // has both ends at 0; DX is positive, so X2 becomes 1.
    if (X1 == X2 && Y1 == Y2) {
        // A track shorter than the file's unit would read back as a point, which no board keeps: its second
        // end goes one unit on along its longer side (back instead where that would leave the board).
        const std::int64_t DX = std::int64_t(T->X2) - T->X1, DY = std::int64_t(T->Y2) - T->Y1;
        // The longer side cannot be zero here, because tracks of zero length have already
        // returned, so Ahead has a true direction.
        const bool AlongX = std::abs(DX) >= std::abs(DY);
        std::int64_t& End = AlongX ? X2 : Y2;
        const std::int64_t Ahead = (AlongX ? DX : DY) > 0 ? 1 : -1;
        End += Ahead;
        // Taking off twice Ahead lands one unit on the other side of the start. With both ends at
        // 0 and a negative DX, End goes to -1 and then to 1.
        if (End < 0 || End * Divisor > BoardLimit)
            End -= 2 * Ahead;
    }
    Keyword('T');
    StatusPair(T);
    Out.Value(X1).Value(Y1).Value(X2).Value(Y2).Value(C(T->Width)).Value(T->Layer);
    Out.Value(T->PlacedMark).Value(Ref(T->Net)).Value(Ref(T->RouteConnection)).EndLine();
    if (!V110())
        Out.Blank().Value(Ref(T->Polygon)).Value(T->Teardrop).Value(T->Unlocked ? 1 : 0).EndLine();
}

void TTextWriter::Arc(TArc* A)
{
    if (!Step())
        return;
    Keyword('A');
    StatusPair(A);
    Out.Value(C(A->CenterX)).Value(C(A->CenterY)).Value(C(A->Radius));
    Out.Value(FormatTextReal(A->StartAngle, 4, 3)).Value(FormatTextReal(A->EndAngle, 4, 3));
    Out.Value(C(A->Width)).Value(A->Layer).Value(Ref(A->Net)).Value(Ref(A->RouteConnection)).EndLine();
    if (!V110())
        Out.Blank().Value(Ref(A->Polygon)).Value(A->Unlocked ? 1 : 0).EndLine();
}

void TTextWriter::Fill(TFill* R)
{
    if (!Step())
        return;
    Keyword('F');
    StatusPair(R);
    Out.Value(C(R->X1)).Value(C(R->Y1)).Value(C(R->X2)).Value(C(R->Y2)).Value(R->Layer).Value(Ref(R->Net));
    Out.EndLine();
    if (!V110())
        Out.Blank().Value(Ref(R->Polygon)).Value(R->Unlocked ? 1 : 0).EndLine();
}

void TTextWriter::Via(TVia* V)
{
    if (!Step())
        return;
    Keyword('V');
    StatusPair(V);
    Out.Value(C(V->X)).Value(C(V->Y)).Value(C(V->Diameter)).Value(C(V->HoleSize)).Value(V->PlacedMark);
    Out.Value(V->LayerPair).Value(Ref(V->Net)).Value(Ref(V->RouteConnection));
    Out.Value(C(V->SolderMaskExpansion)).Value(C(V->PlaneClearance)).Value(V->Unlocked ? 1 : 0).EndLine();
}

void TTextWriter::Pad(TPad* P)
{
    if (!Step())
        return;
    // The number is given at the moment of writing, so it matches the pad's place among the
    // records of its group. It stops at 32767 because the cast to 16 bits would otherwise wrap to
    // a negative number.
    P->Index = static_cast<std::int16_t>(std::min(++PadCounter, 32767));
    const bool Virtual = P->TopShape == ShapeVirtual;
    Keyword('P');
    StatusPair(P);
    Out.Value(C(P->X)).Value(C(P->Y));
    // The 1.10 record has room for one size and shape, so the pad's own layer supplies them; the
    // newer record holds top, middle and bottom separately.
    if (V110()) {
        Out.Value(C(GetPadXSizeOnOwnLayer(P))).Value(C(GetPadYSizeOnOwnLayer(P))).Value(GetPadShapeOnOwnLayer(P));
    } else {
        Out.Value(C(P->TopXSize)).Value(C(P->TopYSize)).Value(P->TopShape);
        Out.Value(C(P->MidXSize)).Value(C(P->MidYSize)).Value(P->MidShape);
        Out.Value(C(P->BottomXSize)).Value(C(P->BottomYSize)).Value(P->BottomShape);
    }
    Out.Value(C(P->HoleSize)).Value(P->PlaneConnection).Value(P->Layer).Value(Ref(P->Net));
    // A virtual pad names the node it stands for, by the node's number within its net; other pads
    // write 0.
    Out.Value(Virtual ? Ref(P->VirtualNode) : 0);
    if (!V110()) {
        Out.Value(FormatTextReal(P->Rotation, 4, 3)).Value(C(P->SolderMaskExpansion)).Value(C(P->PasteMaskExpansion));
        Out.Value(C(P->ReliefWidth)).Value(C(P->ReliefGap)).Value(C(P->PlaneClearance)).Value(P->ReliefEntries);
        Out.Value(P->Unlocked ? 1 : 0);
    }
    Out.EndLine();
    // The designator line is written even when empty, as for a virtual pad, because the next
    // record is expected after it.
    Out.Line(Virtual ? std::string() : OneLine(std::string_view(P->Designator).substr(0, PadDesignatorMax)));
}

void TTextWriter::String(TStringPrim* S)
{
    if (!Step())
        return;
    Keyword('S');
    StatusPair(S);
    Out.Value(C(S->X)).Value(C(S->Y)).Value(C(S->Height)).Value(FormatTextReal(S->Rotation, 4, 3));
    Out.Value(S->Mirrored ? 1 : 0).Value(S->Font).Value(S->Layer);
    Out.Value(C(S->X1)).Value(C(S->Y1)).Value(C(S->X2)).Value(C(S->Y2)).Value(C(S->LineWidth));
    Out.Value(S->Unlocked ? 1 : 0).EndLine();
    Out.Line(OneLine(std::string_view(S->Text).substr(0, StringTextMax)));
}

void TTextWriter::Polygon(TPolygon* G)
{
    if (!Step())
        return;
    Out.Line("PG");
    Out.Value(G->Layer).EndLine();
    Out.Blank().Value(Ref(G->Net)).EndLine();
    Out.Value(G->RemoveDeadCopper ? 1 : 0).Value(G->HatchHorizontal ? 1 : 0).Value(G->HatchVertical ? 1 : 0);
    Out.Value(G->UseOctagons ? 1 : 0).Value(G->UseFills ? 1 : 0).Value(G->PourOverSameNet ? 1 : 0).EndLine();
    Out.Value(C(G->GridSize)).Value(C(G->TrackWidth)).EndLine();
    // This is the index of the last vertex, not the number of points: a VertexCount of 4 writes 4
    // and then five points, 0 to 4. The clamp keeps the loops below PolygonMaxVertices and writes
    // at least one point.
    const int Last = std::clamp<int>(G->VertexCount, 0, PolygonMaxVertices - 1);
    Out.Value(Last).EndLine();
    for (int I = 0; I <= Last; ++I)
        Out.Value(C(G->Vertices[std::size_t(I)].X)).Value(C(G->Vertices[std::size_t(I)].Y)).EndLine();
    // Blank supplies the separator before each flag, giving a line such as " 0 1 0".
    for (int I = 0; I <= Last; ++I)
        Out.Blank().Value(G->VertexArcs[std::size_t(I)] ? 1 : 0);
    Out.EndLine();
    // The arcs follow as ordinary arc records in vertex order, so the n-th arc belongs to the n-th
    // flag of 1.
    for (int I = 0; I <= Last; ++I)
        if (TPrimitive* A = G->VertexArcs[std::size_t(I)])
            Arc(static_cast<TArc*>(A));
}

void TTextWriter::Component(TComponent* Comp)
{
    if (!Step())
        return;
    PadCounter = 0;
    Out.Line("COMP");
    Out.Line(OneLine(std::string_view(Comp->Pattern).substr(0, PatternNameMax)));
    StatusPair(Comp);
    Out.Value(C(Comp->RefX)).Value(C(Comp->RefY)).Value(Comp->DesignatorShown ? 1 : 0);
    // Unlocked goes out twice in this record: inverted here, and as it stands after the rotation.
    Out.Value(Comp->CommentShown ? 1 : 0).Value(Comp->Unlocked ? 0 : 1);
    Out.Value(C(Comp->X1)).Value(C(Comp->Y1)).Value(C(Comp->X2)).Value(C(Comp->Y2));
    Out.Value(FormatTextReal(Comp->Rotation, 6, 3)).Value(Comp->Unlocked ? 1 : 0);
    Out.Value(Comp->PrimitivesLocked ? 1 : 0).EndLine();
    // The two strings stand by position: a component without one still writes a blank one.
    TStringPrim Blank;
    CopyStringDefaults(&Blank);
    String(Comp->DesignatorString ? Comp->DesignatorString : &Blank);
    String(Comp->CommentString ? Comp->CommentString : &Blank);
    // All primitives of the component are written, whether or not they are selected themselves; in
    // a selection file the component's own selection decides.
    ForEachPrimitiveOfComponent(
        Comp, [&](TArc* A) { Arc(A); }, [&](TFill* R) { Fill(R); }, [&](TPad* P) { Pad(P); },
        [&](TStringPrim* S) { String(S); }, [&](TTrack* T) { Track(T); }, [&](TVia* V) { Via(V); });
    // After a stop the component may lack primitives, so it is not closed as if it were complete.
    if (!AbortRequested && !Out.Failed())
        Out.Line("ENDCOMP");
    PadCounter = 0;
}

void TTextWriter::Net(TNet* N)
{
    if (!Step())
        return;
    Out.Line("NETDEF");
    Out.Line(OneLine(std::string_view(N->Name).substr(0, NetNameMax)));
    Out.Value(C(N->TrackWidth)).Value(C(N->ViaDiameter)).Value(N->Topology).Value(N->Priority).EndLine();
    Out.Line("(");
    for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
        const TPad* P = Node->Pad;
        // Pad numbers restart in each component, so a node needs the component's number beside the
        // pad's. Pad 3 of component 12 gives " 12 3 "; a free or virtual pad has 0 in the first
        // place.
        const bool OnComponent = P && P->Component && P->TopShape != ShapeVirtual;
        Out.Blank().Value(OnComponent ? NumberOf(P->Component) : 0).Value(NumberOf(P)).Raw(" ").EndLine();
    }
    Out.Line(")");
    Out.Line("{");
    for (TConnection* K = N->ConnectionList; K; K = static_cast<TConnection*>(K->Next)) {
        // The same condition gives a connection Index 0 in NumberRecords; the two must stay alike,
        // or the numbers drift from the lines written here.
        if (!K->Node1 || !K->Node2)
            continue;
        Out.Blank().Value(NumberOf(K->Node1)).Value(NumberOf(K->Node2)).Value(K->Flags);
        Out.Value(K->RouteKey).Value(K->RoutedBy).EndLine();
    }
    Out.Line("}");
    // A 1.10 net ends at its closing brace; the source and terminal nodes, class, layer, colour
    // and plane connection belong to the newer format.
    if (V110())
        return;
    Out.Value(NumberOf(N->SourceNode)).Value(NumberOf(N->TerminalNode)).Value(N->Class).EndLine();
    Out.Value(N->Layer).Value(static_cast<std::int64_t>(N->Color)).Value(N->PlaneConnection).EndLine();
}

// A connection that is not written (a node missing) gets 0, so the references of the tracks, arcs and
// vias after it still name the right connection once read back. Pads are numbered as they are written;
// every pad starts at 0 so that a node to a pad that is never written says none.
void TTextWriter::NumberRecords()
{
    std::int16_t Number = 0;
    ForEachComponent([&](TComponent* Comp) {
        Comp->Index = ++Number;
        ForEachPrimitiveOfComponent(
            Comp, [](TArc*) {}, [](TFill*) {}, [](TPad* P) { P->Index = 0; }, [](TStringPrim*) {}, [](TTrack*) {},
            [](TVia*) {});
    });
    Number = 0;
    ForEachNet([&](TNet* N) {
        N->Index = ++Number;
        // Node and connection numbers restart in each net, so they have a meaning only together
        // with the net.
        std::int16_t Node = 0, Connection = 0;
        for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next))
            D->Index = ++Node;
        // Three connections of which the second lacks a node get 1, 0 and 2, matching the two
        // lines that Net writes.
        for (TConnection* K = N->ConnectionList; K; K = static_cast<TConnection*>(K->Next))
            K->Index = K->Node1 && K->Node2 ? ++Connection : 0;
    });
    Number = 0;
    ForEachPolygon([&](TPolygon* G) { G->Index = ++Number; });
    ForEachPad([](TPad* P) { P->Index = 0; });
}

// The counts line: every record of the whole board, primitives of components included, tracks of zero
// length (which are never written) left out.
TLoadStatistics CountRecords()
{
    TLoadStatistics S;
    // The same test as at the top of Track, on board units before truncation, so a short track
    // that Track lengthens is counted. Component and free tracks share it.
    auto Track = [&](TTrack* T) { S.Tracks += T->X1 != T->X2 || T->Y1 != T->Y2 ? 1 : 0; };
    ForEachComponent([&](TComponent* Comp) {
        ++S.Components;
        ForEachPrimitiveOfComponent(
            Comp, [&](TArc*) { ++S.Arcs; }, [&](TFill*) { ++S.Fills; }, [&](TPad*) { ++S.Pads; },
            [&](TStringPrim*) { ++S.Strings; }, Track, [&](TVia*) { ++S.Vias; });
    });
    ForEachString([&](TStringPrim*) { ++S.Strings; });
    ForEachTrack(Track);
    ForEachFill([&](TFill*) { ++S.Fills; });
    ForEachArc([&](TArc*) { ++S.Arcs; });
    ForEachVia([&](TVia*) { ++S.Vias; });
    ForEachPad([&](TPad*) { ++S.Pads; });
    ForEachNet([&](TNet* N) {
        ++S.Nets;
        S.Nodes += CountList(N->NodeList);
        S.Connections += CountList(N->ConnectionList);
    });
    return S;
}

bool TTextWriter::Write(const std::string& DisplayName)
{
    ResetPollState();
    const TLoadStatistics Counts = CountRecords();
    BeginProgress("Saving PCB File : " + MapTempToBoardName(DisplayName) + " (Text)", true);
    SetProgressTotal(Counts.Connections + Counts.Tracks + Counts.Nodes + Counts.Nets + Counts.Arcs + Counts.Vias
        + Counts.Components + Counts.Fills + Counts.Pads + Counts.Strings);
    Out.Line(TextVersionHeader(V110() ? tv_11 : tv_270));
    for (std::int32_t N : { Counts.Connections, Counts.Tracks, Counts.Nodes, Counts.Nets, Counts.Arcs, Counts.Vias,
             Counts.Components, Counts.Fills, Counts.Pads, Counts.Strings })
        Out.Value(N);
    Out.EndLine();
    // A selection writes every reference as 0, so its records need no numbers.
    if (!Selection())
        NumberRecords();
    auto Wanted = [&](const TPrimitive* P) { return !Selection() || IsPrimitiveSelected(P); };
    InComponent = true;
    ForEachComponent([&](TComponent* Comp) {
        if (Wanted(Comp))
            Component(Comp);
    });
    InComponent = false;
    // The 1.10 export and the selection file hold no polygon records, and their track, arc and
    // fill records accordingly carry no usable polygon number.
    if (Mode == TTextWriteMode::Board)
        ForEachPolygon([&](TPolygon* G) { Polygon(G); });
    ForEachString([&](TStringPrim* S) {
        if (Wanted(S))
            String(S);
    });
    ForEachTrack([&](TTrack* T) {
        if (Wanted(T))
            Track(T);
    });
    ForEachFill([&](TFill* R) {
        if (Wanted(R))
            Fill(R);
    });
    ForEachArc([&](TArc* A) {
        if (Wanted(A))
            Arc(A);
    });
    ForEachVia([&](TVia* V) {
        if (Wanted(V))
            Via(V);
    });
    // Free pads form a group of their own, numbered from 1.
    PadCounter = 0;
    ForEachPad([&](TPad* P) {
        if (Wanted(P))
            Pad(P);
    });
    // Nets must come after all pads: NumberRecords sets pad numbers to 0 and Pad fills them in, so
    // node lines written earlier would name no pad.
    if (!Selection())
        ForEachNet([&](TNet* N) { Net(N); });
    if (Mode == TTextWriteMode::Board && !AbortRequested) {
        WriteTextDefaultsBlock(Out, CurrentBoard->View);
        WriteTextOptionsBlock(Out, *CurrentBoard);
    }
    // An aborted file gets no end mark, so it does not pass for a complete one.
    if (!AbortRequested)
        Out.Line("ENDPCB");
    // Finish also tells of writes that failed earlier, when Step merely stopped the records. After
    // an abort the failure is not reported as well.
    if (!Out.Finish() && !AbortRequested) {
        // A code that is already pending says more than the general write error, so it is kept.
        if (PeekIOResult() == 0)
            SetIOResult(io_WriteError);
        CheckIOResult();
        AbortRequested = true;
    }
    EndProgress();
    return !AbortRequested;
}

bool WriteInMode(TBinaryBlockSink Sink, const std::string& DisplayName, TTextWriteMode Mode)
{
    if (!CurrentBoard) {
        AbortRequested = true;
        return false;
    }
    // The limits are checked before any output. A selection is exempt, since the whole board is
    // not what it writes.
    if (Mode != TTextWriteMode::Selection && !CheckBoardWithinFileLimits())
        return false;
    TTextWriter Writer(Sink, Mode);
    return Writer.Write(DisplayName);
}

} // namespace

bool WriteTextBoard(TBinaryBlockSink Sink, const std::string& DisplayName)
{
    return WriteInMode(Sink, DisplayName, TTextWriteMode::Board);
}

bool ExportTextBoardV110(TBinaryBlockSink Sink, const std::string& DisplayName)
{
    return WriteInMode(Sink, DisplayName, TTextWriteMode::ExportV110);
}

bool WriteTextSelection(TBinaryBlockSink Sink, const std::string& DisplayName)
{
    return WriteInMode(Sink, DisplayName, TTextWriteMode::Selection);
}

bool WriteTextSelectionFile(const std::string& FileName)
{
    // A flag left from an earlier operation would make Step refuse the first record.
    AbortRequested = false;
    TSafeFile File;
    if (!File.Open(FileName)) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        AbortRequested = true;
        return false;
    }
    // File.Write serves as the sink, so its false return comes back through TTextOutput as a
    // failed write. The partial file is then abandoned and FileName keeps its old content.
    if (!WriteTextSelection([&](std::string_view Bytes) { return File.Write(Bytes); }, FileName)) {
        File.Abandon();
        AbortRequested = true;
        return false;
    }
    // Data that was written without error can still fail here, so success is reported after Commit
    // and not before.
    if (!File.Commit()) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        AbortRequested = true;
        return false;
    }
    return true;
}
