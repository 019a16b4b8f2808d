// The component library file's records and the primitive encodings.
#include "files/library_format.h"

#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Library records carry coordinates relative to the reference point; a damaged board can put them beyond
// 32 bits, so the differences saturate.
std::int32_t Relative(TCoord V, TCoord Ref)
{
    // Widening before the subtraction keeps the difference itself from overflowing: -2,000,000,000
    // less 1,000,000,000 gives -3,000,000,000, which is stored as INT32_MIN.
    std::int64_t D = static_cast<std::int64_t>(V) - Ref;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(D, INT32_MIN, INT32_MAX));
}

// Kind at byte 0 and layer at byte 2 are what the decoder reads before it branches on the kind.
// The other bytes start at zero, so a field an encoder leaves out reads back as 0.
TLibraryRecord Head(TLibraryRecordKind Kind, TLayer Layer)
{
    TLibraryRecord R {};
    PutInt16(R, 0, Kind);
    PutInt16(R, 2, Layer);
    return R;
}

// A real takes six bytes, so the next field can start at At + 6 at the earliest: the arc's two
// angles sit at 16 and 22, its width at 28.
void PutReal(TLibraryRecord& R, std::size_t At, double V)
{
    EncodeReal48(V, R.data() + At);
}

double GetReal(const TLibraryRecord& R, std::size_t At)
{
    return DecodeReal48(R.data() + At);
}

// A length-prefixed string of at most Max characters at At.
void PutShortString(TLibraryRecord& R, std::size_t At, const std::string& Text, std::size_t Max)
{
    // Longer text is cut without notice. The field occupies Max + 1 bytes with its length byte,
    // and the caller must choose At and Max so that it ends inside the record.
    std::size_t N = std::min(Text.size(), Max);
    R[At] = static_cast<std::uint8_t>(N);
    std::memcpy(R.data() + At + 1, Text.data(), N);
}

std::string GetShortString(const TLibraryRecord& R, std::size_t At, std::size_t Max)
{
    // The stored length is held to Max and to the bytes left behind the length byte, so a damaged
    // length of 200 at offset 0 yields at most 31 characters.
    std::size_t N = std::min<std::size_t>(R[At], std::min(Max, LibraryRecordSize - At - 1));
    return std::string(reinterpret_cast<const char*>(R.data() + At + 1), N);
}

// Records hold any int16; a layer outside the board's range goes to the top layer rather than indexing
// past the layer tables.
TLayer CheckedLayer(std::int16_t Layer, TLayer Fallback)
{
    return Layer >= FirstLayer && Layer <= LastLayer ? static_cast<TLayer>(Layer) : Fallback;
}

// Used for radii, widths, heights, pad sizes and holes, where a negative number from a damaged
// record has no meaning; positions keep their sign.
TCoord NonNegative(std::int32_t V)
{
    return V < 0 ? 0 : V;
}

std::int16_t CheckedShape(std::int16_t Shape)
{
    return Shape >= ShapeRound && Shape <= ShapeVirtual ? Shape : ShapeRound;
}

double CheckedAngle(double A)
{
    // NaN and the infinities have to go first, since fmod would turn an infinity into NaN and pass
    // NaN through.
    if (!std::isfinite(A))
        return 0.0;
    // The remainder keeps the sign of A, hence the correction after it: -450 becomes -90 and then
    // 270, while 360 becomes 0.
    A = std::fmod(A, 360.0);
    return A < 0 ? A + 360.0 : A;
}

} // namespace

bool IsLibrarySlotUsed(const TLibraryIndexEntry& Entry)
{
    // Both marks have to be tested, because a slot holding either one is free and its FirstRecord
    // must not be followed.
    return Entry.FirstRecord != 0 && Entry.FirstRecord != LibraryFreeMark;
}

std::int16_t GetInt16(const TLibraryRecord& R, std::size_t At)
{
    // The word's bits are reinterpreted as signed, so the bytes FF FF read as -1.
    return static_cast<std::int16_t>(GetWord(R, At));
}

