// The text board reader: the line dispatch of the body and one reader per record kind, staging what it
// reads until the whole file has read cleanly.
#include "files/text_board_reader.h"

#include "files/binary_reader_state.h"
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/load_validation.h"
#include "files/staged_board.h"
#include "files/text_board_format.h"
#include "files/text_board_stream.h"
#include "files/text_board_writer.h"
#include "files/text_settings_blocks.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Loads a text board in one pass over its bytes: the main loop takes a keyword line and passes the
// lines after it to the reader for that record, which fills a new record and stages it. The
// cursor, the damage flag and the global abort request are shared by these readers and end the
// loop between records. Nets find their pads by number among the components and free pads staged
// before them, so those must come earlier in the file. References are resolved and the staged
// records handed to the current board only when the read ended without damage or abort.
std::string Upper(std::string Text)
{
    for (char& C : Text)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Text;
}

// A reference number of a file; outside 1..16,000 it names nothing.
std::int32_t RecordNumber(std::int32_t N)
{
    return N >= 1 && N <= MaxRecordNumber ? N : 0;
}

// Bytes is held as a view, so the caller's buffer must outlive the reader. Corrupt is set but not
// cleared again, so one object serves one load.
class TTextReader : TStagedBoard {
public:
    TTextReader(std::string_view Bytes, int Version, const std::string& FileName)
        : F(Bytes)
        , Bytes(Bytes)
        , Version(Version)
        , Unit(TextFileUnit(Version))
        , FileName(FileName)
    {
    }
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    bool Read(bool& ViewRestored);

private:
    // Joins the cursor's own error with the damage this class finds in values that could be read
    // but cannot be accepted.
    bool Damaged() const { return F.Bad || Corrupt; }
    // The loop test between records. The end of the file is left out, because the loops ask
    // F.AtEnd themselves and a record finished just before the end is still good.
    bool Stopped() const { return Damaged() || AbortRequested; }
    // A record cut short by the end of the file is dropped; a damaged one fails the load.
    bool Incomplete() const { return Damaged() || F.Ended || AbortRequested; }
    // Drops what is left of the current line, so extra fields at its end are ignored. At a line
    // start it does nothing; a skip there would swallow the first line of what follows.
    void EndLine()
    {
        if (!F.AtLineStart())
            F.SkipLine();
    }
    // A value out of its range is damage; one missing at the end of the file only cuts the record short.
    void Damage()
    {
        if (!F.Ended)
            Corrupt = true;
    }
    TCoord Coord()
    {
        // Widened to 64 bits before scaling. In whole-mil files 214,748 still fits after
        // multiplying by 10,000, while 214,749 gives 2,147,490,000, which is above INT32_MAX and
        // counts as damage.
        const std::int64_t V = std::int64_t(F.Int()) * Unit;
        if (V < INT32_MIN || V > INT32_MAX) {
            Damage();
            return 0;
        }
        return static_cast<TCoord>(V);
    }
    // Sizes and codes out of their ranges are repaired by the record checks of the load validation (and
    // reported) before the record is kept; only values no record can hold are damage.
    TCoord Size() { return Coord(); }
    // Replaces a value that T cannot hold by the given fallback instead of letting the cast wrap:
    // 65,537 cast to 16 bits would become 1 and pass for a real code.
    template <class T>
    static T Narrow(std::int32_t Value, T OutOfRange)
    {
        return Value >= std::numeric_limits<T>::min() && Value <= std::numeric_limits<T>::max() ? static_cast<T>(Value)
                                                                                                : OutOfRange;
    }
    TLayer Layer() { return Narrow<TLayer>(F.Int(), 0); }
    bool Flag() { return F.Int() != 0; }
    void StatusPair(TPrimitive* P)
    {
        // Declarators in one declaration are evaluated from left to right, so the flags are read
        // in file order. The same holds for the paired F.Int() reads below; as arguments of one
        // call they would lose that order.
        const bool Selected = Flag(), DrcError = Flag();
        // Status and links are reset before the marks are applied, since a reset afterwards would
        // wipe them.
        P->Status = 0;
        P->Next = P->Prev = nullptr;
        if (Selected)
            SelectPrimitive(P);
        if (DrcError)
            SetPrimitiveDrcError(P);
    }
    void Step()
    {
        StepProgress();
        // True on every 64th step, at 64, 128 and so on, so the abort and memory poll does not run
        // for each record.
        if ((++Steps & 63) == 0)
            PollAbortAndMemory();
    }
    // A reference number of the file outside 1..16,000 names nothing.
    void Hold(TPrimitive* P, TStagedKind Kind, std::int32_t Net, std::int32_t Connection = 0, std::int32_t Polygon = 0,
        std::int32_t Node = 0)
    {
        // Passes on the numbers from the file rather than pointers, because the net or polygon
        // they name may not have been read yet. Read calls Resolve once the whole file is in.
        Refer(P, Kind, std::uint32_t(RecordNumber(Net)), std::uint32_t(RecordNumber(Connection)),
            std::uint32_t(RecordNumber(Polygon)), std::uint32_t(RecordNumber(Node)));
    }

