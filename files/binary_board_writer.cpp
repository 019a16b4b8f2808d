// The binary board writer: block buffer, item encoders, one record writer per kind sharing the current
// attribute values, and the driver that writes the sections in file order.
#include "files/binary_board_writer.h"

#include "files/binary_format.h"
#include "files/board_options_layout.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Turns CurrentBoard into a stream of 16-bit words and hands it to a sink in blocks.
// WriteBinaryBoard checks limits and names, then NumberRecords counts the records and sets the
// Index values that links are written as. TBoardEncoder breaks records into items, and
// TBinaryWriter packs the items and remembers the attribute values last written. Pads get their
// numbers while being written, so nets, which name pads, come after them. AbortRequested is the
// shared stop signal: once it is set, later records are skipped and the save returns false.
struct TRecordCounts {
    std::int32_t Connections = 0, Tracks = 0, Nodes = 0, Nets = 0, Arcs = 0, Vias = 0, Components = 0, Fills = 0,
                 Pads = 0, Strings = 0;
    std::int32_t Total() const
    {
        return Connections + Tracks + Nodes + Nets + Arcs + Vias + Components + Fills + Pads + Strings;
    }
};

// Agrees with TrackFormOf, which gives no form to a zero-length track, so the counts leave out the
// same tracks as the sections do.
bool HasLength(const TTrack* T)
{
    return T->X1 != T->X2 || T->Y1 != T->Y2;
}

std::uint16_t StatusWordOf(const TPrimitive* P)
{
    std::uint16_t W = 0;
    if (IsPrimitiveSelected(P))
        W |= bs_Selected;
    if (HasPrimitiveDrcError(P))
        W |= bs_DrcError;
    return W;
}

// A link's number in the file: 0 for a null link, else the Index set by NumberRecords or, for
// pads, by Pad.
std::uint16_t NumberOf(const TRecordLinks* R)
{
    return R ? static_cast<std::uint16_t>(R->Index) : 0;
}

// Reserves each item as a whole, so no item runs across two blocks. One instance must serve the
// whole file, because the remembered attribute values carry over from record to record and section
// to section.
class TBinaryWriter {
public:
    explicit TBinaryWriter(TBinaryBlockSink Sink)
        : Sink(Sink)
    {
        // The reader takes Unlocked as 1 until the file says otherwise; starting here at 0 made locked
        // primitives come back unlocked.
        Current[ba_Unlocked] = 1;
    }

    bool Stopped() const { return AbortRequested; }

