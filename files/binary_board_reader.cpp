// The binary board reader: the word stream with its tags and block rule, the sections and records, the
// number tables that turn record numbers into references, and the hand-over to the board once the whole
// file has read cleanly.
#include "files/binary_board_reader.h"

#include "files/binary_format.h"
#include "files/board_options_layout.h"
#include "files/board_scaling.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/confirmations.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/file_helpers.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/services.h"
#include "model/status_word.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

enum class TItemKind : std::uint8_t { None, Word, String, End, Attribute };

constexpr TCoord OneMil = UnitsPerMil;

// The references a record carries as numbers until the whole file is read.
struct TPendingRefs {
    TPrimitive* Record = nullptr;
    TBinaryRecordKind Kind = TBinaryRecordKind::Track;
    std::uint16_t Net = 0;
    std::uint16_t Connection = 0;
    std::uint16_t Polygon = 0;
    std::uint32_t Node = 0;
};

struct TReadComponent {
    TComponent* Record = nullptr;
    std::vector<TArc*> Arcs;
    std::vector<TFill*> Fills;
    std::vector<TPad*> Pads;
    std::vector<TStringPrim*> Strings;
    std::vector<TTrack*> Tracks;
    std::vector<TVia*> Vias;
};

struct TReadNet {
    TNet* Record = nullptr;
    // By record number - 1; nil where the file's record was dropped.
    std::vector<TNode*> Nodes;
    std::vector<TConnection*> Connections;
    std::uint16_t Source = 0, Terminal = 0;
};

// Where the records of a section go: the board's free lists or a component's sublists.
struct TTarget {
    std::vector<TTrack*>* Tracks;
    std::vector<TArc*>* Arcs;
    std::vector<TFill*>* Fills;
    std::vector<TVia*>* Vias;
    std::vector<TPad*>* Pads;
    std::vector<TStringPrim*>* Strings;
    bool InComponent;
};

bool IsBlankOrControl(char C)
{
    return static_cast<unsigned char>(C) <= ' ';
}

std::string TrimBlanks(const std::string& Text)
{
    std::size_t First = 0, Last = Text.size();
    while (First < Last && IsBlankOrControl(Text[First]))
        ++First;
    while (Last > First && IsBlankOrControl(Text[Last - 1]))
        --Last;
    return Text.substr(First, Last - First);
}

TCoord StrokeWidthForHeight(TCoord Height)
{
    const double V = std::round(double(Height) * 0.1);
    if (V <= 3.0 * OneMil)
        return 6 * OneMil;
    if (V < 6.0 * OneMil)
        return static_cast<TCoord>(6 * OneMil + std::round((V - 3.0 * OneMil) * 2.0 / 3.0));
    if (V < 8.0 * OneMil)
        return 8 * OneMil;
    return static_cast<TCoord>(std::clamp(V, -2147483648.0, 2147483647.0));
}

TCoord SaturatedScale(TCoord Value, double Factor)
{
    return static_cast<TCoord>(std::clamp(std::round(double(Value) * Factor), -2147483648.0, 2147483647.0));
}

template <class T>
void LinkInOrder(const std::vector<T*>& Records, T*& Head)
{
    Head = nullptr;
    TRecordLinks* Prev = nullptr;
    for (T* R : Records) {
        if (!R)
            continue;
        R->Prev = Prev;
        R->Next = nullptr;
        if (Prev)
            Prev->Next = R;
        else
            Head = R;
        Prev = R;
    }
}

template <class T>
T* AtNumber(const std::vector<T*>& Table, std::uint32_t Number)
{
    return Number >= 1 && Number <= Table.size() ? Table[Number - 1] : nullptr;
}

class TBinaryReader {
public:
    TBinaryReader(std::string_view Bytes, int Version, const std::string& FileName)
        : Bytes(Bytes)
        , Version(Version)
        , FileName(FileName)
    {
        Current.fill(0);
        Current[ba_Unlocked] = 1;
    }
    ~TBinaryReader() { Discard(); }
    TBinaryReader(const TBinaryReader&) = delete;
    TBinaryReader& operator=(const TBinaryReader&) = delete;

    bool Read(bool& ViewRestored);

private:
    bool Failed() const { return AbortRequested; }

    // Words and blocks.
    std::uint16_t WordAt(std::size_t Position) const
    {
        const std::size_t Offset = BlockStart + 2 * Position;
        return static_cast<std::uint16_t>(
            static_cast<unsigned char>(Bytes[Offset]) | static_cast<unsigned char>(Bytes[Offset + 1]) << 8);
    }
    bool LoadBlock(std::size_t Start)
    {
        if (Start + BinaryBlockBytes > Bytes.size()) {
            // The file ended before its end word (a short or missing block).
            HaveBlock = false;
            if (!AbortRequested) {
                SetIOResult(io_ReadError);
                CheckIOResultIgnoreDenied();
            }
            AbortRequested = true;
            return false;
        }
        BlockStart = Start;
        Position = 0;
        HaveBlock = true;
        return true;
    }
    std::uint16_t Take()
    {
        if (!HaveBlock)
            return 0;
        const std::uint16_t W = WordAt(Position);
        if (++Position == BinaryBlockWords)
            LoadBlock(BlockStart + BinaryBlockBytes);
        return W;
    }

