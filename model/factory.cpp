// The primitive factory and its templates.
#include "model/factory.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "services/text_helpers.h"

#include <new>
#include <utility>

// Allocates and frees the model's records and keeps the default and template records that new ones
// are copied from. InitPrimitiveFactory has to run first, since it creates both sets. For
// primitives and components, the New functions copy a given record, cut its ties to lists and
// owners and hand it to the caller; the Add functions go on to insert it into the containers, and
// the ToList forms push it on a list head. The Free functions delete without unlinking, so a
// record must be out of its list beforehand. MoveConnectionEnd combines these steps to give a
// connection a movable end.
TPad* DefaultPad = nullptr;
TTrack* DefaultTrack = nullptr;
TVia* DefaultVia = nullptr;
TArc* DefaultArc = nullptr;
TFill* DefaultFill = nullptr;
TStringPrim* DefaultString = nullptr;
TComponent* DefaultComponent = nullptr;
TStringPrim* StringTemplate = nullptr;
TArc* ArcTemplate = nullptr;
TTrack* TrackTemplate = nullptr;
TFill* FillTemplate = nullptr;
TVia* ViaTemplate = nullptr;
TPad* PadTemplate = nullptr;

namespace {

// Every allocation of a record goes through here: an exhausted heap is reported once and answers nil.
template <class T, class... A>
T* Allocate(A&&... Args)
{
    try {
        return new T(std::forward<A>(Args)...);
    } catch (const std::bad_alloc&) {
        ModelOutOfMemory();
        return nullptr;
    }
}

// Start-up allocations: a failure stops the program with its own message, so no out-of-memory box here.
template <class T>
bool EnsureRecord(T*& Slot)
{
    // A slot that is already filled is kept, so a repeated start-up does not leak the earlier
    // record.
    if (!Slot)
        Slot = new (std::nothrow) T;
    return Slot != nullptr;
}

void ClearLinks(TRecordLinks& R)
{
    R.Next = nullptr;
    R.Prev = nullptr;
}

// Pushes at the head, so records added as A, B, C are listed as C, B, A. R must not be in a list
// already, because its old links are overwritten without being repaired.
template <class T>
void PushOnList(T* R, T*& Head)
{
    R->Prev = nullptr;
    R->Next = Head;
    if (Head)
        Head->Prev = R;
    Head = R;
}

// Each default is first reset to a fresh record, so fields not named here hold their type's
// initial values even on a second call.
void FillFactoryDefaults()
{
    const TCoord Mil = UnitsPerMil;
    *DefaultPad = TPad {};
    // One unit, not one mil. The template functions replace such sizes with the session's values
    // when there are settings.
    DefaultPad->TopXSize = DefaultPad->TopYSize = 1;
    DefaultPad->MidXSize = DefaultPad->MidYSize = 1;
    DefaultPad->BottomXSize = DefaultPad->BottomYSize = 1;
    DefaultPad->SolderMaskExpansion = 2 * Mil;
    DefaultPad->ReliefWidth = 10 * Mil;
    DefaultPad->ReliefGap = 10 * Mil;
    DefaultPad->PlaneClearance = 10 * Mil;
    DefaultPad->ReliefEntries = 4;

    *DefaultTrack = TTrack {};
    DefaultTrack->Width = 1;
    DefaultTrack->PlacedMark = 1;

    *DefaultVia = TVia {};
    DefaultVia->Diameter = 1;
    DefaultVia->PlacedMark = 1;
    DefaultVia->SolderMaskExpansion = 2 * Mil;
    DefaultVia->PlaneClearance = 10 * Mil;

    *DefaultArc = TArc {};
    DefaultArc->Width = 1;

    *DefaultFill = TFill {};

    *DefaultString = TStringPrim {};
    DefaultString->Height = 60 * Mil;
    DefaultString->Font = 1;
    DefaultString->LineWidth = 10 * Mil;

    *DefaultComponent = TComponent {};
    DefaultComponent->PrimitivesLocked = 1;
}

} // namespace

