// The hub of board files: the reader of each detected format, the writer of each save format, and the
// save that keeps the previous file as the backup.
#pragma once

#include "files/binary_board_writer.h"
#include "files/file_services.h"
#include "files/load_validation.h"

#include <string>

// The readers and writers that live in other units register here (text, the older formats, the
// importers); a format whose slot is empty is answered with "Unrecognised PCB File Format". A reader fills
// CurrentBoard and answers false, reported and with AbortRequested set, on failure; Variant is the
// format's version index (text: code - 5, Binary 1.0: code - 14).
struct TBoardFormatHooks {
    bool (*ReadText)(const std::string& FileName, int Variant, bool& ViewRestored) = nullptr;
    bool (*ReadBinary10)(const std::string& FileName, int Variant, bool& ViewRestored) = nullptr;
    bool (*ReadQuillbed)(const std::string& FileName) = nullptr;
    bool (*ReadPcb312)(const std::string& FileName) = nullptr;
    bool (*ImportTango)(const std::string& FileName) = nullptr;
    bool (*RunPadsLayersDialog)() = nullptr;
    bool (*ImportPads)(const std::string& FileName) = nullptr;
    bool (*IsPdifFile)(const std::string& FileName) = nullptr;
    bool (*ImportPdif)(const std::string& FileName) = nullptr;
    // Load validation: ClampBoardSettings, then ValidateBoard (lr_Loaded, lr_Repaired or lr_NetlistDamaged).
    // A reader that checks its records before they enter the board uses the record checks of
    // files/load_validation.h; their entries reach the report of the ValidateBoard that follows.
    void (*ClampBoardSettings)() = ::ClampBoardSettings;
    std::uint8_t (*ValidateBoard)() = ::ValidateBoard;
    // Writers of the other save formats, into the bytes of the new file.
    bool (*WriteText)(TBinaryBlockSink Sink, const std::string& DisplayName) = nullptr;
    bool (*WriteQuillbed)(TBinaryBlockSink Sink, const std::string& DisplayName) = nullptr;
    bool (*ExportText11)(TBinaryBlockSink Sink, const std::string& DisplayName) = nullptr;
};
extern TBoardFormatHooks BoardFormatHooks;

// Writes the current board in Format to FileName's board file name (base name + ".PCB"), the previous
// file becoming the backup (base name + ".BAK") once the new one is complete. False on failure (already
// reported, AbortRequested left set): the previous file and backup are then as they were.
bool WriteBoardInFormat(const std::string& FileName, TBoardSaveFormat Format);