    TItemKind NextItemKind()
    {
        if (EndSeen || !HaveBlock)
            return TItemKind::None;
        for (;;) {
            std::uint16_t W = WordAt(Position);
            const int High = W >> 8;
            if (High == 0xA0) {
                const std::size_t First = Position;
                while ((WordAt(Position) >> 8) == 0xA0 && Position < BinaryBlockWords - 1)
                    ++Position;
                if ((WordAt(Position) >> 8) == 0xA0) {
                    if (!LoadBlock(BlockStart + BinaryBlockBytes))
                        return TItemKind::None;
                    continue;
                }
                // A data word with a filler's high byte: taken as data.
                if (!IntegrityReported)
                    ShowDataIntegrityRecovering();
                IntegrityReported = true;
                Position = First;
                return TItemKind::Word;
            }
            if (High == 0xA1)
                return TItemKind::String;
            if (High == 0xA2) {
                EndSeen = true;
                return TItemKind::End;
            }
            if (High == 0xA3)
                return (W & 0xFF) < BinaryAttributeCount ? TItemKind::Attribute : TItemKind::None;
            return TItemKind::Word;
        }
    }

    // The end word met inside a record is damage too: the load must not fail without a word.
    void Corrupt()
    {
        if (!AbortRequested)
            ShowFileCorruptionError();
        AbortRequested = true;
    }

    std::uint16_t ReadWord()
    {
        if (Failed())
            return 0;
        if (NextItemKind() != TItemKind::Word) {
            Corrupt();
            return 0;
        }
        return Take();
    }
    std::int32_t ReadLong()
    {
        if (Failed())
            return 0;
        if (NextItemKind() != TItemKind::Word) {
            Corrupt();
            return 0;
        }
        const std::uint32_t First = Take();
        const std::uint32_t Second = Take();
        const std::uint32_t Value = Version == bv_110 ? (Second << 16 | First) : (First << 16 | Second);
        return static_cast<std::int32_t>(Value);
    }
    TCoord ReadCoordinate() { return Version == bv_110 ? static_cast<std::int16_t>(ReadWord()) : ReadLong(); }
    std::string ReadString()
    {
        if (Failed())
            return {};
        if (NextItemKind() != TItemKind::String) {
            Corrupt();
            return {};
        }
        const std::size_t Length = Take() & 0xFF;
        std::string Text;
        Text.reserve(Length);
        for (std::size_t I = 0; I < Length && !Failed(); I += 2) {
            const std::uint16_t W = Take();
            Text.push_back(static_cast<char>(W & 0xFF));
            if (I + 1 < Length)
                Text.push_back(static_cast<char>(W >> 8));
        }
        return Text;
    }
    double ReadReal()
    {
        const std::string Text = ReadString();
        if (Failed())
            return 0.0;
        const auto Value = ParseBinaryReal(Text);
        if (!Value) {
            Corrupt();
            return 0.0;
        }
        return *Value;
    }
    bool ReadFlag() { return ReadWord() != 0; }
    std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadWord() & 0xFF); }

    // Reads the attribute items that a record of Kind accepts into the current values.
    void ReadAttributes(TBinaryRecordKind Kind)
    {
        while (!Failed() && NextItemKind() == TItemKind::Attribute) {
            const int Code = WordAt(Position) & 0xFF;
            if (!SectionAcceptsAttribute(Kind, Code))
                return;
            Take();
            std::int32_t Value;
            if (IsLongAttribute(Code) && Version != bv_110) {
                const std::uint32_t High = Take();
                Value = static_cast<std::int32_t>(High << 16 | Take());
            } else if (Version == bv_110 && IsLongAttribute(Code)) {
                Value = static_cast<std::int16_t>(Take());
            } else {
                Value = Take();
            }
            if (Code == ba_PadXSize)
                Current[ba_PadTopX] = Current[ba_PadMidX] = Current[ba_PadBottomX] = Value;
            else if (Code == ba_PadYSize)
                Current[ba_PadTopY] = Current[ba_PadMidY] = Current[ba_PadBottomY] = Value;
            else
                Current[static_cast<std::size_t>(Code)] = Value;
        }
    }
    std::int32_t Attr(int Code) const { return Current[static_cast<std::size_t>(Code)]; }

    // A layer from a file must name a board layer; anything else is damage, not a value to keep.
    bool CheckLayer(std::int32_t Layer)
    {
        if (IsBoardLayer(Layer))
            return true;
        Corrupt();
        return false;
    }

    void ApplyHeader(TPrimitive* P)
    {
        P->Next = P->Prev = nullptr;
        P->Unlocked = Attr(ba_Unlocked) != 0 ? 1 : 0;
        const auto Status = static_cast<std::uint16_t>(Attr(ba_Status));
        P->Status = 0;
        if (Status >= bs_Selected)
            SelectPrimitive(P);
        if (Status & 0xFF)
            SetPrimitiveDrcError(P);
    }
    void Hold(TPrimitive* P, TBinaryRecordKind Kind, std::uint16_t Connection, bool HasPolygon, std::uint32_t Node = 0)
    {
        TPendingRefs R;
        R.Record = P;
        R.Kind = Kind;
        R.Net = static_cast<std::uint16_t>(Attr(ba_Net));
        R.Connection = Connection;
        R.Polygon = HasPolygon ? static_cast<std::uint16_t>(Attr(ba_Polygon)) : 0;
        R.Node = Node;
        Pending.push_back(R);
    }

    TTrack* ReadTrack(TTrackForm Form);
    TArc* ReadArc();
    TFill* ReadFill();
    TVia* ReadVia(bool Free);
    TPad* ReadPad();
    TStringPrim* ReadStringRecord();
    void ReadPolygon();
    void ReadComponent();
    void ReadNet();
    void ReadViewBlock();
    void ReadOptionsBlock();

    template <class F>
    void ReadSection(TBinaryRecordKind Kind, F&& ReadRecord)
    {
        for (;;) {
            ReadAttributes(Kind);
            if (Failed() || EndSeen)
                return;
            const TItemKind Next = NextItemKind();
            if (Next == TItemKind::String || Next == TItemKind::End || Next == TItemKind::None) {
                if (Next == TItemKind::None && !EndSeen)
                    Corrupt();
                return;
            }
            StepProgress();
            if ((++Steps & 63) == 0)
                PollAbortAndMemory();
            ReadRecord();
        }
    }
    bool ReadTaggedSection(const std::string& Tag, const TTarget& Target);

    void Resolve();
    void HandOver();
    void Discard();

    std::string_view Bytes;
    int Version;
    std::string FileName;
    std::size_t BlockStart = 0;
    std::size_t Position = 0;
    bool HaveBlock = false;
    bool EndSeen = false;
    bool IntegrityReported = false;
    std::uint32_t Steps = 0;
    std::array<std::int32_t, BinaryAttributeCount> Current {};

    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TFill*> Fills;
    std::vector<TVia*> Vias;
    std::vector<TPad*> HeldFreePads;
    std::vector<TStringPrim*> Strings;
    std::vector<TPolygon*> Polygons;
    std::vector<TReadComponent> Components;
    std::vector<TReadNet> Nets;
    std::vector<TPendingRefs> Pending;
    std::unordered_set<const TPad*> PadsOfNodes;
    TBoardViewState View;
    bool HaveView = false;
    bool HandedOver = false;
    bool OptionsRead = false;
    TArtworkOptions ReadArtwork;
    TGerberOptions ReadGerber;
    TPrintPlotOptions ReadPrintPlot;
    TPlacementSetup ReadPlacement;
    TDesignRules ReadRules;
    TPolygonSetup ReadPolygonSetup;
    TRouterSetup ReadRouter;
    TShapeRouterSetup ReadShapeRouter;
};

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
    T->Layer = static_cast<TLayer>(Attr(ba_Layer) % 128);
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
        const std::int64_t D = ReadCoordinate();
        const std::int64_t X2 = T->X1 + D;
        const std::int64_t Y2 = Form == TTrackForm::Rising ? T->Y1 + D : T->Y1 - D;
        if (X2 < INT32_MIN || X2 > INT32_MAX || Y2 < INT32_MIN || Y2 > INT32_MAX) {
            Corrupt();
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
    if (T->X1 == T->X2 && T->Y2 < T->Y1)
        std::swap(T->Y1, T->Y2);
    if (T->Y1 == T->Y2 && T->X2 < T->X1)
        std::swap(T->X1, T->X2);
    const std::uint16_t Connection = ReadWord();
    T->Teardrop = Version >= bv_270 ? ReadByte() : 0;
    if (!CheckLayer(T->Layer))
        return T;
    Hold(T, TBinaryRecordKind::Track, Connection, true);
    return T;
}

