// The record readers of binary board files: one per kind, each taking the current attribute values. Every
// record passes the load validation's check before it is kept, so a layer, shape or code out of its range
// is repaired (and reported) before anything indexes by it; counts and references out of range are damage.
#include "files/binary_reader_state.h"

#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/services.h"

// Builds staged records from the item stream. ReadTaggedSection matches a section tag and passes
// ReadSection the reader of that kind; ReadSection refreshes the current attributes, which carry
// over from record to record, and then calls the reader, which takes the fixed fields in stream
// order. Tracks, fills and vias go onto the board-wide lists at once and are moved if they belong
// to a component, while arcs, pads and strings are filed by the caller. ReadComponent sets Owner
// while its strings and sections are read. ReadNet finds pads by number, so components and free
// pads have to be staged before it runs.
TTrack* TBinaryReader::ReadTrack(TTrackForm Form)
{
    TTrack* T = nullptr;
    if (!NewDefaultTrack(T) || !T) {
        HandleOutOfMemory();
        return nullptr;
    }
    Tracks.push_back(T);
    ApplyHeader(T);
    T->LayerMask = 0;
    // The code is reduced modulo 128 before narrowing, so 129 gives layer 1.
    T->Layer = Narrow<TLayer>(Attr(ba_Layer) % 128, 0);
    T->Width = Attr(ba_TrackWidth);
    T->PlacedMark = Attr(ba_TrackPlaced) != 0 ? 1 : 0;
    switch (Form) {
    case TTrackForm::Horizontal:
        T->X1 = ReadCoordinate();
        T->X2 = ReadCoordinate();
        T->Y1 = T->Y2 = ReadCoordinate();
        break;
    case TTrackForm::Vertical:
        T->X1 = T->X2 = ReadCoordinate();
        T->Y1 = ReadCoordinate();
        T->Y2 = ReadCoordinate();
        break;
    case TTrackForm::Rising:
    case TTrackForm::Falling: {
        T->X1 = ReadCoordinate();
        T->Y1 = ReadCoordinate();
        // A diagonal track stores one signed run instead of a second end: from (100, 50) with D =
        // 20, a rising track ends at (120, 70) and a falling one at (120, 30). The sums are made
        // in 64 bits so that an end outside the 32-bit range is noticed instead of wrapping.
        const std::int64_t D = ReadCoordinate();
        const std::int64_t X2 = T->X1 + D;
        const std::int64_t Y2 = Form == TTrackForm::Rising ? T->Y1 + D : T->Y1 - D;
        if (X2 < INT32_MIN || X2 > INT32_MAX || Y2 < INT32_MIN || Y2 > INT32_MAX) {
            Corrupt();
            // The track is already in Tracks, so it is returned even after damage:
            // ReadTaggedSection moves it to its component only when the result is not null.
            return T;
        }
        T->X2 = static_cast<TCoord>(X2);
        T->Y2 = static_cast<TCoord>(Y2);
        break;
    }
    case TTrackForm::Other:
        T->X1 = ReadCoordinate();
        T->Y1 = ReadCoordinate();
        T->X2 = ReadCoordinate();
        T->Y2 = ReadCoordinate();
        break;
    }
    // Vertical and horizontal tracks are kept with ascending ends, so Y1 = 90, Y2 = 10 becomes 10
    // and 90. Oblique tracks keep the order of the file.
    if (T->X1 == T->X2 && T->Y2 < T->Y1)
        std::swap(T->Y1, T->Y2);
    if (T->Y1 == T->Y2 && T->X2 < T->X1)
        std::swap(T->X1, T->X2);
    const std::uint16_t Connection = ReadWord();
    T->Teardrop = Version >= bv_270 ? ReadByte() : 0;
    if (Failed())
        return T;
    ValidateTrackRecord(*T, Owner, Scope());
    Hold(T, TStagedKind::Track, Connection, true);
    return T;
}