bool InitPrimitiveFactory()
{
    // The defaults come first because the templates are copied from them. On a failure the records
    // already made stay in their slots, and a later call reuses them.
    if (!EnsureRecord(DefaultPad) || !EnsureRecord(DefaultTrack) || !EnsureRecord(DefaultVia)
        || !EnsureRecord(DefaultArc) || !EnsureRecord(DefaultFill) || !EnsureRecord(DefaultString)
        || !EnsureRecord(DefaultComponent))
        return false;
    FillFactoryDefaults();
    // The templates are separate copies, so a later change to a default does not reach its
    // template.
    if (!EnsureRecord(StringTemplate) || !EnsureRecord(ArcTemplate) || !EnsureRecord(TrackTemplate)
        || !EnsureRecord(FillTemplate) || !EnsureRecord(ViaTemplate) || !EnsureRecord(PadTemplate))
        return false;
    *StringTemplate = *DefaultString;
    *ArcTemplate = *DefaultArc;
    *TrackTemplate = *DefaultTrack;
    *FillTemplate = *DefaultFill;
    *ViaTemplate = *DefaultVia;
    *PadTemplate = *DefaultPad;
    return true;
}

TTrack* NewTrack(const TTrack& R)
{
    // A track without length is refused, so null does not always mean that memory ran out.
    if (R.X1 == R.X2 && R.Y1 == R.Y2)
        return nullptr;
    TTrack* T = Allocate<TTrack>(R);
    if (!T)
        return nullptr;
    // Drops the top bit of the layer byte: 0x81 becomes 0x01.
    T->Layer = static_cast<TLayer>(T->Layer & 0x7F);
    // Vertical and horizontal tracks are stored with the lower coordinate first: (50, 0)-(10, 0)
    // becomes (10, 0)-(50, 0). Slanted tracks keep the order they came in.
    if (T->X1 == T->X2 && T->Y1 > T->Y2)
        std::swap(T->Y1, T->Y2);
    if (T->Y1 == T->Y2 && T->X1 > T->X2)
        std::swap(T->X1, T->X2);
    // R may be a live record. Copied pointers would make the new track claim the component, net,
    // polygon and list neighbours of the original.
    T->Component = nullptr;
    T->Net = nullptr;
    T->RouteConnection = nullptr;
    T->Polygon = nullptr;
    ClearLinks(*T);
    T->LayerMask = 0;
    T->Teardrop = 0;
    T->Unlocked = 1;
    return T;
}

TTrack* AddTrack(const TTrack& R)
{
    TTrack* T = NewTrack(R);
    if (!T)
        return nullptr;
    T->PlacedMark = 1;
    // A track the container refuses belongs to nobody, so it is deleted here and the caller sees
    // only null.
    if (!InsertTrack(T)) {
        delete T;
        return nullptr;
    }
    return T;
}

TTrack* AddTrackToList(const TTrack& R, TTrack*& Head)
{
    TTrack* T = NewTrack(R);
    if (!T)
        return nullptr;
    T->PlacedMark = 1;
    PushOnList(T, Head);
    return T;
}

TVia* NewVia(const TVia& R)
{
    TVia* V = Allocate<TVia>(R);
    if (!V)
        return nullptr;
    V->Component = nullptr;
    V->Net = nullptr;
    V->RouteConnection = nullptr;
    ClearLinks(*V);
    V->LayerMask = 0;
    V->Unlocked = 1;
    return V;
}

TVia* AddVia(const TVia& R)
{
    TVia* V = NewVia(R);
    if (!V)
        return nullptr;
    if (!InsertVia(V)) {
        delete V;
        return nullptr;
    }
    V->PlacedMark = 1;
    return V;
}

TVia* AddViaToList(const TVia& R, TVia*& Head)
{
    // The placed mark stays as it is in R, while AddTrackToList sets it.
    TVia* V = NewVia(R);
    if (V)
        PushOnList(V, Head);
    return V;
}

TArc* NewArc(const TArc& R)
{
    TArc* A = Allocate<TArc>(R);
    if (!A)
        return nullptr;
    // Equal angles stand for a full circle: 90 to 90 becomes 0 to 360.
    if (A->StartAngle == A->EndAngle) {
        A->StartAngle = 0.0;
        A->EndAngle = 360.0;
    }
    // An end at 0 is the same direction as 360. Rewriting it keeps the end above the start: 270 to
    // 0 becomes 270 to 360.
    if (A->EndAngle == 0.0)
        A->EndAngle = 360.0;
    A->Component = nullptr;
    A->RouteConnection = nullptr;
    A->Polygon = nullptr;
    A->Net = nullptr;
    ClearLinks(*A);
    A->LayerMask = 0;
    A->Unlocked = 1;
    return A;
}

