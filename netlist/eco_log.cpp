// The ECO log writer: one append per record, creating the file with its header when missing.
#include "netlist/eco_log.h"

#include "model/board.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>

namespace {

const char* const MonthNames[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

std::string Cut80(const std::string& Text)
{
    return Text.substr(0, 80);
}

std::string RemarkStamp()
{
    std::time_t Now = std::time(nullptr);
    std::tm Local {};
    localtime_r(&Now, &Local);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "*REMARK* %d-%s-%04d %02d:%02d:%02d", Local.tm_mday,
        MonthNames[Local.tm_mon % 12], Local.tm_year + 1900, Local.tm_hour, Local.tm_min, Local.tm_sec);
    return Buffer;
}

// A line of texts, each cut to 80 characters.
void WriteLine(std::FILE* File, std::initializer_list<std::string> Texts)
{
    std::string Line;
    for (const std::string& Text : Texts)
        Line += Cut80(Text);
    Line += "\r\n";
    std::fwrite(Line.data(), 1, Line.size(), File);
}

void WriteDots(std::FILE* File)
{
    WriteLine(File, { "*REMARK* ", std::string(79, '.') });
}

void WriteStamp(std::FILE* File)
{
    WriteLine(File, {});
    WriteLine(File, { RemarkStamp() });
}

// Errors are left pending for the next checked file operation: a log that cannot be written loses its
// records without stopping the edit.
std::FILE* OpenEcoLog()
{
    const std::string Name = GetEcoFileName();
    if (Name.empty())
        return nullptr;
    std::FILE* File = std::fopen(Name.c_str(), "ab");
    if (!File) {
        SetIOResultFromErrno(errno);
        return nullptr;
    }
    if (std::ftell(File) == 0) {
        WriteLine(File, { "*KESTRA-ECO*" });
        WriteStamp(File);
    }
    return File;
}

void CloseEcoLog(std::FILE* File)
{
    if (std::ferror(File))
        SetIOResult(io_WriteError);
    if (std::fclose(File) != 0)
        SetIOResult(io_WriteError);
}

template <class F>
void AppendRecord(F&& WriteBody)
{
    if (!CurrentBoard || !IsEcoLogging())
        return;
    std::FILE* File = OpenEcoLog();
    if (!File)
        return;
    WriteStamp(File);
    WriteBody(File);
    CloseEcoLog(File);
}

} // namespace

void InstallEcoLog()
{
    ModelHooks.LogEcoNetPin = LogEcoNetPin;
    ModelHooks.LogEcoDeletePin = LogEcoDeletePin;
    ModelHooks.LogEcoDeletePart = LogEcoDeletePart;
}

void LogEcoNetPin(TPad* Pad, TComponent* Component, TNet* Net)
{
    AppendRecord([&](std::FILE* File) {
        TCoord Width = Net ? Net->TrackWidth : 0;
        if (Width == 0 && CurrentBoard->RouterSetup)
            Width = CurrentBoard->RouterSetup->TrackWidth;
        const long Mils = std::lround(static_cast<double>(Width) / UnitsPerMil);
        WriteLine(File, { "*NET*" });
        WriteLine(File, { "*SIGNAL* ", Net ? Net->Name : std::string(), " ", std::to_string(Mils) });
        WriteLine(File, { GetComponentDesignator(Component), ".", GetPadDesignator(Pad) });
    });
}

void LogEcoDeletePin(TPad* Pad, TComponent* Component, TNet* Net)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*DELPIN*" });
        WriteLine(File,
            { GetComponentDesignator(Component), ".", GetPadDesignator(Pad), " ", Net ? Net->Name : std::string() });
    });
}

void LogEcoRenameNet(const std::string& OldName, const std::string& NewName)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*RENNET*" });
        WriteLine(File, { OldName, " ", NewName });
    });
}

void LogEcoAddPart(const std::string& Designator, const std::string& Pattern)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*PART*" });
        WriteLine(File, { Designator, " ", Pattern });
    });
}

void LogEcoDeletePart(const std::string& Designator, const std::string& Pattern)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*DELPART*" });
        WriteLine(File, { Designator.substr(0, 79), " ", Pattern.substr(0, 79) });
    });
}

void LogEcoRenamePart(const std::string& OldDesignator, const std::string& NewDesignator)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*RENPART*" });
        WriteLine(File, { OldDesignator, " ", NewDesignator });
    });
}

void LogEcoChangePart(const std::string& Designator, const std::string& OldPattern, const std::string& NewPattern)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*CHGPART*" });
        WriteLine(File, { Designator, " ", OldPattern, " ", NewPattern });
    });
}

void LogEcoFileOpened(const std::string& Name)
{
    AppendRecord([&](std::FILE* File) {
        WriteDots(File);
        WriteLine(File, { "*REMARK* file opened: ", Name });
    });
}

void LogEcoFileClosed(const std::string& SavedAs)
{
    AppendRecord([&](std::FILE* File) {
        if (SavedAs.empty())
            WriteLine(File, { "*REMARK* file closed", " but NOT saved!!!" });
        else
            WriteLine(File, { "*REMARK* file closed", " and saved as ", SavedAs });
        WriteDots(File);
    });
}