// Puts the arc on no list itself, because its caller decides the owner: a section's arc list or a
// polygon's vertex. It returns null only when allocation fails, so a damaged arc still reaches an
// owner.
TArc* TBinaryReader::ReadArc()
{
    TArc* A = nullptr;
    if (!NewDefaultArc(A) || !A) {
        HandleOutOfMemory();
        return nullptr;
    }
    ApplyHeader(A);
    A->LayerMask = 0;
    A->Layer = Narrow<TLayer>(Attr(ba_Layer), 0);
    A->CenterX = ReadCoordinate();
    A->CenterY = ReadCoordinate();
    A->Radius = ReadCoordinate();
    A->StartAngle = ReadReal();
    A->EndAngle = ReadReal();
    // Equal angles mean a full circle, so 90 to 90 becomes 0 to 360.
    if (A->StartAngle == A->EndAngle) {
        A->StartAngle = 0.0;
        A->EndAngle = 360.0;
    }
    // An end angle of 0 is stored as 360, which keeps the end above the start: 270 to 0 becomes
    // 270 to 360.
    if (A->EndAngle == 0.0)
        A->EndAngle = 360.0;
    A->Width = ReadCoordinate();
    const std::uint16_t Connection = ReadWord();
    if (Failed())
        return A;
    ValidateArcRecord(*A, Owner, Scope());
    Hold(A, TStagedKind::Arc, Connection, true);
    return A;
}

TFill* TBinaryReader::ReadFill()
{
    TFill* F = nullptr;
    if (!NewDefaultFill(F) || !F) {
        HandleOutOfMemory();
        return nullptr;
    }
    Fills.push_back(F);
    ApplyHeader(F);
    F->LayerMask = 0;
    F->Layer = Narrow<TLayer>(Attr(ba_Layer), 0);
    F->X1 = ReadCoordinate();
    F->Y1 = ReadCoordinate();
    F->X2 = ReadCoordinate();
    F->Y2 = ReadCoordinate();
    // Each axis is ordered separately, so whichever two opposite corners the file gives, (X1, Y1)
    // ends up as the minimum corner.
    if (F->X2 < F->X1)
        std::swap(F->X1, F->X2);
    if (F->Y2 < F->Y1)
        std::swap(F->Y1, F->Y2);
    if (Failed())
        return F;
    ValidateFillRecord(*F, Owner, Scope());
    // A fill carries no connection word in the stream, hence the fixed 0.
    Hold(F, TStagedKind::Fill, 0, true);
    return F;
}

// Free tells a free via from one in a component. A free via is marked as placed whatever the
// attribute says; a component's via follows ba_ViaPlaced.
TVia* TBinaryReader::ReadVia(bool Free)
{
    TVia* V = nullptr;
    if (!NewDefaultVia(V) || !V) {
        HandleOutOfMemory();
        return nullptr;
    }
    Vias.push_back(V);
    ApplyHeader(V);
    V->LayerMask = 0;
    V->Diameter = Attr(ba_ViaDiameter);
    V->HoleSize = Attr(ba_ViaHole);
    V->PlacedMark = Free || Attr(ba_ViaPlaced) != 0 ? 1 : 0;
    const std::int32_t Pair = Attr(ba_ViaLayerPair);
    V->X = ReadCoordinate();
    V->Y = ReadCoordinate();
    if (Version >= bv_270) {
        V->SolderMaskExpansion = ReadCoordinate();
        V->PlaneClearance = ReadCoordinate();
    } else {
        // Files before 2.70 store neither value, so 5 and 20 mils are filled in. In 1.10 the
        // lengths are still in mils until the board is scaled, so the unit there is 1; using
        // OneMil would scale them twice.
        const TCoord Unit = Version == bv_110 ? 1 : OneMil;
        V->SolderMaskExpansion = 5 * Unit;
        V->PlaneClearance = 20 * Unit;
    }
    const std::uint16_t Connection = ReadWord();
    if (Failed())
        return V;
    // A pair code that the field cannot hold becomes 255, which leaves it to the check below to
    // repair; plain truncation could turn it into a valid pair.
    V->LayerPair = Narrow<TLayerPairCode>(Pair, 255);
    ValidateViaRecord(*V, Owner, Scope());
    Hold(V, TStagedKind::Via, Connection, false);
    return V;
}

