// File names and the shared file services: extension and name surgery, existence
// and search, the open and save prompts with their loops, and the file errors.
#pragma once

#include <cstdint>
#include <string>

// Names are Linux paths kept exactly as typed; nothing here shortens a path.

// The file-name part's extension (from its last ".") replaced by "." + Ext.
std::string SetFileExtension(const std::string& Name, const std::string& Ext);
// A temporary "...$$$" name (or one of at most 3 characters) with the PCB extension.
std::string MapTempToBoardName(const std::string& Name);
// Directory part + Prefix + name part + extension part.
std::string PrefixFileName(const std::string& Name, const std::string& Prefix);
// Directory with its trailing "/", base name, extension with its dot.
void SplitFileName(const std::string& Path, std::string& Dir, std::string& Name, std::string& Ext);
std::string GetPathDirectory(const std::string& Path);
std::string GetPathName(const std::string& Path);
std::string GetPathNameAndExt(const std::string& Path);
// A relative Name taken from the directory of File (so a board's own files sit
// beside it whatever directory the program runs in); an absolute Name unchanged.
std::string ResolveBesideFile(const std::string& Name, const std::string& File);
// The program's own directory + the name and extension of Name; just those
// when the program's path is unknown.
std::string ProgramDirFileName(const std::string& Name);

// The user's settings directory (the system's "Windows directory"): $KDX_HOME,
// else $XDG_CONFIG_HOME/kdx, else ~/.config/kdx; created when missing. With "/".
std::string GetWindowsDirectoryPath();
// Dir + the existing entry that matches Name ignoring case, or Dir + Name when
// none does: the system's own upper-case names (KDX.INI, KDX.LIB, KDX.PAD ...)
// may be stored in any case.
std::string FindFileNoCase(const std::string& Dir, const std::string& Name);
// The settings file KDX.INI in the settings directory.
std::string GetSettingsFileName();

bool FileExists(const std::string& Name);
// Name itself, then beside the program, then along the search path; Name
// becomes the path found.
bool LocateFile(std::string& Name);
// The search path: the settings directory, the program's directory and its
// data directory (../share/kdx), then $PATH. Name becomes the full path found.
bool SearchPathForFile(std::string& Name);
std::int32_t GetFileSize(const std::string& Name);
void DeleteFileIfExists(const std::string& Name);

// The open dialog until an existing file is chosen ("File Not Found" between).
bool PromptExistingFile(std::string& Name, const std::string& DefExt, int TitleId);
// The save dialog; the default extension replaces a typed one; an existing
// file needs Yes to "File Exists, Confirm Overwrite".
bool PromptSaveFile(std::string& Name, const std::string& DefExt, int TitleId);
// The Save As dialog of boards, with the same overwrite question.
bool PromptSavePcbFile(std::string& Name, std::uint8_t& Format);
int AskOverwrite(const std::string& Name);
bool PromptOpenFileById(std::string& FileName, int TitleId);
bool PromptSaveFileById(std::string& FileName, int TitleId);

void ReportReadOnlyFile(const std::string& Name);
void ReportDuplicateNodes(const std::string& NetName);
