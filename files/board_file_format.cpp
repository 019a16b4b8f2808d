// Format detection from a board file's first line, and the names of a save.
#include "files/board_file_format.h"

#include "services/confirmations.h"
#include "services/regular_file.h"
#include "services/services.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

bool Has(const std::string& Line, const char* Text)
{
    return Line.find(Text) != std::string::npos;
}

std::string Upper(std::string Text)
{
    for (char& C : Text)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Text;
}

std::string Extension(const std::string& FileName)
{
    const std::size_t Slash = FileName.find_last_of('/');
    const std::size_t Start = Slash == std::string::npos ? 0 : Slash + 1;
    const std::size_t Dot = FileName.find_last_of('.');
    return Dot == std::string::npos || Dot <= Start ? std::string() : FileName.substr(Dot + 1);
}

// A file that is there but cannot be read is told as such: the access-denied code would pass the readers'
// check in silence and leave the designer with no reason at all.
int ReadFailureCode(int Code)
{
    return Code == io_AccessDenied ? io_InvalidAccess : Code;
}

} // namespace

TBoardFileFormat ClassifyBoardFileLine(const std::string& FirstLine)
{
    const std::string Line = Upper(FirstLine.substr(0, 80));
    if (Has(Line, "*PAD") || Has(Line, "SCHEMA"))
        return bff_Pads;
    if (Has(Line, "PCB FILE 4") || Has(Line, "PCB FILE 5"))
        return bff_Quillbed;
    if (Has(Line, "PCB FILE 6")) {
        static const std::pair<const char*, TBoardFileFormat> Versions[]
            = { { "1.10", 6 }, { "2.00", 7 }, { "2.70", 14 }, { "2.60", 13 }, { "2.50", 12 }, { "2.40", 11 },
                  { "2.30", 10 }, { "2.20", 9 }, { "2.10", 8 } };
        for (const auto& [Version, Code] : Versions)
            if (Has(Line, (std::string("PCB FILE 6 VERSION ") + Version).c_str()))
                return Code;
        return Has(Line, "VERSION") ? bff_Text270 : bff_Text10;
    }
    if (Has(Line, "PCB FILE 7"))
        return bff_Binary10A;
    if (Has(Line, "PCB FILE 8"))
        return bff_Binary10B;
    static const std::pair<const char*, TBoardFileFormat> Binary[] = { { "1.10", 17 }, { "2.00", 18 }, { "2.60", 24 },
        { "2.70", 25 }, { "2.50", 23 }, { "2.40", 22 }, { "2.30", 21 }, { "2.20", 20 }, { "2.10", 19 } };
    for (const auto& [Version, Code] : Binary)
        if (Has(Line, (std::string("PCB FILE 9 VERSION ") + Version).c_str()))
            return Code;
    if (Has(Line, "TANGO") || Has(Line, "VERSION"))
        return bff_Tango;
    std::size_t First = 0, Last = Line.size();
    while (First < Last && static_cast<unsigned char>(Line[First]) <= ' ')
        ++First;
    while (Last > First && static_cast<unsigned char>(Line[Last - 1]) <= ' ')
        --Last;
    if (First < Last) {
        std::int16_t Value = 0;
        const char* Begin = Line.data() + First;
        const char* End = Line.data() + Last;
        if (*Begin == '+')
            ++Begin;
        const auto [Ptr, Error] = std::from_chars(Begin, End, Value);
        if (Error == std::errc() && Ptr == End && Begin != End)
            return bff_Pcb312;
    }
    return bff_Unknown;
}

TBoardFileFormat DetectBoardFileFormat(const std::string& FileName)
{
    int Code = 0;
    std::FILE* File = OpenRegularFileStream(FileName, "rb", Code);
    if (!File) {
        // Only a file that is not there is also called unrecognised; one that cannot be read says so alone.
        if (Code != io_AccessDenied && Code != io_InvalidAccess)
            ShowUnrecognisedFormatError();
        SetIOResult(ReadFailureCode(Code));
        CheckIOResultIgnoreDenied();
        return bff_Unknown;
    }
    std::string Line;
    for (int C; Line.size() < 80 && (C = std::fgetc(File)) != EOF && C != '\n' && C != '\r';)
        Line.push_back(static_cast<char>(C));
    std::fclose(File);
    const TBoardFileFormat Format = ClassifyBoardFileLine(Line);
    if (Format == bff_Unknown)
        ShowUnrecognisedFormatError();
    return Format;
}

bool ReadBoardFileBytes(const std::string& FileName, std::uintmax_t MaxBytes, std::string& Bytes)
{
    if (const int Code = ReadRegularFile(FileName, Bytes, MaxBytes)) {
        SetIOResult(ReadFailureCode(Code));
        CheckIOResultIgnoreDenied();
        AbortRequested = true;
        return false;
    }
    return true;
}

std::string BoardBaseName(const std::string& FileName)
{
    // Only the extension goes: "proj.v2.pcb" is the board "proj.v2" (the old rule cut at the first dot and
    // saved it into "proj.PCB"). A leading dot belongs to the name.
    const std::size_t Slash = FileName.find_last_of('/');
    const std::size_t Start = Slash == std::string::npos ? 0 : Slash + 1;
    const std::size_t Dot = FileName.find_last_of('.');
    return Dot == std::string::npos || Dot <= Start ? FileName : FileName.substr(0, Dot);
}

// A board known as "name.pcb" (in any case) is saved over that same file: on a file system that tells
// cases apart "name.PCB" would be a second file beside it.
std::string BoardFileNameFor(const std::string& FileName)
{
    const std::string Ext = Extension(FileName);
    return BoardBaseName(FileName) + "." + (Upper(Ext) == "PCB" ? Ext : std::string("PCB"));
}

std::string BoardBackupNameFor(const std::string& FileName)
{
    return BoardBaseName(FileName) + (Extension(FileName) == "pcb" ? ".bak" : ".BAK");
}