    TTrack* ReadTrack();
    TArc* ReadArc();
    TFill* ReadFill();
    TVia* ReadVia(bool Free);
    TPad* ReadPad();
    TStringPrim* ReadStringRecord(bool Check = true);
    bool ReadPrimitive(const std::string& Keyword, const TStagedTarget& Target);
    void ReadPolygon();
    void ReadComponent();
    void ReadNet();
    bool ReadCounts();

    TTextCursor F;
    std::string_view Bytes;
    int Version;
    TCoord Unit;
    std::string FileName;
    // The component whose primitives are being read (nil for free ones), for the record checks.
    TComponent* Owner = nullptr;
    // Set by Damage and by the limits on record counts; it makes the whole load fail, not just the
    // record at hand.
    bool Corrupt = false;
    std::uint32_t Steps = 0;
    // The number of the last pad kept in the current numbering run, either one component's pads or
    // the free ones.
    std::int32_t PadCounter = 0;

    // Lets ReadNet find the free pad of a node whose component number is 0.
    std::unordered_map<std::int32_t, TPad*> FreePadByNumber;
};

// Reads the fields in file order without testing each one and checks once at the end. The other
// primitive readers follow the same pattern: allocate, read, drop if incomplete, validate, and
// Hold where there are references.
TTrack* TTextReader::ReadTrack()
{
    TTrack* T = nullptr;
    if (!NewDefaultTrack(T) || !T) {
        HandleOutOfMemory();
        return nullptr;
    }
    Step();
    StatusPair(T);
    T->LayerMask = 0;
    T->X1 = Coord();
    T->Y1 = Coord();
    T->X2 = Coord();
    T->Y2 = Coord();
    T->Width = Size();
    T->Layer = Layer();
    T->PlacedMark = Flag() ? 1 : 0;
    const std::int32_t Net = F.Int(), Connection = F.Int();
    EndLine();
    std::int32_t Polygon = 0;
    // This second line exists from 2.00 and gains two fields in 2.70. For older files Polygon
    // stays 0, which names nothing.
    if (Version >= tv_200) {
        Polygon = F.Int();
        if (Version >= tv_270) {
            T->Teardrop = static_cast<std::uint8_t>(F.Int() & 0xFF);
            T->Unlocked = Flag() ? 1 : 0;
        }
        EndLine();
    }
    // Must come before Hold: up to here nothing else refers to the track, so it can simply be
    // freed, while a reference noted earlier would be left pointing at a freed record.
    if (Incomplete()) {
        FreeTrack(T);
        return nullptr;
    }
    ValidateTrackRecord(*T, Owner, TRecordScope::CodesAndSizes);
    Hold(T, TStagedKind::Track, Net, Connection, Polygon);
    return T;
}

TArc* TTextReader::ReadArc()
{
    TArc* A = nullptr;
    if (!NewDefaultArc(A) || !A) {
        HandleOutOfMemory();
        return nullptr;
    }
    Step();
    StatusPair(A);
    A->LayerMask = 0;
    A->CenterX = Coord();
    A->CenterY = Coord();
    A->Radius = Size();
    A->StartAngle = F.Real();
    A->EndAngle = F.Real();
    // Two zero angles stand for a full circle; without this the arc would start and end at the
    // same point. Other equal pairs, such as 90 and 90, are kept as read.
    if (A->StartAngle == 0.0 && A->EndAngle == 0.0)
        A->EndAngle = 360.0;
    A->Width = Size();
    A->Layer = Layer();
    const std::int32_t Net = F.Int(), Connection = F.Int();
    EndLine();
    std::int32_t Polygon = 0;
    if (Version >= tv_200) {
        Polygon = F.Int();
        if (Version >= tv_270)
            A->Unlocked = Flag() ? 1 : 0;
        EndLine();
    }
    if (Incomplete()) {
        FreeArc(A);
        return nullptr;
    }
    ValidateArcRecord(*A, Owner, TRecordScope::CodesAndSizes);
    Hold(A, TStagedKind::Arc, Net, Connection, Polygon);
    return A;
}

