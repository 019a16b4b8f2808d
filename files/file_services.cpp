// The start-up file services: the auto-backup clock and the least pad-type and library services
// (the pad-type list and the component libraries come with their own units).
#include "files/file_services.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "netlist/eco_log.h"

#include <chrono>

namespace {

std::chrono::steady_clock::time_point LastAutoBackup = std::chrono::steady_clock::now();

} // namespace

void InstallFileServices()
{
    InstallEcoLog();
}

void ResetAutoBackupClock()
{
    LastAutoBackup = std::chrono::steady_clock::now();
}

void AutoBackupIfDue()
{
    if (IsInteractionBusy())
        return;
    const int Minutes = SessionSettings ? SessionSettings->AutoBackupMinutes : 0;
    if (Minutes <= 0) {
        ResetAutoBackupClock();
        return;
    }
    if (std::chrono::steady_clock::now() - LastAutoBackup < std::chrono::minutes(Minutes))
        return;
    ResetAutoBackupClock();
}

void LoadPadTypeFile(const std::string&) { }

void OpenComponentLibrary(const std::string&) { }

bool FindLibraryComponent(
    TVia*& Vias, TPad*& Pads, TTrack*& Tracks, TFill*& Fills, TArc*& Arcs, TStringPrim*& Strings, const std::string&)
{
    Vias = nullptr;
    Pads = nullptr;
    Tracks = nullptr;
    Fills = nullptr;
    Arcs = nullptr;
    Strings = nullptr;
    return false;
}

TComponentLibrary* AddLibrary(const std::string&)
{
    return nullptr;
}

void SelectPadTypeByName(const std::string&) { }

void TransferLibraryList(bool Write, TTextLines& File)
{
    if (Write) {
        File.Lines.push_back("0");
        return;
    }
    if (File.Pos >= File.Lines.size())
        return;
    int Count = 0;
    try {
        Count = std::stoi(File.Lines[File.Pos]);
    } catch (...) {
        Count = 0;
    }
    ++File.Pos;
    for (int I = 0; I < Count && File.Pos < File.Lines.size(); ++I, ++File.Pos)
        AddLibrary(File.Lines[File.Pos].substr(0, 80));
}