TArc* TBinaryReader::ReadArc()
{
    TArc* A = nullptr;
    if (!NewDefaultArc(A) || !A) {
        HandleOutOfMemory();
        return nullptr;
    }
    ApplyHeader(A);
    A->LayerMask = 0;
    A->Layer = static_cast<TLayer>(Attr(ba_Layer));
    A->CenterX = ReadCoordinate();
    A->CenterY = ReadCoordinate();
    A->Radius = ReadCoordinate();
    A->StartAngle = ReadReal();
    A->EndAngle = ReadReal();
    if (A->StartAngle == A->EndAngle) {
        A->StartAngle = 0.0;
        A->EndAngle = 360.0;
    }
    if (A->EndAngle == 0.0)
        A->EndAngle = 360.0;
    A->Width = ReadCoordinate();
    const std::uint16_t Connection = ReadWord();
    if (A->Radius < 0 || A->Width < 0)
        Corrupt();
    if (CheckLayer(A->Layer) && !Failed())
        Hold(A, TBinaryRecordKind::Arc, Connection, true);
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
    F->Layer = static_cast<TLayer>(Attr(ba_Layer));
    F->X1 = ReadCoordinate();
    F->Y1 = ReadCoordinate();
    F->X2 = ReadCoordinate();
    F->Y2 = ReadCoordinate();
    if (F->X2 < F->X1)
        std::swap(F->X1, F->X2);
    if (F->Y2 < F->Y1)
        std::swap(F->Y1, F->Y2);
    if (CheckLayer(F->Layer))
        Hold(F, TBinaryRecordKind::Fill, 0, true);
    return F;
}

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
        const TCoord Unit = Version == bv_110 ? 1 : OneMil;
        V->SolderMaskExpansion = 5 * Unit;
        V->PlaneClearance = 20 * Unit;
    }
    const std::uint16_t Connection = ReadWord();
    // Through (0) or one of the eight blind and buried pairs.
    if (Pair < 0 || Pair > 8) {
        Corrupt();
        return V;
    }
    V->LayerPair = static_cast<TLayerPairCode>(Pair);
    Hold(V, TBinaryRecordKind::Via, Connection, false);
    return V;
}