    void Word(std::int32_t Value)
    {
        const auto V = static_cast<std::uint16_t>(Value);
        if (IsTagHighByte(V))
            WarnIntegrity();
        Reserve(1);
        Store(V);
    }
    // High word first: 70000 is 0x00011170 and goes out as 0x0001, 0x1170. Only the high word is
    // checked, as it stands where an item's first word does. The warning does not stop the value
    // from being stored.
    void Long(std::int32_t Value)
    {
        const auto U = static_cast<std::uint32_t>(Value);
        const auto High = static_cast<std::uint16_t>(U >> 16);
        if (IsTagHighByte(High))
            WarnIntegrity();
        Reserve(2);
        Store(High);
        Store(static_cast<std::uint16_t>(U & 0xFFFF));
    }
    // The tag word carries the length, then come two characters per word, the first in the low
    // byte: "abc" stores the tag plus 3, 0x6261 and 0x0063. Text past 255 bytes is cut silently,
    // so names that must stay whole need a check beforehand.
    void String(std::string_view Text)
    {
        const std::size_t Length = std::min<std::size_t>(Text.size(), 255);
        Reserve(1 + (Length + 1) / 2);
        Store(static_cast<std::uint16_t>(bw_String + Length));
        for (std::size_t I = 0; I < Length; I += 2) {
            std::uint16_t W = static_cast<unsigned char>(Text[I]);
            if (I + 1 < Length)
                W = static_cast<std::uint16_t>(W | static_cast<unsigned char>(Text[I + 1]) << 8);
            Store(W);
        }
    }
    void Real(double Value) { String(FormatBinaryReal(Value)); }
    // Writes the attribute item only when the value differs from the current one.
    void Attribute(int Code, std::int32_t Value)
    {
        // If 10 is not yet current, tracks of widths 10, 10 and 12 produce two width items. This
        // works only while the reader starts from the same values and applies the items in file
        // order.
        if (Current[static_cast<std::size_t>(Code)] == Value)
            return;
        Current[static_cast<std::size_t>(Code)] = Value;
        const auto U = static_cast<std::uint32_t>(Value);
        if (IsLongAttribute(Code)) {
            Reserve(3);
            Store(static_cast<std::uint16_t>(bw_Attribute + Code));
            Store(static_cast<std::uint16_t>(U >> 16));
            Store(static_cast<std::uint16_t>(U & 0xFFFF));
        } else {
            Reserve(2);
            Store(static_cast<std::uint16_t>(bw_Attribute + Code));
            Store(static_cast<std::uint16_t>(U & 0xFFFF));
        }
    }
    void End()
    {
        // Needs no Reserve, which leaves one word of the block free after every item for exactly
        // this one.
        Store(bw_End);
        // The words after the end are not defined; fillers keep the file's bytes repeatable.
        while (Used < BinaryBlockWords)
            Store(bw_Filler);
        Flush();
    }

private:
    // Makes room for an item plus the spare word for End; otherwise it pads and flushes the block
    // and the item starts the next one. With 2,048 words to a block, a 3-word item fits at Used
    // 2044 (2044 + 3 + 1 = 2048) but moves on at 2045. Callers must not store more than they
    // reserved, since Store checks no bounds.
    void Reserve(std::size_t Words)
    {
        if (Used + Words + 1 <= BinaryBlockWords)
            return;
        while (Used < BinaryBlockWords)
            Store(bw_Filler);
        Flush();
    }
    void Store(std::uint16_t W)
    {
        Block[2 * Used] = static_cast<char>(W & 0xFF);
        Block[2 * Used + 1] = static_cast<char>(W >> 8);
        ++Used;
    }
    void Flush()
    {
        // After the first failure the sink is not called again and nothing more is reported. Used
        // still returns to 0, so items stored before the callers notice the abort stay within
        // Block.
        if (!Failed && !Sink(std::string_view(Block.data(), BinaryBlockBytes))) {
            Failed = true;
            if (PeekIOResult() == 0)
                SetIOResult(io_WriteError);
            CheckIOResult();
            AbortRequested = true;
        }
        Used = 0;
    }
    void WarnIntegrity()
    {
        if (IntegrityReported)
            return;
        IntegrityReported = true;
        ShowDataIntegrityBinary();
    }

    TBinaryBlockSink Sink;
    std::array<char, BinaryBlockBytes> Block {};
    std::size_t Used = 0;
    bool Failed = false;
    bool IntegrityReported = false;
    // Indexed by attribute code. Apart from Unlocked the entries start at 0, so a first value of 0
    // writes no item.
    std::array<std::int32_t, BinaryAttributeCount> Current {};
};

// Attributes go out before the record they apply to. The record's own values carry no field names,
// so the order of calls in each method is the format itself.
class TBoardEncoder {
public:
    explicit TBoardEncoder(TBinaryWriter& W)
        : W(W)
    {
    }

    // Gate at the start of each record; false means it must not be written. Abort and memory are
    // polled on every 64th record only, and the second look at Stopped catches a stop raised by
    // that poll.
    bool Step()
    {
        if (W.Stopped())
            return false;
        StepProgress();
        if ((++Steps & 63) == 0)
            PollAbortAndMemory();
        return !W.Stopped();
    }

