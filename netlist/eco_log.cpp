// The ECO log writer: one append per record, creating the file with its header when missing.
#include "netlist/eco_log.h"

#include "model/board.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// Appends engineering-change records to the board's log as text, opening and closing the file for
// every record so that no handle is held between edits. Each public function passes a small body
// to AppendRecord, which checks that logging is on, opens the log, writes a time stamp, runs the
// body and closes the file. Lines go through WriteLine, which cuts each piece to 80 characters.
// File errors are stored as the pending I/O result and not returned to the caller.
std::string Cut80(const std::string& Text)
{
    return Text.substr(0, 80);
}

std::string RemarkStamp()
{
    TCalendarDate Date;
    TTimeOfDay Time;
    GetCalendarDate(Date);
    GetTimeOfDay(Time);
    // The date text is blank-filled to 11 characters; the stamp holds it as d-Mon-yyyy.
    std::string DateText = FormatDateText(Date);
    // For an all-blank text the search gives npos, and adding 1 wraps to 0, so the whole text is
    // erased.
    DateText.erase(DateText.find_last_not_of(' ') + 1);
    return "*REMARK* " + DateText + " " + FormatTimeOfDay(Time);
}

// A line of texts, each cut to 80 characters.
void WriteLine(std::FILE* File, std::initializer_list<std::string> Texts)
{
    // The cut applies to each piece and not to the line: four long pieces can make 320 characters
    // before the line end.
    std::string Line;
    for (const std::string& Text : Texts)
        Line += Cut80(Text);
    // The line end is written out in full because the file is opened in binary mode, where nothing
    // is translated.
    Line += "\r\n";
    std::fwrite(Line.data(), 1, Line.size(), File);
}

void WriteDots(std::FILE* File)
{
    WriteLine(File, { "*REMARK* ", std::string(79, '.') });
}

void WriteStamp(std::FILE* File)
{
    // An empty list gives a blank line, which separates the records.
    WriteLine(File, {});
    WriteLine(File, { RemarkStamp() });
}

// Errors are left pending for the next checked file operation: a log that cannot be written loses its
// records without stopping the edit.
std::FILE* OpenEcoLog()
{
    // A relative name (the boards store their own) belongs beside the board, not in whatever directory
    // the program was started from.
    const std::string Name = ResolveBesideFile(GetEcoFileName(), GetBoardTitle());
    // A board without a log name drops the record and sets no error.
    if (Name.empty())
        return nullptr;
    std::FILE* File = std::fopen(Name.c_str(), "ab");
    if (!File) {
        SetIOResultFromErrno(errno);
        return nullptr;
    }
    // Position 0 means the file is new or empty, so the header is written once. The first record
    // then follows with a stamp of its own.
    if (std::ftell(File) == 0) {
        WriteLine(File, { "*KESTRA-ECO*" });
        WriteStamp(File);
    }
    return File;
}

void CloseEcoLog(std::FILE* File)
{
    // The error flag has to be read before fclose, after which the stream is gone. fclose is
    // tested too, since buffered data may fail only when it is flushed there.
    if (std::ferror(File))
        SetIOResult(io_WriteError);
    if (std::fclose(File) != 0)
        SetIOResult(io_WriteError);
}

// WriteBody runs only with a current board and an open log, so bodies may use CurrentBoard without
// testing it; otherwise the record is silently skipped.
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
        // A missing net or a zero net width falls back to the router setup's track width; without
        // a router setup the width stays 0.
        TCoord Width = Net ? Net->TrackWidth : 0;
        if (Width == 0 && CurrentBoard->RouterSetup)
            Width = CurrentBoard->RouterSetup->TrackWidth;
        // Rounds to the nearest whole mil, halves away from zero: 12.5 is logged as 13.
        const long Mils = std::lround(static_cast<double>(Width) / UnitsPerMil);
        WriteLine(File, { "*NET*" });
        // Without a net the name is empty, which leaves two blanks before the width.
        WriteLine(File, { "*SIGNAL* ", Net ? Net->Name : std::string(), " ", std::to_string(Mils) });
        WriteLine(File, { GetComponentDesignator(Component), ".", GetPadDesignator(Pad) });
    });
}

void LogEcoDeletePin(TPad* Pad, TComponent* Component, TNet* Net)
{
    AppendRecord([&](std::FILE* File) {
        WriteLine(File, { "*DELPIN*" });
        // Pin and net share one line, such as "U1.14 GND"; without a net the line ends in a blank.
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
        WriteLine(File, { Designator, " ", Pattern });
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
        // Dots come first here and last in LogEcoFileClosed, so they frame the records between
        // opening and closing.
        WriteDots(File);
        WriteLine(File, { "*REMARK* file opened: ", Name });
    });
}

void LogEcoFileClosed(const std::string& SavedAs)
{
    AppendRecord([&](std::FILE* File) {
        // An empty name stands for closing without saving.
        if (SavedAs.empty())
            WriteLine(File, { "*REMARK* file closed", " but NOT saved!!!" });
        else
            WriteLine(File, { "*REMARK* file closed", " and saved as ", SavedAs });
        WriteDots(File);
    });
}
