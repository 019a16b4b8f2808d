// libFuzzer target of board File Open: the format detection that picks a reader from the file's first
// line (PDIF from its head), the reader, the load's validation, and then a save of what was read in the
// format the first byte picks, loaded again. The foreign importers are stand-ins here (each has a target
// of its own); they read the file and accept it when it holds more than one line. Bit 2 of the first
// byte answers the questions of the load (the PADS layers, the rotations update).
#include "files/binary10_board_reader.h"
#include "files/board_file_format.h"
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "files/pcb312_board_reader.h"
#include "files/quillbed_board_format.h"
#include "files/text_board_reader.h"
#include "model/fuzz_support.h"
#include "services/file_helpers.h"

#include <algorithm>

namespace {

std::string ScratchName, SavedName;
bool AnswerYes = false;

bool ReadForeign(const std::string& FileName)
{
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxOlderBoardFileBytes, Bytes))
        return false;
    if (std::count(Bytes.begin(), Bytes.end(), '\n') < 1) {
        AbortRequested = true;
        return false;
    }
    return true;
}

bool LooksLikePdif(const std::string& FileName)
{
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxOlderBoardFileBytes, Bytes))
        return false;
    const std::size_t First = Bytes.find_first_not_of(" \t\r\n");
    return First != std::string::npos && Bytes[First] == '{';
}

int Answer(const std::string&, const std::string&, TMessageBoxStyle Style)
{
    return Style == mb_YesNoQuestion ? (AnswerYes ? id_Yes : id_No) : id_Ok;
}

// The board is named after its file, as File Open names it, so that the load's integrity report goes
// beside the scratch file.
bool LoadNamed(const std::string& FileName)
{
    CurrentBoard->Title = FileName;
    bool ViewRestored = false;
    const bool Loaded = LoadBoardFile(FileName, ViewRestored) != lr_Failed;
    std::remove(SetFileExtension(FileName, "VLD").c_str());
    return Loaded;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzModel();
    InstallTextBoardFormat();
    InstallBinary10BoardFormat();
    InstallPcb312BoardFormat();
    InstallQuillbedBoardFormat();
    BoardFormatHooks.ImportTango = ReadForeign;
    BoardFormatHooks.ImportPads = ReadForeign;
    BoardFormatHooks.ImportPdif = ReadForeign;
    BoardFormatHooks.IsPdifFile = LooksLikePdif;
    BoardFormatHooks.RunPadsLayersDialog = [] { return AnswerYes; };
    TServiceHooks Hooks;
    Hooks.RunMessageBox = Answer;
    InstallServiceHooks(Hooks);
    ScratchName = FuzzScratchName("board_format", ".PCB");
    SavedName = FuzzScratchName("board_format_saved", ".PCB");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    const TBoardSaveFormat Format = static_cast<TBoardSaveFormat>(Data[0] % 4);
    AnswerYes = (Data[0] & 4) != 0;
    WriteFuzzScratch(ScratchName, Data + 1, Size - 1);
    bool Loaded = false;
    RunOnFreshBoard([&] { Loaded = LoadNamed(ScratchName) && WriteBoardInFormat(SavedName, Format); });
    if (Loaded)
        RunOnFreshBoard([] { LoadNamed(BoardFileNameFor(SavedName)); });
    std::remove(BoardFileNameFor(SavedName).c_str());
    std::remove(BoardBackupNameFor(SavedName).c_str());
    std::remove(ScratchName.c_str());
    return 0;
}