    void Track(TTrack* T, TTrackForm Form)
    {
        // The same track is offered once per form, so the form is tested before Step; otherwise
        // each pass would advance the progress for it.
        if (TrackFormOf(T->X1, T->Y1, T->X2, T->Y2) != Form || !Step())
            return;
        W.Attribute(ba_Unlocked, T->Unlocked ? 1 : 0);
        W.Attribute(ba_TrackWidth, T->Width);
        W.Attribute(ba_Layer, T->Layer);
        W.Attribute(ba_TrackPlaced, T->PlacedMark);
        W.Attribute(ba_Status, StatusWordOf(T));
        W.Attribute(ba_Net, NumberOf(T->Net));
        W.Attribute(ba_Polygon, NumberOf(T->Polygon));
        // A horizontal or vertical track leaves out the coordinate its ends share. A diagonal
        // keeps its start and the signed X distance: (100, 500) to (300, 300) is Falling and
        // writes 100, 500, 200, from which Y2 follows as 500 - 200.
        switch (Form) {
        case TTrackForm::Horizontal:
            W.Long(T->X1);
            W.Long(T->X2);
            W.Long(T->Y2);
            break;
        case TTrackForm::Vertical:
            W.Long(T->X1);
            W.Long(T->Y1);
            W.Long(T->Y2);
            break;
        case TTrackForm::Rising:
        case TTrackForm::Falling:
            W.Long(T->X1);
            W.Long(T->Y1);
            W.Long(T->X2 - T->X1);
            break;
        case TTrackForm::Other:
            W.Long(T->X1);
            W.Long(T->Y1);
            W.Long(T->X2);
            W.Long(T->Y2);
            break;
        }
        // Connections are numbered within their net, so this number has meaning only together with
        // ba_Net.
        W.Word(RouteNumber(T->RouteConnection));
        W.Word(T->Teardrop);
    }

    void Arc(TArc* A)
    {
        if (!Step())
            return;
        W.Attribute(ba_Unlocked, A->Unlocked ? 1 : 0);
        W.Attribute(ba_Status, StatusWordOf(A));
        W.Attribute(ba_Layer, A->Layer);
        W.Attribute(ba_Net, NumberOf(A->Net));
        W.Attribute(ba_Polygon, NumberOf(A->Polygon));
        W.Long(A->CenterX);
        W.Long(A->CenterY);
        W.Long(A->Radius);
        W.Real(A->StartAngle);
        W.Real(A->EndAngle);
        W.Long(A->Width);
        W.Word(RouteNumber(A->RouteConnection));
    }

    void Fill(TFill* F)
    {
        if (!Step())
            return;
        W.Attribute(ba_Unlocked, F->Unlocked ? 1 : 0);
        W.Attribute(ba_Status, StatusWordOf(F));
        W.Attribute(ba_Layer, F->Layer);
        W.Attribute(ba_Net, NumberOf(F->Net));
        W.Attribute(ba_Polygon, NumberOf(F->Polygon));
        W.Long(F->X1);
        W.Long(F->Y1);
        W.Long(F->X2);
        W.Long(F->Y2);
    }

    void Via(TVia* V)
    {
        if (!Step())
            return;
        W.Attribute(ba_Unlocked, V->Unlocked ? 1 : 0);
        W.Attribute(ba_ViaDiameter, V->Diameter);
        W.Attribute(ba_ViaHole, V->HoleSize);
        W.Attribute(ba_ViaPlaced, V->PlacedMark);
        W.Attribute(ba_ViaLayerPair, V->LayerPair);
        W.Attribute(ba_Status, StatusWordOf(V));
        W.Attribute(ba_Net, NumberOf(V->Net));
        W.Long(V->X);
        W.Long(V->Y);
        W.Long(V->SolderMaskExpansion);
        W.Long(V->PlaneClearance);
        W.Word(RouteNumber(V->RouteConnection));
    }

