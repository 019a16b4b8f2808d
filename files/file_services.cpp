// The start-up file services: the installation of the files layer's hooks, the pad type the settings file
// names, and the settings-file lines of the open libraries.
#include "files/file_services.h"

#include "files/binary10_board_reader.h"
#include "files/pcb312_board_reader.h"
#include "files/quillbed_board_format.h"
#include "files/text_board_reader.h"
#include "netlist/eco_log.h"

void InstallFileServices()
{
    InstallEcoLog();
    InstallTextBoardFormat();
    InstallBinary10BoardFormat();
    InstallPcb312BoardFormat();
    InstallQuillbedBoardFormat();
}

void SelectPadTypeByName(const std::string& Name)
{
    SelectPadType(Name);
}

void TransferLibraryList(bool Write, TTextLines& File)
{
    if (Write) {
        int Count = 0;
        for (TComponentLibrary* L = OpenLibraries; L; L = L->Next)
            ++Count;
        File.Lines.push_back(std::to_string(Count));
        for (TComponentLibrary* L = OpenLibraries; L; L = L->Next)
            File.Lines.push_back(L->FileName);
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
        OpenComponentLibrary(File.Lines[File.Pos]);
}
