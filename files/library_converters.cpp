// The older library formats converted record by record into the current one.
#include "files/library_converters.h"

#include "files/library_format.h"
#include "model/factory.h"
#include "model/units.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using TOldRecord = std::array<std::uint8_t, 16>;

// Indexed by the old layer code: code 5 gives layer 15, code 13 gives 34. OldLayerToLayer guards
// the index.
constexpr std::array<int, 14> OldLayerTable { 0, 1, 2, 3, 4, 15, 16, 17, 18, 23, 24, 29, 28, 34 };

// Joins two bytes, low byte first, into a signed word, so FF FF reads as -1. At may be at most 14.
std::int16_t Int16(const TOldRecord& R, std::size_t At)
{
    return static_cast<std::int16_t>(R[At] | (R[At + 1] << 8));
}

TCoord Mil(int V)
{
    return MilToUnits(V);
}

// Reads a string whose first byte is its length. Room is the field's size with the length byte
// included, Max the longest text wanted; the smallest of the three wins, so a damaged length of
// 200 in a 9-byte field yields 8 characters and does not run past the field.
std::string ShortString(const std::uint8_t* Bytes, std::size_t Room, std::size_t Max)
{
    std::size_t N = std::min<std::size_t>({ Bytes[0], Room - 1, Max });
    return std::string(reinterpret_cast<const char*>(Bytes + 1), N);
}

// A source file of 16-byte records.
class TOldFile {
public:
    // The object owns the stream and closes it on whichever path Convert returns. Pass it by
    // reference: a copy would close the same stream again.
    ~TOldFile()
    {
        if (File)
            std::fclose(File);
    }
    bool Open(const std::string& Name)
    {
        int Code = 0;
        File = OpenRegularFileStream(Name, "rb", Code);
        if (!File) {
            SetIOResult(Code);
            return false;
        }
        if (std::fseek(File, 0, SEEK_END) == 0) {
            const long Size = std::ftell(File);
            // Rounds up, so a file of 33 bytes counts as (33 + 15) / 16 = 3 records.
            Records = Size > 0 ? static_cast<std::uint32_t>((Size + 15) / 16) : 0;
        }
        return true;
    }
    // The records the file holds, a last partial one included.
    std::uint32_t RecordCount() const { return Records; }
    // A record past the end reads as zeros, as a damaged old index would name one.
    bool Read(std::uint32_t Record, TOldRecord& R)
    {
        // Zeroed before the read, so the missing tail of a partial last record reads as zeros too.
        R.fill(0);
        if (!File || std::fseek(File, static_cast<long>(Record) * 16, SEEK_SET) != 0) {
            SetIOResult(io_SeekError);
            return false;
        }
        std::size_t Got = std::fread(R.data(), 1, R.size(), File);
        // A short read fails only on a stream error. Running into the end of the file still
        // answers true, with the zeros left in place.
        if (Got != R.size() && std::ferror(File)) {
            SetIOResult(io_ReadError);
            return false;
        }
        return true;
    }

private:
    std::FILE* File = nullptr;
    std::uint32_t Records = 0;
};

// One used slot of an old index. Count is in primitives, not records: a pad takes two records but
// counts once. First is the number of its first record in the source file, and 0 marks a free
// slot.
struct TOldEntry {
    std::string Name;
    int Count = 0;
    std::uint32_t First = 0;
};

// The primitives of one old record, in new records; Next advances past the records it read.
using TRecordConverter = std::function<std::vector<std::vector<TLibraryRecord>>(TOldFile&, std::uint32_t& Next)>;