TArc* AddArc(const TArc& R)
{
    TArc* A = NewArc(R);
    // When NewArc gives null the insertion is skipped and that null is returned. The other kinds
    // follow the same pattern.
    if (A && !InsertArc(A)) {
        delete A;
        return nullptr;
    }
    return A;
}

TArc* AddArcToList(const TArc& R, TArc*& Head)
{
    TArc* A = NewArc(R);
    if (A)
        PushOnList(A, Head);
    return A;
}

TFill* NewFill(const TFill& R)
{
    TFill* F = Allocate<TFill>(R);
    if (!F)
        return nullptr;
    F->Component = nullptr;
    ClearLinks(*F);
    F->Net = nullptr;
    F->Polygon = nullptr;
    // The copied corners go back through the setter, so a new fill keeps them in the same form as
    // one whose corners are changed later.
    SetFillCorners(F, F->X1, F->Y1, F->X2, F->Y2);
    F->LayerMask = 0;
    F->Unlocked = 1;
    return F;
}

TFill* AddFill(const TFill& R)
{
    TFill* F = NewFill(R);
    if (F && !InsertFill(F)) {
        delete F;
        return nullptr;
    }
    return F;
}

TFill* AddFillToList(const TFill& R, TFill*& Head)
{
    TFill* F = NewFill(R);
    if (F)
        PushOnList(F, Head);
    return F;
}

TStringPrim* NewString(const TStringPrim& R)
{
    TStringPrim* S = Allocate<TStringPrim>(R);
    if (!S)
        return nullptr;
    WriteStringText(S, TrimBlanks(S->Text));
    S->Component = nullptr;
    S->Index = 0;
    S->Net = nullptr;
    ClearLinks(*S);
    S->LayerMask = 0;
    S->Unlocked = 1;
    return S;
}

TStringPrim* AddString(const TStringPrim& R)
{
    TStringPrim* S = NewString(R);
    if (S && !InsertString(S)) {
        delete S;
        return nullptr;
    }
    return S;
}

TStringPrim* AddStringToList(const TStringPrim& R, TStringPrim*& Head)
{
    TStringPrim* S = NewString(R);
    if (S)
        PushOnList(S, Head);
    return S;
}

std::uint8_t NormalizePadPlaneConnection(TLayer Layer, std::uint8_t Code)
{
    // Codes outside 1 to 12 pass unchanged, among them the 0 that virtual pads carry.
    if (Code < 1 || Code > 12)
        return Code;
    const int K = (Code - 1) % 3 + 1; // 1 relief, 2 direct, 3 no connection
    // The codes form four groups of three, and Base is the number just before the group. Code 5
    // gives K = 2 and Base = 3.
    const int Base = Code - K;
    // A multi-layer pad may not stay unconnected by code, so "no connection" becomes relief in the
    // same group: 6 becomes 4.
    if (Layer == MultiLayer)
        return static_cast<std::uint8_t>(K == 3 ? Base + 1 : Code);
    // A pad on a single layer gets "no connection" of its group: 5 becomes 6.
    return static_cast<std::uint8_t>(K != 3 ? Base + 3 : Code);
}

TPad* NewPad(const TPad& R)
{
    TPad* P = Allocate<TPad>(R);
    if (!P)
        return nullptr;
    P->Component = nullptr;
    ClearLinks(*P);
    P->Net = nullptr;
    P->PlaneConnection = NormalizePadPlaneConnection(P->Layer, P->PlaneConnection);
    P->LayerMask = 0;
    P->Unlocked = 1;
    // Sent once the fields are settled but before the pad is in any list. If AddPad then fails to
    // insert it, the pad is deleted after this notice.
    NotifyPadChanged(P);
    return P;
}

TPad* AddPad(const TPad& R)
{
    TPad* P = NewPad(R);
    if (P && !InsertPad(P)) {
        delete P;
        return nullptr;
    }
    return P;
}

TPad* AddPadToList(const TPad& R, TPad*& Head)
{
    TPad* P = NewPad(R);
    if (P)
        PushOnList(P, Head);
    return P;
}