    void Pad(TPad* P)
    {
        if (!Step())
            return;
        // Pads are numbered from 1 in writing order, afresh for each component and again for the
        // free pads. Net later names the pad by this number.
        P->Index = static_cast<std::int16_t>(++PadCounter);
        const bool Virtual = P->TopShape == ShapeVirtual;
        // The 0 given to other pads also clears the number an earlier virtual pad left in the
        // current attributes.
        const std::uint32_t Node = Virtual && P->VirtualNode ? NumberOf(P->VirtualNode) : 0;
        W.Attribute(ba_Unlocked, P->Unlocked ? 1 : 0);
        W.Attribute(ba_PadTopX, P->TopXSize);
        W.Attribute(ba_PadTopY, P->TopYSize);
        W.Attribute(ba_PadMidX, P->MidXSize);
        W.Attribute(ba_PadMidY, P->MidYSize);
        W.Attribute(ba_PadBottomX, P->BottomXSize);
        W.Attribute(ba_PadBottomY, P->BottomYSize);
        W.Attribute(ba_PadHole, P->HoleSize);
        W.Attribute(ba_Layer, P->Layer);
        W.Attribute(ba_PadPlane, P->PlaneConnection);
        W.Attribute(ba_PadX, P->X);
        W.Attribute(ba_PadY, P->Y);
        W.Attribute(ba_Status, StatusWordOf(P));
        W.Attribute(ba_Net, NumberOf(P->Net));
        W.Attribute(ba_VirtualNodeLow, static_cast<std::int32_t>(Node & 0xFFFF));
        W.Attribute(ba_VirtualNodeHigh, static_cast<std::int32_t>(Node >> 16));
        W.Word(P->TopShape);
        W.Word(P->MidShape);
        W.Word(P->BottomShape);
        W.Real(P->Rotation);
        W.Long(P->SolderMaskExpansion);
        W.Long(P->PasteMaskExpansion);
        W.Long(P->ReliefWidth);
        W.Long(P->ReliefGap);
        W.Long(P->PlaneClearance);
        W.Word(P->ReliefEntries);
        W.String(Virtual ? std::string_view() : std::string_view(P->Designator).substr(0, PadDesignatorMax));
    }

    void String(TStringPrim* S)
    {
        if (!Step())
            return;
        W.Attribute(ba_Unlocked, S->Unlocked ? 1 : 0);
        W.Attribute(ba_Status, StatusWordOf(S));
        W.Attribute(ba_Layer, S->Layer);
        W.Attribute(ba_StringHeight, S->Height);
        W.Attribute(ba_StringLineWidth, S->LineWidth);
        W.Attribute(ba_StringMirrored, S->Mirrored);
        W.Attribute(ba_StringFont, S->Font);
        W.Long(S->X);
        W.Long(S->Y);
        W.Real(S->Rotation);
        W.Long(S->X1);
        W.Long(S->Y1);
        W.Long(S->X2);
        W.Long(S->Y2);
        W.String(std::string_view(S->Text).substr(0, StringTextMax));
    }

    void Polygon(TPolygon* G)
    {
        if (!Step())
            return;
        W.Attribute(ba_Layer, G->Layer);
        W.Attribute(ba_Net, NumberOf(G->Net));
        W.Word(G->RemoveDeadCopper);
        W.Word(G->HatchHorizontal);
        W.Word(G->HatchVertical);
        W.Word(G->UseOctagons);
        W.Word(G->UseFills);
        W.Word(G->PourOverSameNet);
        W.Long(G->GridSize);
        W.Long(G->TrackWidth);
        // VertexCount serves as the index of the last vertex: 3 writes vertices 0 to 3, four in
        // all. A negative count still writes vertex 0.
        const int Last = std::clamp<int>(G->VertexCount, 0, PolygonMaxVertices - 1);
        W.Word(Last);
        for (int I = 0; I <= Last; ++I) {
            W.Long(G->Vertices[static_cast<std::size_t>(I)].X);
            W.Long(G->Vertices[static_cast<std::size_t>(I)].Y);
        }
        // All flags come first, then the arcs of the flagged vertices in the same order, so the
        // flags tell which vertex an arc belongs to.
        for (int I = 0; I <= Last; ++I)
            W.Word(G->VertexArcs[static_cast<std::size_t>(I)] ? 1 : 0);
        for (int I = 0; I <= Last; ++I)
            if (TPrimitive* A = G->VertexArcs[static_cast<std::size_t>(I)])
                Arc(static_cast<TArc*>(A));
    }