// Like the other builders below, starts from the program's defaults and overwrites what the old
// record holds, so fields without an old counterpart get default values. The old formats have one
// size and shape for a pad, copied here to the top, middle and bottom.
std::vector<TLibraryRecord> PadRecords(TLayer Layer, int X, int Y, int XSize, int YSize, int Hole, std::int16_t Shape,
    const std::string& Designator, std::uint8_t PlaneConnection)
{
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = Layer;
    P.X = Mil(X);
    P.Y = Mil(Y);
    P.TopXSize = P.MidXSize = P.BottomXSize = Mil(XSize);
    P.TopYSize = P.MidYSize = P.BottomYSize = Mil(YSize);
    P.HoleSize = Mil(Hole);
    P.TopShape = P.MidShape = P.BottomShape = Shape;
    P.Rotation = 0;
    P.Designator = Designator.substr(0, 8);
    P.PlaneConnection = PlaneConnection;
    return EncodeLibraryPad(P, 0, 0);
}

std::vector<TLibraryRecord> ArcRecords(TLayer Layer, int CX, int CY, int Radius, double Start, double End, int Width)
{
    TArc A;
    CopyArcDefaults(&A);
    A.Layer = Layer;
    A.CenterX = Mil(CX);
    A.CenterY = Mil(CY);
    A.Radius = Mil(Radius);
    A.StartAngle = Start;
    A.EndAngle = End;
    A.Width = Mil(Width);
    return EncodeLibraryArc(A, 0, 0);
}

std::vector<TLibraryRecord> StringRecords(
    TLayer Layer, int X, int Y, int Height, double Rotation, bool Mirrored, const std::string& Text)
{
    TStringPrim S;
    CopyStringDefaults(&S);
    S.Layer = Layer;
    S.X = Mil(X);
    S.Y = Mil(Y);
    S.Height = Mil(Height);
    S.Rotation = Rotation;
    S.Mirrored = Mirrored ? 1 : 0;
    S.Font = 1;
    S.Text = Text;
    return EncodeLibraryString(S, 0, 0);
}

std::vector<TLibraryRecord> TrackRecords(TLayer Layer, int X1, int Y1, int X2, int Y2, int Width)
{
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = Layer;
    T.X1 = Mil(X1);
    T.Y1 = Mil(Y1);
    T.X2 = Mil(X2);
    T.Y2 = Mil(Y2);
    T.Width = Mil(Width);
    return EncodeLibraryTrack(T, 0, 0);
}

std::vector<TLibraryRecord> FillRecords(TLayer Layer, int X1, int Y1, int X2, int Y2)
{
    TFill F;
    CopyFillDefaults(&F);
    F.Layer = Layer;
    // The corners may come in either order; they are sorted so that X1, Y1 is the lower one. X
    // values 100 and 40 are stored as 40 and 100.
    F.X1 = Mil(std::min(X1, X2));
    F.Y1 = Mil(std::min(Y1, Y2));
    F.X2 = Mil(std::max(X1, X2));
    F.Y2 = Mil(std::max(Y1, Y2));
    return EncodeLibraryFill(F, 0, 0);
}

std::vector<TLibraryRecord> ViaRecords(int X, int Y, int Diameter, int Hole, std::uint8_t LayerPair)
{
    TVia V;
    CopyViaDefaults(&V);
    V.X = Mil(X);
    V.Y = Mil(Y);
    V.Diameter = Mil(Diameter);
    V.HoleSize = Mil(Hole);
    // A layer pair above 8 falls back to 0, which keeps the via.
    V.LayerPair = LayerPair <= 8 ? LayerPair : 0;
    return EncodeLibraryVia(V, 0, 0);
}

// A layer number out of range becomes the top layer, so a primitive with a damaged layer is kept,
// not dropped.
TLayer Layer(std::int16_t L)
{
    return L >= FirstLayer && L <= LastLayer ? static_cast<TLayer>(L) : TopLayer;
}