TPad* TBinaryReader::ReadPad()
{
    TPad* P = nullptr;
    if (!NewDefaultPad(P) || !P) {
        HandleOutOfMemory();
        return nullptr;
    }
    ApplyHeader(P);
    P->Layer = static_cast<TLayer>(Attr(ba_Layer));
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
    for (std::int32_t S : Shapes)
        if (S < ShapeRound || S > ShapeVirtual) {
            Corrupt();
            return P;
        }
    // 0 none, then three codes for each of the four internal planes.
    if (!CheckLayer(P->Layer) || Plane < 0 || Plane > 12) {
        Corrupt();
        return P;
    }
    P->TopShape = static_cast<std::int16_t>(Shapes[0]);
    P->MidShape = static_cast<std::int16_t>(Shapes[1]);
    P->BottomShape = static_cast<std::int16_t>(Shapes[2]);
    P->PlaneConnection = static_cast<std::uint8_t>(Plane);
    const bool Virtual = P->TopShape == ShapeVirtual;
    P->Designator = Virtual ? std::string() : Designator.substr(0, PadDesignatorMax);
    const std::uint32_t Node = Virtual
        ? static_cast<std::uint32_t>(Attr(ba_VirtualNodeHigh)) * 65536u + std::uint16_t(Attr(ba_VirtualNodeLow))
        : 0;
    Hold(P, TBinaryRecordKind::Pad, 0, false, Node);
    return P;
}

TStringPrim* TBinaryReader::ReadStringRecord()
{
    TStringPrim* S = nullptr;
    if (!NewDefaultString(S) || !S) {
        HandleOutOfMemory();
        return nullptr;
    }
    ApplyHeader(S);
    S->Layer = static_cast<TLayer>(Attr(ba_Layer));
    S->Height = Attr(ba_StringHeight);
    S->Mirrored = Attr(ba_StringMirrored) != 0 ? 1 : 0;
    const std::int32_t Font = Attr(ba_StringFont);
    S->Font = static_cast<std::int16_t>(Font >= 1 && Font <= 3 ? Font : 1);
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
    S->Text = TrimBlanks(ReadString()).substr(0, StringTextMax);
    S->Net = nullptr;
    if (!Failed())
        CheckLayer(S->Layer);
    return S;
}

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
    G->Layer = static_cast<TLayer>(Attr(ba_Layer));
    const std::uint16_t Net = static_cast<std::uint16_t>(Attr(ba_Net));
    G->RemoveDeadCopper = ReadFlag();
    G->HatchHorizontal = ReadFlag();
    G->HatchVertical = ReadFlag();
    G->UseOctagons = ReadFlag();
    G->UseFills = Version >= bv_220 ? ReadFlag() : 0;
    G->PourOverSameNet = Version >= bv_260 ? ReadFlag() : 1;
    G->GridSize = ReadCoordinate();
    G->TrackWidth = ReadCoordinate();
    const std::uint16_t Last = ReadWord();
    if (Failed())
        return;
    // A polygon holds at most 501 vertices: a larger count is damage, not something to cut.
    if (Last >= PolygonMaxVertices || !CheckLayer(G->Layer)) {
        Corrupt();
        return;
    }
    G->VertexCount = static_cast<std::int16_t>(Last);
    for (std::size_t I = 0; I <= Last && !Failed(); ++I) {
        G->Vertices[I].X = ReadCoordinate();
        G->Vertices[I].Y = ReadCoordinate();
    }
    if (Version >= bv_220) {
        std::vector<bool> HasArc(std::size_t(Last) + 1);
        for (std::size_t I = 0; I <= Last && !Failed(); ++I)
            HasArc[I] = ReadFlag();
        for (std::size_t I = 0; I <= Last && !Failed(); ++I) {
            if (!HasArc[I])
                continue;
            ReadAttributes(TBinaryRecordKind::Arc);
            if (TArc* A = ReadArc())
                G->Poured[I] = A;
        }
    }
    TPendingRefs R;
    R.Record = G;
    R.Kind = TBinaryRecordKind::Polygon;
    R.Net = Net;
    Pending.push_back(R);
    TCoord X1 = G->Vertices[0].X, Y1 = G->Vertices[0].Y, X2 = X1, Y2 = Y1;
    for (std::size_t I = 1; I <= Last; ++I) {
        X1 = std::min(X1, G->Vertices[I].X);
        Y1 = std::min(Y1, G->Vertices[I].Y);
        X2 = std::max(X2, G->Vertices[I].X);
        Y2 = std::max(Y2, G->Vertices[I].Y);
    }
    G->X1 = X1;
    G->Y1 = Y1;
    G->X2 = X2;
    G->Y2 = Y2;
}