// Position, sizes and hole come from the current attributes, while shapes, rotation, mask and
// relief values and the designator follow in the stream. The caller files the pad and numbers it.
TPad* TBinaryReader::ReadPad()
{
    TPad* P = nullptr;
    if (!NewDefaultPad(P) || !P) {
        HandleOutOfMemory();
        return nullptr;
    }
    ApplyHeader(P);
    P->Layer = Narrow<TLayer>(Attr(ba_Layer), 0);
    P->X = Attr(ba_PadX);
    P->Y = Attr(ba_PadY);
    P->TopXSize = Attr(ba_PadTopX);
    P->TopYSize = Attr(ba_PadTopY);
    P->MidXSize = Attr(ba_PadMidX);
    P->MidYSize = Attr(ba_PadMidY);
    P->BottomXSize = Attr(ba_PadBottomX);
    P->BottomYSize = Attr(ba_PadBottomY);
    P->HoleSize = Attr(ba_PadHole);
    const std::int32_t Plane = Attr(ba_PadPlane);
    std::int32_t Shapes[3];
    // From 2.50 on the top, middle and bottom shapes have a word each. Earlier files hold a single
    // word that serves all three, and reading three there would swallow the items that follow.
    if (Version >= bv_250) {
        for (std::int32_t& S : Shapes)
            S = static_cast<std::int16_t>(ReadWord());
    } else {
        Shapes[0] = Shapes[1] = Shapes[2] = static_cast<std::int16_t>(ReadWord());
    }
    if (Version >= bv_270) {
        P->Rotation = ReadReal();
        P->SolderMaskExpansion = ReadCoordinate();
        P->PasteMaskExpansion = ReadCoordinate();
        P->ReliefWidth = ReadCoordinate();
        P->ReliefGap = ReadCoordinate();
        P->PlaneClearance = ReadCoordinate();
        P->ReliefEntries = static_cast<std::int16_t>(ReadWord());
    } else {
        // Values that older files lack get defaults in the unit the file's lengths have at this
        // stage: mils for 1.10, internal units for the others.
        const TCoord Unit = Version == bv_110 ? 1 : OneMil;
        P->Rotation = 0.0;
        P->SolderMaskExpansion = 5 * Unit;
        P->PasteMaskExpansion = 0;
        P->ReliefWidth = P->ReliefGap = P->PlaneClearance = 10 * Unit;
        P->ReliefEntries = 4;
    }
    const std::string Designator = ReadString();
    if (Failed())
        return P;
    P->TopShape = static_cast<std::int16_t>(Shapes[0]);
    P->MidShape = static_cast<std::int16_t>(Shapes[1]);
    P->BottomShape = static_cast<std::int16_t>(Shapes[2]);
    P->PlaneConnection = Narrow<std::uint8_t>(Plane, 255);
    ValidatePadRecord(*P, Owner, Scope());
    // Tested after the check, so that a shape it has repaired decides whether the pad is virtual.
    const bool Virtual = P->TopShape == ShapeVirtual;
    P->Designator = Virtual ? std::string() : Designator.substr(0, PadDesignatorMax);
    // A virtual pad has no designator and names a node by a number split over two attributes: high
    // 1 and low 2 give 65536 + 2 = 65538. Other pads pass 0.
    const std::uint32_t Node = Virtual
        ? static_cast<std::uint32_t>(Attr(ba_VirtualNodeHigh)) * 65536u + std::uint16_t(Attr(ba_VirtualNodeLow))
        : 0;
    Hold(P, TStagedKind::Pad, 0, false, Node);
    return P;
}

// With Check false the caller must validate the string itself; ReadComponent does so for the
// designator, which has to be attached to the component first. The record is filed by the caller
// and is not passed to Hold.
TStringPrim* TBinaryReader::ReadStringRecord(bool Check)
{
    TStringPrim* S = nullptr;
    if (!NewDefaultString(S) || !S) {
        HandleOutOfMemory();
        return nullptr;
    }
    ApplyHeader(S);
    S->Layer = Narrow<TLayer>(Attr(ba_Layer), 0);
    S->Height = Attr(ba_StringHeight);
    S->Mirrored = Attr(ba_StringMirrored) != 0 ? 1 : 0;
    // Files that name no font (or one outside 1..3) mean the default one.
    const std::int32_t Font = Attr(ba_StringFont);
    S->Font = static_cast<std::int16_t>(Font >= 1 && Font <= 3 ? Font : 1);
    // Only 2.70 files store the line width; earlier ones get it from the height.
    // StrokeWidthForHeight works in internal units, so a 1.10 height is scaled up from mils and
    // the result brought back: a height of 60 gives a tenth of 6 mils, which falls in the step
    // that yields 8.
    if (Version >= bv_270)
        S->LineWidth = Attr(ba_StringLineWidth);
    else if (Version == bv_110)
        S->LineWidth = static_cast<TCoord>(
            std::lround(StrokeWidthForHeight(SaturatedScale(S->Height, OneMil)) / double(OneMil)));
    else
        S->LineWidth = StrokeWidthForHeight(S->Height);
    S->X = ReadCoordinate();
    S->Y = ReadCoordinate();
    S->Rotation = ReadReal();
    S->X1 = ReadCoordinate();
    S->Y1 = ReadCoordinate();
    S->X2 = ReadCoordinate();
    S->Y2 = ReadCoordinate();
    // Blanks are trimmed before the cut, so leading ones do not use up the permitted length.
    S->Text = TrimBlanks(ReadString()).substr(0, StringTextMax);
    S->Net = nullptr;
    if (Check && !Failed())
        ValidateStringRecord(*S, Owner, Scope());
    return S;
}

