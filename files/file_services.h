// The board and library file services that the shell calls at start-up, on its timer and from the
// File menu: auto-backup, pad types, component libraries, board load and save.
#pragma once

#include "files/component_library.h"
#include "files/pad_types.h"
#include "model/primitives.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Board file format codes as the first line identifies them.
using TBoardFileFormat = std::uint8_t;
// Save formats of the Save As dialog.
using TBoardSaveFormat = std::uint8_t;
constexpr TBoardSaveFormat bsf_Binary = 0;
constexpr TBoardSaveFormat bsf_Text = 1;
constexpr TBoardSaveFormat bsf_Quillbed = 2;
constexpr TBoardSaveFormat bsf_Text11 = 3;

// Load results.
constexpr std::uint8_t lr_Loaded = 0;
constexpr std::uint8_t lr_Repaired = 1;
constexpr std::uint8_t lr_Failed = 2;
constexpr std::uint8_t lr_NetlistDamaged = 3;

// Fills the model's ECO hooks and anything else the files layer installs; the frame calls it once.
void InstallFileServices();

// Runs after every message and on each frame timer tick; nothing while an interaction is busy.
void AutoBackupIfDue();
void ResetAutoBackupClock();

// Pad-type list (start-up loads KDX.PAD; the component libraries, KDX.LIB, are in component_library.h).
// The settings file names the current pad type.
void SelectPadTypeByName(const std::string& Name);

// The lines of a settings-file section: Write appends at the end, a read takes
// lines from Pos on and advances it.
struct TTextLines {
    std::vector<std::string> Lines;
    std::size_t Pos = 0;
};
// The "[Recent Library List]" section: a count line, then one file name per line, from the head of the
// open libraries; read back, each is opened, so the list comes back in the reverse order of the lines.
void TransferLibraryList(bool Write, TTextLines& File);

// Loads FileName into CurrentBoard (a fresh, empty board): lr_Loaded, lr_Repaired, lr_Failed or
// lr_NetlistDamaged. ViewRestored is set when the file carried the board's view.
std::uint8_t LoadBoardFile(const std::string& FileName, bool& ViewRestored);
// File Save on the current board; false when cancelled or the write failed.
bool SaveBoard();
// Writes the current board under FileName's base name + ".PCB" in Format, keeping the previous file
// as ".BAK". Failures are reported and leave AbortRequested set; answers true on success.
bool SaveBoardFile(const std::string& FileName, TBoardSaveFormat Format);
