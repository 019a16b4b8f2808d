// Board file formats: the codes that the first line identifies and the file names a save touches.
#pragma once

#include "files/file_services.h"

#include <cstdint>
#include <string>

// Format codes (TBoardFileFormat).
constexpr TBoardFileFormat bff_Unknown = 0;
constexpr TBoardFileFormat bff_Tango = 1;
constexpr TBoardFileFormat bff_Pads = 2;
constexpr TBoardFileFormat bff_Pcb312 = 3;
constexpr TBoardFileFormat bff_Quillbed = 4;
constexpr TBoardFileFormat bff_Text10 = 5; // 5 .. 14: text 1.0 .. 2.70
constexpr TBoardFileFormat bff_Text270 = 14;
constexpr TBoardFileFormat bff_Binary10A = 15; // "PCB FILE 7"
constexpr TBoardFileFormat bff_Binary10B = 16; // "PCB FILE 8"
constexpr TBoardFileFormat bff_Binary110 = 17; // 17 .. 25: binary 1.10 .. 2.70
constexpr TBoardFileFormat bff_Binary270 = 25;
constexpr TBoardFileFormat bff_Pdif = 26;

// The format of a first line (already cut to 80 characters); bff_Unknown when nothing matches
// (the PDIF test needs the whole file and is not made here).
TBoardFileFormat ClassifyBoardFileLine(const std::string& FirstLine);
// Reads the first line of FileName and classifies it; an unknown format or a file that cannot be read
// is reported ("Unrecognised PCB File Format", then the file error).
TBoardFileFormat DetectBoardFileFormat(const std::string& FileName);

// The largest board file each reader takes: a larger file is refused before it is read. A board of ten
// million primitives, far past any the editor works with, is about 600 MB in the binary format and 900 MB
// in the text format; the record-image formats of the older programs hold a small fraction of that.
constexpr std::uintmax_t MaxBoardFileBytes = std::uintmax_t(1) << 30;
constexpr std::uintmax_t MaxOlderBoardFileBytes = std::uintmax_t(64) << 20;
// The whole of a board file for its reader: only a regular file is read (a named pipe or a device is
// refused without waiting on it), and only up to MaxBytes. False when it cannot be read, reported
// (a file that is there but cannot be read as "Invalid File Access") and AbortRequested set.
bool ReadBoardFileBytes(const std::string& FileName, std::uintmax_t MaxBytes, std::string& Bytes);

// The name without the extension of its last path component.
std::string BoardBaseName(const std::string& FileName);
// The board file, the backup and the temporary names of a save under FileName: the base name with
// ".PCB" and ".BAK" (lower case when the name was given with a lower-case "pcb" extension).
std::string BoardFileNameFor(const std::string& FileName);
std::string BoardBackupNameFor(const std::string& FileName);
