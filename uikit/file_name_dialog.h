// The system's file name dialog: FILE_OPEN (files and directories) and
// GET_SAVE_AS_FILENAME (directories only). The designer walks directories; the
// wildcard's extension is the default extension; the full path comes back
// exactly as typed or listed.
#pragma once

#include "uikit/dialog_base.h"

#include <string>

class TFileNameDialog : public TBaseDialog {
public:
    TFileNameDialog(Window* Parent, const std::string& ResourceName, std::string& FilePath, const std::string& Title);
    void SetupWindow() override;
    bool CanClose() override;

    std::string PathName; // the working path with its pattern
    std::string Extension; // the default extension with its dot, or ""
    std::string FileSpec; // the file-name part of the path, such as "*.PCB"
    std::string Title;
    // The directory the lists show; relative names are taken from it.
    std::string Directory;

protected:
    // Fills the lists from a path (directory + pattern); false when the
    // directory does not exist.
    bool FillLists(const std::string& Spec);
    std::string Expand(const std::string& Name) const;

private:
    void NameChanged(Message& Msg);
    void FilesNotified(Message& Msg);
    void DirectoriesNotified(Message& Msg);
    std::string& FilePath;
};

// The directory the last file dialog showed; the next one starts there.
std::string GetFileDialogDirectory();
void SetFileDialogDirectory(const std::string& Directory);

bool RunFileOpenDialog(std::string& FileName, const std::string& Title);
bool RunSaveAsDialog(std::string& FileName, const std::string& Title);
// Whether Name matches the wildcard Pattern; letters match in either case.
bool MatchesFilePattern(const std::string& Name, const std::string& Pattern);