TFill* TTextReader::ReadFill()
{
    TFill* R = nullptr;
    if (!NewDefaultFill(R) || !R) {
        HandleOutOfMemory();
        return nullptr;
    }
    Step();
    StatusPair(R);
    R->LayerMask = 0;
    R->X1 = Coord();
    R->Y1 = Coord();
    R->X2 = Coord();
    R->Y2 = Coord();
    R->Layer = Layer();
    const std::int32_t Net = F.Int();
    EndLine();
    std::int32_t Polygon = 0;
    // Fills have this line from 2.10, one version later than tracks and arcs. Reading it in a 2.00
    // file would run into the next record.
    if (Version >= tv_210) {
        Polygon = F.Int();
        if (Version >= tv_270)
            R->Unlocked = Flag() ? 1 : 0;
        EndLine();
    }
    if (Incomplete()) {
        FreeFill(R);
        return nullptr;
    }
    // Puts the corners in order for each axis, so that X1 <= X2 and Y1 <= Y2 hold from here on: X1
    // = 500 and X2 = 200 become 200 and 500.
    if (R->X2 < R->X1)
        std::swap(R->X1, R->X2);
    if (R->Y2 < R->Y1)
        std::swap(R->Y1, R->Y2);
    ValidateFillRecord(*R, Owner, TRecordScope::CodesAndSizes);
    Hold(R, TStagedKind::Fill, Net, 0, Polygon);
    return R;
}

TVia* TTextReader::ReadVia(bool Free)
{
    TVia* R = nullptr;
    if (!NewDefaultVia(R) || !R) {
        HandleOutOfMemory();
        return nullptr;
    }
    Step();
    StatusPair(R);
    R->LayerMask = 0;
    R->X = Coord();
    R->Y = Coord();
    R->Diameter = Size();
    R->HoleSize = Size();
    // Read into a local first: with the read inside the condition below, a free via would skip it
    // through the short circuit and every later field would shift by one.
    const bool Placed = Flag();
    // A free via counts as placed whatever its flag says; a component's via follows the flag.
    R->PlacedMark = Free || Placed ? 1 : 0;
    const std::int32_t Pair = F.Int();
    const std::int32_t Net = F.Int(), Connection = F.Int();
    if (Version >= tv_270) {
        R->SolderMaskExpansion = Coord();
        R->PlaneClearance = Coord();
        R->Unlocked = Flag() ? 1 : 0;
    } else {
        // Every older version takes the mil defaults (2.00 once took them in its own, far finer, units).
        R->SolderMaskExpansion = 5 * OneMil;
        R->PlaneClearance = 20 * OneMil;
    }
    EndLine();
    if (Incomplete()) {
        FreeVia(R);
        return nullptr;
    }
    R->LayerPair = Narrow<TLayerPairCode>(Pair, 255);
    ValidateViaRecord(*R, Owner, TRecordScope::CodesAndSizes);
    Hold(R, TStagedKind::Via, Net, Connection);
    return R;
}

TPad* TTextReader::ReadPad()
{
    TPad* P = nullptr;
    if (!NewDefaultPad(P) || !P) {
        HandleOutOfMemory();
        return nullptr;
    }
    Step();
    StatusPair(P);
    P->X = Coord();
    P->Y = Coord();
    std::int32_t Shapes[3] {};
    // From 2.50 a pad has its own sizes and shape for top, middle and bottom. Older files have one
    // set, which is copied to all three.
    if (Version >= tv_250) {
        P->TopXSize = Size();
        P->TopYSize = Size();
        Shapes[0] = F.Int();
        P->MidXSize = Size();
        P->MidYSize = Size();
        Shapes[1] = F.Int();
        P->BottomXSize = Size();
        P->BottomYSize = Size();
        Shapes[2] = F.Int();
    } else {
        P->TopXSize = P->MidXSize = P->BottomXSize = Size();
        P->TopYSize = P->MidYSize = P->BottomYSize = Size();
        Shapes[0] = Shapes[1] = Shapes[2] = F.Int();
    }
    P->HoleSize = Size();
    const std::int32_t Plane = F.Int();
    P->Layer = Layer();
    const std::int32_t Net = F.Int(), Node = F.Int();
    if (Version >= tv_270) {
        P->Rotation = F.Real();
        P->SolderMaskExpansion = Coord();
        P->PasteMaskExpansion = Coord();
        P->ReliefWidth = Coord();
        P->ReliefGap = Coord();
        P->PlaneClearance = Coord();
        P->ReliefEntries = static_cast<std::int16_t>(F.Int());
        P->Unlocked = Flag() ? 1 : 0;
    } else {
        // Below 2.50 the rotation stays as NewDefaultPad left it.
        if (Version >= tv_250)
            P->Rotation = 0.0;
        P->SolderMaskExpansion = 5 * OneMil;
        P->PasteMaskExpansion = 0;
        P->ReliefWidth = P->ReliefGap = P->PlaneClearance = 10 * OneMil;
        P->ReliefEntries = 4;
    }
    EndLine();
    // The designator has a line of its own, so the numeric line must be ended first, or its
    // remainder would be taken as the name.
    const std::string Designator = F.Line(PadDesignatorMax);
    if (Incomplete()) {
        FreePad(P);
        return nullptr;
    }
    // The shape codes were kept at 32 bits until here, so one too large for 16 bits becomes 0
    // rather than wrapping to another shape.
    P->TopShape = Narrow<std::int16_t>(Shapes[0], 0);
    P->MidShape = Narrow<std::int16_t>(Shapes[1], 0);
    P->BottomShape = Narrow<std::int16_t>(Shapes[2], 0);
    P->PlaneConnection = Narrow<std::uint8_t>(Plane, 255);
    ValidatePadRecord(*P, Owner, TRecordScope::CodesAndSizes);
    // Tested after the record check, which may have repaired the shape. A virtual pad gives up its
    // designator and keeps its node number; for other pads the designator stays and the node field
    // is passed on as 0.
    const bool Virtual = P->TopShape == ShapeVirtual;
    P->Designator = Virtual ? std::string() : Designator;
    Hold(P, TStagedKind::Pad, Net, 0, 0, Virtual ? Node : 0);
    return P;
}