// Converts one counted primitive: the kind is the word at byte 0, the layer the word at byte 2.
// Next moves on by one record, or by two for pads and strings. An unknown kind gives an empty list
// but has still used up its record, so the following call starts at the next one.
std::vector<std::vector<TLibraryRecord>> ConvertVersion10Record(TOldFile& File, std::uint32_t& Next)
{
    TOldRecord R {};
    if (!File.Read(Next++, R))
        return {};
    const std::int16_t Kind = Int16(R, 0);
    const TLayer L = Layer(Int16(R, 2));
    switch (Kind) {
    case 1:
        return { ArcRecords(L, Int16(R, 4), Int16(R, 6), Int16(R, 8), Int16(R, 10), Int16(R, 12), Int16(R, 14)) };
    case 2:
        return { FillRecords(L, Int16(R, 4), Int16(R, 6), Int16(R, 8), Int16(R, 10)) };
    case 3: {
        // The pad's second record holds its designator. It must be consumed here, or the next call
        // would take it for a primitive.
        TOldRecord C {};
        if (!File.Read(Next++, C))
            return {};
        std::int16_t Shape = Int16(R, 14);
        if (Shape < ShapeRound || Shape > ShapeVirtual)
            Shape = ShapeRound;
        // The designator fills bytes 0 to 8 of the second record, length byte included, so the
        // plane connection word starts at the odd offset 9.
        return { PadRecords(L, Int16(R, 4), Int16(R, 6), Int16(R, 8), Int16(R, 10), Int16(R, 12), Shape,
            ShortString(C.data(), 9, 8), static_cast<std::uint8_t>(Int16(C, 9))) };
    }
    case 5:
        return { TrackRecords(L, Int16(R, 4), Int16(R, 6), Int16(R, 8), Int16(R, 10), Int16(R, 12)) };
    case 6: {
        TOldRecord C {};
        if (!File.Read(Next++, C))
            return {};
        // The text has no length byte of its own: its length is in the first record, and the
        // characters fill the second from byte 0. The clamp keeps a bad length, say 20, within the
        // 16 bytes read; the text then ends at the first zero byte, if there is one.
        std::size_t Length = static_cast<std::size_t>(std::clamp<int>(Int16(R, 14), 0, 16));
        std::string Text(reinterpret_cast<const char*>(C.data()), Length);
        Text = Text.substr(0, Text.find('\0'));
        return { StringRecords(L, Int16(R, 4), Int16(R, 6), Int16(R, 8), Int16(R, 12), false, Text) };
    }
    case 8:
        return { ViaRecords(Int16(R, 4), Int16(R, 6), Int16(R, 8), Int16(R, 10), R[14]) };
    default:
        return {};
    }
}

// The same contract as ConvertVersion10Record, but the layer code and the kind are single bytes at
// 0 and 1, and the words start at byte 2.
std::vector<std::vector<TLibraryRecord>> ConvertPcb4Record(TOldFile& File, std::uint32_t& Next)
{
    TOldRecord R {};
    if (!File.Read(Next++, R))
        return {};
    const TLayer L = Layer(static_cast<std::int16_t>(OldLayerToLayer(R[0])));
    switch (R[1]) {
    case 1: {
        // Two opposite quadrants cannot be drawn as one arc, so one old record may give two
        // primitives. This is why converters return a list of primitives.
        TQuadrantArcs Q = QuadrantsToAngles(R[8]);
        std::vector<std::vector<TLibraryRecord>> Arcs { ArcRecords(
            L, Int16(R, 2), Int16(R, 4), Int16(R, 6), Q.Start, Q.End, R[9]) };
        if (Q.Second)
            Arcs.push_back(ArcRecords(L, Int16(R, 2), Int16(R, 4), Int16(R, 6), Q.Start2, Q.End2, R[9]));
        return Arcs;
    }
    case 2:
        return { FillRecords(L, Int16(R, 2), Int16(R, 4), Int16(R, 6), Int16(R, 8)) };
    case 3: {
        TOldRecord C {};
        if (!File.Read(Next++, C))
            return {};
        const std::uint8_t Code = R[12];
        // Codes 2 and 3 are kept as the shape; other codes become round.
        std::int16_t Shape = (Code == 2 || Code == 3) ? Code : ShapeRound;
        int XSize = Int16(R, 6);
        // Codes 2 and 4 have a height of their own; the others use the width for both. A 60 by 100
        // pad of code 4 becomes a round shape of 60 by 100, while with code 3 it becomes 60 by 60.
        int YSize = (Code == 2 || Code == 4) ? Int16(R, 8) : XSize;
        // Zero counts as 1 and values above 7 as 7, so the index stays in 1 to 7 and the first
        // entry of PlaneMap is not reached. A byte of 0 gives 0, 6 gives 3, and 9 gives 6.
        int Plane = std::clamp<int>(R[13] == 0 ? 1 : R[13], 1, 7);
        static constexpr std::array<std::uint8_t, 8> PlaneMap { 0, 0, 1, 2, 4, 5, 3, 6 };
        return { PadRecords(L, Int16(R, 2), Int16(R, 4), XSize, YSize, Int16(R, 10), Shape,
            ShortString(C.data() + 2, 14, 8), PlaneMap[static_cast<std::size_t>(Plane)]) };
    }
    case 5:
        return { TrackRecords(L, Int16(R, 2), Int16(R, 4), Int16(R, 6), Int16(R, 8), R[10]) };
    case 6: {
        TOldRecord C {};
        if (!File.Read(Next++, C))
            return {};
        double Rotation = 0;
        bool Mirrored = false;
        DecodeOldOrientation(R[9], Rotation, Mirrored);
        return { StringRecords(
            L, Int16(R, 2), Int16(R, 4), Int16(R, 6), Rotation, Mirrored, ShortString(C.data() + 2, 14, 13)) };
    }
    case 8:
        return { ViaRecords(Int16(R, 2), Int16(R, 4), R[6], Int16(R, 10), 0) };
    default:
        return {};
    }
}