TComponent* NewComponent(const TComponent& R)
{
    TComponent* C = Allocate<TComponent>(R);
    if (!C)
        return nullptr;
    ClearLinks(*C);
    // Only the component record is copied, not its contents. Sharing the lists with R would let
    // FreeComponentWithContents free the same members twice.
    C->StringList = nullptr;
    C->TrackList = nullptr;
    C->ArcList = nullptr;
    C->FillList = nullptr;
    C->ViaList = nullptr;
    C->PadList = nullptr;
    C->DesignatorString = nullptr;
    C->CommentString = nullptr;
    C->PlacerHungList = nullptr;
    C->PlacerHost = nullptr;
    C->PlacerGroup = 0;
    C->PlacerMark = 0;
    C->Status = 0;
    C->LayerMask = 0;
    C->Unlocked = 1;
    // The rotation and status of R are not taken over; a new component starts unrotated with its
    // primitives locked.
    C->Rotation = 0.0;
    C->PrimitivesLocked = 1;
    return C;
}

TComponent* AddComponent(const TComponent& R)
{
    TComponent* C = NewComponent(R);
    if (C && !InsertComponent(C)) {
        delete C;
        return nullptr;
    }
    return C;
}

TComponent* AddComponentToList(const TComponent& R, TComponent*& Head)
{
    TComponent* C = NewComponent(R);
    if (C)
        PushOnList(C, Head);
    return C;
}

namespace {

void SetNetDefaults(TNet& N)
{
    N = TNet {};
    // The colour is read once at creation, so nets already made keep theirs when the ratsnest
    // colour changes.
    N.Color = ModelLayerColor(RatsnestSlot);
}

} // namespace

TNet* NewNet()
{
    TNet* N = Allocate<TNet>();
    if (N)
        SetNetDefaults(*N);
    return N;
}

TNet* AddNet()
{
    TNet* N = NewNet();
    if (N && !InsertNet(N)) {
        delete N;
        return nullptr;
    }
    return N;
}

TNode* NewNode()
{
    return Allocate<TNode>();
}

TNode* AddNodeToList(TNode*& Head)
{
    TNode* N = NewNode();
    if (N)
        PushOnList(N, Head);
    return N;
}

TConnection* NewConnection()
{
    TConnection* C = Allocate<TConnection>();
    if (C)
        C->Flags = cf_Shown;
    return C;
}

TConnection* AddConnectionToList(TConnection*& Head)
{
    TConnection* C = NewConnection();
    if (C)
        PushOnList(C, Head);
    return C;
}

void CopyPadDefaults(TPad* R)
{
    // Replaces the whole record, links and owner pointers included, so R must not be in a list at
    // this point. With no default, R is left untouched; the other kinds work alike.
    if (R && DefaultPad)
        *R = *DefaultPad;
}
void CopyTrackDefaults(TTrack* R)
{
    if (R && DefaultTrack)
        *R = *DefaultTrack;
}
void CopyViaDefaults(TVia* R)
{
    if (R && DefaultVia)
        *R = *DefaultVia;
}
void CopyArcDefaults(TArc* R)
{
    if (R && DefaultArc)
        *R = *DefaultArc;
}
void CopyFillDefaults(TFill* R)
{
    if (R && DefaultFill)
        *R = *DefaultFill;
}
void CopyStringDefaults(TStringPrim* R)
{
    if (R && DefaultString)
        *R = *DefaultString;
}
void CopyComponentDefaults(TComponent* R)
{
    if (R && DefaultComponent)
        *R = *DefaultComponent;
}

namespace {

template <class T>
bool NewFromDefault(T*& P, const T* Default)
{
    // Without a default the record is built with its type's initial values. Unlike the New
    // functions, this clears nothing that the default carries.
    P = Default ? Allocate<T>(*Default) : Allocate<T>();
    return P != nullptr;
}

} // namespace

bool NewDefaultPad(TPad*& P)
{
    return NewFromDefault(P, DefaultPad);
}
bool NewDefaultTrack(TTrack*& P)
{
    return NewFromDefault(P, DefaultTrack);
}
bool NewDefaultVia(TVia*& P)
{
    return NewFromDefault(P, DefaultVia);
}
bool NewDefaultArc(TArc*& P)
{
    return NewFromDefault(P, DefaultArc);
}
bool NewDefaultFill(TFill*& P)
{
    return NewFromDefault(P, DefaultFill);
}
bool NewDefaultString(TStringPrim*& P)
{
    return NewFromDefault(P, DefaultString);
}
bool AllocComponentRecord(TComponent*& P)
{
    return NewFromDefault(P, DefaultComponent);
}
bool AllocNodeRecord(TNode*& N)
{
    N = Allocate<TNode>();
    return N != nullptr;
}
bool AllocConnectionRecord(TConnection*& C)
{
    // The flags keep their initial value here; NewConnection is the one that sets cf_Shown.
    C = Allocate<TConnection>();
    return C != nullptr;
}
bool AllocNetRecord(TNet*& N)
{
    // Goes through NewNet so that the net also gets its ratsnest colour.
    N = NewNet();
    return N != nullptr;
}
bool AllocPolygonRecord(TPolygon*& P)
{
    P = Allocate<TPolygon>();
    if (!P)
        return false;
    P->HatchHorizontal = 1;
    P->HatchVertical = 1;
    P->GridSize = 20 * UnitsPerMil;
    P->TrackWidth = 10 * UnitsPerMil;
    return true;
}