TStringPrim* TTextReader::ReadStringRecord(bool Check)
{
    TStringPrim* S = nullptr;
    if (!NewDefaultString(S) || !S) {
        HandleOutOfMemory();
        return nullptr;
    }
    Step();
    StatusPair(S);
    S->X = Coord();
    S->Y = Coord();
    S->Height = Size();
    S->Rotation = F.Real();
    S->Mirrored = Flag() ? 1 : 0;
    S->Font = Narrow<std::int16_t>(F.Int(), 0);
    S->Layer = Layer();
    if (Version >= tv_11) {
        S->X1 = Coord();
        S->Y1 = Coord();
        S->X2 = Coord();
        S->Y2 = Coord();
    }
    if (Version >= tv_270) {
        S->LineWidth = Size();
        S->Unlocked = Flag() ? 1 : 0;
    } else {
        // From the height in board units (not in the file's), kept to the file's own precision.
        const TCoord Width = StrokeWidthForHeight(S->Height);
        // In 1.0 and 1.1 files the derived width is rounded to whole mils: 7.6 mil is divided down
        // to 7.6, rounded to 8 and scaled back to internal units.
        S->LineWidth = Unit == TextUnitsMil ? static_cast<TCoord>(std::lround(double(Width) / OneMil) * OneMil) : Width;
    }
    EndLine();
    S->Text = F.Line(StringTextMax);
    S->Net = nullptr;
    if (Incomplete()) {
        FreeString(S);
        return nullptr;
    }
    if (Check)
        ValidateStringRecord(*S, Owner, TRecordScope::CodesAndSizes);
    return S;
}

// The first letter gives the scope and the second the kind: CT is a track in a component, FT a
// free one. The result tells whether the keyword was recognized, not whether a record was kept, so
// true also comes back for a dropped record. A keyword of the other scope gives false.
bool TTextReader::ReadPrimitive(const std::string& K, const TStagedTarget& T)
{
    if (K.size() != 2 || K[0] != (T.InComponent ? 'C' : 'F'))
        return false;
    switch (K[1]) {
    case 'T':
        if (TTrack* R = ReadTrack())
            T.Tracks->push_back(R);
        return true;
    case 'A':
        if (TArc* R = ReadArc())
            T.Arcs->push_back(R);
        return true;
    case 'F':
        if (TFill* R = ReadFill())
            T.Fills->push_back(R);
        return true;
    case 'V':
        if (TVia* R = ReadVia(!T.InComponent))
            T.Vias->push_back(R);
        return true;
    case 'P':
        if (TPad* R = ReadPad()) {
            T.Pads->push_back(R);
            // Counts only pads that were kept, so a component's numbers match the positions in its
            // pad list, by which net nodes look them up. Index is 16 bits wide and stops at
            // 32,767, while the map below takes the full number.
            const std::int32_t Number = ++PadCounter;
            R->Index = static_cast<std::int16_t>(std::min(Number, 32767));
            if (!T.InComponent)
                FreePadByNumber.emplace(Number, R);
        }
        return true;
    case 'S':
        if (TStringPrim* R = ReadStringRecord())
            T.Strings->push_back(R);
        return true;
    default:
        return false;
    }
}

