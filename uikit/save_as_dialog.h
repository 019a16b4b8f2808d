// Saving a board under a new name: the directory-walking file dialog without a
// file list, plus the choice of the board file format.
#pragma once

#include "uikit/file_name_dialog.h"

#include <cstdint>
#include <string>

// The format chosen in the last run (0 before the first): 0 binary, 1 text,
// 2 the older format, 3 text 1.1.
extern std::uint8_t SaveBoardFormat;

class TSaveBoardAsDialog : public TFileNameDialog {
public:
    TSaveBoardAsDialog(Window* Parent, std::string& FilePath);
    void SetupWindow() override;
    bool CanClose() override;
};

// On OK FileName is the chosen path with its extension replaced by "." + Ext.
// Format is the last chosen format code in either case.
bool RunSaveBoardAs(std::string& FileName, const std::string& Ext, std::uint8_t& Format);
