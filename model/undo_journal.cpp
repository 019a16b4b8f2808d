// The undo journal: groups, the redo fold, the recorders and the ownership of unlinked records.
#include "model/undo_journal.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/placement_snapshot.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/track_window_index.h"
#include "services/services.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

// Edits to the current board are kept as a chain of named groups, newest at the head, whose
// changes can be replayed in either direction. BeginUndoGroup opens a group and must come first,
// since a recorder that finds no group records nothing. The recorders reduce to Append, which puts
// a change at the end of the head group's block; the WithUndo functions also make the edit itself.
// The journal holds plain pointers to records, so a deleted record stays alive until FreeChain
// drops the last chain that could bring it back. RecordingSwitch decides whether the two
// routed-marking functions at the end record anything.
bool RecordingSwitch = false;

namespace {

// Fields are compared and applied in 32 bits with wrap-around, never with signed overflow.
std::int32_t WrapDelta(std::int32_t New, std::int32_t Old)
{
    // Unsigned arithmetic wraps by definition: New = -2147483648 and Old = 1 give 2147483647, and
    // adding that to Old with the same wrap gives New again.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(New) - static_cast<std::uint32_t>(Old));
}

// The group that records take: the head of the undo journal. A head that has been replayed (its block
// is read backwards) or whose block another group shares cannot take a forward change at its end, so
// a fresh group of the same name takes it.
TUndoGroup* RecordingGroup()
{
    if (!CurrentBoard)
        return nullptr;
    TUndoGroup* Head = CurrentBoard->UndoList;
    if (!Head)
        return nullptr;
    // BeginUndoGroup gives an original and its inverted copy one block. A change added through one
    // of them would also turn up in the other, which reads the block the other way.
    const bool Shared = Head->Changes && Head->Changes.use_count() > 1;
    if (Head->Inverted || Shared) {
        if (IsUndoGroupEmpty(Head) && !Shared) {
            Head->Inverted = false;
            return Head;
        }
        auto* Fresh = new TUndoGroup;
        Fresh->Name = Head->Name;
        Fresh->Next = Head;
        CurrentBoard->UndoList = Fresh;
        Head = Fresh;
    }
    // The block is made at the first change, not when the group opens, so a group in which nothing
    // was recorded has no block and counts as empty.
    if (!Head->Changes)
        Head->Changes = std::make_shared<TUndoChangeBlock>();
    return Head;
}

// Every recorder ends here. Null means nothing was recorded: a needed object is missing, no board
// or group is there, or memory ran out. Callers fill in the returned change at once, before
// another append. NeedsObject is false for transforms, which may come without an object, and for
// connection ends, whose object is set afterwards.
TUndoChange* Append(TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, bool NeedsObject = true)
{
    if (NeedsObject && !Obj)
        return nullptr;
    // A new group, a new block and the growth of the block can each throw. The failure is reported
    // and turned into a null result, so a recorder never throws bad_alloc into the middle of an
    // edit.
    try {
        TUndoGroup* Group = RecordingGroup();
        if (!Group)
            return nullptr;
        TUndoChange& C = Group->Changes->Changes.emplace_back();
        C.Obj = Obj;
        C.ObjectKind = Kind;
        C.ChangeKind = ChangeKind;
        return &C;
    } catch (const std::bad_alloc&) {
        ModelOutOfMemory();
        return nullptr;
    }
}

// Keeps the difference, not the two values: a width going from 10 to 25 is stored as DX = 15, to
// be added one way and subtracted the other. Equal values append nothing, so false means "nothing
// recorded" and not necessarily a failure.
bool AppendDelta(
    TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, std::int32_t New, std::int32_t Old)
{
    if (New == Old)
        return false;
    TUndoChange* C = Append(Kind, Obj, ChangeKind);
    if (!C)
        return false;
    C->DX = WrapDelta(New, Old);
    return true;
}

// Both axes share one change, so a move is a single step of the replay. From (100, 200) to (130,
// 200) gives DX = 30 and DY = 0; only a move of nothing on both axes is dropped.
bool AppendMove(TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, TCoord NewX, TCoord OldX,
    TCoord NewY, TCoord OldY)
{
    if (NewX == OldX && NewY == OldY)
        return false;
    TUndoChange* C = Append(Kind, Obj, ChangeKind);
    if (!C)
        return false;
    C->DX = WrapDelta(NewX, OldX);
    C->DY = WrapDelta(NewY, OldY);
    return true;
}

// Both absolute angles are kept beside the delta, because a floating-point difference added back
// to the old angle need not give the new one exactly. A mirror flag makes the change worth
// recording even when the two angles are equal.
bool AppendAngle(TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, double New, double Old,
    std::uint8_t Mirror = 0)
{
    if (New == Old && !Mirror)
        return false;
    TUndoChange* C = Append(Kind, Obj, ChangeKind);
    if (!C)
        return false;
    C->AngleDelta = New - Old;
    C->NewAngle = New;
    C->OldAngle = Old;
    C->Mask = Mirror;
    return true;
}

// The mask holds the bits that differ: 5 against 4 gives 1. Applying an XOR twice restores the
// byte, so one mask serves both directions.
bool AppendMask(TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, std::uint8_t New, std::uint8_t Old)
{
    if (New == Old)
        return false;
    TUndoChange* C = Append(Kind, Obj, ChangeKind);
    if (!C)
        return false;
    C->Mask = static_cast<std::uint8_t>(New ^ Old);
    return true;
}

// A pointer has no useful difference, so both sides are kept. Either may be null, as when an
// object gains its first net or loses its net. These are plain pointers that own nothing;
// UndoGroupsReferTo looks at both of them.
bool AppendRef(
    TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, TRecordLinks* New, TRecordLinks* Old)
{
    if (New == Old)
        return false;
    TUndoChange* C = Append(Kind, Obj, ChangeKind);
    if (!C)
        return false;
    C->NewRef = New;
    C->OldRef = Old;
    return true;
}

// True with Payload left untouched means that the change was appended but its payload could not be
// allocated. Callers therefore start with a null Payload and test it before writing through it.
bool AppendWithPayload(
    TUndoObjectKind Kind, TRecordLinks* Obj, TUndoChangeKind ChangeKind, bool NeedsObject, TUndoPayload*& Payload)
{
    TUndoChange* C = Append(Kind, Obj, ChangeKind, NeedsObject);
    if (!C)
        return false;
    try {
        C->Payload = std::make_unique<TUndoPayload>();
    } catch (const std::bad_alloc&) {
        ModelOutOfMemory();
        // The change stays without its payload; the replay then does nothing for it.
        return true;
    }
    Payload = C->Payload.get();
    return true;
}

// Whether the journal holds a record unlinked: the first insertion or deletion that the next replay of
// either journal would perform on it tells, since that replay acts on the board as it is now.
enum class TLinkState : std::uint8_t { OnBoard, Unlinked };

struct THeldRecord {
    TUndoObjectKind Kind;
    TLinkState State;
};

using THeldRecords = std::unordered_map<TRecordLinks*, THeldRecord>;

// Held gets one entry per record that the chain inserts or deletes; Seen, when given, gets every
// record a change is made on, even if it was only moved. FreeChain needs both: the first to find
// what is off the board, the second to see what the other journal still uses.
void CollectLinkStates(TUndoGroup* Head, THeldRecords& Held, std::unordered_set<TRecordLinks*>* Seen)
{
    for (TUndoGroup* G = Head; G; G = G->Next)
        ForEachUndoStepChange(G, [&](TUndoChange& C, bool Inverse) {
            // The object of a connection end is the link inside the change's own payload, not a
            // record of the board. Treated as one, it would end up among the records to be freed.
            if (!C.Obj || C.ObjectKind == uo_ConnectionEnd)
                return;
            if (Seen)
                Seen->insert(C.Obj);
            if (C.ChangeKind != uc_Inserted && C.ChangeKind != uc_Deleted)
                return;
            // A deletion read backwards is an insertion, and what is about to be inserted must be
            // off the board now, hence Unlinked. An insertion read backwards is a deletion, so
            // that record is on the board.
            const TUndoChangeKind Step = Inverse ? OppositeUndoChangeKind(C.ChangeKind) : C.ChangeKind;
            // The first entry wins, since try_emplace leaves an existing one alone. For a track
            // inserted in an old group and deleted in the newest, the deletion is met first and
            // the track counts as Unlinked, whatever the older insertion says.
            Held.try_emplace(
                C.Obj, THeldRecord { C.ObjectKind, Step == uc_Inserted ? TLinkState::Unlinked : TLinkState::OnBoard });
        });
}

// The kind stored with the change picks the cast, so a record journalled under the wrong kind
// would be freed as another type. Components and nets take their contents with them; kinds that
// stand for no record of their own fall through to the default and free nothing.
void FreeHeldRecord(TRecordLinks* Obj, TUndoObjectKind Kind)
{
    switch (Kind) {
    case uo_Pad:
        FreePad(static_cast<TPad*>(Obj));
        break;
    case uo_Track:
        FreeTrack(static_cast<TTrack*>(Obj));
        break;
    case uo_Via:
        FreeVia(static_cast<TVia*>(Obj));
        break;
    case uo_String:
        FreeString(static_cast<TStringPrim*>(Obj));
        break;
    case uo_Fill:
        FreeFill(static_cast<TFill*>(Obj));
        break;
    case uo_Arc:
        FreeArc(static_cast<TArc*>(Obj));
        break;
    case uo_Component:
        FreeComponentWithContents(static_cast<TComponent*>(Obj));
        break;
    case uo_Connection:
        FreeConnection(static_cast<TConnection*>(Obj));
        break;
    case uo_Node:
        FreeNode(static_cast<TNode*>(Obj));
        break;
    case uo_Net:
        FreeNetWithContents(static_cast<TNet*>(Obj));
        break;
    case uo_Polygon:
        FreePolygon(static_cast<TPolygon*>(Obj));
        break;
    default:
        break;
    }
}

// The records that go when Obj is freed: it and, for a component or a net, what it holds.
void AddFreedRecords(TRecordLinks* Obj, TUndoObjectKind Kind, std::unordered_set<const void*>& Going)
{
    Going.insert(Obj);
    const auto Add = [&](TRecordLinks* R) { Going.insert(R); };
    if (Kind == uo_Component) {
        auto* C = static_cast<TComponent*>(Obj);
        ForEachPrimitiveOfComponent(C, Add, Add, Add, Add, Add, Add);
        // Either string may be null; FreeChain takes the null entry out of the set again before
        // using it.
        Going.insert(C->DesignatorString);
        Going.insert(C->CommentString);
    } else if (Kind == uo_Net) {
        auto* N = static_cast<TNet*>(Obj);
        for (TRecordLinks* R = N->NodeList; R; R = R->Next)
            Going.insert(R);
        for (TRecordLinks* R = N->ConnectionList; R; R = R->Next)
            Going.insert(R);
    }
}

// Whatever on the board still names a record about to be freed names nothing instead, so that no later
// save, edit or dialog reads freed memory. The edits that unlink records clear these as they go; this
// catches what one of them missed.
void DetachBoardFrom(const std::unordered_set<const void*>& Going)
{
    if (!CurrentBoard || Going.empty())
        return;
    // Takes a pointer field of any record type by reference and clears it in place if its target
    // is about to go. Only addresses are compared; the target is not read.
    const auto Drop = [&Going](auto*& Ref) {
        if (Ref && Going.count(Ref))
            Ref = nullptr;
    };
    // A pending abort must not cut the walks short.
    const bool Abort = AbortRequested;
    AbortRequested = false;
    const auto Track = [&](TTrack* T) {
        Drop(T->Net);
        Drop(T->RouteConnection);
        Drop(T->Polygon);
    };
    const auto Via = [&](TVia* V) {
        Drop(V->Net);
        Drop(V->RouteConnection);
    };
    const auto Pad = [&](TPad* P) {
        Drop(P->Net);
        Drop(P->VirtualNode);
    };
    const auto Arc = [&](TArc* A) {
        Drop(A->Net);
        Drop(A->RouteConnection);
        Drop(A->Polygon);
    };
    const auto Fill = [&](TFill* F) {
        Drop(F->Net);
        Drop(F->Polygon);
    };
    const auto String = [&](TStringPrim* S) { Drop(S->Net); };
    ForEachTrack(Track);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachString(String);
    ForEachPolygon([&](TPolygon* G) { Drop(G->Net); });
    // The same lambdas serve the primitives inside components. Meeting a record twice changes
    // nothing more, as a dropped reference is already null.
    ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via); });
    ForEachNet([&](TNet* N) {
        Drop(N->SourceNode);
        Drop(N->TerminalNode);
        // Nodes and connections are reached through the net that lists them, so their links to
        // components, pads and nodes are cleared here and not by the walks above.
        for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next)) {
            Drop(D->Component);
            Drop(D->Pad);
        }
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            Drop(C->Node1);
            Drop(C->Node2);
        }
    });
    // The flag goes back to what it was, so a command that was being aborted still sees the
    // request.
    AbortRequested = Abort;
}

