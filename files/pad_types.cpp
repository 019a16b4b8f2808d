// The pad-type list and its files. The readers take the three historical value layouts; the writer writes
// the newest only, each value right-aligned in its column and always apart from the one before.
#include "files/pad_types.h"

#include "model/factory.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "services/confirmations.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Owns the entry storage for the whole run. PadTypes below is a plain pointer into it, so
// replacing this array would leave that pointer dangling. It is defined ahead of PadTypes so that
// it is built first.
std::unique_ptr<TPadType[]> PadTypeStore = std::make_unique<TPadType[]>(PadTypeListMax);

enum class TPadFileForm { Unknown, Macro, Version1, Version2, Version3 };

// Only prefixes are compared, so text after the magic does not matter. The numbered forms must be
// tested before the bare word: "PADTYPEFILE 3.0" also begins with "PADTYPEFILE" and would
// otherwise be taken for Version1.
TPadFileForm FormOfMagic(const std::string& Line)
{
    if (Line.compare(0, 12, "PADMACROFILE") == 0)
        return TPadFileForm::Macro;
    if (Line.compare(0, 15, "PADTYPEFILE 2.0") == 0)
        return TPadFileForm::Version2;
    if (Line.compare(0, 15, "PADTYPEFILE 3.0") == 0)
        return TPadFileForm::Version3;
    if (Line.compare(0, 11, "PADTYPEFILE") == 0)
        return TPadFileForm::Version1;
    return TPadFileForm::Unknown;
}

// Reads a pad-type file line by line; lines end in CR LF or LF.
class TPadFileReader {
public:
    // A failed open leaves File null and the error code in the IO result; OpenPadFile tests IsOpen
    // and reports it.
    explicit TPadFileReader(const std::string& Name)
    {
        int Code = 0;
        File = OpenRegularFileStream(Name, "rb", Code);
        if (!File)
            SetIOResult(Code);
    }
    ~TPadFileReader()
    {
        if (File)
            std::fclose(File);
    }
    // The reader is the only owner of the stream; a copy would close it a second time.
    TPadFileReader(const TPadFileReader&) = delete;
    TPadFileReader& operator=(const TPadFileReader&) = delete;

    bool IsOpen() const { return File != nullptr; }
    // Peeks one character and puts it back, so the next ReadLine still gets the whole line.
    bool AtEnd()
    {
        if (!File)
            return true;
        int C = std::fgetc(File);
        if (C == EOF)
            return true;
        std::ungetc(C, File);
        return false;
    }
    // An empty line answers true with Line empty, and a last line without a line feed still
    // counts. False means that nothing was left to read or that reading failed, so callers look at
    // the IO result to tell the two apart.
    bool ReadLine(std::string& Line)
    {
        Line.clear();
        if (!File)
            return false;
        int C = std::fgetc(File);
        if (C == EOF)
            return false;
        while (C != EOF && C != '\n') {
            if (C != '\r')
                Line.push_back(static_cast<char>(C));
            C = std::fgetc(File);
        }
        if (std::ferror(File)) {
            // EIO stands in when errno is zero, so that a failed read never looks like a plain end
            // of file.
            SetIOResultFromErrno(errno ? errno : EIO);
            return false;
        }
        return true;
    }

private:
    std::FILE* File = nullptr;
};

// Blank-separated integers; false for a missing value, a value that is not a number or one out of range.
bool ReadValues(const std::string& Line, std::vector<std::int32_t>& Values, std::size_t Count)
{
    // Stops once Count values are found; whatever follows them on the line is ignored.
    Values.clear();
    const char* P = Line.c_str();
    while (Values.size() < Count) {
        while (*P == ' ' || *P == '\t')
            ++P;
        if (!*P)
            return false;
        char* End = nullptr;
        // strtoll sets errno on overflow but never clears it, so a stale ERANGE would reject a
        // good number.
        errno = 0;
        long long V = std::strtoll(P, &End, 10);
        if (End == P || errno == ERANGE || V < std::numeric_limits<std::int32_t>::min()
            || V > std::numeric_limits<std::int32_t>::max())
            return false;
        // A number must end at a blank or at the end of the line: "12x" and "1.5" are both
        // refused.
        if (*End && *End != ' ' && *End != '\t')
            return false;
        Values.push_back(static_cast<std::int32_t>(V));
        P = End;
    }
    return true;
}

