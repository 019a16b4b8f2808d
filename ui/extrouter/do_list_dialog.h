// The do-list dialog (TRM_DO) and the parameter dialog of every router command, both made from
// the command table.
#pragma once

#include "uikit/dialog_base.h"

#include <string>

// Runs the command's dialog on its current-values record; OK stores the controls into the record.
// True for OK.
bool EditCurrentStep(Window* Parent, int Code);

class TDoListDialog : public TBaseDialog {
public:
    explicit TDoListDialog(Window* Parent);
    void SetupWindow() override;

    void FillList();
    void GetCurrentPosition();
    // Inserts an entry of the kind at the current position; false (with a message) when the list is full.
    bool InsertEntry(int Code);

private:
    void CommandButton(int Code, bool Edit);
    void EditEntry(Message& Msg);
    void DeleteEntry(Message& Msg);
    void LoadDoList(Message& Msg);
    void SaveDoList(Message& Msg);
    void ReadListFile();
    void WriteListFile();
    void StepListNotify(Message& Msg);
};

// The 1-based place of the next insertion and of Edit and Delete; kept between runs of the dialog.
extern int CurrentDoIndex;

// Runs the do-list dialog over Parent; the set-up dialog's "&Edit Do File" reaches it through its hook.
void RunDoListDialog(Window* Parent);
void InstallDoListDialog();