// Frees the chain Head, which has been taken out of its journal; Other is the journal that stays. The
// unlinked records that only the chain could bring back go with it.
void FreeChain(TUndoGroup* Head, TUndoGroup* Other)
{
    // The states must be gathered before the groups are deleted, because they are worked out from
    // the changes that go with them.
    THeldRecords Held;
    std::unordered_set<TRecordLinks*> InChain;
    CollectLinkStates(Head, Held, &InChain);
    // A record the other journal still refers to may come back through it; it is freed with that one.
    THeldRecords OtherHeld;
    std::unordered_set<TRecordLinks*> InOther;
    CollectLinkStates(Other, OtherHeld, &InOther);
    // Deleting a group releases its hold on the block, not necessarily the block: one that is
    // shared with a group of the other journal lives on, payloads included.
    while (Head) {
        TUndoGroup* Next = Head->Next;
        delete Head;
        Head = Next;
    }
    // A record is freed only if it is off the board and no change of the other journal is made on
    // it. One that is on the board belongs to the board and stays, even when this chain was what
    // inserted it.
    const auto Freed = [&](TRecordLinks* Obj, const THeldRecord& Record) {
        return Record.State == TLinkState::Unlinked && !InOther.count(Obj);
    };
    std::unordered_set<const void*> Going;
    // The whole set is worked out before anything is freed, since listing the contents of a
    // component or net reads the record itself.
    for (auto& [Obj, Record] : Held)
        if (Freed(Obj, Record))
            AddFreedRecords(Obj, Record.Kind, Going);
    Going.erase(nullptr);
    // Must come before the frees below: afterwards the board would hold pointers to freed memory,
    // and the walks would follow them.
    DetachBoardFrom(Going);
    // Records owned by others are freed after the records they own (pads and nodes before the
    // components and nets), and every record once.
    for (TUndoObjectKind Pass : { uo_Pad, uo_Track, uo_Via, uo_String, uo_Fill, uo_Arc, uo_Polygon, uo_Node,
             uo_Connection, uo_Component, uo_Net })
        for (auto& [Obj, Record] : Held)
            if (Record.Kind == Pass && Freed(Obj, Record))
                FreeHeldRecord(Obj, Record.Kind);
}

} // namespace

