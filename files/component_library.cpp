// The open component libraries and their patterns.
#include "files/component_library.h"

#include "files/library_converters.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/file_helpers.h"
#include "services/name_lists.h"
#include "services/regular_file.h"
#include "services/services.h"
#include "services/texts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Keeps the open component libraries in a linked list and finds, reads, writes, renames and
// deletes the patterns in their files. A file is a row of equal records: the header, one index
// slot per record up to Capacity, then the primitives of the patterns. FindLibraryEntry and
// GetLibraryEntry serve lookups from the index cached at opening, or from the file without it.
// WritePattern appends primitives first and switches the index slot last. CheckLibraryFormat
// leaves the index size in LargeIndex, which its callers turn into Capacity. TLibraryFile leaves
// failures pending until a caller reports or clears them.
TComponentLibrary* OpenLibraries = nullptr;
bool LargeIndex = false;

namespace {

// Text numbers handed to ShowErrorById, AskYesNo and the file prompts.
constexpr int NoLibrariesText = 184;
constexpr int LibraryFullText = 187;
constexpr int LibraryFileNameText = 196;
constexpr int NewLibraryFileNameText = 252;
constexpr int NoSelectedPrimitivesText = 270;
constexpr int ConfirmSaveToLibraryText = 52;
constexpr int ConvertLibraryText = 54;
constexpr int UnrecognisedLibraryText = 22;

// The library file, opened for one operation: records by number, every failure left as the pending file
// error for CheckIOResult.
class TLibraryFile {
public:
    // Closes the file on early returns without reporting anything, so code that has written must
    // call Close itself to learn of a failed write.
    ~TLibraryFile()
    {
        if (File)
            std::fclose(File);
    }
    bool Open(const std::string& Name, bool Write)
    {
        int Code = 0;
        // Neither mode creates or empties the file: a missing library is an error here, and only
        // Create starts a new one.
        File = OpenRegularFileStream(Name, Write ? "r+b" : "rb", Code);
        if (!File)
            SetIOResult(Code);
        return File != nullptr;
    }
    bool Create(const std::string& Name)
    {
        File = std::fopen(Name.c_str(), "w+b");
        if (!File)
            SetIOResultFromErrno(errno);
        return File != nullptr;
    }
    // False at the end of the file (no error) or on a read error (pending).
    bool Read(std::uint32_t Record, TLibraryRecord& R)
    {
        // Records read one after another need no seek, which would drop the stream's buffer and make
        // every record a system call.
        const bool InPlace = File && Record == NextRead;
        // Forgotten before the read and set again only after a full record, so a failed or short
        // read makes the next one seek. After record 5 is read it is 6, and reading record 6 goes
        // straight on.
        NextRead = NoRecord;
        if (!File || (!InPlace && std::fseek(File, static_cast<long>(Record) * LibraryRecordSize, SEEK_SET) != 0))
            return Fail();
        if (std::fread(R.data(), 1, R.size(), File) != R.size()) {
            if (std::ferror(File))
                return Fail();
            return false;
        }
        NextRead = Record + 1;
        return true;
    }
    bool Write(std::uint32_t Record, const TLibraryRecord& R)
    {
        // Every write seeks, and it drops the read position too, because a stream open for both
        // must be repositioned between writing and reading.
        NextRead = NoRecord;
        if (!File || std::fseek(File, static_cast<long>(Record) * LibraryRecordSize, SEEK_SET) != 0)
            return Fail();
        if (std::fwrite(R.data(), 1, R.size(), File) != R.size())
            return Fail();
        return true;
    }
    std::uint32_t RecordCount()
    {
        NextRead = NoRecord;
        if (!File || std::fseek(File, 0, SEEK_END) != 0)
            return 0;
        long Size = std::ftell(File);
        // The division rounds down, so a partial record at the end is not counted and the next
        // append starts over it.
        return Size < 0 ? 0 : static_cast<std::uint32_t>(Size / static_cast<long>(LibraryRecordSize));
    }
    // Flushes and closes; a failed flush or close is a failed write.
    bool Close()
    {
        if (!File)
            return true;
        bool Ok = std::fflush(File) == 0;
        // The file is closed even when the flush failed, and the pointer is cleared below so that
        // the destructor does not close it again.
        Ok = std::fclose(File) == 0 && Ok;
        File = nullptr;
        NextRead = NoRecord;
        if (!Ok)
            SetIOResult(io_WriteError);
        return Ok;
    }

private:
    bool Fail()
    {
        // A failure that left errno at 0 is turned into EIO, since a zero code would read as no
        // error.
        SetIOResultFromErrno(errno ? errno : EIO);
        return false;
    }
    std::FILE* File = nullptr;
    static constexpr std::uint32_t NoRecord = 0xFFFFFFFF;
    // The record the stream stands at after a read, or NoRecord.
    std::uint32_t NextRead = NoRecord;
};

bool IsReadOnlyLibraryFile(const std::string& FileName)
{
    struct stat Info { };
    if (::stat(FileName.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return false;
    // A file without a write bit for anyone counts as read-only even when access would grant
    // writing, as it does for the superuser: mode 0444 is refused to all. A file that is missing
    // or not a regular one was already answered with false above.
    return (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(FileName.c_str(), W_OK) != 0;
}

// Returns true when the write must not go ahead. The file is looked at again each time, because
// its permissions may have changed since the library was opened, and ReadOnly is brought up to
// date on the way.
bool RefuseReadOnly(TComponentLibrary* Library)
{
    Library->ReadOnly = IsReadOnlyLibraryFile(Library->FileName) ? 1 : 0;
    if (!Library->ReadOnly)
        return false;
    ReportReadOnlyFile(Library->FileName);
    return true;
}

// A located name that names the same file as another, ignoring the case of its last part.
std::string LocateLibrary(const std::string& Name)
{
    // Tries the name as given, then its directory without regard to case, then the bare file name
    // in upper case; the first hit wins and an empty result means not found.
    std::string Found = Name;
    if (LocateFile(Found))
        return Found;
    std::string Dir = GetPathDirectory(Name);
    std::string Candidate = FindFileNoCase(Dir.empty() ? "." : Dir, GetPathNameAndExt(Name));
    // A name given without a directory comes back without one: "dip.lib" found as "./DIP.LIB"
    // becomes "DIP.LIB". FindOpenLibrary compares names as plain text, so the extra "./" would
    // make the same file look like another.
    if (FileExists(Candidate))
        return Dir.empty() && Candidate.rfind("./", 0) == 0 ? Candidate.substr(2) : Candidate;
    Found = GetPathNameAndExt(Name);
    std::string Upper = Found;
    // The parameter is an unsigned char because toupper is undefined for negative values, which a
    // plain char may hold.
    std::transform(Upper.begin(), Upper.end(), Upper.begin(), [](unsigned char C) { return std::toupper(C); });
    if (Upper != Found && LocateFile(Upper))
        return Upper;
    return {};
}

void WriteEntry(TComponentLibrary* Library, TLibraryFile& File, int Slot, const TLibraryIndexEntry& Entry)
{
    // The cached copy changes only when the record was written, so a refused write leaves the
    // cache in step with the file. The error stays pending for the caller.
    if (File.Write(static_cast<std::uint32_t>(Slot), EncodeIndexEntry(Entry)) && Library->IndexCached)
        Library->Entries[static_cast<std::size_t>(Slot)] = Entry;
}

// The records of one primitive appended, positions relative to the reference point.
struct TPatternWriter {
    TLibraryFile& File;
    std::uint32_t Next; // the record the next primitive starts at
    TCoord RefX, RefY;
    int Written = 0;
    // Tells a full file from a failed write, as Put returns false for both.
    bool Full = false;

    bool Put(const std::vector<TLibraryRecord>& Records)
    {
        // An encoder may give no records for a primitive; it is then skipped and not counted, and
        // the list goes on.
        if (Records.empty())
            return true;
        // The last record used is Next + size - 1, which may reach LibraryMaxRecord but not pass
        // it: with Next at that limit one record fits and two do not. The test comes before the
        // first write, so a primitive that does not fit is not begun.
        if (Next + Records.size() > LibraryMaxRecord + 1) {
            Full = true;
            return false;
        }
        for (const TLibraryRecord& R : Records)
            if (!File.Write(Next++, R))
                return false;
        // Counts primitives, not records; the index stores this number and ReadLibraryComponent
        // loops by it.
        ++Written;
        return true;
    }
    template <typename T, typename Encode>
    bool PutList(T* Head, Encode E)
    {
        for (T* P = Head; P; P = static_cast<T*>(P->Next))
            if (!Put(E(*P, RefX, RefY)))
                return false;
        return true;
    }
    template <typename T, typename Encode>
    bool PutAll(const std::vector<T*>& List, Encode E)
    {
        for (T* P : List)
            if (!Put(E(*P, RefX, RefY)))
                return false;
        return true;
    }
    bool PutComponent(const TComponent& C)
    {
        // Stops at the first list that fails. The designator and comment are held outside these
        // lists and do not go into the pattern.
        return PutList(C.ArcList, EncodeLibraryArc) && PutList(C.FillList, EncodeLibraryFill)
            && PutList(C.PadList, EncodeLibraryPad) && PutList(C.StringList, EncodeLibraryString)
            && PutList(C.TrackList, EncodeLibraryTrack) && PutList(C.ViaList, EncodeLibraryVia);
    }
};

// The slot a new pattern of Name goes to: the slot that holds Name (switched over once the new records
// are written) or a free one; 0 when the index is full.
int SlotForPattern(TComponentLibrary* Library, const std::string& Name)
{
    // The first match is reused, so writing under an existing name replaces that pattern; slot 0
    // is the header and can serve as "none".
    int Slot = FindLibraryEntry(Library, Name);
    return Slot ? Slot : FindFreeLibraryEntry(Library);
}

// Runs Write on the library's file positioned at its end and points the slot at what it wrote. A failure
// or a full file leaves the index as it was, so the pattern that had the name is kept.
template <typename WriteProc>
bool WritePattern(TComponentLibrary* Library, const std::string& Name, TCoord RefX, TCoord RefY, WriteProc Write,
    int* WrittenCount = nullptr)
{
    int Slot = SlotForPattern(Library, Name);
    if (!Slot) {
        ShowErrorById(LibraryFullText);
        return false;
    }
    TLibraryFile File;
    ClearIOResult();
    if (!File.Open(Library->FileName, true)) {
        CheckIOResult();
        return false;
    }
    // New records go after the last whole record, but never into the index, even when the file is
    // shorter than its index should be. A new library with capacity N holds records 0 to N, so its
    // first pattern starts at N + 1.
    std::uint32_t Start
        = std::max<std::uint32_t>(File.RecordCount(), static_cast<std::uint32_t>(Library->Capacity) + 1);
    TPatternWriter Writer { File, Start, RefX, RefY };
    bool Ok = Write(Writer);
    if (Writer.Full) {
        File.Close();
        ShowErrorById(LibraryFullText);
        return false;
    }
    if (!Ok || PeekIOResult() != 0) {
        File.Close();
        CheckIOResult();
        return false;
    }
    if (WrittenCount)
        *WrittenCount = Writer.Written;
    // Nothing was written, so no slot is touched and a pattern of that name stays; the result is
    // still true, and a caller that minds looks at WrittenCount.
    if (Writer.Written == 0) {
        File.Close();
        return true;
    }
    // The data must be on disk before the index points at it.
    if (std::fflush(nullptr) != 0)
        SetIOResult(io_WriteError);
    TLibraryIndexEntry Entry { Name.substr(0, PatternNameMax), static_cast<std::uint16_t>(Writer.Written),
        static_cast<std::uint16_t>(Start) };
    // This single record makes the new pattern visible. When it replaces an old one, the old
    // primitives stay in the file with nothing pointing at them.
    WriteEntry(Library, File, Slot, Entry);
    File.Close();
    // Lookups in a cached index stop at LastUsed, so it has to cover the slot just filled.
    Library->LastUsed = std::max(Library->LastUsed, Slot);
    if (PeekIOResult() != 0) {
        CheckIOResult();
        return false;
    }
    return true;
}

// A copy of a board component turned to the top side and rotation 0 about its reference point; the
// board's own component is never moved for the write.
struct TTopSideCopy {
    // The list heads in Component point into the vectors below, so the whole must not be copied or
    // have its vectors grown once MakeTopSideCopy has filled it.
    TComponent Component;
    std::vector<TArc> Arcs;
    std::vector<TFill> Fills;
    std::vector<TPad> Pads;
    std::vector<TStringPrim> Strings;
    std::vector<TTrack> Tracks;
    std::vector<TVia> Vias;
};

template <typename T>
void CopyList(T* Head, std::vector<T>& Out)
{
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        Out.push_back(*P);
    // The links are set in a second pass because push_back may move the elements, which would
    // leave links made in the first pass dangling.
    for (std::size_t I = 0; I < Out.size(); ++I)
        Out[I].Next = I + 1 < Out.size() ? &Out[I + 1] : nullptr;
}

template <typename T>
T* HeadOf(std::vector<T>& V)
{
    return V.empty() ? nullptr : &V.front();
}

// Turned to the top side and to rotation 0 about its reference point with the editing transforms, as the
// component itself would be, but on the copy.
void MakeTopSideCopy(const TComponent& Source, TTopSideCopy& Copy)
{
    Copy.Component = Source;
    CopyList(Source.ArcList, Copy.Arcs);
    CopyList(Source.FillList, Copy.Fills);
    CopyList(Source.PadList, Copy.Pads);
    CopyList(Source.StringList, Copy.Strings);
    CopyList(Source.TrackList, Copy.Tracks);
    CopyList(Source.ViaList, Copy.Vias);
    TComponent& C = Copy.Component;
    // The designator and comment are not part of the pattern.
    C.DesignatorString = nullptr;
    C.CommentString = nullptr;
    C.ArcList = HeadOf(Copy.Arcs);
    C.FillList = HeadOf(Copy.Fills);
    C.PadList = HeadOf(Copy.Pads);
    C.StringList = HeadOf(Copy.Strings);
    C.TrackList = HeadOf(Copy.Tracks);
    C.ViaList = HeadOf(Copy.Vias);
    if (C.Layer != TopLayer)
        FlipComponent(&C);
    // The angle is read after the flip, so the turn undoes whatever rotation the component has by
    // then: 90 is turned by -90.
    RotateComponentAbout(&C, -C.Rotation, C.RefX, C.RefY, false);
}

// Asks until the name is free, its replacement is agreed to, or the user cancels, which empties
// Name and returns false. A declined replacement asks again with the name just typed. With
// AcceptProposed an unchanged name passes without the question, so a pattern being edited can go
// back under its own name.
bool AskComponentName(TComponentLibrary* Library, std::string& Name, bool AcceptProposed)
{
    const std::string Proposed = Name;
    for (;;) {
        std::string Text = Name;
        if (!EnterValue(Text, "New Library Component Name", static_cast<int>(PatternNameMax), 0)) {
            Name.clear();
            return false;
        }
        Name = Text.substr(0, PatternNameMax);
        if (AcceptProposed && Name == Proposed)
            return true;
        if (!FindLibraryEntry(Library, Name))
            return true;
        if (ShowMessageBox("Component name is already used. Replace existing component?", "", mb_YesNoQuestion)
            == id_Yes)
            return true;
    }
}

} // namespace

void InitLibraryUnit()
{
    CloseAllComponentLibraries();
}

void CloseAllComponentLibraries()
{
    // Each call unhooks the head of the list, so the loop ends when none is left.
    while (OpenLibraries)
        CloseComponentLibrary(OpenLibraries);
}

// Recognises the format from the header record and offers to convert the two older ones. FileName
// is both input and output: after a conversion it names the new file. LargeIndex describes the
// file checked last, so callers read it right after a true result.
bool CheckLibraryFormat(std::string& FileName)
{
    LargeIndex = false;
    TLibraryRecord Header {};
    {
        // The inner block closes the file before a conversion opens it again by name.
        TLibraryFile File;
        if (!File.Open(FileName, false)) {
            ClearIOResult();
            ShowErrorById(UnrecognisedLibraryText);
            return false;
        }
        bool Read = File.Read(0, Header);
        // The pending error is dropped because the user gets the message about an unrecognised
        // library instead.
        ClearIOResult();
        if (!Read) {
            ShowErrorById(UnrecognisedLibraryText);
            return false;
        }
    }
    auto Convert = [&](bool Pcb4) {
        if (AskYesNo(ConvertLibraryText) != id_Yes)
            return false;
        std::string Target;
        if (!PromptSaveFile(Target, "LIB", NewLibraryFileNameText))
            return false;
        BeginBusyCursor();
        AbortRequested = false;
        bool Ok = Pcb4 ? ConvertPcb4Library(FileName, Target) : ConvertVersion10Library(FileName, Target);
        EndBusyCursor();
        // A stopped conversion opens nothing: the target may be an unrelated older file.
        if (!Ok)
            return false;
        LargeIndex = true;
        FileName = Target;
        return true;
    };
    std::size_t Length = Header[2];
    // This older header has its text after a length byte, which is capped at 29 so that a wrong
    // length cannot lead past the text area.
    std::string Prefixed(reinterpret_cast<const char*>(Header.data() + 3), std::min<std::size_t>(Length, 29));
    if (Prefixed.rfind("PCB 4 LIBRARY", 0) == 0)
        return Convert(true);
    const std::string Magic = LibraryHeaderMagic(Header);
    if (Magic == "KESTRA PCBLIB 10")
        return Convert(false);
    if (Magic == LibraryMagic20 || Magic == LibraryMagic21)
        return true;
    if (Magic == LibraryMagic22) {
        LargeIndex = true;
        return true;
    }
    ShowErrorById(UnrecognisedLibraryText);
    return false;
}

TComponentLibrary* OpenComponentLibrary(const std::string& Name)
{
    std::string FileName = LocateLibrary(Name);
    if (FileName.empty())
        return nullptr;
    if (!CheckLibraryFormat(FileName))
        return nullptr;
    // Checked after the format, since a conversion may have changed the name. A library that is
    // already open gives null, not the open one.
    if (FindOpenLibrary(FileName))
        return nullptr;
    auto* Library = new (std::nothrow) TComponentLibrary;
    if (!Library)
        return nullptr;
    Library->FileName = FileName;
    Library->ReadOnly = IsReadOnlyLibraryFile(FileName) ? 1 : 0;
    Library->Capacity = LargeIndex ? LibraryLargeCapacity : LibrarySmallCapacity;
    // New libraries go to the front, so FindLibraryComponent searches the one opened last first.
    Library->Next = OpenLibraries;
    OpenLibraries = Library;
    LoadLibraryIndex(Library);
    ClearIOResult();
    return Library;
}

void CloseComponentLibrary(TComponentLibrary* Library)
{
    // Walks the links themselves rather than the libraries, so the head needs no special case. A
    // pointer that is not in the list is ignored and not deleted.
    for (TComponentLibrary** Link = &OpenLibraries; *Link; Link = &(*Link)->Next) {
        if (*Link == Library) {
            *Link = Library->Next;
            delete Library;
            return;
        }
    }
}

TComponentLibrary* FindOpenLibrary(const std::string& FileName)
{
    for (TComponentLibrary* L = OpenLibraries; L; L = L->Next)
        if (L->FileName == FileName)
            return L;
    return nullptr;
}

void AskAndOpenLibrary()
{
    std::string Name = "*.LIB";
    if (PromptExistingFile(Name, "LIB", LibraryFileNameText))
        OpenComponentLibrary(Name);
}

void CreateComponentLibrary()
{
    std::string Name = "*.LIB";
    if (!PromptSaveFile(Name, "LIB", NewLibraryFileNameText))
        return;
    // An open library of that name is closed first, as its cached index would no longer fit the
    // emptied file.
    if (TComponentLibrary* Open = FindOpenLibrary(Name))
        CloseComponentLibrary(Open);
    ClearIOResult();
    if (!WriteNewLibraryFile(Name)) {
        CheckIOResult();
        return;
    }
    OpenComponentLibrary(Name);
    CheckIOResult();
}

bool WriteNewLibraryFile(const std::string& FileName)
{
    TLibraryFile File;
    if (!File.Create(FileName))
        return false;
    bool Ok = File.Write(0, MakeLibraryHeader(LibraryMagic22));
    TLibraryRecord Zero {};
    // All slots are written out as zero records, so the file has its full index before any pattern
    // is appended behind it.
    for (int Slot = 1; Slot <= LibraryLargeCapacity && Ok; ++Slot)
        Ok = File.Write(static_cast<std::uint32_t>(Slot), Zero);
    // Close comes first in the condition so that it runs even after a failed write.
    return File.Close() && Ok;
}

void LoadLibraryIndex(TComponentLibrary* Library)
{
    if (!Library || Library->IndexCached)
        return;
    // Slots count from 1 and index the vector directly; element 0 stands for the header and stays
    // blank. The vector has the large size for both formats.
    Library->Entries.assign(LibraryLargeCapacity + 1, TLibraryIndexEntry {});
    Library->LastUsed = 0;
    TLibraryFile File;
    if (!File.Open(Library->FileName, false)) {
        CheckIOResult();
        return;
    }
    File.Read(0, Library->Header);
    for (int Slot = 1; Slot <= Library->Capacity; ++Slot) {
        TLibraryRecord R {};
        // A file that ends inside its index keeps the slots read so far, and the rest count as
        // free.
        if (!File.Read(static_cast<std::uint32_t>(Slot), R))
            break;
        TLibraryIndexEntry E = DecodeIndexEntry(R);
        if (IsLibrarySlotUsed(E)) {
            Library->Entries[static_cast<std::size_t>(Slot)] = E;
            Library->LastUsed = Slot;
        }
    }
    File.Close();
    Library->IndexCached = true;
    ClearIOResult();
}

TLibraryIndexEntry GetLibraryEntry(TComponentLibrary* Library, int Slot)
{
    if (!Library || Slot < 1 || Slot > Library->Capacity)
        return {};
    if (Library->IndexCached)
        return Library->Entries[static_cast<std::size_t>(Slot)];
    // Without a cached index every call opens the file for a single record, so a search over all
    // slots is slow but still works.
    TLibraryFile File;
    TLibraryRecord R {};
    if (!File.Open(Library->FileName, false) || !File.Read(static_cast<std::uint32_t>(Slot), R)) {
        ClearIOResult();
        return {};
    }
    return DecodeIndexEntry(R);
}

int FindLibraryEntry(TComponentLibrary* Library, const std::string& Name)
{
    if (!Library || Name.empty() || Name.size() > PatternNameMax)
        return 0;
    // LastUsed is an upper bound kept with the cached index; without the cache the whole capacity
    // has to be searched. The comparison is exact, including case, and 0 means not found.
    int Last = Library->IndexCached ? Library->LastUsed : Library->Capacity;
    for (int Slot = 1; Slot <= Last; ++Slot) {
        TLibraryIndexEntry E = GetLibraryEntry(Library, Slot);
        if (IsLibrarySlotUsed(E) && E.Name == Name)
            return Slot;
    }
    return 0;
}

int FindFreeLibraryEntry(TComponentLibrary* Library)
{
    if (!Library)
        return 0;
    for (int Slot = 1; Slot <= Library->Capacity; ++Slot) {
        if (!IsLibrarySlotUsed(GetLibraryEntry(Library, Slot))) {
            // Raised before anything is written to the slot. That is harmless, as LastUsed only
            // bounds the searches and a slot still free is skipped there.
            Library->LastUsed = std::max(Library->LastUsed, Slot);
            return Slot;
        }
    }
    return 0;
}

bool ListLibraryComponents(TComponentLibrary* Library)
{
    if (!Library)
        return false;
    // The check works on a copy of the name, so the library's own FileName stays as it is.
    std::string Name = Library->FileName;
    if (!CheckLibraryFormat(Name))
        return false;
    ClearNameLists();
    Library->Capacity = LargeIndex ? LibraryLargeCapacity : LibrarySmallCapacity;
    int Last = Library->IndexCached ? Library->LastUsed : Library->Capacity;
    // An abort ends the listing early, but the names gathered so far are still sorted and the
    // result is true.
    for (int Slot = 1; Slot <= Last && !AbortRequested; ++Slot) {
        TLibraryIndexEntry E = GetLibraryEntry(Library, Slot);
        if (IsLibrarySlotUsed(E))
            AddNameListItem(E.Name);
    }
    SortNameList();
    return true;
}

bool ReadLibraryComponent(TComponentLibrary* Library, TVia*& Vias, TPad*& Pads, TTrack*& Tracks, TFill*& Fills,
    TArc*& Arcs, TStringPrim*& Strings, const std::string& Name)
{
    AbortRequested = false;
    // The outputs are cleared before anything can fail, so each false return leaves them null.
    Vias = nullptr;
    Pads = nullptr;
    Tracks = nullptr;
    Fills = nullptr;
    Arcs = nullptr;
    Strings = nullptr;
    BeginBusyCursor();
    int Slot = FindLibraryEntry(Library, Name);
    if (!Slot) {
        EndBusyCursor();
        return false;
    }
    TLibraryIndexEntry Entry = GetLibraryEntry(Library, Slot);
    TLibraryPatternLists Lists;
    TLibraryFile File;
    ClearIOResult();
    if (!File.Open(Library->FileName, false)) {
        CheckIOResult();
        EndBusyCursor();
        return false;
    }
    std::uint32_t At = Entry.FirstRecord;
    // At moves on by one record for the head and one for each continuation: a primitive at 2000
    // with two continuations ends at 2002 and the next starts at 2003. The loop counts primitives,
    // as the index does.
    for (int N = 0; N < Entry.PrimitiveCount && !AbortRequested; ++N) {
        TLibraryRecord Head {};
        if (!File.Read(At++, Head)) {
            // A pattern that runs past the end of the file is damaged: keep what was read.
            CheckIOResult();
            break;
        }
        std::vector<TLibraryRecord> More(static_cast<std::size_t>(LibraryContinuationCount(Head)));
        bool Complete = true;
        for (TLibraryRecord& R : More)
            if (!File.Read(At++, R))
                Complete = false;
        // A primitive with a missing continuation is dropped whole, and the ones decoded before it
        // are kept.
        if (!Complete) {
            CheckIOResult();
            break;
        }
        DecodeLibraryPrimitive(Head, More, Lists);
    }
    File.Close();
    ClearIOResult();
    EndBusyCursor();
    Vias = Lists.Vias;
    Pads = Lists.Pads;
    Tracks = Lists.Tracks;
    Fills = Lists.Fills;
    Arcs = Lists.Arcs;
    Strings = Lists.Strings;
    if (AbortRequested) {
        // An aborted read frees what it had built, so a partial pattern never reaches the caller.
        // After a true result the lists belong to the caller.
        FreeLibraryPatternLists(Lists);
        Vias = nullptr;
        Pads = nullptr;
        Tracks = nullptr;
        Fills = nullptr;
        Arcs = nullptr;
        Strings = nullptr;
        return false;
    }
    return true;
}

bool FindLibraryComponent(TVia*& Vias, TPad*& Pads, TTrack*& Tracks, TFill*& Fills, TArc*& Arcs, TStringPrim*& Strings,
    const std::string& Name)
{
    for (TComponentLibrary* L = OpenLibraries; L; L = L->Next)
        if (ReadLibraryComponent(L, Vias, Pads, Tracks, Fills, Arcs, Strings, Name))
            return true;
    return false;
}

bool DeleteLibraryComponent(TComponentLibrary* Library, const std::string& Name)
{
    int Slot = FindLibraryEntry(Library, Name);
    if (!Slot)
        return false;
    if (RefuseReadOnly(Library))
        return false;
    TLibraryFile File;
    ClearIOResult();
    if (!File.Open(Library->FileName, true)) {
        CheckIOResult();
        return false;
    }
    // Only the index slot is blanked. The primitives stay in the file unreferenced, and the slot
    // can be given out again by FindFreeLibraryEntry.
    WriteEntry(Library, File, Slot, TLibraryIndexEntry {});
    File.Close();
    if (PeekIOResult() != 0) {
        CheckIOResult();
        return false;
    }
    return true;
}

bool RenameLibraryComponent(TComponentLibrary* Library, const std::string& OldName, const std::string& NewName)
{
    int Slot = FindLibraryEntry(Library, OldName);
    if (!Slot)
        return false;
    const std::string Target = NewName.substr(0, PatternNameMax);
    // Compared after the cut to PatternNameMax, so a name that differs only beyond that length
    // counts as unchanged and the file is not touched.
    if (Target == OldName)
        return true;
    if (RefuseReadOnly(Library))
        return false;
    TLibraryIndexEntry Entry = GetLibraryEntry(Library, Slot);
    // The entry keeps its first record and primitive count, so the primitives themselves need no
    // rewriting.
    Entry.Name = Target;
    TLibraryFile File;
    ClearIOResult();
    if (!File.Open(Library->FileName, true)) {
        CheckIOResult();
        return false;
    }
    WriteEntry(Library, File, Slot, Entry);
    File.Close();
    if (PeekIOResult() != 0) {
        CheckIOResult();
        return false;
    }
    return true;
}

bool AskNewComponentName(TComponentLibrary* Library, std::string& Name)
{
    return AskComponentName(Library, Name, false);
}

bool AskEditAsComponentName(TComponentLibrary* Library, std::string& Name)
{
    return AskComponentName(Library, Name, true);
}

bool WriteComponentToLibrary(TComponentLibrary* Library, TComponent* Component, const std::string& Name)
{
    if (!Library || !Component)
        return false;
    if (RefuseReadOnly(Library))
        return false;
    TTopSideCopy Copy;
    MakeTopSideCopy(*Component, Copy);
    // The reference point is taken from the copy, like the primitives, so the stored positions are
    // relative to the point the copy was turned about.
    return WritePattern(Library, Name, Copy.Component.RefX, Copy.Component.RefY,
        [&](TPatternWriter& W) { return W.PutComponent(Copy.Component); });
}

bool AddAllComponentsToLibrary(TComponentLibrary* Library)
{
    if (!OpenLibraries || !Library) {
        ShowErrorById(NoLibrariesText);
        return false;
    }
    if (RefuseReadOnly(Library))
        return false;
    if (!FindFreeLibraryEntry(Library)) {
        ShowErrorById(LibraryFullText);
        return false;
    }
    if (AskYesNo(ConfirmSaveToLibraryText) != id_Yes)
        return false;
    bool Any = false;
    BeginBusyCursor();
    std::vector<TComponent*> Components;
    AbortRequested = false;
    ForEachComponent([&](TComponent* C) { Components.push_back(C); });
    for (TComponent* C : Components) {
        // Components without a pattern name are passed over, and so are names already in the
        // library. A pattern used several times on the board is thus stored from its first
        // component, as the later ones find the name.
        if (C->Pattern.empty() || FindLibraryEntry(Library, C->Pattern))
            continue;
        if (!FindFreeLibraryEntry(Library)) {
            ShowErrorById(LibraryFullText);
            break;
        }
        // A failure ends the run but keeps the patterns already stored, and the result still tells
        // that there were some.
        if (!WriteComponentToLibrary(Library, C, C->Pattern))
            break;
        Any = true;
    }
    EndBusyCursor();
    return Any;
}

bool WriteBoardAsLibraryComponent(TComponentLibrary* Library, const std::string& Name)
{
    if (!OpenLibraries || !Library) {
        ShowErrorById(NoLibrariesText);
        return false;
    }
    if (!CurrentBoard || RefuseReadOnly(Library))
        return false;
    BeginBusyCursor();
    // Everything goes into the pattern, and stays selected afterwards.
    std::vector<TComponent*> Components;
    std::vector<TStringPrim*> Strings;
    std::vector<TTrack*> Tracks;
    std::vector<TFill*> Fills;
    std::vector<TArc*> Arcs;
    std::vector<TVia*> Vias;
    std::vector<TPad*> Pads;
    AbortRequested = false;
    ForEachComponent([&](TComponent* C) { Components.push_back(C); });
    ForEachString([&](TStringPrim* P) { Strings.push_back(P); });
    ForEachTrack([&](TTrack* P) { Tracks.push_back(P); });
    ForEachFill([&](TFill* P) { Fills.push_back(P); });
    ForEachArc([&](TArc* P) { Arcs.push_back(P); });
    ForEachVia([&](TVia* P) { Vias.push_back(P); });
    ForEachPad([&](TPad* P) { Pads.push_back(P); });
    for (TComponent* C : Components) {
        SelectPrimitive(C);
        SelectPrimitive(C->DesignatorString);
        SelectPrimitive(C->CommentString);
        ForEachPrimitiveOfComponent(
            C, [](TArc* P) { SelectPrimitive(P); }, [](TFill* P) { SelectPrimitive(P); },
            [](TPad* P) { SelectPrimitive(P); }, [](TStringPrim* P) { SelectPrimitive(P); },
            [](TTrack* P) { SelectPrimitive(P); }, [](TVia* P) { SelectPrimitive(P); });
    }
    auto SelectAll = [](auto& List) {
        for (auto* P : List)
            SelectPrimitive(P);
    };
    SelectAll(Strings);
    SelectAll(Tracks);
    SelectAll(Fills);
    SelectAll(Arcs);
    SelectAll(Vias);
    SelectAll(Pads);
    int Written = 0;
    bool Ok = WritePattern(
        Library, Name, GetBoardOriginX(), GetBoardOriginY(),
        [&](TPatternWriter& W) {
            // Components are written as they lie on the board, without the turn to the top side
            // that WriteComponentToLibrary makes, because together they form one pattern about the
            // board origin.
            for (TComponent* C : Components)
                if (!W.PutComponent(*C))
                    return false;
            return W.PutAll(Strings, EncodeLibraryString) && W.PutAll(Tracks, EncodeLibraryTrack)
                && W.PutAll(Fills, EncodeLibraryFill) && W.PutAll(Arcs, EncodeLibraryArc)
                && W.PutAll(Vias, EncodeLibraryVia) && W.PutAll(Pads, EncodeLibraryPad);
        },
        &Written);
    EndBusyCursor();
    // An empty board passes WritePattern without touching the index, so it is caught here by the
    // count.
    if (Ok && Written == 0) {
        ShowErrorById(NoSelectedPrimitivesText);
        return false;
    }
    return Ok;
}

bool SaveBoardToLibrary(const std::string& LibraryFileName, const std::string& Name)
{
    // The library has to be open already under exactly this name; it is not opened from here.
    TComponentLibrary* Library = FindOpenLibrary(LibraryFileName);
    if (!Library) {
        ShowErrorById(NoLibrariesText);
        return false;
    }
    return WriteBoardAsLibraryComponent(Library, Name);
}

std::string LibraryBoardTitle(const std::string& LibraryFileName, const std::string& Name)
{
    return LibraryFileName + " " + LibraryTitleMark + " " + Name;
}

bool SplitLibraryBoardTitle(const std::string& Title, std::string& LibraryFileName, std::string& Name)
{
    const std::size_t Mark = Title.find(LibraryTitleMark);
    // The mark needs a space on both sides, and the length is tested before the character after
    // the mark is read. In "A.LIB", space, mark, space, "DIP14" the mark is at 6, so the file name
    // is the first 5 characters and the name starts at 8. The first mark in the title decides.
    if (Mark == std::string::npos || Mark < 1 || Title[Mark - 1] != ' ' || Mark + 2 > Title.size()
        || Title[Mark + 1] != ' ')
        return false;
    LibraryFileName = Title.substr(0, Mark - 1);
    Name = Title.substr(Mark + 2);
    // Either part may come out empty, which gives false although both outputs have been set.
    return !LibraryFileName.empty() && !Name.empty();
}

// False means either that the board's title names no library pattern or that saving failed. The
// modified flags are cleared only after a successful save, so after a failure the board still
// counts as changed.
bool SaveLibraryComponentIfEditing()
{
    if (!CurrentBoard)
        return false;
    std::string LibraryFileName, Name;
    if (!SplitLibraryBoardTitle(CurrentBoard->Title, LibraryFileName, Name))
        return false;
    if (!SaveBoardToLibrary(LibraryFileName, Name))
        return false;
    ClearBoardModified();
    ClearBoardModifiedSinceBackup();
    MarkBoardNamed();
    return true;
}