TTrack* NewTrackFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!TrackTemplate)
        return nullptr;
    // Works on a local copy, so the template itself is not changed by the coordinates, width and
    // layer set below.
    TTrack R = *TrackTemplate;
    R.X1 = X1;
    R.Y1 = Y1;
    R.X2 = X2;
    R.Y2 = Y2;
    if (SessionSettings)
        R.Width = SessionSettings->TrackWidth;
    R.Layer = GetCurrentLayer();
    // Null for a track without length, as in NewTrack. The result is not in any container yet; the
    // caller inserts or frees it.
    TTrack* T = NewTrack(R);
    if (T)
        T->PlacedMark = 1;
    return T;
}

TTrack* AddTrackFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    TTrack* T = NewTrackFromTemplate(X1, Y1, X2, Y2);
    if (T && !InsertTrack(T)) {
        delete T;
        return nullptr;
    }
    return T;
}

TFill* AddFillFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!FillTemplate)
        return nullptr;
    TFill R = *FillTemplate;
    R.X1 = X1;
    R.Y1 = Y1;
    R.X2 = X2;
    R.Y2 = Y2;
    R.Layer = GetCurrentLayer();
    return AddFill(R);
}

TVia* NewViaFromTemplate(TCoord X, TCoord Y)
{
    if (!ViaTemplate)
        return nullptr;
    TVia R = *ViaTemplate;
    R.X = X;
    R.Y = Y;
    if (SessionSettings) {
        R.Diameter = SessionSettings->ViaSize;
        R.HoleSize = SessionSettings->ViaHoleSize;
    }
    // Pair 0 makes a through via, whatever pair the template holds.
    R.LayerPair = 0;
    TVia* V = NewVia(R);
    if (V)
        V->PlacedMark = 1;
    return V;
}

TVia* AddViaFromTemplate(TCoord X, TCoord Y)
{
    TVia* V = NewViaFromTemplate(X, Y);
    if (V && !InsertVia(V)) {
        delete V;
        return nullptr;
    }
    return V;
}

TPad* AddPadFromTemplate(TCoord X, TCoord Y)
{
    if (!PadTemplate)
        return nullptr;
    TPad R = *PadTemplate;
    R.X = X;
    R.Y = Y;
    R.TopShape = R.MidShape = R.BottomShape = ShapeRound;
    // The pad takes the via's size and hole from the session. Without settings the template's top
    // width serves for all six sizes, so the pad is round on each layer.
    const TCoord Size = SessionSettings ? SessionSettings->ViaSize : R.TopXSize;
    R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = Size;
    if (SessionSettings)
        R.HoleSize = SessionSettings->ViaHoleSize;
    // The current layer is ignored here. NewPad therefore turns a "no connection" plane code from
    // the template into relief.
    R.Layer = MultiLayer;
    return AddPad(R);
}

void FreeTrack(TTrack* R)
{
    delete R;
}
void FreeVia(TVia* R)
{
    delete R;
}
void FreePad(TPad* R)
{
    delete R;
}
void FreeArc(TArc* R)
{
    delete R;
}
void FreeFill(TFill* R)
{
    delete R;
}
void FreeString(TStringPrim* R)
{
    delete R;
}
// The arcs are held as TPrimitive pointers and cast back to TArc, so each is deleted as the type
// it was made as. A null entry does no harm to delete.
void FreePolygon(TPolygon* R)
{
    // The vertices' edge arcs belong to the polygon.
    if (R)
        for (TPrimitive* Arc : R->VertexArcs)
            delete static_cast<TArc*>(Arc);
    delete R;
}
void FreeNode(TNode* R)
{
    delete R;
}
void FreeConnection(TConnection* R)
{
    delete R;
}

namespace {

template <class T, class F>
void FreeEach(T* Head, F Free)
{
    while (Head) {
        // The link has to be read before Free, because Head no longer exists afterwards.
        T* Next = static_cast<T*>(Head->Next);
        Free(Head);
        Head = Next;
    }
}

} // namespace