// Only kinds that name a direction come in pairs. The others return themselves, because their
// direction lies in the stored data (a delta, two references) or because the operation undoes
// itself, like a swap or an XOR mask.
TUndoChangeKind OppositeUndoChangeKind(TUndoChangeKind Kind)
{
    switch (Kind) {
    case uc_Inserted:
        return uc_Deleted;
    case uc_Deleted:
        return uc_Inserted;
    case uc_Selected:
        return uc_Deselected;
    case uc_Deselected:
        return uc_Selected;
    case uc_MarkerSet:
        return uc_MarkerCleared;
    case uc_MarkerCleared:
        return uc_MarkerSet;
    default:
        return Kind;
    }
}

// Looks further than the objects of the changes: references on both sides, connection end links,
// placement snapshots and the net of a kept polygon state also count. Use it before freeing a
// record, as any of these would be left pointing at freed memory.
bool UndoGroupsReferTo(const TUndoGroup* Head, std::initializer_list<const TRecordLinks*> Records)
{
    // Null never matches, so a change with an empty reference is not taken for a mention of a null
    // passed in Records.
    const auto Named
        = [&Records](const void* R) { return R && std::find(Records.begin(), Records.end(), R) != Records.end(); };
    const auto InPlacement = [&Named](const std::shared_ptr<const TPlacementSnapshot>& P) {
        return P && std::any_of(P->Objects.begin(), P->Objects.end(), [&Named](const TPlacementSnapshot::TObject& O) {
            return Named(O.Obj);
        });
    };
    for (const TUndoGroup* G = Head; G; G = G->Next) {
        if (!G->Changes)
            continue;
        for (const TUndoChange& C : G->Changes->Changes) {
            if (Named(C.Obj) || Named(C.NewRef) || Named(C.OldRef))
                return true;
            if (!C.Payload)
                continue;
            const TUndoPayload& P = *C.Payload;
            const TConnectionEndLink& L = P.EndLink;
            if (Named(L.Conn) || Named(L.Node) || Named(L.Pad) || InPlacement(P.PlacedBefore)
                || InPlacement(P.PlacedAfter) || (P.PolygonState && Named(P.PolygonState->Net)))
                return true;
        }
    }
    return false;
}

// Visits the records that only the journals still hold, each once although both journals may name
// it. The undo journal is read first and its answer stands. The order of the visits is that of a
// hash map, so callers must not rely on it.
void ForEachRecordHeldOffBoard(const std::function<void(TUndoObjectKind, TRecordLinks*)>& Visit)
{
    if (!CurrentBoard)
        return;
    THeldRecords Held;
    CollectLinkStates(CurrentBoard->UndoList, Held, nullptr);
    CollectLinkStates(CurrentBoard->RedoList, Held, nullptr);
    for (const auto& [Obj, Record] : Held)
        if (Record.State == TLinkState::Unlinked)
            Visit(Record.Kind, Obj);
}