// Reads the settings lines, then the vertices, one arc flag per vertex, and the arcs that were
// flagged. The polygon is staged only when all of these are complete.
void TTextReader::ReadPolygon()
{
    TPolygon* G = nullptr;
    if (!AllocPolygonRecord(G) || !G) {
        HandleOutOfMemory();
        return;
    }
    Step();
    // Each edge arc read below notes its references through Hold. The size taken here lets Drop
    // cut those entries off again, so that none is left for an arc that goes with the polygon.
    const std::size_t PendingBefore = Pending.size();
    // A polygon cut short by the end of the file is dropped with its edge arcs.
    auto Drop = [&] {
        Pending.resize(PendingBefore);
        FreePolygon(G);
    };
    G->Next = G->Prev = nullptr;
    G->Status = 0;
    std::int64_t PolygonLayer = F.Int();
    ApplyValueRule(vr_Layer, PolygonLayer);
    G->Layer = static_cast<TLayer>(PolygonLayer);
    EndLine();
    const std::int32_t Net = F.Int();
    EndLine();
    G->RemoveDeadCopper = Flag();
    G->HatchHorizontal = Flag();
    G->HatchVertical = Flag();
    G->UseOctagons = Flag();
    // Versions without these fields get fixed values: no fills below 2.20, and pouring over the
    // same net below 2.60.
    G->UseFills = Version >= tv_220 ? Flag() : 0;
    G->PourOverSameNet = Version >= tv_260 ? Flag() : 1;
    EndLine();
    G->GridSize = Size();
    G->TrackWidth = Size();
    EndLine();
    // This is the index of the last vertex, not a count: 3 means the four vertices 0 to 3, which
    // is why the loops below run with <=.
    const std::int32_t Last = F.Int();
    EndLine();
    // A polygon holds at most 501 vertices: a larger count is damage, not something to cut.
    if (Last < 0 || Last >= PolygonMaxVertices)
        Damage();
    // Last must have passed its range check before it sizes HasArc or indexes Vertices, so a bad
    // value has to leave here.
    if (Incomplete()) {
        Drop();
        return;
    }
    // Holds the last index as the file gives it, so a polygon with vertices 0 to 3 has a
    // VertexCount of 3.
    G->VertexCount = static_cast<std::int16_t>(Last);
    for (std::int32_t I = 0; I <= Last && !Incomplete(); ++I) {
        G->Vertices[std::size_t(I)].X = Coord();
        G->Vertices[std::size_t(I)].Y = Coord();
        EndLine();
    }
    // The file lists the flags of all vertices before the first arc, so they are collected here
    // and used in the next loop. A vertex without an arc has no lines there.
    std::vector<bool> HasArc(std::size_t(Last) + 1);
    for (std::int32_t I = 0; I <= Last && !Incomplete(); ++I)
        HasArc[std::size_t(I)] = Flag();
    EndLine();
    for (std::int32_t I = 0; I <= Last && !Incomplete(); ++I) {
        if (!HasArc[std::size_t(I)])
            continue;
        // Passes over the arc's keyword line, because ReadArc starts at the fields after it.
        F.SkipLine();
        G->VertexArcs[std::size_t(I)] = ReadArc();
    }
    if (Incomplete()) {
        Drop();
        return;
    }
    Polygons.push_back(G);
    Hold(G, TStagedKind::Polygon, Net);
    UpdatePolygonExtents(G);
    // RecordNumber turns larger numbers into 0, so a polygon beyond this limit could not be named
    // by any record. Components and nets are held to the same limit.
    if (Polygons.size() > std::size_t(MaxRecordNumber))
        Corrupt = true;
}