std::uint16_t GetWord(const TLibraryRecord& R, std::size_t At)
{
    // The low byte comes first: 34 12 reads as 0x1234. At + 1 must lie inside the record, as no
    // accessor here checks its offset.
    return static_cast<std::uint16_t>(R[At] | (R[At + 1] << 8));
}

std::int32_t GetInt32(const TLibraryRecord& R, std::size_t At)
{
    // Each byte becomes unsigned before its shift; a top byte of 0x80 or more shifted as an int
    // would run into the sign bit.
    std::uint32_t V = static_cast<std::uint32_t>(R[At]) | (static_cast<std::uint32_t>(R[At + 1]) << 8)
        | (static_cast<std::uint32_t>(R[At + 2]) << 16) | (static_cast<std::uint32_t>(R[At + 3]) << 24);
    return static_cast<std::int32_t>(V);
}

void PutInt16(TLibraryRecord& R, std::size_t At, std::int16_t V)
{
    PutWord(R, At, static_cast<std::uint16_t>(V));
}

void PutWord(TLibraryRecord& R, std::size_t At, std::uint16_t V)
{
    R[At] = static_cast<std::uint8_t>(V & 0xFF);
    R[At + 1] = static_cast<std::uint8_t>(V >> 8);
}

void PutInt32(TLibraryRecord& R, std::size_t At, std::int32_t V)
{
    // Shifting the unsigned copy gives the same bytes for negative numbers as GetInt32
    // reassembles: -2 is stored as FE FF FF FF.
    std::uint32_t U = static_cast<std::uint32_t>(V);
    for (int I = 0; I < 4; ++I)
        R[At + I] = static_cast<std::uint8_t>((U >> (8 * I)) & 0xFF);
}

double DecodeReal48(const std::uint8_t* Bytes)
{
    // A zero exponent byte means zero whatever the fraction and sign bytes hold.
    if (Bytes[0] == 0)
        return 0.0;
    std::uint64_t Fraction = 0;
    // Bytes 4 down to 1 form the low 32 fraction bits, and the low seven bits of byte 5 go above
    // them.
    for (int I = 4; I >= 1; --I)
        Fraction = (Fraction << 8) | Bytes[I];
    Fraction |= static_cast<std::uint64_t>(Bytes[5] & 0x7F) << 32;
    // The leading 1 is implied, not stored. For 82 00 00 00 00 A0 the fraction is 2^37, so the
    // mantissa is 1.25, the exponent 130 - 129 = 1, and the set sign bit makes it -2.5.
    double Mantissa = 1.0 + std::ldexp(static_cast<double>(Fraction), -39);
    double V = std::ldexp(Mantissa, static_cast<int>(Bytes[0]) - 129);
    return (Bytes[5] & 0x80) ? -V : V;
}

void EncodeReal48(double Value, std::uint8_t* Bytes)
{
    // Clearing the bytes first means that each early return below leaves a valid zero; NaN and the
    // infinities are stored as zero too.
    std::memset(Bytes, 0, 6);
    if (!std::isfinite(Value) || Value == 0.0)
        return;
    bool Negative = Value < 0;
    int Exponent = 0;
    double Mantissa = std::frexp(std::fabs(Value), &Exponent); // 0.5 <= m < 1
    // Value = (2m) * 2^(Exponent - 1), and the stored exponent is biased by 129.
    int Stored = Exponent + 128;
    // A double carries 52 fraction bits and only 39 fit, so the value is rounded and may differ
    // slightly when read back. For 2.5, frexp gives 0.625 and 3, so 2m - 1 is 0.25 and the
    // fraction 2^37.
    std::uint64_t Fraction = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(2.0 * Mantissa - 1.0, 39)));
    // Rounding a mantissa just below 2 can reach 2^39, one bit too many. The value is then the
    // next power of two: fraction zero, exponent one higher.
    if (Fraction >> 39) {
        Fraction = 0;
        ++Stored;
    }
    if (Stored < 1)
        return; // too small for the format: zero
    // Values too large for the exponent byte become the largest number the format holds, with
    // their sign kept.
    if (Stored > 255) {
        Stored = 255;
        Fraction = (std::uint64_t(1) << 39) - 1;
    }
    Bytes[0] = static_cast<std::uint8_t>(Stored);
    for (int I = 1; I <= 4; ++I)
        Bytes[I] = static_cast<std::uint8_t>((Fraction >> (8 * (I - 1))) & 0xFF);
    Bytes[5] = static_cast<std::uint8_t>(((Fraction >> 32) & 0x7F) | (Negative ? 0x80 : 0));
}