void BeginUndoGroup(const std::string& Name)
{
    if (!CurrentBoard)
        return;
    TBoard& B = *CurrentBoard;
    try {
        // The fold: R1 .. Rn, then their re-inverted copies Rn' .. R1', then the undo journal. A copy shares
        // its original's changes and only reads them the other way, so a fold never copies a change.
        if (B.RedoList) {
            TUndoGroup* Undo = B.UndoList;
            // With redo R1, R2 and undo U, the copies are stacked in turn on U, giving R2', R1',
            // U. Hooking R2 to them yields R1, R2, R2', R1', U, so stepping back from the new head
            // passes through the undone steps and out again, and none of them is lost.
            for (TUndoGroup* R = B.RedoList; R; R = R->Next) {
                auto* Copy = new TUndoGroup;
                Copy->Name = R->Name;
                // Sharing raises the use count of a block to at least two, which is the sign by
                // which RecordingGroup refuses to append to either group.
                Copy->Changes = R->Changes;
                Copy->Inverted = !R->Inverted;
                Copy->Next = Undo;
                Undo = Copy;
            }
            // The tail is joined only after the copying loop has ended. Joined earlier, that loop
            // would run on into the copies it was making.
            TUndoGroup* Last = B.RedoList;
            while (Last->Next)
                Last = Last->Next;
            Last->Next = Undo;
            B.UndoList = B.RedoList;
            B.RedoList = nullptr;
        }
        TUndoGroup* Head = B.UndoList;
        // An empty head is taken over instead of being covered, so a command that recorded nothing
        // leaves no blank step in the journal.
        if (!Head || !IsUndoGroupEmpty(Head)) {
            Head = new TUndoGroup;
            Head->Next = B.UndoList;
            B.UndoList = Head;
        }
        // Also drops a block that is there but empty; RecordingGroup makes a new one when the
        // first change arrives.
        Head->Changes.reset();
        Head->Inverted = false;
        Head->Name = Name.substr(0, UndoGroupNameMax);
    } catch (const std::bad_alloc&) {
        ModelOutOfMemory();
    }
}

void ClearUndoList()
{
    if (!CurrentBoard)
        return;
    TUndoGroup* Head = CurrentBoard->UndoList;
    // The chain leaves the board before it is freed, as FreeChain expects, and the redo journal is
    // passed as the one that stays and may still need some of the records.
    CurrentBoard->UndoList = nullptr;
    FreeChain(Head, CurrentBoard->RedoList);
}

void ClearRedoList()
{
    if (!CurrentBoard)
        return;
    TUndoGroup* Head = CurrentBoard->RedoList;
    CurrentBoard->RedoList = nullptr;
    // A track whose insertion was undone is off the board, and the redo chain's next step on it
    // would insert it. It counts as Unlinked and is freed here, unless the undo journal also has a
    // change on it.
    FreeChain(Head, CurrentBoard->UndoList);
}

bool IsUndoListEmpty()
{
    // Tests for groups, not for changes: a journal whose only group has recorded nothing is not
    // empty by this test.
    return GetBoardUndoList() == nullptr;
}

bool IsRedoListEmpty()
{
    return GetBoardRedoList() == nullptr;
}

std::string GetUndoGroupName(const TUndoGroup* Group)
{
    return Group ? Group->Name : std::string();
}

std::size_t UndoGroupChangeCount(const TUndoGroup* Group)
{
    // A null group and a group without a block both count as zero, so callers need not tell them
    // apart from an empty block.
    return Group && Group->Changes ? Group->Changes->Changes.size() : 0;
}

bool IsUndoGroupEmpty(const TUndoGroup* Group)
{
    return UndoGroupChangeCount(Group) == 0;
}

std::size_t UndoListLength(const TUndoGroup* Head)
{
    std::size_t N = 0;
    for (; Head; Head = Head->Next)
        ++N;
    return N;
}

// Unlike the two Clear functions, this leaves the journal's own pointer as it is; a caller that
// passes the head of a journal must reset that pointer itself.
void FreeUndoGroups(TUndoGroup* Head)
{
    TUndoGroup* Other = nullptr;
    // Any chain that is not the current undo journal is weighed against the undo journal, whether
    // it is the redo journal or one already taken off the board.
    if (CurrentBoard)
        Other = Head == CurrentBoard->UndoList ? CurrentBoard->RedoList : CurrentBoard->UndoList;
    FreeChain(Head, Other);
}