// Reads the pattern name, the header line and the two string records, then primitives up to
// ENDCOMP. Owner is set while the component's own records are read and cleared on each way out
// after that.
void TTextReader::ReadComponent()
{
    TComponent* C = nullptr;
    if (!AllocComponentRecord(C) || !C) {
        HandleOutOfMemory();
        return;
    }
    Step();
    TStagedComponent RC;
    RC.Record = C;
    C->Next = C->Prev = nullptr;
    C->PlacerHungList = C->PlacerHost = nullptr;
    C->PlacerGroup = C->PlacerMark = 0;
    C->LayerMask = 0;
    C->Pattern = F.Line(PatternNameMax);
    StatusPair(C);
    C->RefX = Coord();
    C->RefY = Coord();
    C->DesignatorShown = Flag();
    C->CommentShown = Flag();
    // A set flag here means locked, so it is stored inverted. From 2.70 a later flag with the
    // direct meaning replaces this value.
    C->Unlocked = Flag() ? 0 : 1;
    if (Version >= tv_11) {
        C->X1 = Coord();
        C->Y1 = Coord();
        C->X2 = Coord();
        C->Y2 = Coord();
    }
    if (Version >= tv_270) {
        C->Rotation = F.Real();
        C->Unlocked = Flag() ? 1 : 0;
        C->PrimitivesLocked = Flag() ? 1 : 0;
    }
    EndLine();
    // The component's strings are checked as its own, so their report entries name it.
    Owner = C;
    if (!Incomplete()) {
        // The line before each of the two strings is passed over unread, since their order alone
        // tells which is which.
        F.SkipLine();
        C->DesignatorString = ReadStringRecord();
    }
    if (!Incomplete()) {
        F.SkipLine();
        C->CommentString = ReadStringRecord();
    }
    Owner = nullptr;
    // Without its two strings there is no component to keep; one cut short after them is kept.
    if (Incomplete() || !C->DesignatorString || !C->CommentString) {
        // A string already read hangs on the component, so freeing it with its contents covers
        // that one too. RC is not staged yet and keeps no claim on it.
        FreeComponentWithContents(C);
        return;
    }
    Owner = C;
    // The component record has no layer field of its own in the file, so it takes the layer of its
    // designator.
    SetComponentLayer(C, C->DesignatorString->Layer);
    Components.push_back(std::move(RC));
    // Taken after the push, because Target must point into the stored element and not into the
    // moved-from RC. These pointers stay valid through the loop, as no other component is added
    // until it ends.
    TStagedComponent& Read = Components.back();
    const TStagedTarget Target { &Read.Tracks, &Read.Arcs, &Read.Fills, &Read.Vias, &Read.Pads, &Read.Strings, true };
    PadCounter = 0;
    while (!F.AtEnd() && !Stopped()) {
        const std::string Keyword = F.Line();
        if (Keyword == "ENDCOMP")
            break;
        // The result is ignored on purpose: an unknown line inside a component is passed over and
        // the loop goes on to the next one.
        ReadPrimitive(Keyword, Target);
    }
    Owner = nullptr;
    // Version 1.0 numbers the free pads on from the last component's.
    if (Version >= tv_11)
        PadCounter = 0;
    if (Components.size() > std::size_t(MaxRecordNumber))
        Corrupt = true;
}

// The net is staged before its fields are read and is not dropped when the file ends early, so it
// keeps the nodes and connections read up to that point.
void TTextReader::ReadNet()
{
    TNet* N = nullptr;
    if (!AllocNetRecord(N) || !N) {
        HandleOutOfMemory();
        return;
    }
    Step();
    Nets.push_back(TStagedNet {});
    TStagedNet& RN = Nets.back();
    RN.Record = N;
    N->Next = N->Prev = nullptr;
    N->NodeList = nullptr;
    N->ConnectionList = nullptr;
    N->Name = F.Line(NetNameMax);
    if (Version >= tv_11) {
        N->TrackWidth = Size();
        N->ViaDiameter = Size();
        const std::int32_t Topology = F.Int(), Priority = F.Int();
        // Codes outside their range take their defaults: they name no list, and the board stays loadable.
        N->Topology = Topology >= 0 && Topology <= nt_Manual ? static_cast<TNetTopology>(Topology) : nt_Shortest;
        N->Priority = static_cast<std::uint8_t>(Priority >= 0 && Priority <= 4 ? Priority : 2);
        EndLine();
    } else {
        N->TrackWidth = N->ViaDiameter = 0;
        N->Topology = nt_Shortest;
        N->Priority = 2;
    }
    F.SkipLine();
    // The node and connection lists are blank-separated tokens: line breaks inside them do not matter.
    auto Number = [](const std::string& Token) {
        std::int32_t V = 0;
        // A token that is no number, or one outside 0 to MaxRecordNumber, counts as 0 and does not
        // fail the load.
        return ParseTextInteger(Token, V) && V >= 0 && V <= MaxRecordNumber ? V : 0;
    };
    std::string Token, Second;
    // Nodes are pairs of component and pad number up to the closing bracket: "0 5" is free pad 5,
    // "3 2" the second pad of the third component. A bracket in place of the second number ends
    // the list and drops the half pair.
    while (F.Token(Token) && Token != ")") {
        if (!F.Token(Second) || Second == ")")
            break;
        const std::int32_t ComponentNumber = Number(Token), PadNumber = Number(Second);
        TPad* Pad = nullptr;
        TComponent* Owner = nullptr;
        if (ComponentNumber == 0) {
            const auto It = FreePadByNumber.find(PadNumber);
            Pad = It == FreePadByNumber.end() ? nullptr : It->second;
        } else if (std::size_t(ComponentNumber) <= Components.size()) {
            TStagedComponent& RC = Components[std::size_t(ComponentNumber) - 1];
            Pad = AtNumber(RC.Pads, std::uint32_t(PadNumber));
            Owner = RC.Record;
        }
        // Called even when no pad was found. The order of these calls matters, because connections
        // name their nodes by position in RN.Nodes.
        AddNode(RN, Pad, Owner);
    }
    EndLine();
    F.SkipLine();
    while (F.Token(Token) && Token != "}") {
        // A connection has five tokens: two node numbers, flags, route key and routing code. The
        // loop condition took the first, and these are the other four; a closing brace among them
        // ends the list without keeping the partial connection.
        std::string Rest[4];
        bool Closed = false;
        for (std::string& R : Rest)
            if (!F.Token(R) || R == "}") {
                Closed = true;
                break;
            }
        if (Closed)
            break;
        std::int32_t Flags = 0, Key = 0, RoutedBy = 0;
        ParseTextInteger(Rest[1], Flags);
        ParseTextInteger(Rest[2], Key);
        ParseTextInteger(Rest[3], RoutedBy);
        TNode* Node1 = AtNumber(RN.Nodes, std::uint32_t(Number(Token)));
        TNode* Node2 = AtNumber(RN.Nodes, std::uint32_t(Number(Rest[0])));
        TConnection* C = nullptr;
        // C stays null when either node number finds no node.
        if (Node1 && Node2 && AllocConnectionRecord(C) && C) {
            C->Next = C->Prev = nullptr;
            C->Node1 = Node1;
            C->Node2 = Node2;
            C->Flags = static_cast<std::uint8_t>(Flags & 0xFF);
            C->RouteKey = static_cast<std::int16_t>(Key);
            C->Density = 0;
            C->RoutedBy = static_cast<TRoutedBy>(RoutedBy & 0xFF);
        }
        // A null entry is added too, so later connections keep their numbers: if the second of
        // three fails, the third still gets index 3.
        RN.Connections.push_back(C);
        if (C)
            C->Index = static_cast<std::int16_t>(std::min<std::size_t>(RN.Connections.size(), 32767));
    }
    EndLine();
    if (Version >= tv_210) {
        // RecordNumber limits the value to 0..16,000, so the cast to 16 bits loses nothing.
        RN.Source = static_cast<std::uint16_t>(RecordNumber(F.Int()));
        RN.Terminal = static_cast<std::uint16_t>(RecordNumber(F.Int()));
        N->Class = Version >= tv_220 ? static_cast<std::int16_t>(F.Int()) : 0;
        EndLine();
    } else {
        N->Class = 0;
    }
    N->Layer = MultiLayer;
    if (Version >= tv_230) {
        // A net's layer names its plane or the multi-layer; any other code keeps the default.
        const std::int32_t NetLayer = F.Int();
        if (IsBoardLayer(NetLayer))
            N->Layer = static_cast<TLayer>(NetLayer);
        if (Version >= tv_270) {
            N->Color = static_cast<TColorRef>(F.Int());
            const std::int32_t Plane = F.Int();
            N->PlaneConnection = static_cast<std::uint8_t>(Plane >= 0 && Plane <= 2 ? Plane : 0);
        }
        EndLine();
    }
    if (Nets.size() > std::size_t(MaxRecordNumber))
        Corrupt = true;
}

