// The reader of the oldest binary board files.
#include "files/binary10_board_reader.h"

#include "files/binary_reader_state.h"
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/board_scaling.h"
#include "files/load_validation.h"
#include "files/staged_board.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/units.h"
#include "services/confirmations.h"
#include "services/services.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of the file per progress step. ReadBinary10Bytes derives the progress total from the same
// constant, so the meter and its total stay in agreement.
constexpr std::size_t ChunkSize = 2560;
constexpr std::size_t HeaderBytes = 11;

// A cursor over the file's bytes, which must outlive it because Data is only a view. Ended() turns
// true when a read asks for more than is left, not when the last byte has been taken, and it stays
// true from then on.
class TByteReader {
public:
    explicit TByteReader(std::string_view Data)
        : Data(Data)
    {
    }
    bool Ended() const { return Failed; }
    // Past the end this returns 0, which matches none of the record letters, so the loops over
    // kinds stop by themselves.
    std::uint8_t Byte()
    {
        if (Position >= Data.size()) {
            Failed = true;
            return 0;
        }
        Step();
        return static_cast<std::uint8_t>(Data[Position++]);
    }
    // The bytes of one record; a record cut short by the end of the file ends the read.
    bool Take(std::size_t N, std::string& Out)
    {
        // A short record leaves both Position and Out as they were.
        if (Position + N > Data.size()) {
            Failed = true;
            return false;
        }
        Out.assign(Data.substr(Position, N));
        Position += N;
        Step();
        return true;
    }
    // Clamps to the end instead of failing; the next read then reports that nothing is left.
    void Skip(std::size_t N) { Position = std::min(Data.size(), Position + N); }

private:
    // The meter steps once per chunk of the file read.
    void Step()
    {
        // A loop, because one record can cross a chunk boundary at any point. With 2560 bytes a
        // chunk, reaching position 2560 gives the first step and 5120 the second.
        while (Position / ChunkSize > Chunks) {
            ++Chunks;
            StepProgress();
        }
    }
    std::string_view Data;
    std::size_t Position = 0;
    std::size_t Chunks = 0;
    bool Failed = false;
};

// Low byte first and signed: the bytes 34 12 give 0x1234, and FF FF give -1. There is no bounds
// check, so At + 1 must lie inside the record the caller took.
std::int16_t Word(const std::string& R, std::size_t At)
{
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(R[At]) | (static_cast<std::uint8_t>(R[At + 1]) << 8));
}

// Gathers from the highest byte down in an unsigned value, so that no shift touches a sign bit: 78
// 56 34 12 gives 0x12345678.
std::int32_t Long(const std::string& R, std::size_t At)
{
    std::uint32_t V = 0;
    for (int I = 3; I >= 0; --I)
        V = (V << 8) | static_cast<std::uint8_t>(R[At + static_cast<std::size_t>(I)]);
    return static_cast<std::int32_t>(V);
}

// A length byte at At, then the characters. The length is cut to Max so that a damaged one does
// not run into the next field: a length of 40 with Max 32 gives 32 characters.
std::string Text(const std::string& R, std::size_t At, std::size_t Max)
{
    const std::size_t N = std::min<std::size_t>(static_cast<std::uint8_t>(R[At]), Max);
    return R.substr(At + 1, N);
}

// The first 12 bytes are laid out alike in the component and primitive records. The net number
// goes to Refs rather than to the primitive, because the nets come later in the file and there is
// no record to point at yet.
void Head(const std::string& R, TPrimitive& P, TReferenceNumbers& Refs)
{
    P.Index = Word(R, 0);
    P.Status = static_cast<TPrimitiveStatus>(Word(R, 2));
    Refs.Net = Long(R, 4);
    P.Layer = static_cast<TLayer>(Word(R, 8));
    P.LayerMask = static_cast<std::uint16_t>(Word(R, 10));
}

// Reads the records in file order with one kind byte ahead of each, and gathers them in the staged
// lists until HandOver. Coordinates and sizes stay in whole mils throughout; Read converts them
// all together at the end.
class TBinary10Reader : TStagedBoard {
public:
    TBinary10Reader(std::string_view Bytes, int Variant)
        : In(Bytes)
        , Variant(Variant)
    {
        NewestFirst = true;
    }