// The journal keeps the pointer and no copy, so the record must stay at this address for as long
// as a group may replay the change.
bool RecordInsertion(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    return Append(Kind, Obj, uc_Inserted) != nullptr;
}
// The record is to be unlinked, not freed: from here on the journal keeps it, and FreeChain frees
// it once no replay can bring it back.
bool RecordDeletion(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    return Append(Kind, Obj, uc_Deleted) != nullptr;
}
bool RecordSelection(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    return Append(Kind, Obj, uc_Selected) != nullptr;
}
bool RecordDeselection(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    return Append(Kind, Obj, uc_Deselected) != nullptr;
}
bool RecordSelectionChange(TUndoObjectKind Kind, TRecordLinks* Obj, bool NewSelected, bool OldSelected)
{
    if (NewSelected && !OldSelected)
        return RecordSelection(Kind, Obj);
    if (OldSelected && !NewSelected)
        return RecordDeselection(Kind, Obj);
    return false;
}
// No data goes with a swap, since swapping the two values again restores them.
bool RecordXSwap(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    return Append(Kind, Obj, uc_XSwapped) != nullptr;
}
bool RecordYSwap(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    return Append(Kind, Obj, uc_YSwapped) != nullptr;
}
bool RecordMove(TUndoObjectKind Kind, TRecordLinks* Obj, TCoord NewX, TCoord OldX, TCoord NewY, TCoord OldY)
{
    return AppendMove(Kind, Obj, uc_Moved, NewX, OldX, NewY, OldY);
}
bool RecordFirstPointMove(TUndoObjectKind Kind, TRecordLinks* Obj, TCoord NewX, TCoord OldX, TCoord NewY, TCoord OldY)
{
    return AppendMove(Kind, Obj, uc_FirstPointMoved, NewX, OldX, NewY, OldY);
}
bool RecordSecondPointMove(TUndoObjectKind Kind, TRecordLinks* Obj, TCoord NewX, TCoord OldX, TCoord NewY, TCoord OldY)
{
    return AppendMove(Kind, Obj, uc_SecondPointMoved, NewX, OldX, NewY, OldY);
}
bool RecordRotation(
    TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle, bool NewMirror, bool OldMirror)
{
    // Only the fact that the mirror state differs is kept, as a 1 in the mask; like an XOR bit it
    // reads the same in both directions.
    return AppendAngle(Kind, Obj, uc_Rotated, NewAngle, OldAngle, NewMirror != OldMirror ? 1 : 0);
}
bool RecordRotationAngleChange(TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle)
{
    // Produces the same change kind as RecordStartAngleChange, so a replay can tell the two apart
    // only by the kind of the object.
    return AppendAngle(Kind, Obj, uc_StartAngleChanged, NewAngle, OldAngle);
}
bool RecordStartAngleChange(TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle)
{
    return AppendAngle(Kind, Obj, uc_StartAngleChanged, NewAngle, OldAngle);
}
bool RecordEndAngleChange(TUndoObjectKind Kind, TRecordLinks* Obj, double NewAngle, double OldAngle)
{
    return AppendAngle(Kind, Obj, uc_EndAngleChanged, NewAngle, OldAngle);
}
bool RecordSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_SizeChanged, New, Old);
}
bool RecordRadiusChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    // Radius and size share one change kind; the kind of the object says which field is meant.
    return AppendDelta(Kind, Obj, uc_SizeChanged, New, Old);
}
bool RecordWidthChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    // A track's width changes where it lies in its list; the window index must measure it again.
    if (Kind == uo_Track)
        NoteTrackListChange();
    // The index is marked stale even when the widths turn out equal and nothing is recorded; that
    // costs one rebuild at the next window walk.
    return AppendDelta(Kind, Obj, uc_WidthChanged, New, Old);
}
bool RecordTopXSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_TopXSizeChanged, New, Old);
}
bool RecordTopYSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_TopYSizeChanged, New, Old);
}
bool RecordFontChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old)
{
    // The font travels under the change kind of the top Y size, so a new use of that kind must
    // keep the object kinds apart.
    return AppendDelta(Kind, Obj, uc_TopYSizeChanged, New, Old);
}
bool RecordMidXSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_MidXSizeChanged, New, Old);
}
bool RecordMidYSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_MidYSizeChanged, New, Old);
}
bool RecordBottomXSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_BottomXSizeChanged, New, Old);
}
bool RecordBottomYSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_BottomYSizeChanged, New, Old);
}
bool RecordLayerChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old)
{
    return AppendDelta(Kind, Obj, uc_LayerChanged, New, Old);
}
bool RecordViaLayerPairChange(TVia* Via, std::uint8_t New, std::uint8_t Old)
{
    // The bytes are read as signed: 255 against 0 gives DX = -1, not 255. Cut back to a byte, both
    // are the same step.
    return AppendDelta(uo_Via, Via, uc_LayerChanged, static_cast<std::int8_t>(New), static_cast<std::int8_t>(Old));
}
bool RecordHoleSizeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_HoleChanged, New, Old);
}
bool RecordNetPriorityChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::uint8_t New, std::uint8_t Old)
{
    // Net priority borrows the change kind of the hole size; the object's kind separates them.
    return AppendDelta(Kind, Obj, uc_HoleChanged, static_cast<std::int8_t>(New), static_cast<std::int8_t>(Old));
}
bool RecordNetTopologyChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::uint8_t New, std::uint8_t Old)
{
    return AppendDelta(Kind, Obj, uc_TopologyChanged, static_cast<std::int8_t>(New), static_cast<std::int8_t>(Old));
}
bool RecordTopShapeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old)
{
    return AppendDelta(Kind, Obj, uc_TopShapeChanged, New, Old);
}
bool RecordMidShapeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old)
{
    return AppendDelta(Kind, Obj, uc_MidShapeChanged, New, Old);
}
bool RecordBottomShapeChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old)
{
    return AppendDelta(Kind, Obj, uc_BottomShapeChanged, New, Old);
}
bool RecordPlaneConnectionChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::uint8_t New, std::uint8_t Old)
{
    return AppendDelta(
        Kind, Obj, uc_PlaneConnectionChanged, static_cast<std::int8_t>(New), static_cast<std::int8_t>(Old));
}
bool RecordCommentShownToggle(TComponent* Comp, bool New, bool Old)
{
    return AppendMask(uo_Component, Comp, uc_CommentShownToggled, New, Old);
}
bool RecordDesignatorShownToggle(TComponent* Comp, bool New, bool Old)
{
    return AppendMask(uo_Component, Comp, uc_DesignatorShownToggled, New, Old);
}
bool RecordLockToggle(TPrimitive* Prim, std::uint8_t New, std::uint8_t Old)
{
    // Every bit that differs between the two bytes goes into the mask, not just one, so pass the
    // full flag byte before and after the edit.
    return AppendMask(uo_FlagsOnly, Prim, uc_FlagByteToggled, New, Old);
}
bool RecordConnectionFlagsToggle(TConnection* Conn, std::uint8_t New, std::uint8_t Old)
{
    return AppendMask(uo_Connection, Conn, uc_FlagsToggled, New, Old);
}
bool RecordRoutedByChange(TConnection* Conn, TRoutedBy New, TRoutedBy Old)
{
    if (New == Old)
        return false;
    TUndoChange* C = Append(uo_Connection, Conn, uc_RoutedByChanged);
    if (!C)
        return false;
    // DX and DY hold the two codes themselves here, new and old, not differences as in
    // AppendDelta.
    C->DX = New;
    C->DY = Old;
    return true;
}

// Deliberately has no test for equal values: RecordRoutedStateChange records the current flags
// against themselves, to have them written back after a replay has altered them.
bool RecordConnectionFlagsSet(TConnection* Conn, std::uint8_t New, std::uint8_t Old)
{
    TUndoChange* C = Append(uo_Connection, Conn, uc_ConnectionFlagsSet);
    if (!C)
        return false;
    C->DX = New;
    C->DY = Old;
    return true;
}