// Reads the polygon's settings, outline and outline arcs. The polygon joins Polygons before
// anything is read, so the early returns leave it in the staged board.
void TBinaryReader::ReadPolygon()
{
    TPolygon* G = nullptr;
    if (!AllocPolygonRecord(G) || !G) {
        HandleOutOfMemory();
        return;
    }
    Polygons.push_back(G);
    G->Next = G->Prev = nullptr;
    G->Status = 0;
    G->Layer = Narrow<TLayer>(Attr(ba_Layer), 0);
    // A polygon does not go through one of the record checks used for the other kinds, so its
    // layer is put through the layer rule here, in the 64-bit form the rule works on.
    std::int64_t Layer = G->Layer;
    if (ApplyValueRule(vr_Layer, Layer))
        G->Layer = static_cast<TLayer>(Layer);
    const std::uint16_t Net = static_cast<std::uint16_t>(Attr(ba_Net));
    G->RemoveDeadCopper = ReadFlag();
    G->HatchHorizontal = ReadFlag();
    G->HatchVertical = ReadFlag();
    G->UseOctagons = ReadFlag();
    // The flag is in the stream only from 2.20 on, and the next one only from 2.60 on. Older files
    // get 0 and 1 without a word being taken, which keeps the following reads in step.
    G->UseFills = Version >= bv_220 ? ReadFlag() : 0;
    G->PourOverSameNet = Version >= bv_260 ? ReadFlag() : 1;
    G->GridSize = ReadCoordinate();
    G->TrackWidth = ReadCoordinate();
    const std::uint16_t Last = ReadWord();
    if (Failed())
        return;
    // A polygon holds at most 501 vertices: a larger count is damage, not something to cut.
    if (Last >= PolygonMaxVertices) {
        Corrupt();
        return;
    }
    // The word is the index of the last vertex, and VertexCount keeps it as such: with 4, the five
    // vertices 0 to 4 are read and VertexCount is 4.
    G->VertexCount = static_cast<std::int16_t>(Last);
    for (std::size_t I = 0; I <= Last && !Failed(); ++I) {
        G->Vertices[I].X = ReadCoordinate();
        G->Vertices[I].Y = ReadCoordinate();
    }
    if (Version >= bv_220) {
        // The flags for all vertices come before the first arc, so they are collected first and
        // the arcs are read in a second pass.
        std::vector<bool> HasArc(std::size_t(Last) + 1);
        for (std::size_t I = 0; I <= Last && !Failed(); ++I)
            HasArc[I] = ReadFlag();
        for (std::size_t I = 0; I <= Last && !Failed(); ++I) {
            if (!HasArc[I])
                continue;
            // Each arc may be preceded by its own attribute items, which have to be taken before
            // ReadArc uses the current values.
            ReadAttributes(TBinaryRecordKind::Arc);
            if (TArc* A = ReadArc())
                G->VertexArcs[I] = A;
        }
    }
    Refer(G, TStagedKind::Polygon, Net);
    UpdatePolygonExtents(G);
}