void FreeComponentWithContents(TComponent* C)
{
    if (!C)
        return;
    TStringPrim* Designator = C->DesignatorString;
    TStringPrim* Comment = C->CommentString;
    FreeString(Designator);
    // Both texts may name the same string, which must be freed only once.
    if (Comment != Designator)
        FreeString(Comment);
    FreeEach(C->ArcList, FreeArc);
    FreeEach(C->FillList, FreeFill);
    FreeEach(C->PadList, FreePad);
    // The two texts are not members of the sublist; guard anyway so a stray member is not freed twice.
    FreeEach(C->StringList, [&](TStringPrim* S) {
        if (S != Designator && S != Comment)
            FreeString(S);
    });
    FreeEach(C->TrackList, FreeTrack);
    FreeEach(C->ViaList, FreeVia);
    delete C;
}

void FreeNetWithContents(TNet* N)
{
    if (!N)
        return;
    // The routing and placing commands' current net (and its connection) would go on naming freed memory
    // once its board is closed or its journal emptied.
    if (ModelHooks.GetCurrentNet && ModelHooks.SetCurrentNet && ModelHooks.GetCurrentNet() == N)
        ModelHooks.SetCurrentNet(nullptr);
    // Only the connection and node records go. The pads the nodes point to are left alone, and so
    // are the Net pointers of primitives, which must not be followed to this net any more.
    FreeEach(N->ConnectionList, FreeConnection);
    FreeEach(N->NodeList, FreeNode);
    delete N;
}

TPad* NewVirtualEndPad(TCoord X, TCoord Y, TLayer Layer, TNet* Net, TNode* StandsFor)
{
    if (!DefaultPad)
        return nullptr;
    TPad R = *DefaultPad;
    R.X = X;
    R.Y = Y;
    R.Layer = Layer;
    // With no size the pad is just a point for a connection to end on, and plane code 0 passes the
    // normalisation in NewPad unchanged.
    R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = 0;
    R.TopShape = R.MidShape = R.BottomShape = ShapeVirtual;
    R.PlaneConnection = 0;
    R.Rotation = 0.0;
    TPad* Virtual = NewPad(R);
    if (!Virtual)
        return nullptr;
    // Status and net are set after NewPad because it copies the default's status and clears the
    // net.
    ClearPadStatus(Virtual);
    Virtual->Net = Net;
    SetVirtualPadNode(Virtual, StandsFor);
    return Virtual;
}

void MoveConnectionEnd(TCoord X, TCoord Y, TLayer Layer, TNet* Net, TConnection* Conn, bool FirstEnd)
{
    // Without a connection or a valid board layer nothing is changed.
    if (!Conn || !IsBoardLayer(Layer))
        return;
    // A reference to the connection's own pointer, so the assignment at the end switches that end
    // to the new node.
    TNode*& End = FirstEnd ? Conn->Node1 : Conn->Node2;
    TNode* OldNode = End;
    TPad* OldPad = OldNode ? OldNode->Pad : nullptr;
    // An end that is already virtual is moved in place: the node stays and Net is not used, so
    // repeated moves do not pile up pads and nodes.
    if (IsPadVirtual(OldPad)) {
        // Re-filed under its new layer so the pad stays in the list its key names.
        UnlinkPad(OldPad);
        OldPad->X = X;
        OldPad->Y = Y;
        OldPad->Layer = Layer;
        InsertPad(OldPad);
        return;
    }
    // The new node must join a net's node list; without one there is nowhere to keep it.
    TPad* Virtual = Net ? NewVirtualEndPad(X, Y, Layer, Net, OldNode) : nullptr;
    if (!Virtual)
        return;
    if (!InsertPad(Virtual)) {
        delete Virtual;
        return;
    }
    // The new node keeps the component of the old one, so the end still counts with the same
    // owner.
    TComponent* Owner = OldNode ? OldNode->Component : nullptr;
    TNode* Node = AddNodeToList(Net->NodeList);
    if (!Node) {
        // The pad is in the container by now and must be taken out before it is freed, or its list
        // would go on pointing at freed memory.
        UnlinkPad(Virtual);
        FreePad(Virtual);
        return;
    }
    Node->Pad = Virtual;
    Node->Component = Owner;
    // Switched last, so every failure above leaves the connection on its old node.
    End = Node;
}