// Whole mils to units; false when the result does not fit a board length.
bool MilsToUnits(std::int32_t& Value)
{
    // Multiplied in 64 bits so that the range test sees the true product. 214748 mils give
    // 2147480000, which fits; 214749 give 2147490000, which does not, and Value is then left
    // unchanged.
    long long U = static_cast<long long>(Value) * 10000;
    if (U < std::numeric_limits<std::int32_t>::min() || U > std::numeric_limits<std::int32_t>::max())
        return false;
    Value = static_cast<std::int32_t>(U);
    return true;
}

// Dropped skips one record and reading goes on; Bad ends the reading with a message.
enum class TRecordResult { Ok, Dropped, Bad };

// One record's values into Entry (its Name already set).
TRecordResult ParseRecord(TPadFileForm Form, const std::string& Line, TPadType& Entry)
{
    std::vector<std::int32_t> V;
    if (Form == TPadFileForm::Version3) {
        if (!ReadValues(Line, V, 11))
            return TRecordResult::Bad;
        // Three groups of shape, X size and Y size, in the order top, middle, bottom. Group 1
        // therefore takes V[3], V[4] and V[5], and the layer type and hole follow at V[9] and
        // V[10].
        for (int G = 0; G < 3; ++G) {
            Entry.Shape[G] = static_cast<std::int16_t>(V[G * 3]);
            Entry.XSize[G] = V[G * 3 + 1];
            Entry.YSize[G] = V[G * 3 + 2];
        }
        Entry.LayerType = static_cast<std::int16_t>(V[9]);
        Entry.HoleSize = V[10];
        return TRecordResult::Ok;
    }
    if (!ReadValues(Line, V, 5))
        return TRecordResult::Bad;
    // The older layouts hold five values: shape, layer type, X size, Y size and hole.
    std::int32_t Shape = V[0], X = V[2], Y = V[3], Hole = V[4];
    // Macro shapes 1 and 3 use the X size both ways, while 4 becomes shape 1 with its own Y size.
    // With sizes 60 and 80, code 1 gives shape 1 at 60 by 60, and code 4 gives shape 1 at 60 by
    // 80.
    if (Form == TPadFileForm::Macro) {
        switch (Shape) {
        case 1:
            Y = X;
            break;
        case 2:
            break;
        case 3:
            Y = X;
            break;
        case 4:
            Shape = 1;
            break;
        default:
            return TRecordResult::Dropped;
        }
    }
    // Only these two forms hold mils; Version2 sizes are taken as units already. This runs after
    // the shape switch, so a Y copied from X is converted as well.
    if (Form == TPadFileForm::Macro || Form == TPadFileForm::Version1) {
        if (!MilsToUnits(X) || !MilsToUnits(Y) || !MilsToUnits(Hole))
            return TRecordResult::Bad;
    }
    // The older layouts know a single shape and size, which is repeated for top, middle and
    // bottom.
    for (int G = 0; G < 3; ++G) {
        Entry.Shape[G] = static_cast<std::int16_t>(Shape);
        Entry.XSize[G] = X;
        Entry.YSize[G] = Y;
    }
    Entry.LayerType = static_cast<std::int16_t>(V[1]);
    Entry.HoleSize = Hole;
    return TRecordResult::Ok;
}

