// Reading, sorting and searching the cross-reference table.
#include "netlist/cross_reference.h"

#include "model/session_settings.h"
#include "netlist/key_table.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/services.h"

namespace {

// Keeps one in-memory table that maps a key to its aliases and replaces a name by the last alias
// of its key. A load finds the file in an ordered list of directories, reads it whole, parses it
// line by line and then sorts the table for the search. The table and its loaded flag are shared
// by all the functions, so each load discards the previous table, and lookups fail until one
// succeeds.
constexpr int CrossReferenceProgressTitle = 201;
constexpr int KeysPerStep = 50;
constexpr int ProgressSteps = 100;

struct TXrefKey {
    std::string Text;
    // In the order of the line; the lookup answers the last.
    std::vector<std::string> Aliases;
};

std::vector<TXrefKey> Table;
// Separate from an empty table: text without a usable key still counts as loaded.
bool Loaded = false;

const std::string& KeyOf(const TXrefKey& K)
{
    return K.Text;
}

// One field from Pos: up to the next ",", at most 80 characters kept; Pos moves past the comma.
std::string ReadField(const std::string& Line, std::size_t& Pos)
{
    std::size_t End = Line.find(',', Pos);
    if (End == std::string::npos)
        End = Line.size();
    std::string Field = Line.substr(Pos, End - Pos).substr(0, CrossReferenceFieldMax);
    // Moves past the whole field even when the kept text was cut. At the end of the line Pos
    // equals the line size, which ends the caller's loop.
    Pos = End < Line.size() ? End + 1 : End;
    return Field;
}

void SkipBlanks(const std::string& Line, std::size_t& Pos)
{
    while (Pos < Line.size() && (Line[Pos] == ' ' || Line[Pos] == '\t'))
        ++Pos;
}

// The line "A, B,,C" gives key A with aliases B and C: blanks before an alias are skipped and the
// empty field is dropped. Blanks before the key are kept as part of it.
void ReadLine(const std::string& Line, int& StepsShown)
{
    std::size_t Pos = 0;
    std::string Key = ReadField(Line, Pos);
    if (Key.empty() || Key.find('*') != std::string::npos)
        return;
    Table.push_back({ Key, {} });
    // One step per 50 accepted keys, capped at 100, so the bar is full at 5000 keys.
    if (Table.size() % KeysPerStep == 0 && StepsShown < ProgressSteps) {
        StepProgress();
        ++StepsShown;
    }
    TXrefKey& Entry = Table.back();
    for (;;) {
        SkipBlanks(Line, Pos);
        if (Pos >= Line.size())
            break;
        std::string Alias = ReadField(Line, Pos);
        if (!Alias.empty())
            Entry.Aliases.push_back(Alias);
    }
}

std::string WithSlash(const std::string& Dir)
{
    return Dir.empty() || Dir.back() == '/' ? Dir : Dir + "/";
}

} // namespace

// The order is the search priority, since the first directory holding the file wins. Duplicates
// are found by exact text once the slash is added.
std::vector<std::string> CrossReferenceDirectories(const std::string& NetlistFile)
{
    std::vector<std::string> Dirs;
    auto Add = [&](const std::string& Dir) {
        if (Dir.empty())
            return;
        const std::string D = WithSlash(Dir);
        for (const std::string& Known : Dirs)
            if (Known == D)
                return;
        Dirs.push_back(D);
    };
    if (!NetlistFile.empty())
        Add(NetlistFile.find('/') == std::string::npos ? std::string("./") : GetPathDirectory(NetlistFile));
    if (SessionSettings) {
        Add(SessionSettings->NetlistDirectory);
        Add(SessionSettings->LibraryDirectory);
    }
    Add(GetWindowsDirectoryPath());
    if (std::string Program = GetPathDirectory(ProgramDirFileName(CrossReferenceFileName)); !Program.empty())
        Add(WithSlash(Program) + "../share/kdx/");
    return Dirs;
}

std::string FindCrossReferenceFile(const std::string& NetlistFile)
{
    for (const std::string& Dir : CrossReferenceDirectories(NetlistFile)) {
        std::string Candidate = FindFileNoCase(Dir, CrossReferenceFileName);
        if (FileExists(Candidate))
            return Candidate;
    }
    return {};
}

void LoadCrossReference(const std::string& NetlistFile)
{
    Table.clear();
    Loaded = false;
    const std::string Name = FindCrossReferenceFile(NetlistFile);
    if (!Name.empty())
        LoadCrossReferenceFile(Name);
}

void LoadCrossReferenceFile(const std::string& FileName)
{
    Table.clear();
    Loaded = false;
    std::string Text;
    if (ReadRegularFile(FileName, Text, MaxTextFileBytes) != 0)
        return;
    LoadCrossReferenceText(Text);
}

void LoadCrossReferenceText(const std::string& Text)
{
    Table.clear();
    Loaded = true;
    BeginProgress(GetStringText(CrossReferenceProgressTitle), true);
    SetProgressTotal(ProgressSteps);
    int StepsShown = 0;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        ReadLine(Line, StepsShown);
        // Without a final newline this passes the end of the text, which stops the loop.
        Start = End + 1;
    }
    EndProgress();
    SortKeyTable(Table, KeyOf);
}

bool LookupCrossReference(std::string& Name)
{
    if (!Loaded)
        return false;
    const TXrefKey* K = SearchKeyTable(Table, Name, KeyOf);
    if (!K || K->Aliases.empty())
        return false;
    // Name changes only on success; an unknown key or one without aliases leaves it as it was.
    Name = K->Aliases.back();
    return true;
}

void FreeCrossReference()
{
    // Unlike a bare free, the table reads as unloaded afterwards, so a late lookup cannot reach freed keys.
    Table.clear();
    // Clearing keeps the vector's capacity; this asks for that memory back.
    Table.shrink_to_fit();
    Loaded = false;
}

bool IsCrossReferenceLoaded()
{
    return Loaded;
}

// Counts table entries, so a repeated key counts each time.
int CrossReferenceKeyCount()
{
    return static_cast<int>(Table.size());
}