// Returns false, with nothing read, when the tag names no known section. Upper-case tags are for
// free records and lower-case ones for components, so a tag of the wrong case is not recognised.
bool TBinaryReader::ReadTaggedSection(const std::string& Tag, const TStagedTarget& T)
{
    const bool C = T.InComponent;
    for (TTrackForm Form : TrackForms)
        if (Tag == TrackSectionTag(Form, C)) {
            ReadSection(TBinaryRecordKind::Track, [&] {
                // The reader has just pushed the track onto the board-wide list, so the last entry
                // there is this one; for a component it is taken off and given to the component's
                // list. Without the pop the track would stand in both. Fills and vias work the
                // same way.
                if (TTrack* R = ReadTrack(Form); R && C) {
                    Tracks.pop_back();
                    T.Tracks->push_back(R);
                }
            });
            return true;
        }
    if (Tag == (C ? "f" : "F")) {
        ReadSection(TBinaryRecordKind::Fill, [&] {
            if (TFill* R = ReadFill(); R && C) {
                Fills.pop_back();
                T.Fills->push_back(R);
            }
        });
        return true;
    }
    if (Tag == (C ? "a" : "A")) {
        ReadSection(TBinaryRecordKind::Arc, [&] {
            if (TArc* R = ReadArc())
                T.Arcs->push_back(R);
        });
        return true;
    }
    if (Tag == (C ? "v" : "V")) {
        ReadSection(TBinaryRecordKind::Via, [&] {
            if (TVia* R = ReadVia(!C); R && C) {
                Vias.pop_back();
                T.Vias->push_back(R);
            }
        });
        return true;
    }
    if (Tag == (C ? "p" : "P")) {
        ReadSection(TBinaryRecordKind::Pad, [&] {
            if (TPad* R = ReadPad()) {
                T.Pads->push_back(R);
                // The index is set after the push and so counts from 1: the first pad of the list
                // gets 1.
                R->Index = static_cast<std::int16_t>(T.Pads->size());
            }
        });
        return true;
    }
    if (Tag == (C ? "x" : "X")) {
        ReadSection(TBinaryRecordKind::String, [&] {
            if (TStringPrim* R = ReadStringRecord())
                T.Strings->push_back(R);
        });
        return true;
    }
    return false;
}

// Reads the component's fixed part, its designator and comment strings, and then its tagged
// sections up to the "E" tag. An end item also stops the loop without a corruption report here.
void TBinaryReader::ReadComponent()
{
    TComponent* C = nullptr;
    if (!AllocComponentRecord(C) || !C) {
        HandleOutOfMemory();
        return;
    }
    Components.push_back(TStagedComponent {});
    // RC and the list addresses in Target refer to the last entry of Components; no component may
    // be added while they are in use.
    TStagedComponent& RC = Components.back();
    RC.Record = C;
    C->Next = C->Prev = nullptr;
    C->PlacerHungList = C->PlacerHost = nullptr;
    C->PlacerGroup = C->PlacerMark = 0;
    C->Status = 0;
    C->LayerMask = 0;
    C->Pattern = ReadString().substr(0, PatternNameMax);
    const std::uint16_t Status = ReadWord();
    // Here the status is a plain word instead of an attribute: 0x0101 both selects the component
    // and sets its rule-check marker.
    if (Status >= bs_Selected)
        SelectPrimitive(C);
    if (Status & 0xFF)
        SetPrimitiveDrcError(C);
    C->RefX = ReadCoordinate();
    C->RefY = ReadCoordinate();
    C->X1 = ReadCoordinate();
    C->Y1 = ReadCoordinate();
    C->X2 = ReadCoordinate();
    C->Y2 = ReadCoordinate();
    C->DesignatorShown = ReadFlag();
    C->CommentShown = ReadFlag();
    // This word tells whether the component is locked, so 0 means unlocked. A 2.70 file still has
    // the word, but the flag after it has the opposite sense and takes its place.
    C->Unlocked = ReadWord() == 0 ? 1 : 0;
    if (Version >= bv_270) {
        C->Unlocked = ReadFlag();
        C->PrimitivesLocked = ReadFlag();
        C->Rotation = ReadReal();
    }
    // The component's strings are checked once the designator is known, so their entries name it.
    Owner = C;
    ReadAttributes(TBinaryRecordKind::String);
    C->DesignatorString = ReadStringRecord(false);
    if (C->DesignatorString && !Failed())
        ValidateStringRecord(*C->DesignatorString, C, Scope());
    // Done after the check, so that the component takes the designator's repaired layer.
    if (C->DesignatorString)
        SetComponentLayer(C, C->DesignatorString->Layer);
    ReadAttributes(TBinaryRecordKind::String);
    C->CommentString = ReadStringRecord();
    const TStagedTarget Target { &RC.Tracks, &RC.Arcs, &RC.Fills, &RC.Vias, &RC.Pads, &RC.Strings, true };
    while (!Failed() && !EndSeen) {
        const TItemKind Next = NextItemKind();
        if (Next != TItemKind::String) {
            if (Next != TItemKind::End)
                Corrupt();
            break;
        }
        const std::string Tag = ReadString();
        if (Tag == "E")
            break;
        // The result is not looked at: after an unknown tag the loop goes on, and if the next item
        // is neither a string nor the end, it is reported as corrupt.
        ReadTaggedSection(Tag, Target);
    }
    // Cleared so that free records read later are not validated as belonging to this component.
    Owner = nullptr;
    if (Components.size() > std::size_t(MaxRecordNumber))
        Corrupt();
}