// Walks the records of an open file after its magic; Take answers false to stop.
template <typename TTake>
void ReadRecords(TPadFileReader& In, TPadFileForm Form, TTake Take)
{
    std::string NameLine, ValuesLine;
    while (!AbortRequested && !In.AtEnd()) {
        if (!In.ReadLine(NameLine)) {
            CheckIOResult();
            return;
        }
        std::string Name = NameLine.substr(0, PadTypeNameMax);
        // A blank line is skipped on its own, without taking the next line as its values, so blank
        // lines may stand between records.
        if (TrimBlanks(Name).empty())
            continue;
        TPadType Entry;
        Entry.Name = UpperCaseText(Name);
        if (!In.ReadLine(ValuesLine)) {
            // The name was read but its values were not: either reading failed, or the file ends
            // in the middle of a record.
            if (PeekIOResult() != 0)
                CheckIOResult();
            else
                ShowBadPadTypeFile();
            return;
        }
        TRecordResult R = ParseRecord(Form, ValuesLine, Entry);
        if (R == TRecordResult::Bad) {
            ShowBadPadTypeFile();
            return;
        }
        if (R == TRecordResult::Dropped)
            continue;
        if (!Take(Entry))
            return;
    }
}

// Opens FileName and reads its magic; Unknown (reported) when it is not a pad-type file.
TPadFileForm OpenPadFile(TPadFileReader& In)
{
    if (!In.IsOpen()) {
        CheckIOResult();
        return TPadFileForm::Unknown;
    }
    std::string Magic;
    // An empty file gives no IO error here; its empty magic then falls through to the bad-file
    // message.
    if (!In.ReadLine(Magic) && PeekIOResult() != 0) {
        CheckIOResult();
        return TPadFileForm::Unknown;
    }
    TPadFileForm Form = FormOfMagic(Magic.substr(0, 80));
    if (Form == TPadFileForm::Unknown)
        ShowBadPadTypeFile();
    return Form;
}

// Right-aligned in Width; a value as wide as its column still gets its blank.
void AppendField(std::string& Line, std::int64_t Value, int Width)
{
    // The number 1 in a column of 6 becomes five blanks and the digit. A nine-digit value fills
    // its column of 9, so a blank is put before it; without that, ReadValues would see two numbers
    // run together.
    std::string Text = PadLeftWith(std::to_string(Value), ' ', Width);
    if (!Line.empty() && Text.front() != ' ')
        Line.push_back(' ');
    Line += Text;
}

} // namespace

TPadType* PadTypes = PadTypeStore.get();
int PadTypeCount = 0;
// Counts from 1, so the current entry is PadTypes[CurrentPadTypeIndex - 1]; 0 means that none is
// current.
int CurrentPadTypeIndex = 0;
std::string PadPlacementStart;
std::string PadPlacementIncrement;

// Carries the current entry into the session settings and the pad template, and must be called
// after a change to the index or to the entry it points at. An index outside the list becomes 0
// and clears the session's name, but the template keeps its last values.
void ApplyCurrentPadType()
{
    if (CurrentPadTypeIndex < 1 || CurrentPadTypeIndex > PadTypeCount) {
        CurrentPadTypeIndex = 0;
        if (SessionSettings)
            SessionSettings->PadTypeName.clear();
        return;
    }
    const TPadType& E = PadTypes[CurrentPadTypeIndex - 1];
    if (SessionSettings)
        SessionSettings->PadTypeName = E.Name;
    if (TPad* P = PadTemplate) {
        P->TopXSize = E.XSize[0];
        P->MidXSize = E.XSize[1];
        P->BottomXSize = E.XSize[2];
        P->TopYSize = E.YSize[0];
        P->MidYSize = E.YSize[1];
        P->BottomYSize = E.YSize[2];
        P->TopShape = E.Shape[0];
        P->MidShape = E.Shape[1];
        P->BottomShape = E.Shape[2];
        P->HoleSize = E.HoleSize;
        P->Layer = E.LayerType == 1 ? MultiLayer : TopLayer;
    }
}