// Reads 500 one-record slots that follow record 0. Slots past the end of a short file read as
// zeros and so count as free. A read error gives an empty list with the I/O result left set, which
// Convert tests.
std::vector<TOldEntry> ReadVersion10Index(TOldFile& File)
{
    std::vector<TOldEntry> Entries;
    for (std::uint32_t Record = 1; Record <= 500; ++Record) {
        TOldRecord R {};
        if (!File.Read(Record, R))
            return {};
        std::size_t N = 0;
        while (N < 12 && R[N] != 0)
            ++N;
        // The start record is taken as unsigned: 40000 would otherwise come out as -25536.
        TOldEntry E { std::string(reinterpret_cast<const char*>(R.data()), N), Int16(R, 12),
            static_cast<std::uint16_t>(Int16(R, 14)) };
        if (E.First > 0)
            Entries.push_back(E);
    }
    return Entries;
}

// Reads 200 slots of two records each, starting at records 1, 3 and so on up to 399.
std::vector<TOldEntry> ReadPcb4Index(TOldFile& File)
{
    std::vector<TOldEntry> Entries;
    for (std::uint32_t Record = 1; Record < 401; Record += 2) {
        std::array<std::uint8_t, 32> Entry {};
        TOldRecord A {}, B {};
        if (!File.Read(Record, A) || !File.Read(Record + 1, B))
            return {};
        // The name field runs from byte 2 to byte 17, across the boundary of the two records, so
        // they are joined before decoding.
        std::memcpy(Entry.data(), A.data(), 16);
        std::memcpy(Entry.data() + 16, B.data(), 16);
        auto Word = [&](std::size_t At) { return static_cast<std::int16_t>(Entry[At] | (Entry[At + 1] << 8)); };
        // The start record is signed in this format; a negative one becomes 0 and the slot is
        // skipped as free.
        TOldEntry E { ShortString(Entry.data() + 2, 16, 15), Word(18),
            static_cast<std::uint32_t>(std::max<int>(0, Word(20))) };
        if (E.First > 0)
            Entries.push_back(E);
    }
    return Entries;
}