// Reads a net's name and rules, its nodes, its connections, and then the fields that later
// versions added. The node and connection lists have no count: each runs for as long as the next
// item is a plain word, and the string after it ends it.
void TBinaryReader::ReadNet()
{
    TNet* N = nullptr;
    if (!AllocNetRecord(N) || !N) {
        HandleOutOfMemory();
        return;
    }
    Nets.push_back(TStagedNet {});
    TStagedNet& RN = Nets.back();
    RN.Record = N;
    N->Next = N->Prev = nullptr;
    N->NodeList = nullptr;
    N->ConnectionList = nullptr;
    N->Name = ReadString().substr(0, NetNameMax);
    N->TrackWidth = ReadCoordinate();
    N->ViaDiameter = ReadCoordinate();
    const std::uint8_t Topology = ReadByte();
    const std::uint8_t Priority = ReadByte();
    // Codes outside their range take their defaults: they name no list, and the board stays loadable.
    N->Topology = Topology > nt_Manual ? nt_Shortest : Topology;
    N->Priority = Priority > 4 ? 2 : Priority;
    // The text is not used, but it must be taken or the node loop would find a string and stop at
    // once.
    ReadString();
    while (!Failed() && NextItemKind() == TItemKind::Word) {
        const std::uint16_t ComponentNumber = ReadWord();
        const std::uint16_t PadNumber = ReadWord();
        TPad* Pad = nullptr;
        // This local hides the member Owner; it is the component that holds the node's pad.
        TComponent* Owner = nullptr;
        // Component number 0 stands for the free pads, and other numbers count from 1, so 3 is
        // Components[2]. A number beyond the list leaves both Pad and Owner null.
        if (ComponentNumber == 0) {
            Pad = AtNumber(HeldFreePads, PadNumber);
        } else if (ComponentNumber <= Components.size()) {
            TStagedComponent& RC = Components[ComponentNumber - 1u];
            Pad = AtNumber(RC.Pads, PadNumber);
            Owner = RC.Record;
        }
        AddNode(RN, Pad, Owner);
    }
    ReadString();
    ReadString();
    while (!Failed() && NextItemKind() == TItemKind::Word) {
        const std::uint16_t First = ReadWord();
        const std::uint16_t Second = ReadWord();
        const std::uint8_t Flags = ReadByte();
        // 1.10 has one more word here; it is skipped to keep RoutedBy in step.
        if (Version == bv_110)
            ReadWord();
        const std::uint8_t RoutedBy = ReadByte();
        TNode* Node1 = AtNumber(RN.Nodes, First);
        TNode* Node2 = AtNumber(RN.Nodes, Second);
        TConnection* C = nullptr;
        if (Node1 && Node2 && AllocConnectionRecord(C) && C) {
            C->Next = C->Prev = nullptr;
            C->Node1 = Node1;
            C->Node2 = Node2;
            C->Flags = Flags;
            C->RoutedBy = RoutedBy;
            C->RouteKey = C->Density = 0;
        }
        // A connection that could not be built is pushed as null to keep its place: if the second
        // one fails, the third still gets index 3.
        RN.Connections.push_back(C);
        if (C)
            C->Index = static_cast<std::int16_t>(RN.Connections.size());
    }
    ReadString();
    if (Version >= bv_210) {
        RN.Source = ReadWord();
        RN.Terminal = ReadWord();
    }
    // The class word came with 2.40 and the layer word with 2.30, yet the class stands first in
    // the stream, so the order of these two reads matters.
    N->Class = Version >= bv_240 ? static_cast<std::int16_t>(ReadWord()) : 0;
    N->Layer = MultiLayer;
    if (Version >= bv_230) {
        // A net's layer names its plane or the multi-layer; any other code keeps the default.
        const std::int32_t Layer = static_cast<std::int16_t>(ReadWord());
        if (!Failed() && IsBoardLayer(Layer))
            N->Layer = static_cast<TLayer>(Layer);
    }
    if (Version >= bv_270) {
        N->Color = static_cast<TColorRef>(ReadLong());
        const std::uint8_t Plane = ReadByte();
        N->PlaneConnection = Plane > 2 ? 0 : Plane;
    }
    if (Nets.size() > std::size_t(MaxRecordNumber))
        Corrupt();
}