TLibraryRecord MakeLibraryHeader(const char* Magic)
{
    TLibraryRecord R {};
    // The magic is copied without its terminator. The library magics are exactly 16 characters
    // long, and a shorter one would leave zeros behind it.
    std::memcpy(R.data(), Magic, std::min<std::size_t>(16, std::strlen(Magic)));
    return R;
}

std::string LibraryHeaderMagic(const TLibraryRecord& Header)
{
    // All 16 bytes are returned, zeros included, so a comparison with a magic tests the full width
    // of the field.
    return std::string(reinterpret_cast<const char*>(Header.data()), 16);
}

TLibraryIndexEntry DecodeIndexEntry(const TLibraryRecord& R)
{
    TLibraryIndexEntry E;
    std::size_t N = 0;
    // A name that fills its field has no closing zero, so the length limit has to end the scan as
    // well.
    while (N < PatternNameMax && R[N] != 0)
        ++N;
    E.Name.assign(reinterpret_cast<const char*>(R.data()), N);
    E.PrimitiveCount = GetWord(R, 12);
    E.FirstRecord = GetWord(R, 14);
    return E;
}

TLibraryRecord EncodeIndexEntry(const TLibraryIndexEntry& Entry)
{
    TLibraryRecord R {};
    // Longer names are cut at PatternNameMax; behind a shorter one the zeros of the fresh record
    // end the name when DecodeIndexEntry reads it.
    std::memcpy(R.data(), Entry.Name.data(), std::min(Entry.Name.size(), PatternNameMax));
    PutWord(R, 12, Entry.PrimitiveCount);
    PutWord(R, 14, Entry.FirstRecord);
    return R;
}

// Only the centre is relative to the reference point. The end points are not stored, since the
// decoder recomputes them, and the fields fill the record to its last byte.
std::vector<TLibraryRecord> EncodeLibraryArc(const TArc& Arc, TCoord RefX, TCoord RefY)
{
    TLibraryRecord R = Head(lrk_Arc, Arc.Layer);
    PutInt32(R, 4, Relative(Arc.CenterX, RefX));
    PutInt32(R, 8, Relative(Arc.CenterY, RefY));
    PutInt32(R, 12, Arc.Radius);
    PutReal(R, 16, Arc.StartAngle);
    PutReal(R, 22, Arc.EndAngle);
    PutInt32(R, 28, Arc.Width);
    return { R };
}

std::vector<TLibraryRecord> EncodeLibraryFill(const TFill& Fill, TCoord RefX, TCoord RefY)
{
    TLibraryRecord R = Head(lrk_Fill, Fill.Layer);
    PutInt32(R, 4, Relative(Fill.X1, RefX));
    PutInt32(R, 8, Relative(Fill.Y1, RefY));
    PutInt32(R, 12, Relative(Fill.X2, RefX));
    PutInt32(R, 16, Relative(Fill.Y2, RefY));
    return { R };
}