// Builds the new library in a scratch file: header, blank index, then the patterns, and last the
// index once their positions are known. The target is replaced only by the final rename, so a
// failed or aborted conversion leaves it as it was.
bool Convert(const std::string& SourceName, const std::string& TargetName,
    std::vector<TOldEntry> (*ReadIndex)(TOldFile&), const TRecordConverter& ConvertRecord)
{
    // A result left over from earlier work would be taken for a read error by the PeekIOResult
    // tests below.
    ClearIOResult();
    TOldFile Source;
    if (!Source.Open(SourceName)) {
        CheckIOResult();
        return false;
    }
    // The scratch file sits beside the target, so the final rename never crosses file systems.
    std::string Dir = GetPathDirectory(TargetName);
    std::string Scratch = (Dir.empty() ? std::string() : Dir) + "LIB.$$$";
    std::FILE* Out = std::fopen(Scratch.c_str(), "w+b");
    if (!Out) {
        SetIOResultFromErrno(errno);
        CheckIOResult();
        return false;
    }
    bool Ok = true;
    // Counts the records written, which is also the number of the next one; pattern start
    // positions are taken from it.
    std::uint32_t Written = 0;
    auto Write = [&](const TLibraryRecord& R) {
        if (Ok && std::fwrite(R.data(), 1, R.size(), Out) != R.size()) {
            SetIOResult(io_WriteError);
            Ok = false;
        }
        ++Written;
    };
    Write(MakeLibraryHeader(LibraryMagic22));
    for (int Slot = 1; Slot <= LibraryLargeCapacity; ++Slot)
        Write(TLibraryRecord {});
    // An empty list may mean an empty library or a read error; the I/O result tells them apart.
    std::vector<TOldEntry> OldIndex = ReadIndex(Source);
    if (PeekIOResult() != 0)
        Ok = false;
    std::vector<TLibraryIndexEntry> NewIndex;
    std::vector<std::string> Short; // entries whose count ran past the end of the file
    for (const TOldEntry& E : OldIndex) {
        if (!Ok || AbortRequested)
            break;
        SetStatusMessage("Library Pattern " + E.Name);
        UpdateStatusLine();
        std::uint32_t Start = Written;
        int Count = 0;
        std::uint32_t Next = E.First;
        // The count limits converter calls, while Next follows the records they used.
        for (int N = 0; N < E.Count && Ok && !AbortRequested; ++N) {
            // A damaged count would otherwise read zeros up to 32,767 times past the end.
            if (Next >= Source.RecordCount()) {
                Short.push_back(E.Name);
                break;
            }
            for (const std::vector<TLibraryRecord>& Primitive : ConvertRecord(Source, Next)) {
                // Tested for the whole primitive before any of it is written, so none is cut in
                // half. The last record may have the number LibraryMaxRecord itself, hence the +
                // 1.
                if (Written + Primitive.size() > LibraryMaxRecord + 1) {
                    SetIOResult(io_WriteError);
                    Ok = false;
                    break;
                }
                for (const TLibraryRecord& R : Primitive)
                    Write(R);
                // Counts what was written, which may differ from the old count: a split arc adds
                // two, an unknown kind nothing.
                ++Count;
            }
            // A converter returns an empty list both for an unknown kind and for a failed read;
            // only the second sets the I/O result and must stop the conversion.
            if (PeekIOResult() != 0)
                Ok = false;
        }
        // A pattern of which nothing was converted gets no slot. It has written no records either,
        // so no gap is left.
        if (Count > 0 && NewIndex.size() < static_cast<std::size_t>(LibraryLargeCapacity))
            NewIndex.push_back({ E.Name.substr(0, PatternNameMax), static_cast<std::uint16_t>(Count),
                static_cast<std::uint16_t>(Start) });
    }
    ClearStatusMessage();
    if (Ok && !AbortRequested) {
        // Back to record 1, just after the header. The entries overwrite the first blank slots;
        // the remaining ones stay zero.
        if (std::fseek(Out, static_cast<long>(LibraryRecordSize), SEEK_SET) != 0) {
            SetIOResult(io_SeekError);
            Ok = false;
        }
        for (const TLibraryIndexEntry& E : NewIndex)
            Write(EncodeIndexEntry(E));
    }
    // The call stands before Ok so that it runs even after a failure. With the operands swapped,
    // fclose would be skipped and the stream left open. Buffered data may reach the disk only
    // here, so a full disk can first show now.
    Ok = std::fflush(Out) == 0 && Ok;
    Ok = std::fclose(Out) == 0 && Ok;
    if (!Ok || AbortRequested || std::rename(Scratch.c_str(), TargetName.c_str()) != 0) {
        // Only here does errno come from the rename; otherwise the rename was not tried.
        if (Ok && !AbortRequested)
            SetIOResultFromErrno(errno);
        std::remove(Scratch.c_str());
        CheckIOResult();
        return false;
    }
    // A truncated pattern is reported, but the conversion still succeeds. Of 13 names, ten are
    // listed, followed by "(3 more)".
    if (!Short.empty()) {
        std::string Text = "The library " + SourceName
            + " ends inside these patterns; what the file holds of them "
              "was converted:";
        constexpr std::size_t Named = 10;
        for (std::size_t I = 0; I < std::min(Short.size(), Named); ++I)
            Text += "\n" + Short[I];
        if (Short.size() > Named)
            Text += "\n(" + std::to_string(Short.size() - Named) + " more)";
        ShowStopMessage(Text);
    }
    return true;
}

} // namespace

