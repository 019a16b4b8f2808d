// Step-list values in text files.
#include "extrouter/step_values.h"

#include "services/rounding.h"
#include "services/services.h"

#include <cstdio>

namespace {

bool ReadLong(std::istream& File, long& Value)
{
    long Read = 0;
    if (!(File >> Read)) {
        File.clear(File.rdstate() & ~std::ios::failbit);
        SetIOResult(io_ReadError);
        return false;
    }
    Value = Read;
    return true;
}

void Check(std::ostream& File)
{
    if (!File)
        SetIOResult(io_WriteError);
}

} // namespace

void ReadStepFlag(std::istream& File, bool& Flag)
{
    long Value = 0;
    if (ReadLong(File, Value))
        Flag = (Value & 0xFF) != 0;
}

void WriteStepFlag(std::ostream& File, bool Flag)
{
    File << (Flag ? 1 : 0);
    Check(File);
}

void ReadStepInteger(std::istream& File, std::int16_t& Value)
{
    long Read = 0;
    if (!ReadLong(File, Read))
        return;
    if (Read < -32768 || Read > 32767) {
        SetIOResult(io_ReadError);
        return;
    }
    Value = static_cast<std::int16_t>(Read);
}

void WriteStepInteger(std::ostream& File, std::int16_t Value)
{
    File << Value;
    Check(File);
}

void ReadStepReal(std::istream& File, double& Value)
{
    double Read = 0;
    if (!(File >> Read)) {
        File.clear(File.rdstate() & ~std::ios::failbit);
        SetIOResult(io_ReadError);
        return;
    }
    Value = ToReal48(Read);
}

void WriteStepReal(std::ostream& File, double Value)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%23.14E", Value);
    File << Buffer;
    Check(File);
}

void ReadStepString(std::istream& File, std::string& Text)
{
    std::string Line;
    if (!std::getline(File, Line) && Line.empty()) {
        File.clear(File.rdstate() & ~std::ios::failbit);
        SetIOResult(io_ReadError);
        return;
    }
    if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
    Text = Line.size() > 255 ? Line.substr(0, 255) : Line;
}

void WriteStepString(std::ostream& File, const std::string& Text)
{
    File << (Text.size() > 255 ? Text.substr(0, 255) : Text) << "\r\n";
    Check(File);
}
