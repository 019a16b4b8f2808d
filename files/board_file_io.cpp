// Board open and save: detection, the reader dispatch into a fresh board, and the saves with their backup.
#include "files/board_file_io.h"

#include "files/binary_board_reader.h"
#include "files/binary_format.h"
#include "files/board_file_format.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/load_support.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TBoardFormatHooks BoardFormatHooks;

namespace {

// A file that nobody may write (the read-only attribute), whoever runs the program.
bool IsReadOnlyFile(const std::string& FileName)
{
    struct stat Info { };
    if (::stat(FileName.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return false;
    return (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(FileName.c_str(), W_OK) != 0;
}

// PDIF is known by the whole file, so it is asked before a file is called unrecognised.
TBoardFileFormat DetectFormatWithPdif(const std::string& Name)
{
    if (BoardFormatHooks.IsPdifFile) {
        int Code = 0;
        if (std::FILE* File = OpenRegularFileStream(Name, "rb", Code)) {
            std::string Line;
            for (int C; Line.size() < 80 && (C = std::fgetc(File)) != EOF && C != '\n' && C != '\r';)
                Line.push_back(static_cast<char>(C));
            std::fclose(File);
            if (ClassifyBoardFileLine(Line) == bff_Unknown && BoardFormatHooks.IsPdifFile(Name))
                return bff_Pdif;
        }
    }
    return DetectBoardFileFormat(Name);
}

bool Unsupported()
{
    ShowUnrecognisedFormatError();
    AbortRequested = true;
    return false;
}

bool RunReader(TBoardFileFormat Code, const std::string& FileName, bool& ViewRestored)
{
    const TBoardFormatHooks& H = BoardFormatHooks;
    if (Code >= bff_Binary110 && Code <= bff_Binary270)
        return ReadBinaryBoard(FileName, Code - bff_Binary110, ViewRestored);
    if (Code >= bff_Text10 && Code <= bff_Text270)
        return H.ReadText ? H.ReadText(FileName, Code - bff_Text10, ViewRestored) : Unsupported();
    switch (Code) {
    case bff_Binary10A:
    case bff_Binary10B:
        return H.ReadBinary10 ? H.ReadBinary10(FileName, Code - 14, ViewRestored) : Unsupported();
    case bff_Quillbed:
        return H.ReadQuillbed ? H.ReadQuillbed(FileName) : Unsupported();
    case bff_Pcb312:
        return H.ReadPcb312 ? H.ReadPcb312(FileName) : Unsupported();
    case bff_Tango:
        return H.ImportTango ? H.ImportTango(FileName) : Unsupported();
    case bff_Pads:
        if (!H.ImportPads || !H.RunPadsLayersDialog)
            return Unsupported();
        {
            // The modal dialog may activate a board window, which makes that window's board current.
            TBoard* Reading = CurrentBoard;
            const bool Confirmed = H.RunPadsLayersDialog();
            CurrentBoard = Reading;
            if (!Confirmed) {
                AbortRequested = true;
                return false;
            }
            return H.ImportPads(FileName);
        }
    case bff_Pdif:
        return H.ImportPdif ? H.ImportPdif(FileName) : Unsupported();
    default:
        AbortRequested = true;
        return false;
    }
}

// Hands the records of Loaded to Target, which keeps its window, title, name and journals.
void TakeOverContents(TBoard* Target, TBoard* Loaded)
{
    std::swap(*Target, *Loaded);
    std::swap(Target->Window, Loaded->Window);
    std::swap(Target->Title, Loaded->Title);
    std::swap(Target->Named, Loaded->Named);
    std::swap(Target->UndoList, Loaded->UndoList);
    std::swap(Target->RedoList, Loaded->RedoList);
    std::swap(Target->ViewReady, Loaded->ViewReady);
    std::swap(Target->ViewX1, Loaded->ViewX1);
    std::swap(Target->ViewY1, Loaded->ViewY1);
    std::swap(Target->ViewX2, Loaded->ViewX2);
    std::swap(Target->ViewY2, Loaded->ViewY2);
    std::swap(Target->PaintX1, Loaded->PaintX1);
    std::swap(Target->PaintY1, Loaded->PaintY1);
    std::swap(Target->PaintX2, Loaded->PaintX2);
    std::swap(Target->PaintY2, Loaded->PaintY2);
}

} // namespace

std::uint8_t LoadBoardFile(const std::string& FileName, bool& ViewRestored)
{
    ViewRestored = false;
    TBoard* Target = CurrentBoard;
    if (!Target) {
        AbortRequested = true;
        return lr_Failed;
    }
    // Linux paths are kept whole: a cut name would open another file or none.
    const std::string& Name = FileName;
    const TBoardFileFormat Code = DetectFormatWithPdif(Name);
    if (Code == bff_Unknown) {
        AbortRequested = true;
        return lr_Failed;
    }
    // The reader fills a board of its own, so a damaged file leaves every open board as it was.
    TBoard* Loaded = NewBoard();
    if (!Loaded) {
        CurrentBoard = Target;
        HandleOutOfMemory();
        return lr_Failed;
    }
    AbortRequested = false;
    DiscardReadRepairs();
    const bool Read = RunReader(Code, Name, ViewRestored);
    if (!Read || AbortRequested) {
        ViewRestored = false;
        DisposeBoard(Loaded);
        CurrentBoard = Target;
        AbortRequested = true;
        return lr_Failed;
    }
    TakeOverContents(Target, Loaded);
    // Without a view block in the file the board keeps the view (and ECO log) its window gave it.
    if (!ViewRestored)
        std::swap(Target->View, Loaded->View);
    DisposeBoard(Loaded);
    CurrentBoard = Target;
    // Binary and text files before 2.70 carry no component rotations: offer to take them from the libraries,
    // on the board itself so that the change is undone in its own journal.
    const bool WithoutRotations
        = (Code >= bff_Binary110 && Code < bff_Binary270) || (Code >= bff_Text10 && Code < bff_Text270);
    if (WithoutRotations && Target->ComponentList && ConfirmUpdateRotations())
        RecalculateAllRotations();
    std::uint8_t Result = lr_Loaded;
    if (BoardFormatHooks.ClampBoardSettings)
        BoardFormatHooks.ClampBoardSettings();
    // Binary files from 2.00 on are trusted, unless their reader had to repair a record.
    const bool Trusted = Code >= bff_Binary110 + 1 && Code <= bff_Pdif && !HaveReadRepairs();
    if (AbortRequested)
        Result = lr_Failed;
    else if (!Trusted && BoardFormatHooks.ValidateBoard)
        Result = BoardFormatHooks.ValidateBoard();
    DiscardReadRepairs();
    AbortRequested = false;
    UpdateStatusLine();
    return Result;
}

bool WriteBoardInFormat(const std::string& FileName, TBoardSaveFormat Format)
{
    // A board past what the readers take back is refused before anything is written.
    if (!CheckBoardWithinFileLimits() || !CheckBoardNamesFitFile())
        return false;
    const std::string Target = BoardFileNameFor(FileName);
    const std::string Backup = BoardBackupNameFor(FileName);
    if (Format == bsf_Binary)
        return WriteBinaryBoardFile(Target, Backup);
    const TBoardFormatHooks& H = BoardFormatHooks;
    auto* Writer = Format == bsf_Quillbed ? H.WriteQuillbed : Format == bsf_Text11 ? H.ExportText11 : H.WriteText;
    if (!Writer)
        return Unsupported();
    TSafeFile File;
    if (!File.Open(Target)) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        AbortRequested = true;
        return false;
    }
    if (!Writer([&](std::string_view Bytes) { return File.Write(Bytes); }, Target) || AbortRequested) {
        File.Abandon();
        AbortRequested = true;
        return false;
    }
    if (!File.Commit(Backup)) {
        SetIOResult(File.IOCode() ? File.IOCode() : io_WriteError);
        CheckIOResult();
        AbortRequested = true;
        return false;
    }
    return true;
}

bool SaveBoardFile(const std::string& FileName, TBoardSaveFormat Format)
{
    AbortRequested = false;
    if (!CurrentBoard || FileName.empty()) {
        AbortRequested = true;
        return false;
    }
    const std::string Target = BoardFileNameFor(FileName);
    if (IsReadOnlyFile(Target)) {
        ReportReadOnlyFile(Target);
        AbortRequested = true;
        return false;
    }
    SetStatusMessage("Saving PCB File : " + FileName);
    UpdateStatusLine();
    const bool Saved = WriteBoardInFormat(FileName, Format) && !AbortRequested;
    if (!Saved)
        AbortRequested = true;
    IOResult();
    return Saved;
}
