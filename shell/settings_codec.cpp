// Reading and writing the settings file's values.
#include "shell/settings_codec.h"

#include "model/units.h"
#include "services/number_text.h"
#include "services/services.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns the settings text into values and back. The reader splits the text into lines once and
// then moves a row and column position over them: numbers are taken token by token across line
// ends, texts as the rest of a line. The first malformed number sets a fail code, after which the
// reader reports its end everywhere. MakeSection ties field descriptions to both directions, so
// one list of lines defines how a section is read and how it is written.
bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

template <class T>
void StoreInteger(T* Target, std::int64_t Value)
{
    // Out-of-range numbers keep the field's low bits, as the field's width cuts them.
    *Target = static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<std::uint64_t>(Value)));
}

// PeekLine answers by reference, so its empty answer needs an object that outlives the call.
const std::string EmptyLine;

} // namespace

TSettingsIn::TSettingsIn(const std::string& Text)
{
    std::string_view All(Text);
    if (auto Eof = All.find('\x1A'); Eof != std::string_view::npos)
        All = All.substr(0, Eof);
    // A final line without a line end is still kept, while a line end at the very end adds no
    // empty line: "A" LF "B" and "A" LF "B" LF both give two lines.
    std::size_t Start = 0;
    while (Start < All.size()) {
        std::size_t End = All.find('\n', Start);
        std::string_view Line = All.substr(Start, End == std::string_view::npos ? End : End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        Lines.emplace_back(Line);
        if (End == std::string_view::npos)
            break;
        Start = End + 1;
    }
}

bool TSettingsIn::AtEnd() const
{
    return Failed() || Row >= Lines.size();
}

void TSettingsIn::Fail(int Code)
{
    // The first code stays, so the report names the original cause.
    if (!FailCode)
        FailCode = Code;
}

bool TSettingsIn::ReadLine(std::string& Line, std::size_t MaxLength)
{
    Line.clear();
    if (AtEnd())
        return false;
    const std::string& Current = Lines[Row];
    // Starts at the column, so after a token this gives only the remainder, including the blank
    // before it. Characters beyond MaxLength are lost, as the row moves on regardless.
    if (Col < Current.size())
        Line = Current.substr(Col, MaxLength);
    ++Row;
    Col = 0;
    return true;
}

bool TSettingsIn::NextToken(std::string& Token)
{
    Token.clear();
    // Crossing line ends means a line with too few numbers borrows from the next one; if that is a
    // section name, the number fails to parse and reading stops.
    while (!AtEnd()) {
        const std::string& Current = Lines[Row];
        while (Col < Current.size() && IsBlank(Current[Col]))
            ++Col;
        if (Col < Current.size())
            break;
        ++Row;
        Col = 0;
    }
    // A file cut short reads as nothing from there on: what came before stays, the rest keeps its
    // present value.
    if (AtEnd())
        return false;
    const std::string& Current = Lines[Row];
    std::size_t Start = Col;
    while (Col < Current.size() && !IsBlank(Current[Col]))
        ++Col;
    // The column stays just behind the token on the same row, even at the line's end, so callers
    // need SkipLine to reach the next line.
    Token = Current.substr(Start, Col - Start);
    return true;
}

bool TSettingsIn::ReadInteger(std::int64_t& Value)
{
    std::string Token;
    if (!NextToken(Token))
        return false;
    const char* First = Token.data();
    // from_chars accepts a minus sign but no plus. The token has at least one character here, so
    // the first may be examined.
    if (*First == '+')
        ++First;
    std::int64_t V = 0;
    auto [End, Error] = std::from_chars(First, Token.data() + Token.size(), V);
    // The whole token must be the number: "12.5" or "12a" fails, as does a value beyond 64 bits,
    // and Value keeps what it held.
    if (Error != std::errc() || End != Token.data() + Token.size()) {
        Fail(io_CorruptData);
        return false;
    }
    Value = V;
    return true;
}

bool TSettingsIn::ReadReal(double& Value)
{
    std::string Token;
    if (!NextToken(Token))
        return false;
    const auto V = ParseDecimalReal(Token);
    if (!V) {
        Fail(io_CorruptData);
        return false;
    }
    Value = *V;
    return true;
}

bool TSettingsIn::LineEnded() const
{
    if (AtEnd())
        return true;
    const std::string& Current = Lines[Row];
    for (std::size_t I = Col; I < Current.size(); ++I)
        if (!IsBlank(Current[I]))
            return false;
    return true;
}

void TSettingsIn::SkipChar()
{
    if (!AtEnd() && Col < Lines[Row].size())
        ++Col;
}

void TSettingsIn::SkipLine()
{
    if (AtEnd())
        return;
    ++Row;
    Col = 0;
}

std::size_t TSettingsIn::RemainingLines() const
{
    // The current line counts even when partly consumed; PeekLine(0) likewise gives it whole,
    // whatever the column.
    return AtEnd() ? 0 : Lines.size() - Row;
}

const std::string& TSettingsIn::PeekLine(std::size_t Ahead) const
{
    return Ahead < RemainingLines() ? Lines[Row + Ahead] : EmptyLine;
}

void TSettingsIn::AdvanceLines(std::size_t Count)
{
    // Compared before adding, so a huge Count lands on the end instead of wrapping around.
    Row = Count < RemainingLines() ? Row + Count : Lines.size();
    Col = 0;
}

void TSettingsOut::Line(const std::string& Text)
{
    Out += Text;
    Out += "\r\n";
}

std::string OneLineText(const std::string& Text)
{
    std::string Line = Text;
    // Ctrl-Z is replaced too, because the reader would take it as the end of the file. Each
    // character becomes one blank, so the length stays the same.
    for (char& C : Line)
        if (C == '\r' || C == '\n' || C == '\x1A')
            C = ' ';
    return Line;
}

std::string FormatSettingsReal(double Value)
{
    return FormatExponentReal(Value);
}

std::string FormatSettingsFixed(double Value, int Decimals)
{
    return FormatFixedReal(Value, Decimals == 3 ? 5 : 3, Decimals);
}

std::string FormatSettingsValue(const TFieldSpec& Field)
{
    TValueRef Ref = Field.Where();
    switch (Field.Kind) {
    case TValueKind::Real:
    case TValueKind::Real3:
    case TValueKind::Real4: {
        double V = std::visit(
            [](auto* P) -> double {
                // The visitor must compile for each type the variant can hold, texts included.
                if constexpr (std::is_same_v<decltype(P), std::string*>)
                    return 0.0;
                else
                    return static_cast<double>(*P);
            },
            Ref);
        if (Field.Kind == TValueKind::Real)
            return FormatSettingsReal(V);
        return FormatSettingsFixed(V, Field.Kind == TValueKind::Real3 ? 3 : 4);
    }
    case TValueKind::Text:
        if (auto* S = std::get_if<std::string*>(&Ref))
            return OneLineText(**S);
        return {};
    default:
        return std::visit(
            [](auto* P) -> std::string {
                if constexpr (std::is_same_v<decltype(P), std::string*>)
                    return *P;
                else if constexpr (std::is_same_v<decltype(P), double*>)
                    return std::to_string(static_cast<std::int64_t>(std::llround(*P)));
                else if constexpr (std::is_same_v<decltype(P), std::uint8_t*>)
                    return std::to_string(static_cast<unsigned>(*P));
                else
                    return std::to_string(*P);
            },
            Ref);
    }
}

void ReadSettingsValue(TSettingsIn& In, const TFieldSpec& Field)
{
    TValueRef Ref = Field.Where();
    if (Field.Kind == TValueKind::Text) {
        std::string Text;
        In.ReadLine(Text, Field.MaxLength);
        if (auto* S = std::get_if<std::string*>(&Ref))
            **S = Text;
        return;
    }
    // Only fields marked as converted change in old files; in the integer branch the kind must
    // also be Length, so codes and counts stay as they are.
    bool Convert = In.Old && Field.Converted;
    if (Field.Kind == TValueKind::Real || Field.Kind == TValueKind::Real3 || Field.Kind == TValueKind::Real4) {
        double V = 0.0;
        if (!In.ReadReal(V))
            return;
        if (Convert)
            V = static_cast<double>(MilToUnits(V));
        std::visit(
            [V](auto* P) {
                // Real kinds are stored only into double fields; with another target the number is
                // consumed and dropped.
                if constexpr (std::is_same_v<decltype(P), double*>)
                    *P = V;
            },
            Ref);
        return;
    }
    std::int64_t V = 0;
    if (!In.ReadInteger(V))
        return;
    if (Convert && Field.Kind == TValueKind::Length)
        V = MilToUnits(static_cast<double>(static_cast<std::int32_t>(V)));
    // An integer wider than its field is cut by StoreInteger: 70000 in a 16-bit field becomes
    // 70000 - 65536 = 4464.
    std::visit(
        [V](auto* P) {
            using T = std::remove_pointer_t<decltype(P)>;
            if constexpr (std::is_same_v<T, double>)
                *P = static_cast<double>(V);
            else if constexpr (!std::is_same_v<T, std::string>)
                StoreInteger(P, V);
        },
        Ref);
}

TSettingsSection MakeSection(const std::string& Name, std::vector<TLineSpec> Lines, std::function<void()> After)
{
    TSettingsSection Section;
    Section.Name = Name;
    // The lines are captured by value, so the section outlives the arguments. Each field's Where
    // runs at reading time and finds the record then in use.
    Section.Read = [Lines, After](TSettingsIn& In) {
        for (const TLineSpec& Line : Lines) {
            bool TextLine = Line.Fields.size() == 1 && Line.Fields[0].Kind == TValueKind::Text;
            for (const TFieldSpec& Field : Line.Fields)
                ReadSettingsValue(In, Field);
            // ReadLine has already moved past a lone text; skipping here as well would swallow the
            // following line. After numbers, the skip drops surplus values.
            if (!TextLine)
                In.SkipLine();
            if (In.Failed())
                return;
        }
        // Not reached after a malformed number, but still run when the file merely ended early.
        if (After)
            After();
    };
    Section.Write = [Lines](TSettingsOut& Out) {
        for (const TLineSpec& Line : Lines) {
            std::string Text;
            for (std::size_t I = 0; I < Line.Fields.size(); ++I) {
                if (I > 0)
                    Text += ' ';
                Text += FormatSettingsValue(Line.Fields[I]);
            }
            if (Line.List)
                Text += ' ';
            Out.Line(Text);
        }
    };
    return Section;
}

TSettingsSection ReadOnlyAlias(const std::string& Name, const TSettingsSection& Current)
{
    return TSettingsSection { Name, Current.Read, {} };
}