    void Component(TComponent* C)
    {
        if (!Step())
            return;
        PadCounter = 0;
        W.String("M");
        W.String(std::string_view(C->Pattern).substr(0, PatternNameMax));
        W.Word(StatusWordOf(C));
        W.Long(C->RefX);
        W.Long(C->RefY);
        W.Long(C->X1);
        W.Long(C->Y1);
        W.Long(C->X2);
        W.Long(C->Y2);
        W.Word(C->DesignatorShown);
        W.Word(C->CommentShown);
        W.Word(C->Unlocked ? 0 : 1);
        W.Word(C->Unlocked);
        W.Word(C->PrimitivesLocked);
        W.Real(C->Rotation);
        // The designator and comment are known by position alone, so a missing one is replaced by
        // a string with default settings rather than skipped.
        TStringPrim Blank;
        CopyStringDefaults(&Blank);
        String(C->DesignatorString ? C->DesignatorString : &Blank);
        String(C->CommentString ? C->CommentString : &Blank);
        W.String("a");
        ForEachArcInList([&](TArc* A) { Arc(A); }, C->ArcList);
        W.String("f");
        ForEachFillInList([&](TFill* F) { Fill(F); }, C->FillList);
        W.String("p");
        ForEachPadInList([&](TPad* P) { Pad(P); }, C->PadList);
        W.String("x");
        ForEachStringInList([&](TStringPrim* S) { String(S); }, C->StringList);
        for (TTrackForm Form : TrackForms) {
            W.String(TrackSectionTag(Form, true));
            ForEachTrackInList([&](TTrack* T) { Track(T, Form); }, C->TrackList);
        }
        W.String("v");
        ForEachViaInList([&](TVia* V) { Via(V); }, C->ViaList);
        W.String("E");
        PadCounter = 0;
    }

    // The lists carry no counts; the closing tags end them. Nodes must go out in list order,
    // because connections and the source and terminal words name them by the position
    // NumberRecords gave them.
    void Net(TNet* N)
    {
        if (!Step())
            return;
        W.String("N");
        W.String(std::string_view(N->Name).substr(0, NetNameMax));
        W.Long(N->TrackWidth);
        W.Long(N->ViaDiameter);
        W.Word(N->Topology);
        W.Word(N->Priority);
        W.String("(");
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
            const TPad* P = Node->Pad;
            // Two words name a pad: its component, 0 for a free or virtual pad, and its number. A
            // node without a pad writes 0, 0.
            W.Word(P && P->Component && P->TopShape != ShapeVirtual ? NumberOf(P->Component) : 0);
            W.Word(NumberOf(P));
        }
        W.String(")");
        W.String("{");
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            // Must stay the same test as in NumberRecords, or the connection numbers in tracks,
            // arcs and vias would no longer match the positions in this list.
            if (!C->Node1 || !C->Node2)
                continue;
            W.Word(NumberOf(C->Node1));
            W.Word(NumberOf(C->Node2));
            W.Word(C->Flags);
            W.Word(C->RoutedBy);
        }
        W.String("}");
        W.Word(NumberOf(N->SourceNode));
        W.Word(NumberOf(N->TerminalNode));
        W.Word(N->Class);
        W.Word(N->Layer);
        W.Long(static_cast<std::int32_t>(N->Color));
        W.Word(N->PlaneConnection);
    }

    void ResetPadCounter() { PadCounter = 0; }

private:
    static std::uint16_t RouteNumber(const TConnection* C) { return NumberOf(C); }

    TBinaryWriter& W;
    std::uint32_t PadCounter = 0;
    std::uint32_t Steps = 0;
};

