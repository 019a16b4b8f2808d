// The Apertures dialog (APERTURE_LIBRARY, command 6): the process-wide aperture table edited in place,
// loaded from and saved to aperture files, cleared or built from the board, and the three options of
// aperture generation.
#pragma once

#include "output/gerber/aperture_table.h"
#include "uikit/dialog_base.h"

constexpr int ApertureLibraryCommand = 6;

// The editor of one aperture in place (the change dialog of the editing commands, installed with the
// command table); Edit and double click do nothing, and New keeps its aperture unedited, without one.
extern void (*EditApertureEntry)(TAperture& Entry);

class TApertureLibraryDialog : public TBaseDialog {
public:
    explicit TApertureLibraryDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void Guarded(bool (TApertureLibraryDialog::*Action)());
    void StoreOptions();
    void RefreshList();
    // The table position (0-based) of the selected line's aperture; -1 for none.
    int SelectedAperture() const;
    bool New();
    bool Delete();
    bool Rename();
    bool Edit();
    bool Load();
    bool Save();
    bool ClearAll();
    void CreateFromBoard();

    // The line a refill selects; -1 keeps the selected line number.
    int SelectAfter = -1;
};

void RunApertureLibrary();