    bool Read(bool& ViewRestored)
    {
        In.Skip(HeaderBytes);
        // Has to come before the first component or net registers its number, so that numbers of
        // an earlier load cannot be matched.
        ResetRecordNumbering();
        std::uint8_t Kind = In.Byte();
        // Each section routine returns the kind byte that follows it, and that byte is offered to
        // the next section. The order is therefore fixed: a letter that comes too late matches
        // nothing further down and the reading stops there.
        while (Kind == 'c' && !Stop())
            Kind = Component();
        TOwnedLists Free;
        Kind = Run(Kind, 'x', [&] { return StringRecord(nullptr, &Free); });
        Kind = Run(Kind, 't', [&] { return TrackRecord(nullptr); });
        Kind = Run(Kind, 'f', [&] { return FillRecord(nullptr); });
        Kind = Run(Kind, 'a', [&] { return ArcRecord(nullptr); });
        Kind = Run(Kind, 'p', [&] { return PadRecord(nullptr); });
        Kind = Run(Kind, 'v', [&] { return ViaRecord(nullptr); });
        while (Kind == 'n' && !Stop())
            Kind = Net();
        // The view record is the last one read and goes straight to the board's settings, not
        // through the staged lists. ViewRestored stays false when its 66 bytes are not all there.
        if (Kind == '?' && !Stop()) {
            std::string R;
            if (In.Take(66, R)) {
                In.Byte();
                View(R);
                ViewRestored = true;
            }
        }
        // A file cut short or damaged still leaves what was read on the board, for the caller to discard.
        HandOver();
        // Only now are all records present: a track names its net by number, and that net was read
        // after it.
        ResolveAllReferences();
        RebuildOwnerLinks();
        // Scaling comes last and once. Everything stored before it has to be in mils, or it would
        // be multiplied a second time.
        ScaleBoard(MilToUnits(1.0));
        return !AbortRequested;
    }

private:
    bool Stop() const { return AbortRequested || In.Ended(); }

    // Reads records as long as the kind byte is the expected letter and returns the first byte
    // that is not. An absent section thus hands Kind on untouched. After a failed record it
    // returns 0, which no following section accepts.
    template <typename Proc>
    std::uint8_t Run(std::uint8_t Kind, char Expected, Proc Record)
    {
        while (Kind == static_cast<std::uint8_t>(Expected) && !Stop()) {
            if (!Record())
                return 0;
            Kind = In.Byte();
        }
        return Kind;
    }

    // Into the component's list at its head, or held for the board.
    template <typename T>
    void Place(T* Made, TComponent* Owner, T*& OwnerList, std::vector<T*>& Free)
    {
        // Insertion at the head reverses the file's order: records A, B, C end up as C, B, A.
        // OwnerList is a reference to the list's head itself, so the new head reaches the
        // component. Without an owner the record gets no links here and OwnerList is not touched.
        if (Owner) {
            Made->Next = OwnerList;
            Made->Prev = nullptr;
            if (OwnerList)
                OwnerList->Prev = Made;
            OwnerList = Made;
        } else {
            Free.push_back(Made);
        }
    }