// Turns the low four bits, one for each quarter circle from 0 degrees on, into start and end
// angles.
TQuadrantArcs QuadrantsToAngles(std::uint8_t Quadrants)
{
    const int Mask = Quadrants & 0x0F;
    TQuadrantArcs Q;
    if (Mask == 0)
        return Q;
    if (Mask == 0x0F) {
        Q.End = 360;
        return Q;
    }
    // Opposite quarters: mask 5 gives 0 to 90 and 180 to 270, mask 10 gives 90 to 180 and 270 to
    // 360.
    if (Mask == 5 || Mask == 10) {
        double First = Mask == 5 ? 0 : 90;
        Q = { First, First + 90, true, First + 180, First + 270 };
        return Q;
    }
    // Finds the set quarter whose predecessor is clear, where the run begins. Masks 0 and 15 have
    // no such quarter and must be handled before this, or the loop would not end. Mask 9 skips
    // quarter 0, because quarter 3 is set too, and starts at 3.
    int Start = 0;
    while (!((Mask >> Start) & 1) || ((Mask >> ((Start + 3) % 4)) & 1))
        ++Start;
    int Run = 0;
    while (Run < 4 && ((Mask >> ((Start + Run) % 4)) & 1))
        ++Run;
    Q.Start = 90.0 * Start;
    // The run may pass through 0 degrees: mask 9 has Start 3 and Run 2, giving 270 to 90. A run
    // ending at the full circle ends at 0, so mask 8 gives 270 to 0.
    Q.End = 90.0 * ((Start + Run) % 4);
    return Q;
}

// The low two bits are quarter turns and 0x10 is the mirror. 0x20 flips along the other axis,
// which equals a half turn plus a mirror: 0x31 gives 90 + 180 = 270 degrees, and the two mirrors
// cancel.
void DecodeOldOrientation(std::uint8_t Orientation, double& Rotation, bool& Mirrored)
{
    int Angle = 90 * (Orientation & 3);
    Mirrored = (Orientation & 0x10) != 0;
    if (Orientation & 0x20) {
        Angle += 180;
        // One subtraction is enough, as the sum is at most 270 + 180 = 450.
        if (Angle >= 360)
            Angle -= 360;
        Mirrored = !Mirrored;
    }
    Rotation = Angle;
}

// Codes beyond the table give the top layer.
int OldLayerToLayer(std::uint8_t Code)
{
    return Code < OldLayerTable.size() ? OldLayerTable[Code] : TopLayer;
}

// Single-record index slots, word-sized kinds and layers. False means the target was not replaced.
bool ConvertVersion10Library(const std::string& SourceName, const std::string& TargetName)
{
    return Convert(SourceName, TargetName, ReadVersion10Index, ConvertVersion10Record);
}

// Two-record index slots, byte-sized kinds and layer codes; otherwise the same process and result.
bool ConvertPcb4Library(const std::string& SourceName, const std::string& TargetName)
{
    return Convert(SourceName, TargetName, ReadPcb4Index, ConvertPcb4Record);
}
