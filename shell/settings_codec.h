// The value encodings of the settings file: a reader over its lines that reads blank-separated numbers
// across line ends and texts to the end of a line, a writer, and sections described by their fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

class TSettingsIn {
public:
    // The file's text: CR LF or LF ends lines, a Ctrl-Z ends the file.
    explicit TSettingsIn(const std::string& Text);

    // No more lines, or a malformed number stopped the reading.
    bool AtEnd() const;
    bool Failed() const { return FailCode != 0; }
    int FailCode = 0;
    // The file's lengths are in mils (header "DEFAULT FILE Version 1.02" or "1.12").
    bool Old = false;

    // The rest of the current line, cut to MaxLength characters; then the next line. False at end.
    bool ReadLine(std::string& Line, std::size_t MaxLength);
    // A decimal integer or a real, as the next blank-separated token (line ends between tokens are
    // skipped). Letters where a number is expected fail the whole reading (code 106).
    bool ReadInteger(std::int64_t& Value);
    bool ReadReal(double& Value);
    // Only blanks remain on the current line.
    bool LineEnded() const;
    // Consumes one character of the current line unless it has ended.
    void SkipChar();
    void SkipLine();
    // Lines from the current line on, for the readers of other subsystems; Advance moves past them.
    std::size_t RemainingLines() const;
    const std::string& PeekLine(std::size_t Ahead) const;
    void AdvanceLines(std::size_t Count);

private:
    bool NextToken(std::string& Token);
    void Fail(int Code);
    std::vector<std::string> Lines;
    std::size_t Row = 0, Col = 0;
};

class TSettingsOut {
public:
    void Line(const std::string& Text);
    const std::string& Text() const { return Out; }

private:
    std::string Out;
};

// File names are Linux paths: cutting one to the old 80 characters would name another file.
constexpr std::size_t MaxPathText = 4096;

// How a value is written and read.
enum class TValueKind : std::uint8_t {
    Flag, // 0 or 1
    Int, // signed decimal, stored cut to the field's width
    Length, // signed decimal units; mils in old files when converted
    Real, // exponent notation in 23 characters; a grid in mils in old files when converted
    Real3, // fixed point, 3 decimals, at least 5 characters
    Real4, // fixed point, 4 decimals, at least 3 characters
    Text, // the rest of the line
};

using TValueRef = std::variant<std::uint8_t*, std::int16_t*, std::int32_t*, std::uint32_t*, double*, std::string*>;

struct TFieldSpec {
    TValueKind Kind = TValueKind::Int;
    std::function<TValueRef()> Where;
    bool Converted = false;
    std::size_t MaxLength = 80;
};

struct TLineSpec {
    std::vector<TFieldSpec> Fields;
    // Lists written value by value end with one blank.
    bool List = false;
};

struct TSettingsSection {
    std::string Name;
    std::function<void(TSettingsIn&)> Read;
    // Empty for the older spellings that are only read.
    std::function<void(TSettingsOut&)> Write;
};

// A section of fixed lines; After runs once the values are stored.
TSettingsSection MakeSection(const std::string& Name, std::vector<TLineSpec> Lines, std::function<void()> After = {});
// The same fields under an older name, read only.
TSettingsSection ReadOnlyAlias(const std::string& Name, const TSettingsSection& Current);

// The encodings one by one.
std::string FormatSettingsReal(double Value);
std::string FormatSettingsFixed(double Value, int Decimals);
std::string FormatSettingsValue(const TFieldSpec& Field);
// Reads one value into the field; text fields take the rest of the line.
void ReadSettingsValue(TSettingsIn& In, const TFieldSpec& Field);
// Texts never carry a line end into the file.
std::string OneLineText(const std::string& Text);

// Field builders: a value found through a function (a record getter and a member), and a run of
// array elements First..Last.
template <class F>
TFieldSpec FieldAt(TValueKind Kind, F Where, bool Converted = false, std::size_t MaxLength = 80)
{
    return TFieldSpec { Kind, [Where]() -> TValueRef { return Where(); }, Converted, MaxLength };
}
template <class R, class T>
TFieldSpec Member(TValueKind Kind, R* (*Get)(), T R::*Field, bool Converted = false, std::size_t MaxLength = 80)
{
    return TFieldSpec { Kind, [Get, Field]() -> TValueRef { return &(Get()->*Field); }, Converted, MaxLength };
}
template <class R, class T, std::size_t N>
std::vector<TFieldSpec> Elements(TValueKind Kind, R* (*Get)(), std::array<T, N> R::*Field, int First, int Last)
{
    std::vector<TFieldSpec> Fields;
    for (int I = First; I <= Last; ++I)
        Fields.push_back(TFieldSpec {
            Kind, [Get, Field, I]() -> TValueRef { return &(Get()->*Field)[static_cast<std::size_t>(I)]; } });
    return Fields;
}
// A section of one value on one line.
inline TSettingsSection OneValue(const std::string& Name, TFieldSpec Field, std::function<void()> After = {})
{
    return MakeSection(Name, { TLineSpec { { std::move(Field) } } }, std::move(After));
}