bool TBinaryReader::ReadTaggedSection(const std::string& Tag, const TTarget& T)
{
    const bool C = T.InComponent;
    for (TTrackForm Form : TrackForms)
        if (Tag == TrackSectionTag(Form, C)) {
            ReadSection(TBinaryRecordKind::Track, [&] {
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

void TBinaryReader::ReadComponent()
{
    TComponent* C = nullptr;
    if (!AllocComponentRecord(C) || !C) {
        HandleOutOfMemory();
        return;
    }
    Components.push_back(TReadComponent {});
    TReadComponent& RC = Components.back();
    RC.Record = C;
    C->Next = C->Prev = nullptr;
    C->PlacerHungList = C->PlacerHost = nullptr;
    C->PlacerGroup = C->PlacerMark = 0;
    C->Status = 0;
    C->LayerMask = 0;
    C->Pattern = ReadString().substr(0, PatternNameMax);
    const std::uint16_t Status = ReadWord();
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
    C->Unlocked = ReadWord() == 0 ? 1 : 0;
    if (Version >= bv_270) {
        C->Unlocked = ReadFlag();
        C->PrimitivesLocked = ReadFlag();
        C->Rotation = ReadReal();
    }
    ReadAttributes(TBinaryRecordKind::String);
    C->DesignatorString = ReadStringRecord();
    if (C->DesignatorString)
        SetComponentLayer(C, C->DesignatorString->Layer);
    ReadAttributes(TBinaryRecordKind::String);
    C->CommentString = ReadStringRecord();
    const TTarget Target { &RC.Tracks, &RC.Arcs, &RC.Fills, &RC.Vias, &RC.Pads, &RC.Strings, true };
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
        ReadTaggedSection(Tag, Target);
    }
    if (Components.size() > std::size_t(MaxRecordNumber))
        Corrupt();
}

void TBinaryReader::ReadNet()
{
    TNet* N = nullptr;
    if (!AllocNetRecord(N) || !N) {
        HandleOutOfMemory();
        return;
    }
    Nets.push_back(TReadNet {});
    TReadNet& RN = Nets.back();
    RN.Record = N;
    N->Next = N->Prev = nullptr;
    N->NodeList = nullptr;
    N->ConnectionList = nullptr;
    N->Name = ReadString().substr(0, NetNameMax);
    N->TrackWidth = ReadCoordinate();
    N->ViaDiameter = ReadCoordinate();
    const std::uint8_t Topology = ReadByte();
    const std::uint8_t Priority = ReadByte();
    if (Topology > nt_Manual || Priority > 4)
        Corrupt();
    N->Topology = Topology;
    N->Priority = Priority;
    ReadString();
    while (!Failed() && NextItemKind() == TItemKind::Word) {
        const std::uint16_t ComponentNumber = ReadWord();
        const std::uint16_t PadNumber = ReadWord();
        TPad* Pad = nullptr;
        TComponent* Owner = nullptr;
        if (ComponentNumber == 0) {
            Pad = AtNumber(HeldFreePads, PadNumber);
        } else if (ComponentNumber <= Components.size()) {
            TReadComponent& RC = Components[ComponentNumber - 1u];
            Pad = AtNumber(RC.Pads, PadNumber);
            Owner = RC.Record;
        }
        TNode* Node = nullptr;
        if (Pad && AllocNodeRecord(Node) && Node) {
            Node->Next = Node->Prev = nullptr;
            Node->Pad = Pad;
            Node->Component = Owner;
            PadsOfNodes.insert(Pad);
        }
        RN.Nodes.push_back(Node);
        if (Node)
            Node->Index = static_cast<std::int16_t>(RN.Nodes.size());
    }
    ReadString();
    ReadString();
    while (!Failed() && NextItemKind() == TItemKind::Word) {
        const std::uint16_t First = ReadWord();
        const std::uint16_t Second = ReadWord();
        const std::uint8_t Flags = ReadByte();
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
        RN.Connections.push_back(C);
        if (C)
            C->Index = static_cast<std::int16_t>(RN.Connections.size());
    }
    ReadString();
    if (Version >= bv_210) {
        RN.Source = ReadWord();
        RN.Terminal = ReadWord();
    }
    N->Class = Version >= bv_240 ? static_cast<std::int16_t>(ReadWord()) : 0;
    N->Layer = MultiLayer;
    if (Version >= bv_230) {
        const std::int32_t Layer = static_cast<std::int16_t>(ReadWord());
        if (!Failed() && CheckLayer(Layer))
            N->Layer = static_cast<TLayer>(Layer);
    }
    if (Version >= bv_270) {
        N->Color = static_cast<TColorRef>(ReadLong());
        const std::uint8_t Plane = ReadByte();
        if (Plane > 2)
            Corrupt();
        N->PlaneConnection = Plane;
    }
    if (Nets.size() > std::size_t(MaxRecordNumber))
        Corrupt();
}

void TBinaryReader::ReadViewBlock()
{
    TBoardViewState& V = View;
    V = CurrentBoard->View;
    V.OriginX = ReadCoordinate();
    V.OriginY = ReadCoordinate();
    V.ViewCenterX = ReadCoordinate();
    V.ViewCenterY = ReadCoordinate();
    V.ScrollBarsShown = ReadFlag();
    V.SnapGridImperial = ReadByte();
    if (Version >= bv_200)
        V.ImperialUnits = ReadByte();
    V.VisibleGrid2Imperial = ReadByte();
    V.VisibleGrid1Imperial = ReadByte();
    if (Version == bv_110) {
        V.VisibleGrid2 = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.VisibleGrid1 = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.ComponentGrid = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.SnapGrid = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        // The origin and the view centre are in mils too: they are scaled with the rest of the board.
        V.OriginX = SaturatedScale(V.OriginX, OneMil);
        V.OriginY = SaturatedScale(V.OriginY, OneMil);
        V.ViewCenterX = SaturatedScale(V.ViewCenterX, OneMil);
        V.ViewCenterY = SaturatedScale(V.ViewCenterY, OneMil);
    } else {
        V.VisibleGrid2 = ReadReal();
        V.VisibleGrid1 = ReadReal();
        V.ComponentGrid = ReadReal();
        V.SnapGrid = ReadReal();
    }
    const std::int32_t Layer = static_cast<std::int16_t>(ReadWord());
    V.Zoom = ReadReal();
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        V.Visible[I] = ReadFlag();
    if (Version >= bv_240) {
        V.EcoLogging = ReadFlag();
        V.EcoFileName = ReadString().substr(0, 80);
    } else {
        V.EcoLogging = 1;
        V.EcoFileName = SetFileExtension(FileName, "ECO");
    }
    if (Failed() || !CheckLayer(Layer))
        return;
    V.CurrentLayer = static_cast<TLayer>(Layer);
    HaveView = true;
}

class TOptionsReader final : public TOptionsVisitor {
public:
    TOptionsReader(std::function<std::uint16_t()> Word, std::function<std::int32_t()> Long,
        std::function<double()> Real, std::function<std::string()> Text)
        : ReadWordItem(std::move(Word))
        , ReadLongItem(std::move(Long))
        , ReadRealItem(std::move(Real))
        , ReadTextItem(std::move(Text))
    {
    }
    void Byte(std::uint8_t& F) override { F = static_cast<std::uint8_t>(ReadWordItem() & 0xFF); }
    void Word(std::int16_t& F) override { F = static_cast<std::int16_t>(ReadWordItem()); }
    void Long(std::int32_t& F) override { F = ReadLongItem(); }
    void Real(double& F) override { F = ReadRealItem(); }
    void Text(std::string& F, std::size_t Max) override { F = ReadTextItem().substr(0, Max); }
    void Color(TColorRef& F) override
    {
        const int R = ReadWordItem() & 0xFF, G = ReadWordItem() & 0xFF, B = ReadWordItem() & 0xFF;
        F = MakeRgb(R, G, B);
    }

private:
    std::function<std::uint16_t()> ReadWordItem;
    std::function<std::int32_t()> ReadLongItem;
    std::function<double()> ReadRealItem;
    std::function<std::string()> ReadTextItem;
};

void TBinaryReader::ReadOptionsBlock()
{
    TOptionsReader Reader([this] { return ReadWord(); }, [this] { return ReadLong(); }, [this] { return ReadReal(); },
        [this] { return ReadString(); });
    // Read into copies, so a damaged block leaves the board's records alone.
    TBoard Copy;
    TArtworkOptions Artwork = *CurrentBoard->ArtworkOptions;
    TGerberOptions Gerber = *CurrentBoard->GerberOptions;
    TPrintPlotOptions PrintPlot = *CurrentBoard->PrintPlotOptions;
    TPlacementSetup Placement = *CurrentBoard->PlacementSetup;
    TDesignRules Rules = *CurrentBoard->DesignRules;
    TPolygonSetup Polygon = *CurrentBoard->PolygonSetup;
    TRouterSetup Router = *CurrentBoard->RouterSetup;
    TShapeRouterSetup ShapeRouter = *CurrentBoard->ShapeRouterSetup;
    Copy.ArtworkOptions = &Artwork;
    Copy.GerberOptions = &Gerber;
    Copy.PrintPlotOptions = &PrintPlot;
    Copy.PlacementSetup = &Placement;
    Copy.DesignRules = &Rules;
    Copy.PolygonSetup = &Polygon;
    Copy.RouterSetup = &Router;
    Copy.ShapeRouterSetup = &ShapeRouter;
    VisitBoardOptions(Copy, Reader);
    if (!Failed()) {
        OptionsRead = true;
        ReadArtwork = Artwork;
        ReadGerber = Gerber;
        ReadPrintPlot = PrintPlot;
        ReadPlacement = Placement;
        ReadRules = Rules;
        ReadPolygonSetup = Polygon;
        ReadRouter = Router;
        ReadShapeRouter = ShapeRouter;
    }
}

bool TBinaryReader::Read(bool& ViewRestored)
{
    ViewRestored = false;
    ResetPollState();
    if (!LoadBlock(0))
        return false;
    ReadString();
    std::int64_t Total = 0;
    bool CountsValid = true;
    for (int I = 0; I < 10; ++I) {
        const std::int32_t Count = ReadLong();
        CountsValid = CountsValid && Count >= 0;
        Total += Count > 0 ? Count : 0;
    }
    BeginProgress("Loading " + FileName + BinaryVersionLabel(Version), false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::int64_t>(Total, INT32_MAX)));
    const TTarget Free { &Tracks, &Arcs, &Fills, &Vias, &HeldFreePads, &Strings, false };
    while (!EndSeen && !Failed()) {
        const TItemKind Next = NextItemKind();
        if (Next == TItemKind::End)
            break;
        if (Next != TItemKind::String) {
            Corrupt();
            break;
        }
        const std::string Tag = ReadString();
        if (Tag == "G") {
            ReadSection(TBinaryRecordKind::Polygon, [&] { ReadPolygon(); });
            if (Polygons.size() > std::size_t(MaxRecordNumber))
                Corrupt();
        } else if (Tag == "N") {
            ReadNet();
        } else if (Tag == "M") {
            ReadComponent();
        } else if (Tag == "D") {
            ReadViewBlock();
        } else if (Tag == "O") {
            ReadOptionsBlock();
        } else {
            ReadTaggedSection(Tag, Free);
        }
    }
    if (!Failed() && !EndSeen)
        Corrupt();
    if (!Failed()) {
        Resolve();
        HandOver();
        ViewRestored = HaveView;
    }
    ClearIOResult();
    EndProgress();
    return HandedOver;
}

void TBinaryReader::Resolve()
{
    auto NetOf = [&](std::uint16_t Number) -> TReadNet* {
        return Number >= 1 && Number <= Nets.size() ? &Nets[Number - 1u] : nullptr;
    };
    auto ConnectionOf
        = [&](TReadNet* N, std::uint16_t Number) { return N ? AtNumber(N->Connections, Number) : nullptr; };
    auto PolygonOf = [&](std::uint16_t Number) { return AtNumber(Polygons, Number); };
    for (const TPendingRefs& R : Pending) {
        TReadNet* N = NetOf(R.Net);
        TNet* Net = N ? N->Record : nullptr;
        switch (R.Kind) {
        case TBinaryRecordKind::Track: {
            auto* T = static_cast<TTrack*>(R.Record);
            T->Net = Net;
            T->RouteConnection = ConnectionOf(N, R.Connection);
            T->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TBinaryRecordKind::Arc: {
            auto* A = static_cast<TArc*>(R.Record);
            A->Net = Net;
            A->RouteConnection = ConnectionOf(N, R.Connection);
            A->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TBinaryRecordKind::Fill: {
            auto* F = static_cast<TFill*>(R.Record);
            F->Net = Net;
            F->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TBinaryRecordKind::Via: {
            auto* V = static_cast<TVia*>(R.Record);
            V->Net = Net;
            V->RouteConnection = ConnectionOf(N, R.Connection);
            break;
        }
        case TBinaryRecordKind::Pad: {
            auto* P = static_cast<TPad*>(R.Record);
            P->Net = Net;
            if (P->TopShape == ShapeVirtual)
                P->VirtualNode = N && R.Node <= std::uint32_t(MaxRecordNumber) ? AtNumber(N->Nodes, R.Node) : nullptr;
            break;
        }
        case TBinaryRecordKind::String:
            break;
        case TBinaryRecordKind::Polygon:
            R.Record->Net = Net;
            break;
        }
    }
    // A node of a virtual pad belongs to the component of the node that the pad stands for.
    for (TReadNet& N : Nets)
        for (TNode* Node : N.Nodes)
            if (Node && Node->Pad && Node->Pad->TopShape == ShapeVirtual && Node->Pad->VirtualNode)
                Node->Component = Node->Pad->VirtualNode->Component;
}

void TBinaryReader::HandOver()
{
    TBoard* Board = CurrentBoard;
    // Records are pushed at list heads, so each list is filled from its last record to keep the file's order.
    for (auto It = Components.rbegin(); It != Components.rend(); ++It) {
        TComponent* C = It->Record;
        for (auto R = It->Arcs.rbegin(); R != It->Arcs.rend(); ++R)
            InsertComponentArc(*R, C);
        for (auto R = It->Fills.rbegin(); R != It->Fills.rend(); ++R)
            InsertComponentFill(*R, C);
        for (auto R = It->Pads.rbegin(); R != It->Pads.rend(); ++R)
            InsertComponentPad(*R, C);
        for (auto R = It->Strings.rbegin(); R != It->Strings.rend(); ++R)
            InsertComponentString(*R, C);
        for (auto R = It->Tracks.rbegin(); R != It->Tracks.rend(); ++R)
            InsertComponentTrack(*R, C);
        for (auto R = It->Vias.rbegin(); R != It->Vias.rend(); ++R)
            InsertComponentVia(*R, C);
        for (TStringPrim* S : { C->DesignatorString, C->CommentString })
            if (S)
                S->Component = C;
        InsertComponent(C);
    }
    Components.clear();
    for (auto It = Polygons.rbegin(); It != Polygons.rend(); ++It) {
        if (!InsertPolygon(*It))
            FreePolygon(*It);
    }
    Polygons.clear();
    for (auto It = Strings.rbegin(); It != Strings.rend(); ++It)
        if (!InsertString(*It))
            FreeString(*It);
    Strings.clear();
    for (auto It = Tracks.rbegin(); It != Tracks.rend(); ++It)
        if (!InsertTrack(*It))
            FreeTrack(*It);
    Tracks.clear();
    for (auto It = Fills.rbegin(); It != Fills.rend(); ++It)
        if (!InsertFill(*It))
            FreeFill(*It);
    Fills.clear();
    for (auto It = Arcs.rbegin(); It != Arcs.rend(); ++It) {
        if (InsertArc(*It))
            UpdateArcEndPoints(*It);
        else
            FreeArc(*It);
    }
    Arcs.clear();
    for (auto It = Vias.rbegin(); It != Vias.rend(); ++It)
        if (!InsertVia(*It))
            FreeVia(*It);
    Vias.clear();
    for (auto It = HeldFreePads.rbegin(); It != HeldFreePads.rend(); ++It) {
        TPad* P = *It;
        // A virtual pad without a net stands for nothing; one that a node still names is kept.
        const bool Orphan = P->TopShape == ShapeVirtual && !P->Net && !PadsOfNodes.count(P);
        if (Orphan || !InsertPad(P))
            FreePad(P);
    }
    HeldFreePads.clear();
    for (auto It = Nets.rbegin(); It != Nets.rend(); ++It) {
        TNet* N = It->Record;
        LinkInOrder(It->Nodes, N->NodeList);
        LinkInOrder(It->Connections, N->ConnectionList);
        if (Version >= bv_210) {
            N->SourceNode = AtNumber(It->Nodes, It->Source);
            N->TerminalNode = AtNumber(It->Nodes, It->Terminal);
        } else {
            // The older files name no ends: the first two nodes of the list as it was built head first, that is
            // the last two of the file.
            std::vector<TNode*> Kept;
            for (TNode* Node : It->Nodes)
                if (Node)
                    Kept.push_back(Node);
            N->SourceNode = Kept.empty() ? nullptr : Kept.back();
            N->TerminalNode = Kept.size() < 2 ? nullptr : Kept[Kept.size() - 2];
        }
        InsertNet(N);
    }
    Nets.clear();
    if (HaveView)
        Board->View = View;
    if (OptionsRead) {
        *Board->ArtworkOptions = ReadArtwork;
        *Board->GerberOptions = ReadGerber;
        *Board->PrintPlotOptions = ReadPrintPlot;
        *Board->PlacementSetup = ReadPlacement;
        *Board->DesignRules = ReadRules;
        *Board->PolygonSetup = ReadPolygonSetup;
        *Board->RouterSetup = ReadRouter;
        *Board->ShapeRouterSetup = ReadShapeRouter;
    }
    HandedOver = true;
    RebuildOwnerLinks();
    if (Version == bv_110)
        ScaleBoard(double(OneMil));
    Board->Modified = Board->ModifiedSinceBackup = 0;
}

// Frees every record read but not handed over (a damaged file leaves the board as it was).
void TBinaryReader::Discard()
{
    for (TReadComponent& RC : Components) {
        for (TArc* A : RC.Arcs)
            FreeArc(A);
        for (TFill* F : RC.Fills)
            FreeFill(F);
        for (TPad* P : RC.Pads)
            FreePad(P);
        for (TStringPrim* S : RC.Strings)
            FreeString(S);
        for (TTrack* T : RC.Tracks)
            FreeTrack(T);
        for (TVia* V : RC.Vias)
            FreeVia(V);
        FreeComponentWithContents(RC.Record);
    }
    for (TPolygon* G : Polygons)
        FreePolygon(G);
    for (TStringPrim* S : Strings)
        FreeString(S);
    for (TTrack* T : Tracks)
        FreeTrack(T);
    for (TFill* F : Fills)
        FreeFill(F);
    for (TArc* A : Arcs)
        FreeArc(A);
    for (TVia* V : Vias)
        FreeVia(V);
    for (TPad* P : HeldFreePads)
        FreePad(P);
    for (TReadNet& N : Nets) {
        for (TNode* Node : N.Nodes)
            FreeNode(Node);
        for (TConnection* C : N.Connections)
            FreeConnection(C);
        delete N.Record;
    }
    Components.clear();
    Polygons.clear();
    Strings.clear();
    Tracks.clear();
    Fills.clear();
    Arcs.clear();
    Vias.clear();
    HeldFreePads.clear();
    Nets.clear();
}

} // namespace

bool ReadBinaryBoardBytes(std::string_view Bytes, int VersionIndex, const std::string& FileName, bool& ViewRestored)
{
    ViewRestored = false;
    if (!CurrentBoard || VersionIndex < 0 || VersionIndex >= BinaryVersionCount) {
        AbortRequested = true;
        return false;
    }
    TBinaryReader Reader(Bytes, VersionIndex, FileName);
    return Reader.Read(ViewRestored);
}

bool ReadBinaryBoard(const std::string& FileName, int VersionIndex, bool& ViewRestored)
{
    ViewRestored = false;
    std::ifstream In(FileName, std::ios::binary);
    if (!In) {
        SetIOResult(FileExists(FileName) ? io_AccessDenied : io_FileNotFound);
        CheckIOResultIgnoreDenied();
        AbortRequested = true;
        return false;
    }
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad()) {
        SetIOResult(io_ReadError);
        CheckIOResultIgnoreDenied();
        AbortRequested = true;
        return false;
    }
    return ReadBinaryBoardBytes(Bytes, VersionIndex, FileName, ViewRestored);
}