std::vector<TLibraryRecord> EncodeLibraryTrack(const TTrack& Track, TCoord RefX, TCoord RefY)
{
    TLibraryRecord R = Head(lrk_Track, Track.Layer);
    PutInt32(R, 4, Relative(Track.X1, RefX));
    PutInt32(R, 8, Relative(Track.Y1, RefY));
    PutInt32(R, 12, Relative(Track.X2, RefX));
    PutInt32(R, 16, Relative(Track.Y2, RefY));
    PutInt32(R, 20, Track.Width);
    return { R };
}

std::vector<TLibraryRecord> EncodeLibraryString(const TStringPrim& String, TCoord RefX, TCoord RefY)
{
    // The text is cut before its length is stored, so that the length field and the number of
    // chunks written below agree.
    std::string Text = String.Text.substr(0, StringTextMax);
    TLibraryRecord R = Head(lrk_String, String.Layer);
    PutInt32(R, 4, Relative(String.X, RefX));
    PutInt32(R, 8, Relative(String.Y, RefY));
    PutInt32(R, 12, String.Height);
    R[16] = static_cast<std::uint8_t>(String.Font);
    R[17] = String.Mirrored;
    // Whole degrees only.
    PutReal(R, 18, std::nearbyint(String.Rotation));
    PutInt16(R, 24, static_cast<std::int16_t>(Text.size()));
    std::vector<TLibraryRecord> Records { R };
    // TextLength div 32 + 1 chunks: a text of exactly 32 characters is followed by an all-zero chunk.
    for (std::size_t At = 0; At <= Text.size(); At += LibraryRecordSize) {
        TLibraryRecord Chunk {};
        std::size_t N = std::min(LibraryRecordSize, Text.size() - At);
        std::memcpy(Chunk.data(), Text.data() + At, N);
        Records.push_back(Chunk);
        // A chunk that is not full is the last: 40 characters give chunks of 32 and 8, and an
        // empty text still gives one zero chunk.
        if (N < LibraryRecordSize)
            break;
    }
    return Records;
}

std::vector<TLibraryRecord> EncodeLibraryVia(const TVia& Via, TCoord RefX, TCoord RefY)
{
    // The head's layer stays 0 for a via; the layers it joins are told by the pair code in byte
    // 22, and the decoder ignores the head's layer.
    TLibraryRecord R = Head(lrk_Via, 0);
    PutInt32(R, 4, Relative(Via.X, RefX));
    PutInt32(R, 8, Relative(Via.Y, RefY));
    PutInt32(R, 12, Via.Diameter);
    PutInt32(R, 16, Via.HoleSize);
    PutInt16(R, 20, 1);
    R[22] = Via.LayerPair;
    return { R };
}

std::vector<TLibraryRecord> EncodeLibraryPad(const TPad& Pad, TCoord RefX, TCoord RefY)
{
    if (Pad.TopShape == ShapeVirtual)
        return {};
    TLibraryRecord R = Head(lrk_Pad, Pad.Layer);
    PutInt32(R, 4, Relative(Pad.X, RefX));
    PutInt32(R, 8, Relative(Pad.Y, RefY));
    PutInt32(R, 12, Pad.HoleSize);
    PutReal(R, 16, Pad.Rotation);
    // The designator's length byte and eight characters take bytes 0 to 8, which is why the plane
    // code starts at byte 9.
    TLibraryRecord First {};
    PutShortString(First, 0, Pad.Designator, 8);
    // The 8-bit code widened with its sign.
    PutInt16(First, 9, static_cast<std::int16_t>(static_cast<std::int8_t>(Pad.PlaneConnection)));
    // The three size and shape groups take ten bytes each from byte 2 on, ending exactly at the
    // end of the record.
    TLibraryRecord Second {};
    PutInt32(Second, 2, Pad.TopXSize);
    PutInt32(Second, 6, Pad.TopYSize);
    PutInt16(Second, 10, Pad.TopShape);
    PutInt32(Second, 12, Pad.MidXSize);
    PutInt32(Second, 16, Pad.MidYSize);
    PutInt16(Second, 20, Pad.MidShape);
    PutInt32(Second, 22, Pad.BottomXSize);
    PutInt32(Second, 26, Pad.BottomYSize);
    PutInt16(Second, 30, Pad.BottomShape);
    return { R, First, Second };
}

