// The open component libraries: opening, version check and conversion, the cached index, pattern lookup
// and reading, and writing board components and whole boards into a library as patterns.
#pragma once

#include "files/library_format.h"
#include "model/primitives.h"

#include <cstdint>
#include <string>
#include <vector>

struct TComponentLibrary {
    TComponentLibrary* Next = nullptr;
    // Refreshed by each operation: the file has no write permission for us.
    std::uint8_t ReadOnly = 0;
    // As located; kept in the case it was given (looked up ignoring case).
    std::string FileName;
    TLibraryRecord Header {};
    bool IndexCached = false;
    int Capacity = LibraryLargeCapacity;
    int LastUsed = 0;
    // Slot k at index k (1..2000); slots above Capacity are free.
    std::vector<TLibraryIndexEntry> Entries;
};

// The most recently opened library first.
extern TComponentLibrary* OpenLibraries;
// Set by CheckLibraryFormat when the file has, or was converted to, the 2000-slot index.
extern bool LargeIndex;

void InitLibraryUnit();
// Closes every open library (the files are not touched).
void CloseAllComponentLibraries();

// Nil when the file is missing, of no known format (after its message), not converted, or already open.
TComponentLibrary* OpenComponentLibrary(const std::string& FileName);
void CloseComponentLibrary(TComponentLibrary* Library);
TComponentLibrary* FindOpenLibrary(const std::string& FileName);
void AskAndOpenLibrary();
void CreateComponentLibrary();
// Writes an empty library (the header and 2000 free slots) under FileName; false after a file error,
// which stays pending.
bool WriteNewLibraryFile(const std::string& FileName);
// The version test; older formats are converted on the designer's word into a new file, whose name
// replaces FileName. False for an unknown format, a refused or failed conversion.
bool CheckLibraryFormat(std::string& FileName);
void LoadLibraryIndex(TComponentLibrary* Library);
// Fills the shared name list with the library's pattern names, sorted.
bool ListLibraryComponents(TComponentLibrary* Library);
int FindLibraryEntry(TComponentLibrary* Library, const std::string& Name);
int FindFreeLibraryEntry(TComponentLibrary* Library);
TLibraryIndexEntry GetLibraryEntry(TComponentLibrary* Library, int Slot);

bool ReadLibraryComponent(TComponentLibrary* Library, TVia*& Vias, TPad*& Pads, TTrack*& Tracks, TFill*& Fills,
    TArc*& Arcs, TStringPrim*& Strings, const std::string& Name);
// The first open library that holds the pattern.
bool FindLibraryComponent(TVia*& Vias, TPad*& Pads, TTrack*& Tracks, TFill*& Fills, TArc*& Arcs, TStringPrim*& Strings,
    const std::string& Name);

bool DeleteLibraryComponent(TComponentLibrary* Library, const std::string& Name);
bool RenameLibraryComponent(TComponentLibrary* Library, const std::string& OldName, const std::string& NewName);
// Ask for a pattern name of up to 12 characters; a name in use needs the designer's Yes to be replaced
// (the old pattern goes only when the new one has been written).
bool AskNewComponentName(TComponentLibrary* Library, std::string& Name);
bool AskEditAsComponentName(TComponentLibrary* Library, std::string& Name);

// Appends the component's primitives, in its top-side form at rotation 0 relative to its reference point,
// as pattern Name (replacing a pattern of that name once written). The board component is not changed.
bool WriteComponentToLibrary(TComponentLibrary* Library, TComponent* Component, const std::string& Name);
bool AddAllComponentsToLibrary(TComponentLibrary* Library);
// Stores every component and free primitive of the current board, relative to its origin, as pattern Name.
bool WriteBoardAsLibraryComponent(TComponentLibrary* Library, const std::string& Name);
bool SaveBoardToLibrary(const std::string& LibraryFileName, const std::string& Name);

// The title of a board opened from a library to edit a pattern: the library's name, a blank, the
// character 3, a blank and the pattern's name.
constexpr char LibraryTitleMark = '\x03';
std::string LibraryBoardTitle(const std::string& LibraryFileName, const std::string& Name);
// True, with the two names, for such a title.
bool SplitLibraryBoardTitle(const std::string& Title, std::string& LibraryFileName, std::string& Name);
// A save of such a board writes it back into its library as the pattern; true when it did (the board is
// then unmodified and named). False for every other board and when the write failed.
bool SaveLibraryComponentIfEditing();