void RecordRoutedStateChange(TConnection* Conn, bool NewRouted, TRoutedBy NewRoutedBy)
{
    if (!Conn)
        return;
    // The old state is read from the connection itself, so this must be called before the
    // connection is marked. Called afterwards, old and new would agree and the change would be
    // lost.
    const bool Routed = IsConnectionRouted(Conn);
    const TRoutedBy By = Conn->RoutedBy;
    const TRoutedBy NewBy = NewRouted ? NewRoutedBy : 0;
    // Going back to routed, the flag's replay hides the connection and clears its failed flag: one routed
    // but still shown gets its flags back after it. (Commands that route hide the line before they record.)
    if (Routed && !NewRouted && (Conn->Flags & (cf_Shown | cf_Failed)) != 0)
        RecordConnectionFlagsSet(Conn, Conn->Flags, Conn->Flags);
    // The flag's replay leaves RoutedBy 0: the code is replayed on the routed side of the flag.
    if (Routed) {
        // Routed with code 2 to unrouted records the code 2 to 0, then the flag. Undo runs newest
        // first: the flag comes back and leaves the code 0, then the code returns to 2. A
        // connection that stays routed with another code gives mask 1 ^ 1 = 0, so only the code is
        // recorded.
        RecordRoutedByChange(Conn, NewBy, By);
        RecordConnectionFlagsToggle(Conn, NewRouted ? 1 : 0, 1);
    } else {
        // The other way round, the flag goes first: a redo sets the flag and then the code, and an
        // undo clears the code while the connection is still routed, then the flag.
        RecordConnectionFlagsToggle(Conn, NewRouted ? 1 : 0, 0);
        RecordRoutedByChange(Conn, NewBy, By);
    }
}

bool RecordTransform(TUndoObjectKind Kind, TRecordLinks* Obj, std::shared_ptr<const TPlacementSnapshot> Before,
    std::shared_ptr<const TPlacementSnapshot> After)
{
    TUndoPayload* Payload = nullptr;
    // Obj may be null here, as a transform can stand for more than one object.
    if (!AppendWithPayload(Kind, Obj, uc_Transformed, false, Payload))
        return false;
    if (Payload) {
        TTransform& T = Payload->Transform;
        // Centre, offset, angle and mirror are read from the transform set at this moment, so
        // record before another transform is set up.
        T.CenterX = GetTransformCenterX();
        T.CenterY = GetTransformCenterY();
        T.OffsetX = GetTransformOffsetX();
        T.OffsetY = GetTransformOffsetY();
        T.Angle = GetTransformAngle();
        T.Mirror = GetTransformMirror() ? 1 : 0;
        T.TranslateFirst = 0;
        // The snapshots are useful only as a pair, one for each direction; if either is missing,
        // neither is kept.
        if (Before && After) {
            Payload->PlacedBefore = std::move(Before);
            Payload->PlacedAfter = std::move(After);
        }
    }
    return true;
}
bool RecordTextChange(TUndoObjectKind Kind, TRecordLinks* Obj, const std::string& OldText)
{
    TUndoPayload* Payload = nullptr;
    // There is no comparison with the present text, so a caller that changed nothing still adds a
    // change. Only the old text is stored, so it must be taken before the edit.
    if (!AppendWithPayload(Kind, Obj, uc_TextReplaced, true, Payload))
        return false;
    if (Payload)
        Payload->OldText = OldText;
    return true;
}
namespace {

bool SamePolygonState(const TPolygon& A, const TPolygon& B)
{
    if (A.RemoveDeadCopper != B.RemoveDeadCopper || A.UseOctagons != B.UseOctagons || A.UseFills != B.UseFills
        || A.PourOverSameNet != B.PourOverSameNet || A.HatchHorizontal != B.HatchHorizontal
        || A.HatchVertical != B.HatchVertical || A.GridSize != B.GridSize || A.TrackWidth != B.TrackWidth
        || A.Net != B.Net || A.VertexCount != B.VertexCount)
        return false;
    // The entry at index VertexCount is compared too: a count of 4 checks entries 0 to 4. The
    // second test keeps a full polygon inside the array.
    for (int I = 0; I <= A.VertexCount && I < PolygonMaxVertices; ++I) {
        const auto U = std::size_t(I);
        if (A.Vertices[U].X != B.Vertices[U].X || A.Vertices[U].Y != B.Vertices[U].Y)
            return false;
        const auto* EA = static_cast<const TArc*>(A.VertexArcs[U]);
        const auto* EB = static_cast<const TArc*>(B.VertexArcs[U]);
        // An arc on one side only means that the edge changed between straight and curved.
        if (!EA != !EB)
            return false;
        // Arcs are compared by their geometry, not by address, because TakePolygonState gives the
        // kept state arcs of its own.
        if (EA
            && (EA->CenterX != EB->CenterX || EA->CenterY != EB->CenterY || EA->Radius != EB->Radius
                || EA->StartAngle != EB->StartAngle || EA->EndAngle != EB->EndAngle))
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<TPolygon> TakePolygonState(const TPolygon* Polygon)
{
    if (!Polygon)
        return nullptr;
    try {
        std::shared_ptr<TPolygon> Copy(new TPolygon(*Polygon), FreePolygon);
        // The copy stands in no list; the links copied along with it would otherwise point at the
        // neighbours of the original.
        Copy->Next = Copy->Prev = nullptr;
        // The copied pointers still name the original's arcs and are cleared before the first new
        // arc is made. Should one of those allocations throw, the deleter then meets only copies
        // and nulls, not arcs of the polygon on the board.
        for (TPrimitive*& Arc : Copy->VertexArcs)
            Arc = nullptr;
        for (std::size_t I = 0; I < Copy->VertexArcs.size(); ++I)
            if (const auto* A = static_cast<const TArc*>(Polygon->VertexArcs[I])) {
                auto* C = new TArc(*A);
                C->Next = C->Prev = nullptr;
                Copy->VertexArcs[I] = C;
            }
        return Copy;
    } catch (const std::bad_alloc&) {
        ModelOutOfMemory();
        return nullptr;
    }
}

// Exchanging instead of copying leaves the replaced state in the other polygon, so one kept state
// serves undo and redo alike, and a second call restores the first. The links are left out, so
// each polygon keeps its place in its list.
void SwapPolygonState(TPolygon& A, TPolygon& B)
{
    std::swap(A.RemoveDeadCopper, B.RemoveDeadCopper);
    std::swap(A.UseOctagons, B.UseOctagons);
    std::swap(A.UseFills, B.UseFills);
    std::swap(A.PourOverSameNet, B.PourOverSameNet);
    std::swap(A.HatchHorizontal, B.HatchHorizontal);
    std::swap(A.HatchVertical, B.HatchVertical);
    std::swap(A.GridSize, B.GridSize);
    std::swap(A.TrackWidth, B.TrackWidth);
    std::swap(A.Net, B.Net);
    std::swap(A.X1, B.X1);
    std::swap(A.Y1, B.Y1);
    std::swap(A.X2, B.X2);
    std::swap(A.Y2, B.Y2);
    std::swap(A.VertexCount, B.VertexCount);
    std::swap(A.Vertices, B.Vertices);
    // Ownership of the arcs moves with the pointers, so each arc still has exactly one owner.
    std::swap(A.VertexArcs, B.VertexArcs);
}

// Call it after the edit, with the state that TakePolygonState gave before it. If nothing differs,
// no change is added and the kept copy goes with its last shared pointer.
bool RecordPolygonState(TPolygon* Polygon, std::shared_ptr<TPolygon> Before)
{
    if (!Polygon || !Before || SamePolygonState(*Polygon, *Before))
        return false;
    TUndoPayload* Payload = nullptr;
    if (!AppendWithPayload(uo_Polygon, Polygon, uc_PolygonStateSwapped, true, Payload))
        return false;
    if (Payload)
        Payload->PolygonState = std::move(Before);
    return true;
}

bool RecordNodeComponentChange(TUndoObjectKind Kind, TRecordLinks* Obj, TComponent* New, TComponent* Old)
{
    return AppendRef(Kind, Obj, uc_NodeComponentChanged, New, Old);
}
bool RecordNodePadChange(TUndoObjectKind Kind, TRecordLinks* Obj, TPad* New, TPad* Old)
{
    return AppendRef(Kind, Obj, uc_NodePadChanged, New, Old);
}
bool RecordNetChange(TUndoObjectKind Kind, TRecordLinks* Obj, TNet* New, TNet* Old)
{
    return AppendRef(Kind, Obj, uc_NetChanged, New, Old);
}
bool RecordRouteConnectionChange(TUndoObjectKind Kind, TRecordLinks* Obj, TConnection* New, TConnection* Old)
{
    return AppendRef(Kind, Obj, uc_RouteConnectionChanged, New, Old);
}
bool RecordEndNodeChange(TUndoObjectKind Kind, TRecordLinks* Obj, TNode* New, TNode* Old, bool First)
{
    // The end is part of the change kind, so the change needs no extra field to say which of the
    // two nodes it concerns.
    return AppendRef(Kind, Obj, First ? uc_Node1Changed : uc_Node2Changed, New, Old);
}
bool RecordMaskExpansionChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_MaskExpansionChanged, New, Old);
}
bool RecordPasteExpansionChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_PasteExpansionChanged, New, Old);
}
bool RecordPlaneClearanceChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_PlaneClearanceChanged, New, Old);
}
bool RecordReliefWidthChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_ReliefWidthChanged, New, Old);
}
bool RecordReliefGapChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_ReliefGapChanged, New, Old);
}
bool RecordReliefEntriesChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    return AppendDelta(Kind, Obj, uc_ReliefEntriesChanged, New, Old);
}
bool RecordNetColorChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t New, std::int32_t Old)
{
    // Net colour uses the change kind of the plane clearance, and net class below uses that of the
    // relief entries; the object's kind tells them apart.
    return AppendDelta(Kind, Obj, uc_PlaneClearanceChanged, New, Old);
}
bool RecordNetClassChange(TUndoObjectKind Kind, TRecordLinks* Obj, std::int16_t New, std::int16_t Old)
{
    return AppendDelta(Kind, Obj, uc_ReliefEntriesChanged, New, Old);
}