    // A string has three possible places: the pointer Slot for a component's designator or
    // comment, the list in Into for a component's other strings, or the board's free strings when
    // there is no owner.
    bool StringRecord(TComponent* Owner, TOwnedLists* Into, TStringPrim** Slot = nullptr)
    {
        std::string R;
        if (!In.Take(64, R))
            return false;
        TStringPrim S;
        // The defaults go in first and the record's fields over them, so whatever this format does
        // not store keeps its default. The other record methods work the same way.
        CopyStringDefaults(&S);
        TReferenceNumbers Refs;
        Head(R, S, Refs);
        S.X1 = Word(R, 12);
        S.Y1 = Word(R, 14);
        S.X2 = Word(R, 16);
        S.Y2 = Word(R, 18);
        S.X = Word(R, 20);
        S.Y = Word(R, 22);
        S.Height = Word(R, 24);
        S.Font = Word(R, 26);
        S.Rotation = Word(R, 28);
        S.Mirrored = static_cast<std::uint8_t>(R[30]) ? 1 : 0;
        S.Text = Text(R, 31, 32);
        // In mils until the board is scaled: the stroke width follows the height in internal units.
        S.LineWidth = UnitsToWholeMil(StrokeWidthForHeight(MilToUnits(S.Height)));
        ValidateStringRecord(S, Owner);
        TStringPrim* Made = NewString(S);
        if (!Made)
            return false;
        // Set again on the finished record, so that the file's own index and status stand.
        Made->Index = S.Index;
        Made->Status = S.Status;
        // A slotted string is reached through the component's own pointer, so it must not be
        // linked into a string list as well.
        if (Slot) {
            *Slot = Made;
            return true;
        }
        Place(Made, Owner, Into ? Into->Strings : Scratch.Strings, Strings);
        return true;
    }

    bool TrackRecord(TComponent* Owner)
    {
        std::string R;
        if (!In.Take(27, R))
            return false;
        TTrack T;
        CopyTrackDefaults(&T);
        TReferenceNumbers Refs;
        Head(R, T, Refs);
        T.X1 = Word(R, 12);
        T.Y1 = Word(R, 14);
        T.X2 = Word(R, 16);
        T.Y2 = Word(R, 18);
        T.Width = Word(R, 20);
        Refs.RouteConnection = Long(R, 22);
        T.PlacedMark = static_cast<std::uint8_t>(R[26]);
        ValidateTrackRecord(T, Owner);
        TTrack* Made = NewTrack(T);
        // The 27 bytes are already taken, so true keeps the reader in step with the next kind
        // byte; false would end the section.
        if (!Made)
            return true; // a track of no length is dropped
        Made->Index = T.Index;
        Made->Status = T.Status;
        Made->Layer = T.Layer;
        HoldReferenceNumbers(Made, Refs);
        // Scratch.Tracks only gives the reference parameter something to bind to when there is no
        // owner; Place then uses the vector.
        Place(Made, Owner, Owner ? Owner->TrackList : Scratch.Tracks, Tracks);
        return true;
    }

    bool FillRecord(TComponent* Owner)
    {
        std::string R;
        if (!In.Take(20, R))
            return false;
        TFill F;
        CopyFillDefaults(&F);
        TReferenceNumbers Refs;
        Head(R, F, Refs);
        F.X1 = Word(R, 12);
        F.Y1 = Word(R, 14);
        F.X2 = Word(R, 16);
        F.Y2 = Word(R, 18);
        ValidateFillRecord(F, Owner);
        TFill* Made = NewFill(F);
        // A fill that was not made is passed over like a track, and the records after it are still
        // read.
        if (!Made)
            return true;
        Made->Index = F.Index;
        Made->Status = F.Status;
        HoldReferenceNumbers(Made, Refs);
        Place(Made, Owner, Owner ? Owner->FillList : Scratch.Fills, Fills);
        return true;
    }

    bool ArcRecord(TComponent* Owner)
    {
        std::string R;
        if (!In.Take(36, R))
            return false;
        TArc A;
        CopyArcDefaults(&A);
        TReferenceNumbers Refs;
        Head(R, A, Refs);
        A.CenterX = Word(R, 12);
        A.CenterY = Word(R, 14);
        A.Radius = Word(R, 16);
        A.StartAngle = Word(R, 18);
        A.EndAngle = Word(R, 20);
        A.StartX = Word(R, 22);
        A.StartY = Word(R, 24);
        A.EndX = Word(R, 26);
        A.EndY = Word(R, 28);
        A.Width = Word(R, 30);
        Refs.RouteConnection = Long(R, 32);
        ValidateArcRecord(A, Owner);
        TArc* Made = NewArc(A);
        // Unlike a track or a fill, an arc that cannot be made ends its section with kind 0.
        if (!Made)
            return false;
        Made->Index = A.Index;
        Made->Status = A.Status;
        HoldReferenceNumbers(Made, Refs);
        Place(Made, Owner, Owner ? Owner->ArcList : Scratch.Arcs, Arcs);
        return true;
    }