// Fills the load statistics, from the file's counts line or by a scan, and opens the progress
// display. The counts serve progress and the checks before loading; Read does not use them to
// decide how many records to take.
bool TTextReader::ReadCounts()
{
    TLoadStatistics& S = LoadStatistics;
    if (Version >= tv_11) {
        S = TLoadStatistics {};
        // The order of these pointers is the order of the fields on the line and must not be
        // changed.
        for (std::int32_t* Count : { &S.Connections, &S.Tracks, &S.Nodes, &S.Nets, &S.Arcs, &S.Vias, &S.Components,
                 &S.Fills, &S.Pads, &S.Strings })
            *Count = F.Int();
        EndLine();
        // Leaves before BeginProgress, so that Read sees the load as not started and calls no
        // EndProgress.
        if (F.Bad)
            return false;
    } else {
        SetStatusMessage("Scanning " + FileName + TextVersionLabel(tv_10));
        // Version 1.0 has no counts line, so a separate pass over the same bytes counts the
        // records. It uses its own source and leaves the cursor F at the start of the body.
        TTextSource Source { Bytes };
        CountTextBoardRecords(Source);
    }
    // Summed in 64 bits with negative counts taken as 0, then capped for the progress total: ten
    // counts of 2,000,000,000 would overflow 32 bits.
    std::int64_t Total = 0;
    for (std::int32_t Count :
        { S.Connections, S.Tracks, S.Nodes, S.Nets, S.Arcs, S.Vias, S.Components, S.Fills, S.Pads, S.Strings })
        Total += std::max(Count, 0);
    BeginProgress("Loading " + FileName + TextVersionLabel(Version), false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::int64_t>(Total, INT32_MAX)));
    if (!CheckRecordCounts(
            S.Connections, S.Tracks, S.Nodes, S.Nets, S.Arcs, S.Vias, S.Components, S.Fills, S.Pads, S.Strings))
        CheckMemoryBeforeLoad(EstimateLoadMemory(
            S.Connections, S.Nodes, S.Nets, S.Arcs, S.Components, S.Fills, S.Pads, S.Strings, S.Tracks, S.Vias));
    return true;
}