// Writes the options in the order VisitBoardOptions visits them; the fields come by reference but
// are only read here.
class TOptionsWriter final : public TOptionsVisitor {
public:
    explicit TOptionsWriter(TBinaryWriter& W)
        : W(W)
    {
    }
    void Byte(std::uint8_t& F) override { W.Word(F); }
    void Word(std::int16_t& F) override { W.Word(F); }
    void Long(std::int32_t& F) override { W.Long(F); }
    void Real(double& F) override { W.Real(F); }
    void Text(std::string& F, std::size_t Max) override { W.String(std::string_view(F).substr(0, Max)); }
    // One word per colour byte, lowest first: 0x336699 gives 0x99, 0x66, 0x33.
    void Color(TColorRef& F) override
    {
        W.Word(static_cast<std::int32_t>(F & 0xFF));
        W.Word(static_cast<std::int32_t>((F >> 8) & 0xFF));
        W.Word(static_cast<std::int32_t>((F >> 16) & 0xFF));
    }

private:
    TBinaryWriter& W;
};

// Numbers the records that others refer to; a connection that is not written (a node missing) gets 0, so
// the references that follow it still name the right record after a reload. Pads are numbered as they
// are written; every pad starts at 0 so that a node to a pad that is never written says none.
TRecordCounts NumberRecords()
{
    TRecordCounts Counts;
    std::int16_t Number = 0;
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next)) {
        // Numbers start at 1, which leaves 0 to mean no record.
        C->Index = ++Number;
        ++Counts.Components;
        ForEachPrimitiveOfComponent(
            C, [&](TArc*) { ++Counts.Arcs; }, [&](TFill*) { ++Counts.Fills; },
            [&](TPad* P) {
                P->Index = 0;
                ++Counts.Pads;
            },
            [&](TStringPrim*) { ++Counts.Strings; },
            [&](TTrack* T) {
                if (HasLength(T))
                    ++Counts.Tracks;
            },
            [&](TVia*) { ++Counts.Vias; });
    }
    Number = 0;
    for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next)) {
        N->Index = ++Number;
        ++Counts.Nets;
        std::int16_t Node = 0, Connection = 0;
        for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next)) {
            D->Index = ++Node;
            ++Counts.Nodes;
        }
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            const bool Written = C->Node1 && C->Node2;
            // If the second of three connections lacks a node, the numbers are 1, 0 and 2. They
            // restart in each net.
            C->Index = Written ? ++Connection : 0;
            Counts.Connections += Written ? 1 : 0;
        }
    }
    Number = 0;
    ForEachPolygon([&](TPolygon* G) { G->Index = ++Number; });
    ForEachString([&](TStringPrim*) { ++Counts.Strings; });
    ForEachTrack([&](TTrack* T) {
        if (HasLength(T))
            ++Counts.Tracks;
    });
    ForEachFill([&](TFill*) { ++Counts.Fills; });
    ForEachArc([&](TArc*) { ++Counts.Arcs; });
    ForEachVia([&](TVia*) { ++Counts.Vias; });
    ForEachPad([&](TPad* P) {
        P->Index = 0;
        ++Counts.Pads;
    });
    return Counts;
}

void WriteViewBlock(TBinaryWriter& W)
{
    TBoardViewState& V = CurrentBoard->View;
    W.Long(V.OriginX);
    W.Long(V.OriginY);
    W.Long(V.ViewCenterX);
    W.Long(V.ViewCenterY);
    W.Word(V.ScrollBarsShown);
    W.Word(V.SnapGridImperial);
    W.Word(V.ImperialUnits);
    W.Word(V.VisibleGrid2Imperial);
    W.Word(V.VisibleGrid1Imperial);
    W.Real(V.VisibleGrid2);
    W.Real(V.VisibleGrid1);
    W.Real(V.ComponentGrid);
    W.Real(V.SnapGrid);
    W.Word(V.CurrentLayer);
    W.Real(V.Zoom);
    // Slot 0 is not written. Changing LastDisplaySlot would change the length of the block.
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        W.Word(V.Visible[I] ? 1 : 0);
    W.Word(V.EcoLogging);
    // A Linux path may be longer than the 80 characters of old: the string item holds up to 255 (a longer
    // name is refused before anything is written).
    W.String(V.EcoFileName);
}

} // namespace