int LibraryContinuationCount(const TLibraryRecord& Head)
{
    switch (GetInt16(Head, 0)) {
    case lrk_OldPad:
        return 1;
    case lrk_Pad:
        return 2;
    case lrk_String: {
        // This must match what EncodeLibraryString writes, or the reader loses its place in the
        // file: length 0 gives 1 record, 32 gives 2 and 40 gives 2. A damaged length is clamped
        // first, so a negative one counts as 0.
        int Length = std::clamp<int>(GetInt16(Head, 24), 0, static_cast<int>(StringTextMax));
        return Length / static_cast<int>(LibraryRecordSize) + 1;
    }
    default:
        return 0;
    }
}

void FreeLibraryPatternLists(TLibraryPatternLists& Lists)
{
    // Head is taken by reference, so each list pointer ends up null and a second call does
    // nothing. Next is read before the delete, and each node is deleted through its own type.
    auto FreeList = [](auto*& Head) {
        while (Head) {
            auto* Next = static_cast<std::remove_reference_t<decltype(Head)>>(Head->Next);
            delete Head;
            Head = Next;
        }
    };
    FreeList(Lists.Vias);
    FreeList(Lists.Pads);
    FreeList(Lists.Tracks);
    FreeList(Lists.Fills);
    FreeList(Lists.Arcs);
    FreeList(Lists.Strings);
}