// Returns whether the board was handed over. ViewRestored becomes true only if a DEFAULTS block
// was staged as well.
bool TTextReader::Read(bool& ViewRestored)
{
    ViewRestored = false;
    ResetPollState();
    // Passes over the header line; the version was already given to the constructor.
    F.Line();
    bool Started = false;
    if (ReadCounts()) {
        Started = true;
        const TStagedTarget Free { &Tracks, &Arcs, &Fills, &Vias, &HeldFreePads, &Strings, false };
        while (!F.AtEnd() && !Stopped()) {
            const std::string Keyword = F.Line();
            if (ReadPrimitive(Keyword, Free))
                continue;
            // These keywords must match exactly, except NETDEF, which may stand anywhere in the
            // line and in any letter case. A line that matches nothing is passed over, and the
            // loop takes the next one.
            if (Keyword == "PG")
                ReadPolygon();
            else if (Upper(Keyword).find("NETDEF") != std::string::npos)
                ReadNet();
            else if (Keyword == "COMP")
                ReadComponent();
            else if (Keyword == "DEFAULTS") {
                // Starts from a copy of the current view and stages the result, so the open board
                // keeps its own view if the load fails later.
                TBoardViewState V = CurrentBoard->View;
                ReadTextDefaultsBlock(F, Version, FileName, V);
                View = V;
            } else if (Keyword == "OPTIONS") {
                TStagedOptions Read(*CurrentBoard);
                TBoard Copy = Read.Records();
                ReadTextOptionsBlock(F, Copy);
                // After a cursor error the options are not staged, and Damaged() below fails the
                // load anyway.
                if (!F.Bad)
                    Options = Read;
            }
        }
    }
    // Damage and a failed counts line are reported as corrupt data and turned into an abort, which
    // skips the hand-over below. An abort that came from elsewhere arrives with AbortRequested
    // already set and adds no such error.
    if (Damaged() || !Started) {
        SetIOResult(io_CorruptData);
        CheckIOResultIgnoreDenied();
        AbortRequested = true;
    }
    if (!AbortRequested) {
        // Runs once the whole file is read, when the nets and polygons that records refer to are
        // staged, and before the records leave staging.
        Resolve();
        // Asked before HandOver, since the staged view need not be there afterwards.
        const bool HaveView = View.has_value();
        HandOver();
        // Extents and owner links are rebuilt once the records belong to the board. Strings go
        // before components, so a component's extents are taken when those of its strings are
        // current.
        ForEachString([](TStringPrim* S) { UpdateStringExtents(S); });
        ForEachComponentString([](TStringPrim* S) { UpdateStringExtents(S); });
        ForEachComponent([](TComponent* C) { UpdateComponentExtents(C); });
        RebuildOwnerLinks();
        // The board now matches its file, so both change marks are cleared after the steps above.
        CurrentBoard->Modified = CurrentBoard->ModifiedSinceBackup = 0;
        ViewRestored = HaveView;
    }
    ClearIOResult();
    // Pairs with the BeginProgress in ReadCounts, which has run only when Started is true. This
    // also holds for a failed load.
    if (Started)
        EndProgress();
    return IsHandedOver();
}

} // namespace

// Without a current board or with an index outside 0..9 it requests an abort and reads nothing,
// because TTextReader uses CurrentBoard without a test of its own.
bool ReadTextBoardBytes(std::string_view Bytes, int VersionIndex, const std::string& FileName, bool& ViewRestored)
{
    ViewRestored = false;
    if (!CurrentBoard || VersionIndex < 0 || VersionIndex >= TextVersionCount) {
        AbortRequested = true;
        return false;
    }
    TTextReader Reader(Bytes, VersionIndex, FileName);
    return Reader.Read(ViewRestored);
}

// Bytes lives here until the reader has finished, as the reader keeps only a view of it. When the
// file cannot be read, the result is false and AbortRequested is not set here.
bool ReadTextBoardFile(const std::string& FileName, int VersionIndex, bool& ViewRestored)
{
    ViewRestored = false;
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxBoardFileBytes, Bytes))
        return false;
    return ReadTextBoardBytes(Bytes, VersionIndex, FileName, ViewRestored);
}

// Code that goes through BoardFormatHooks reaches these functions only after this has run. A
// second call stores the same pointers again.
void InstallTextBoardFormat()
{
    BoardFormatHooks.ReadText = ReadTextBoardFile;
    BoardFormatHooks.WriteText = WriteTextBoard;
    BoardFormatHooks.ExportText11 = ExportTextBoardV110;
}
