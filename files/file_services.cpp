// The start-up file services: the installation of the files layer's hooks, and the least pad-type and
// library services (the pad-type list and the component libraries come with their own units).
#include "files/file_services.h"

#include "netlist/eco_log.h"

void InstallFileServices()
{
    InstallEcoLog();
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