void LoadPadTypeFile(const std::string& FileName)
{
    TPadFileReader In(FileName);
    TPadFileForm Form = OpenPadFile(In);
    if (Form == TPadFileForm::Unknown)
        return;
    // The old list is given up only once the magic is accepted, so a file of another kind leaves
    // it intact. A bad record further on keeps the entries read before it.
    PadTypeCount = 0;
    CurrentPadTypeIndex = 0;
    ApplyCurrentPadType();
    ReadRecords(In, Form, [](const TPadType& Entry) {
        if (PadTypeCount >= PadTypeListMax) {
            ShowNoPadTypeSpaceError();
            return false;
        }
        PadTypes[PadTypeCount++] = Entry;
        // The first entry becomes current at once, so it is in force even if a later record stops
        // the reading.
        if (PadTypeCount == 1) {
            CurrentPadTypeIndex = 1;
            ApplyCurrentPadType();
        }
        return true;
    });
}

void SavePadTypeFile(const std::string& FileName)
{
    TSafeFile Out;
    if (!Out.Open(FileName)) {
        SetIOResult(Out.IOCode());
        CheckIOResult();
        return;
    }
    Out.WriteLine("PADTYPEFILE 3.0");
    for (int I = 0; I < PadTypeCount; ++I) {
        const TPadType& E = PadTypes[I];
        Out.WriteLine(E.Name);
        std::string Line;
        // The order must match the Version3 branch of ParseRecord: three groups of shape, X and Y,
        // then layer type and hole.
        for (int G = 0; G < 3; ++G) {
            AppendField(Line, E.Shape[G], 6);
            AppendField(Line, E.XSize[G], 9);
            AppendField(Line, E.YSize[G], 9);
        }
        AppendField(Line, E.LayerType, 6);
        AppendField(Line, E.HoleSize, 9);
        Out.WriteLine(Line);
    }
    if (!Out.Commit()) {
        // A failed commit without a code of its own still needs a nonzero one for CheckIOResult to
        // report.
        SetIOResult(Out.IOCode() ? Out.IOCode() : 101);
        CheckIOResult();
    }
}

void MergePadType()
{
    if (PadTypeListFull())
        return;
    std::string FileName;
    if (!PromptMergePadTypeFile(FileName))
        return;
    std::string Wanted;
    if (!PromptPadTypeToMerge(Wanted))
        return;
    // Brought to the form ReadRecords gives names, cut to length and in upper case, since the
    // comparison below is exact.
    Wanted = UpperCaseText(TrimBlanks(Wanted).substr(0, PadTypeNameMax));
    TPadFileReader In(FileName);
    TPadFileForm Form = OpenPadFile(In);
    if (Form == TPadFileForm::Unknown)
        return;
    bool Found = false;
    ReadRecords(In, Form, [&](const TPadType& Entry) {
        if (TrimBlanks(Entry.Name) != Wanted)
            return true;
        Found = true;
        // Only the first match is taken, and it goes to the end of the list, so the current index
        // stays right.
        if (!PadTypeListFull())
            PadTypes[PadTypeCount++] = Entry;
        return false;
    });
    if (!Found && !AbortRequested)
        ShowPadTypeNotFound();
}

void AddPadType(const std::string& Name, std::int16_t ShapeTop, std::int16_t ShapeMid, std::int16_t ShapeBottom,
    TCoord XTop, TCoord XMid, TCoord XBottom, TCoord YTop, TCoord YMid, TCoord YBottom, std::int16_t LayerType,
    TCoord HoleSize)
{
    // A full list is passed over silently here; PadTypeListFull would show a message.
    if (PadTypeCount >= PadTypeListMax)
        return;
    TPadType& E = PadTypes[PadTypeCount++];
    // The slot may still hold an old entry, because ClearPadTypes resets only the count.
    E = TPadType {};
    E.Name = Name.substr(0, PadTypeNameMax);
    E.Shape[0] = ShapeTop;
    E.Shape[1] = ShapeMid;
    E.Shape[2] = ShapeBottom;
    E.XSize[0] = XTop;
    E.XSize[1] = XMid;
    E.XSize[2] = XBottom;
    E.YSize[0] = YTop;
    E.YSize[1] = YMid;
    E.YSize[2] = YBottom;
    E.LayerType = LayerType;
    E.HoleSize = HoleSize;
}