    bool ViaRecord(TComponent* Owner)
    {
        std::string R;
        if (!In.Take(26, R))
            return false;
        TVia V;
        CopyViaDefaults(&V);
        TReferenceNumbers Refs;
        Head(R, V, Refs);
        V.X = Word(R, 12);
        V.Y = Word(R, 14);
        // Vias have a single diameter here, and the layer pair is taken as the raw byte;
        // ValidateViaRecord sees both before the via is made.
        V.Diameter = Word(R, 16);
        V.HoleSize = Word(R, 18);
        V.PlacedMark = static_cast<std::uint8_t>(R[20]);
        V.LayerPair = static_cast<std::uint8_t>(R[21]);
        Refs.RouteConnection = Long(R, 22);
        // Whole mils, so that the scaling at the end gives the defaults back.
        V.SolderMaskExpansion = UnitsToWholeMil(V.SolderMaskExpansion);
        V.PlaneClearance = UnitsToWholeMil(V.PlaneClearance);
        ValidateViaRecord(V, Owner);
        TVia* Made = NewVia(V);
        if (!Made)
            return false;
        Made->Index = V.Index;
        Made->Status = V.Status;
        HoldReferenceNumbers(Made, Refs);
        Place(Made, Owner, Owner ? Owner->ViaList : Scratch.Vias, Vias);
        return true;
    }

    bool PadRecord(TComponent* Owner)
    {
        std::string R;
        if (!In.Take(30, R))
            return false;
        TPad P;
        CopyPadDefaults(&P);
        TReferenceNumbers Refs;
        Head(R, P, Refs);
        P.X = Word(R, 12);
        P.Y = Word(R, 14);
        // The record holds one size and one shape for the whole pad, so all three layer sets get
        // the same: 60 by 50 becomes 60 by 50 on top, middle and bottom.
        P.TopXSize = P.MidXSize = P.BottomXSize = Word(R, 16);
        P.TopYSize = P.MidYSize = P.BottomYSize = Word(R, 18);
        P.HoleSize = Word(R, 20);
        P.TopShape = P.MidShape = P.BottomShape = Word(R, 22);
        P.PlaneConnection = static_cast<std::uint8_t>(R[24]);
        P.Designator = Text(R, 25, PadDesignatorMax);
        // The record has no bytes for these five, so they still hold the defaults in internal
        // units and must go to mils before the common scaling.
        P.SolderMaskExpansion = UnitsToWholeMil(P.SolderMaskExpansion);
        P.PasteMaskExpansion = UnitsToWholeMil(P.PasteMaskExpansion);
        P.ReliefWidth = UnitsToWholeMil(P.ReliefWidth);
        P.ReliefGap = UnitsToWholeMil(P.ReliefGap);
        P.PlaneClearance = UnitsToWholeMil(P.PlaneClearance);
        ValidatePadRecord(P, Owner);
        TPad* Made = NewPad(P);
        if (!Made)
            return false;
        Made->Index = P.Index;
        Made->Status = P.Status;
        HoldReferenceNumbers(Made, Refs);
        // A component's pad is linked into its list, while a loose one goes through HoldLoosePad
        // instead of Place. HeldFreePads is passed only to complete the call.
        if (Owner) {
            Place(Made, Owner, Owner->PadList, HeldFreePads);
        } else {
            HoldLoosePad(Made);
        }
        return true;
    }