bool CheckBoardNamesFitFile()
{
    if (!CurrentBoard)
        return true;
    std::string Field;
    std::size_t Limit = 0;
    // Checked on its own because this name belongs to the view block; the option texts have limits
    // of their own. One name is reported per call.
    if (CurrentBoard->View.EcoFileName.size() > 255) {
        Field = "ECO File";
        Limit = 255;
    } else if (!FindOverlongOptionText(*CurrentBoard, Field, Limit)) {
        return true;
    }
    ShowErrorText("Cannot Save PCB File : the " + Field + " name is longer than the " + std::to_string(Limit)
        + " characters a PCB file holds");
    AbortRequested = true;
    return false;
}

bool WriteBinaryBoard(TBinaryBlockSink Sink, const std::string& DisplayName)
{
    if (!CurrentBoard) {
        AbortRequested = true;
        return false;
    }
    if (!CheckBoardWithinFileLimits() || !CheckBoardNamesFitFile())
        return false;
    ResetPollState();
    TBinaryWriter W(Sink);
    TBoardEncoder E(W);
    // Must run before the first record: the counts stand at the head of the file, and component
    // primitives already carry the numbers of nets and polygons written later.
    const TRecordCounts Counts = NumberRecords();
    BeginProgress("Saving PCB File : " + MapTempToBoardName(DisplayName) + " (Binary)", true);
    SetProgressTotal(Counts.Total());

    W.String(BinaryVersionHeader(bv_270));
    for (std::int32_t C : { Counts.Connections, Counts.Tracks, Counts.Nodes, Counts.Nets, Counts.Arcs, Counts.Vias,
             Counts.Components, Counts.Fills, Counts.Pads, Counts.Strings })
        W.Long(C);
    ForEachComponent([&](TComponent* C) { E.Component(C); });
    W.String("G");
    ForEachPolygon([&](TPolygon* G) { E.Polygon(G); });
    W.String("X");
    ForEachString([&](TStringPrim* S) { E.String(S); });
    for (TTrackForm Form : TrackForms) {
        W.String(TrackSectionTag(Form, false));
        ForEachTrack([&](TTrack* T) { E.Track(T, Form); });
    }
    W.String("F");
    ForEachFill([&](TFill* F) { E.Fill(F); });
    W.String("A");
    ForEachArc([&](TArc* A) { E.Arc(A); });
    W.String("V");
    ForEachVia([&](TVia* V) { E.Via(V); });
    E.ResetPadCounter();
    W.String("P");
    ForEachPad([&](TPad* P) { E.Pad(P); });
    ForEachNet([&](TNet* N) { E.Net(N); });
    // The view and options writers do not test for a stop themselves, so it is done here.
    if (!AbortRequested) {
        W.String("D");
        WriteViewBlock(W);
        W.String("O");
        TOptionsWriter Options(W);
        VisitBoardOptions(*CurrentBoard, Options);
        W.String("Z");
    }
    // A stopped stream gets no end word. End flushes the last block and can still fail, so the
    // result is read from AbortRequested afterwards.
    if (!AbortRequested)
        W.End();
    EndProgress();
    return !AbortRequested;
}

bool WriteBinaryBoardFile(const std::string& Path, const std::string& BackupPath)
{
    TSafeFile File;
    if (!File.Open(Path)) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        AbortRequested = true;
        return false;
    }
    // The sink's false reaches Flush, which reports the error, so the failure path below only has
    // to drop the temporary file.
    const bool Written = WriteBinaryBoard([&](std::string_view Block) { return File.Write(Block); }, Path);
    if (!Written) {
        File.Abandon();
        return false;
    }
    if (!File.Commit(BackupPath)) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        AbortRequested = true;
        return false;
    }
    return true;
}