bool DecodeLibraryPrimitive(
    const TLibraryRecord& R, const std::vector<TLibraryRecord>& More, TLibraryPatternLists& Lists)
{
    const TLibraryRecordKind Kind = GetInt16(R, 0);
    const std::int16_t Layer = GetInt16(R, 2);
    // The list insertion returns null when it could not make the primitive, which becomes the
    // false result here.
    auto Finish = [](TPrimitive* P) {
        if (!P)
            return false;
        P->Status = 0;
        P->Prev = nullptr;
        return true;
    };
    switch (Kind) {
    case lrk_Arc: {
        TArc A;
        // The defaults come first because a record does not hold all the fields of a primitive;
        // what the record does hold then overwrites them. The other kinds follow the same order.
        CopyArcDefaults(&A);
        A.Layer = CheckedLayer(Layer, TopLayer);
        A.CenterX = GetInt32(R, 4);
        A.CenterY = GetInt32(R, 8);
        A.Radius = NonNegative(GetInt32(R, 12));
        A.StartAngle = CheckedAngle(GetReal(R, 16));
        A.EndAngle = CheckedAngle(GetReal(R, 22));
        A.Width = NonNegative(GetInt32(R, 28));
        // The local record is only a template; the derived end points have to be computed on the
        // primitive made from it.
        TArc* Made = AddArcToList(A, Lists.Arcs);
        if (Made)
            UpdateArcEndPoints(Made);
        return Finish(Made);
    }
    case lrk_Fill: {
        TFill F;
        CopyFillDefaults(&F);
        F.Layer = CheckedLayer(Layer, TopLayer);
        F.X1 = GetInt32(R, 4);
        F.Y1 = GetInt32(R, 8);
        F.X2 = GetInt32(R, 12);
        F.Y2 = GetInt32(R, 16);
        OrderCoordPair(F.X1, F.X2);
        OrderCoordPair(F.Y1, F.Y2);
        return Finish(AddFillToList(F, Lists.Fills));
    }
    case lrk_Track: {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = CheckedLayer(Layer, TopLayer);
        T.X1 = GetInt32(R, 4);
        T.Y1 = GetInt32(R, 8);
        T.X2 = GetInt32(R, 12);
        T.Y2 = GetInt32(R, 16);
        T.Width = NonNegative(GetInt32(R, 20));
        T.Teardrop = 0;
        return Finish(AddTrackToList(T, Lists.Tracks));
    }
    case lrk_String: {
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Layer = CheckedLayer(Layer, TopOverlayLayer);
        S.X = GetInt32(R, 4);
        S.Y = GetInt32(R, 8);
        S.Height = NonNegative(GetInt32(R, 12));
        S.Font = std::clamp<std::int16_t>(R[16], 1, 3);
        S.Mirrored = R[17] ? 1 : 0;
        S.Rotation = CheckedAngle(GetReal(R, 18));
        std::size_t Length = static_cast<std::size_t>(std::clamp<int>(GetInt16(R, 24), 0, StringTextMax));
        std::string Text;
        for (const TLibraryRecord& Chunk : More)
            Text.append(reinterpret_cast<const char*>(Chunk.data()), LibraryRecordSize);
        // The chunks are padded with zeros to 32 bytes, so the stored length trims them. If fewer
        // chunks were passed than the length promises, the text is as long as what is there.
        Text.resize(std::min(Length, Text.size()));
        S.Text = Text.substr(0, Text.find('\0'));
        TStringPrim* Made = AddStringToList(S, Lists.Strings);
        if (Made)
            ComputeStringExtents(Made);
        return Finish(Made);
    }
    case lrk_Via: {
        TVia V;
        CopyViaDefaults(&V);
        V.X = GetInt32(R, 4);
        V.Y = GetInt32(R, 8);
        V.Diameter = NonNegative(GetInt32(R, 12));
        V.HoleSize = NonNegative(GetInt32(R, 16));
        V.LayerPair = R[22] <= 8 ? R[22] : 0;
        return Finish(AddViaToList(V, Lists.Vias));
    }
    case lrk_OldPad:
    case lrk_Pad: {
        // The continuation records are indexed without further checks below, so a pad whose
        // records are incomplete is refused here.
        if (More.size() < (Kind == lrk_Pad ? 2u : 1u))
            return false;
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = CheckedLayer(Layer, MultiLayer);
        P.X = GetInt32(R, 4);
        P.Y = GetInt32(R, 8);
        if (Kind == lrk_OldPad) {
            // The old pad kind has a single size and shape, which are copied to the top, middle
            // and bottom; it stores no rotation.
            P.TopXSize = P.MidXSize = P.BottomXSize = NonNegative(GetInt32(R, 12));
            P.TopYSize = P.MidYSize = P.BottomYSize = NonNegative(GetInt32(R, 16));
            P.HoleSize = NonNegative(GetInt32(R, 20));
            P.TopShape = P.MidShape = P.BottomShape = CheckedShape(GetInt16(R, 24));
            P.Rotation = 0;
        } else {
            P.HoleSize = NonNegative(GetInt32(R, 12));
            P.Rotation = CheckedAngle(GetReal(R, 16));
            const TLibraryRecord& S = More[1];
            P.TopXSize = NonNegative(GetInt32(S, 2));
            P.TopYSize = NonNegative(GetInt32(S, 6));
            P.TopShape = CheckedShape(GetInt16(S, 10));
            P.MidXSize = NonNegative(GetInt32(S, 12));
            P.MidYSize = NonNegative(GetInt32(S, 16));
            P.MidShape = CheckedShape(GetInt16(S, 20));
            P.BottomXSize = NonNegative(GetInt32(S, 22));
            P.BottomYSize = NonNegative(GetInt32(S, 26));
            P.BottomShape = CheckedShape(GetInt16(S, 30));
        }
        P.Designator = GetShortString(More[0], 0, PadDesignatorMax);
        // Readers take the low byte of the widened code.
        P.PlaneConnection = static_cast<std::uint8_t>(More[0][9]);
        // The template is rejected before anything is added to the list, so nothing has to be
        // freed.
        if (P.TopShape == ShapeVirtual)
            return false;
        return Finish(AddPadToList(P, Lists.Pads));
    }
    default:
        return false;
    }
}