    // Reads the fixed record, the two strings, and then the parts in the order a, f, p, x, t, v,
    // which differs from the order of the free primitives. It returns the kind byte after the
    // group's end byte, or 0 when the record is short or no component could be made.
    std::uint8_t Component()
    {
        const std::size_t Size = Variant == 1 ? 82 : 84;
        std::string R;
        if (!In.Take(Size, R))
            return 0;
        const std::size_t Shift = Variant == 1 ? 0 : 2; // the longer pattern moves what follows it
        TComponent C;
        CopyComponentDefaults(&C);
        TReferenceNumbers Refs;
        Head(R, C, Refs);
        C.Pattern = Text(R, 20, Variant == 1 ? 10 : 12);
        // For variant 1 the pattern's length byte is at 20 and its characters at 21 to 30, so this
        // flag is at 31. For variant 2 the characters run to 32 and the flag is at 33.
        C.DesignatorShown = static_cast<std::uint8_t>(R[31 + Shift]);
        C.CommentShown = static_cast<std::uint8_t>(R[32 + Shift]);
        C.RefX = Word(R, 33 + Shift);
        C.RefY = Word(R, 35 + Shift);
        C.X1 = Word(R, 37 + Shift);
        C.Y1 = Word(R, 39 + Shift);
        C.X2 = Word(R, 41 + Shift);
        C.Y2 = Word(R, 43 + Shift);
        // The file stores a lock flag, while the component keeps the opposite, Unlocked.
        const bool Locked = R[69 + Shift] != 0;
        TComponent* Made = NewComponent(C);
        if (!Made)
            return 0;
        Made->Index = C.Index;
        Made->Status = C.Status;
        Made->Layer = C.Layer;
        Made->RefX = C.RefX;
        Made->RefY = C.RefY;
        Made->Unlocked = Locked ? 0 : 1;
        Made->PlacerGroup = Word(R, 78 + Shift);
        Made->PlacerMark = Word(R, 80 + Shift);
        // Staged before its parts are read, so that a group cut short still leaves the component
        // and the parts already linked to it for HandOver.
        Components.push_back(TStagedComponent {});
        Components.back().Record = Made;
        RegisterRecordNumber(Made);
        // The kind bytes before the two strings are passed over, since position tells them apart:
        // the designator comes first, then the comment.
        In.Byte();
        StringRecord(Made, nullptr, &Made->DesignatorString);
        In.Byte();
        StringRecord(Made, nullptr, &Made->CommentString);
        TOwnedLists Own;
        std::uint8_t Kind = In.Byte();
        Kind = Run(Kind, 'a', [&] { return ArcRecord(Made); });
        Kind = Run(Kind, 'f', [&] { return FillRecord(Made); });
        Kind = Run(Kind, 'p', [&] { return PadRecord(Made); });
        Kind = Run(Kind, 'x', [&] { return StringRecord(Made, &Own); });
        Kind = Run(Kind, 't', [&] { return TrackRecord(Made); });
        Kind = Run(Kind, 'v', [&] { return ViaRecord(Made); });
        // The strings were collected in Own and are attached before SetComponentOwnership runs, so
        // that it finds them in the component's list along with the other parts.
        Made->StringList = Own.Strings;
        SetComponentOwnership(Made);
        // Kind is the group's end byte.
        return In.Byte();
    }

    // A net has its own layout and does not go through Head. Its 'd' records (nodes) come first,
    // then its 'k' records (connections). There is no end byte, so the first other kind byte is
    // returned as the start of the next section.
    std::uint8_t Net()
    {
        std::string R;
        if (!In.Take(37, R))
            return 0;
        TNet* N = NewNet();
        if (!N)
            return 0;
        Nets.push_back(TStagedNet {});
        // This reference holds because nothing is added to Nets until the method returns.
        TStagedNet& Staged = Nets.back();
        Staged.Record = N;
        N->Index = Word(R, 0);
        N->Name = Text(R, 10, NetNameMax);
        N->TrackWidth = Word(R, 31);
        N->ViaDiameter = Word(R, 33);
        // Out-of-range bytes are replaced instead of ending the load: an unknown topology becomes
        // nt_Shortest, and a priority of 7 becomes 2.
        N->Topology = static_cast<std::uint8_t>(R[35]) <= nt_Manual ? static_cast<std::uint8_t>(R[35]) : nt_Shortest;
        N->Priority = static_cast<std::uint8_t>(R[36]) <= 4 ? static_cast<std::uint8_t>(R[36]) : 2;
        N->Layer = MultiLayer;
        RegisterNetNumber(N);
        std::uint8_t Kind = In.Byte();
        while (Kind == 'd' && !Stop()) {
            std::string D;
            if (!In.Take(10, D))
                return 0;
            TNode* Node = NewNode();
            // Without a node the ten bytes are still used up, so the next kind byte is read from
            // the right place. The connections below follow the same rule.
            if (Node) {
                Staged.Nodes.push_back(Node);
                Node->Index = Word(D, 0);
                ResolveNodeRefs(Node, Long(D, 2), Long(D, 6));
            }
            Kind = In.Byte();
        }
        while (Kind == 'k' && !Stop()) {
            std::string K;
            if (!In.Take(16, K))
                return 0;
            TConnection* Conn = NewConnection();
            if (Conn) {
                Staged.Connections.push_back(Conn);
                Conn->Index = Word(K, 0);
                Conn->RouteKey = Word(K, 10);
                Conn->Density = Word(K, 12);
                Conn->Flags = static_cast<std::uint8_t>(K[14]);
                Conn->RoutedBy = static_cast<std::uint8_t>(K[15]);
                ResolveConnectionRefs(Conn, Long(K, 2), Long(K, 6));
            }
            Kind = In.Byte();
        }
        return Kind;
    }