bool PadTypeExists(const std::string& Name)
{
    return FindPadType(Name) != 0;
}

// Answers the position counted from 1 of the first exact match, upper and lower case being
// distinct, or 0 when there is none.
int FindPadType(const std::string& Name)
{
    for (int I = 0; I < PadTypeCount; ++I)
        if (PadTypes[I].Name == Name)
            return I + 1;
    return 0;
}

void SelectPadType(const std::string& Name)
{
    // Searches from the end, so among entries of the same name the last one is selected. With no
    // match the current entry stays and is applied again.
    for (int I = PadTypeCount; I >= 1; --I)
        if (PadTypes[I - 1].Name == Name) {
            CurrentPadTypeIndex = I;
            break;
        }
    ApplyCurrentPadType();
}

void DeletePadType(int Index)
{
    if (Index < 1 || Index > PadTypeCount)
        return;
    // Closes the gap by moving later entries down one place. Deleting 2 of 4 moves entries 3 and 4
    // to places 2 and 3, and the freed last slot is then blanked.
    for (int I = Index; I < PadTypeCount; ++I)
        PadTypes[I - 1] = PadTypes[I];
    PadTypes[--PadTypeCount] = TPadType {};
    // The current entry keeps being current; when it was the one deleted, none is.
    if (CurrentPadTypeIndex == Index)
        CurrentPadTypeIndex = 0;
    else if (CurrentPadTypeIndex > Index)
        --CurrentPadTypeIndex;
    ApplyCurrentPadType();
}

void ClearPadTypes()
{
    PadTypeCount = 0;
    CurrentPadTypeIndex = 0;
    ApplyCurrentPadType();
}

bool NoPadTypes()
{
    if (PadTypeCount > 0)
        return false;
    ReportNoPadTypes();
    return true;
}

// Shows the message itself when the list is full, so callers simply return on true.
bool PadTypeListFull()
{
    if (PadTypeCount < PadTypeListMax)
        return false;
    ShowNoPadTypeSpaceError();
    return true;
}

void PadToPlace(std::string& Name, TPadToPlace& Values)
{
    // With TabPopsDialog set, the pad template is used in place of the list's current entry.
    if (SessionSettings && SessionSettings->TabPopsDialog && PadTemplate) {
        const TPad& P = *PadTemplate;
        Name = "Global Pad";
        Values.XSize[0] = P.TopXSize;
        Values.XSize[1] = P.MidXSize;
        Values.XSize[2] = P.BottomXSize;
        Values.YSize[0] = P.TopYSize;
        Values.YSize[1] = P.MidYSize;
        Values.YSize[2] = P.BottomYSize;
        Values.Shape[0] = P.TopShape;
        Values.Shape[1] = P.MidShape;
        Values.Shape[2] = P.BottomShape;
        Values.HoleSize = P.HoleSize;
        // This field holds a board layer when the template is the source, but a layer type when a
        // list entry is.
        Values.LayerTypeOrLayer = P.Layer;
        return;
    }
    if (CurrentPadTypeIndex < 1 || CurrentPadTypeIndex > PadTypeCount) {
        // With no current entry only Name is cleared and Values is left as it was, so a caller
        // must look at Name first.
        Name.clear();
        return;
    }
    const TPadType& E = PadTypes[CurrentPadTypeIndex - 1];
    Name = E.Name;
    for (int G = 0; G < 3; ++G) {
        Values.XSize[G] = E.XSize[G];
        Values.YSize[G] = E.YSize[G];
        Values.Shape[G] = E.Shape[G];
    }
    Values.HoleSize = E.HoleSize;
    Values.LayerTypeOrLayer = E.LayerType;
}