bool SetErrorMarkerWithUndo(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    auto* P = static_cast<TPrimitive*>(Obj);
    if (!P || HasPrimitiveDrcError(P))
        return false;
    SetPrimitiveDrcError(P);
    // The marker is already set at this point. With no group open the result is false although the
    // marker has changed, so false does not prove that the object was left alone.
    return Append(Kind, Obj, uc_MarkerSet) != nullptr;
}

bool ClearErrorMarkerWithUndo(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    auto* P = static_cast<TPrimitive*>(Obj);
    if (!P || !HasPrimitiveDrcError(P))
        return false;
    ClearPrimitiveDrcError(P);
    // As when setting it, the marker is cleared whether or not the change can be recorded.
    return Append(Kind, Obj, uc_MarkerCleared) != nullptr;
}

namespace {

// The result tells whether the object got onto the board, not whether it can be undone: the
// recorder's answer is ignored, and a failed insertion records nothing. The object is therefore
// owned by the board after true and still by the caller after false.
template <class T>
bool InsertAndRecord(bool (*Insert)(T*), TUndoObjectKind Kind, T* Obj)
{
    if (!Insert(Obj))
        return false;
    RecordInsertion(Kind, Obj);
    return true;
}

} // namespace

bool InsertTrackWithUndo(TTrack* Track)
{
    return InsertAndRecord(InsertTrack, uo_Track, Track);
}
bool InsertArcWithUndo(TArc* Arc)
{
    return InsertAndRecord(InsertArc, uo_Arc, Arc);
}
bool InsertFillWithUndo(TFill* Fill)
{
    return InsertAndRecord(InsertFill, uo_Fill, Fill);
}
bool InsertViaWithUndo(TVia* Via)
{
    return InsertAndRecord(InsertVia, uo_Via, Via);
}
bool InsertPadWithUndo(TPad* Pad)
{
    return InsertAndRecord(InsertPad, uo_Pad, Pad);
}
bool InsertStringWithUndo(TStringPrim* Str)
{
    return InsertAndRecord(InsertString, uo_String, Str);
}
bool InsertComponentWithUndo(TComponent* Comp)
{
    return InsertAndRecord(InsertComponent, uo_Component, Comp);
}
bool InsertPolygonWithUndo(TPolygon* Polygon)
{
    return InsertAndRecord(InsertPolygon, uo_Polygon, Polygon);
}