    void View(const std::string& R)
    {
        SetBoardOrigin(Word(R, 0), Word(R, 2));
        SetBoardViewCenterX(Word(R, 4));
        SetBoardViewCenterY(Word(R, 6));
        SetSnapGridImperial(R[9] != 0);
        SetVisibleGrid2Imperial(R[10] != 0);
        SetVisibleGrid1Imperial(R[11] != 0);
        SetVisibleGrid2(Word(R, 12));
        SetVisibleGrid1(Word(R, 14));
        SetComponentGrid(Word(R, 16));
        SetSnapGrid(Word(R, 18));
        // Slot 1 is at byte 24. The record's last byte is 65, so LastDisplaySlot must not exceed
        // 42.
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
            SetLayerVisible(Slot, R[23 + static_cast<std::size_t>(Slot)] != 0);
    }

    TByteReader In;
    int Variant;
    TOwnedLists Scratch;
};

} // namespace

// Needs a current board. Any Variant other than 2 is read as 1.
bool ReadBinary10Bytes(std::string_view Bytes, int Variant, bool& ViewRestored)
{
    ViewRestored = false;
    if (!CurrentBoard)
        return false;
    // The extra step covers the last, partly filled chunk: 6000 bytes give 2 + 1 = 3 steps.
    SetProgressTotal(static_cast<std::int32_t>(Bytes.size() / ChunkSize + 1));
    TBinary10Reader Reader(Bytes, Variant == 2 ? 2 : 1);
    const bool Ok = Reader.Read(ViewRestored);
    // The number tables are released before the result is looked at, so a failed load frees them
    // too.
    FreeRecordNumbering();
    if (!Ok)
        return false;
    // The component records carry no rotation, so it can only be worked out afterwards, and only
    // if the user agrees and there are components.
    if (GetBoardComponentList() && ConfirmRecalculateRotations())
        RecalculateAllRotations();
    // Comes last, so that neither the load nor the rotation pass leaves the board marked as
    // modified.
    ClearBoardModified();
    return true;
}

bool ReadBinary10Board(const std::string& FileName, int Variant, bool& ViewRestored)
{
    ViewRestored = false;
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxOlderBoardFileBytes, Bytes))
        return false;
    // Asks for a fifth more than the file's size: 1,000,000 bytes give 1,200,000. A refusal comes
    // back through AbortRequested, which is why that is tested next.
    CheckMemoryBeforeLoad(static_cast<std::int64_t>(Bytes.size() * 12 / 10));
    if (AbortRequested)
        return false;
    BeginProgress("Loading " + FileName + " (Binary 1.0)", false);
    const bool Ok = ReadBinary10Bytes(Bytes, Variant, ViewRestored);
    EndProgress();
    return Ok;
}

void InstallBinary10BoardFormat()
{
    BoardFormatHooks.ReadBinary10 = ReadBinary10Board;
}