bool InsertOrderedTrackWithUndo(TTrack* Track)
{
    if (!Track)
        return false;
    // Insertion may put the ends in order, so the first point is kept to see whether that
    // happened. A track given from X 500 to X 100 comes back with X1 = 100, which differs from
    // 500, and a swap in X is recorded.
    const TCoord X1 = Track->X1, Y1 = Track->Y1;
    if (!InsertTrack(Track))
        return false;
    // Undo runs newest first: the track leaves the board before its ends go back.
    if (Track->X1 != X1)
        RecordXSwap(uo_Track, Track);
    if (Track->Y1 != Y1)
        RecordYSwap(uo_Track, Track);
    RecordInsertion(uo_Track, Track);
    return true;
}

bool InsertOrderedFillWithUndo(TFill* Fill)
{
    if (!Fill)
        return false;
    const TCoord X1 = Fill->X1, Y1 = Fill->Y1;
    if (!InsertFill(Fill))
        return false;
    if (Fill->X1 != X1)
        RecordXSwap(uo_Fill, Fill);
    if (Fill->Y1 != Y1)
        RecordYSwap(uo_Fill, Fill);
    // Recorded after the swaps for the same reason as with tracks: an undo takes the fill off the
    // board before its corners change places.
    RecordInsertion(uo_Fill, Fill);
    return true;
}

namespace {

bool AppendEndLink(TUndoChangeKind Kind, TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd)
{
    if (!Conn || !Node || !Pad)
        return false;
    TUndoPayload* Payload = nullptr;
    // The object is passed as null because it will be the link inside the payload, which does not
    // exist until this call has made it.
    if (!AppendWithPayload(uo_ConnectionEnd, nullptr, Kind, false, Payload))
        return false;
    // Read only after the append, since RecordingGroup may have put a fresh group at the head; the
    // change just added is the last one in that group.
    TUndoGroup* Group = CurrentBoard->UndoList;
    TUndoChange& C = Group->Changes->Changes.back();
    if (!Payload) {
        // No link could be kept: the change would have nothing to replay.
        Group->Changes->Changes.pop_back();
        return false;
    }
    Payload->EndLink.Conn = Conn;
    Payload->EndLink.Node = Node;
    Payload->EndLink.Pad = Pad;
    Payload->EndLink.FirstEnd = FirstEnd ? 1 : 0;
    // The link lives in the payload's own allocation, so this pointer stays good even if the
    // changes around it are moved in memory.
    C.Obj = &Payload->EndLink;
    return true;
}

} // namespace

bool RecordConnectionEndLink(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd)
{
    return AppendEndLink(uc_Inserted, Conn, Node, Pad, FirstEnd);
}

void RemoveConnectionEndWithUndo(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd)
{
    if (!Conn || !Node || !Pad)
        return;
    // The link is recorded first, then the pad, then the node. Undo reverses this: node and pad
    // are back before the link between them and the connection is restored. The connection's own
    // end is left for the caller to set.
    AppendEndLink(uc_Deleted, Conn, Node, Pad, FirstEnd);
    UnlinkPad(Pad);
    RecordDeletion(uo_Pad, Pad);
    // A virtual node is a working record, not a pin of the design: no ECO log entry.
    UnlinkNodeQuietly(Node);
    RecordDeletion(uo_Node, Node);
}

void RemoveVirtualConnectionEndsWithUndo(TConnection* Conn)
{
    if (!Conn)
        return;
    // With no group open nothing can be recorded; the plain form then settles the ends.
    if (CurrentBoard && CurrentBoard->UndoList)
        for (const bool First : { true, false }) {
            // A reference to the field itself, so that the assignment at the end of the loop body
            // changes the connection.
            TNode*& End = First ? Conn->Node1 : Conn->Node2;
            if (!End || !IsPadVirtual(End->Pad))
                continue;
            TPad* Virtual = End->Pad;
            RemoveConnectionEndWithUndo(Conn, End, Virtual, First);
            // The pad has been unlinked but not freed, so it can still be read for the node that
            // takes its place at this end.
            End = Virtual->VirtualNode;
        }
    RemoveVirtualConnectionEnds(Conn);
}

// Takes charge of Node and Pad: they either pass to the undo journal as deletions or are freed, so
// the caller must not use them afterwards.
void SettleUnrecordedConnectionEnd(TConnection* Conn, TNode* Node, TPad* Pad, bool FirstEnd)
{
    if (!CurrentBoard || !Node || !Pad)
        return;
    TBoard& B = *CurrentBoard;
    if (UndoGroupsReferTo(B.UndoList, { Node, Pad })) {
        // An earlier step brings them back or takes them off again; this deletion keeps that replay sound.
        AppendEndLink(uc_Deleted, Conn, Node, Pad, FirstEnd);
        RecordDeletion(uo_Pad, Pad);
        RecordDeletion(uo_Node, Node);
        return;
    }
    if (UndoGroupsReferTo(B.RedoList, { Node, Pad }))
        ClearRedoList();
    FreeNode(Node);
    FreePad(Pad);
}

void MarkConnectionRoutedWithUndo(TConnection* Conn, TRoutedBy RoutedBy)
{
    if (!Conn)
        return;
    if (RecordingSwitch) {
        // The virtual ends are recorded before the routed state, so an undo first makes the
        // connection unrouted and then gives it those ends back.
        RemoveVirtualConnectionEndsWithUndo(Conn);
        RecordRoutedStateChange(Conn, true, RoutedBy);
    }
    // Runs with recording on or off, and last, because the recorder above must still see the old
    // state.
    MarkConnectionRouted(Conn, RoutedBy);
}

void MarkConnectionUnroutedWithUndo(TConnection* Conn)
{
    if (!Conn)
        return;
    if (RecordingSwitch)
        RecordRoutedStateChange(Conn, false, 0);
    // Comes after the recording for the same reason as in the routed case: the old flag and code
    // are read from the connection.
    MarkConnectionUnrouted(Conn);
}
