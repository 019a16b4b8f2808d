// The external router's commands: one table row per command word with its parameter fields and
// defaults, the steps that hold one command's values, their step-list sections and their do text.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

enum class TFieldKind : std::uint8_t { Flag, Integer, Real, Choice, Text };

// The option lists of the choice fields: their dialog texts, in list order.
enum class TOption : std::uint8_t {
    None,
    PinType,
    CostLevel,
    CircuitScope,
    DefineKind,
    LayerDirection,
    FanoutDirection,
    FanoutPinType,
    FixScope,
    GridKind,
    HighlightScope,
    OffGridKind,
    LimitKind,
    OrderScope,
    OrderType,
    DaisyType,
    ProtectScope,
    ProtectAttribute,
    ReportKind,
    DeleteScope,
    ForgetScope,
    RuleScope,
    RuleKind,
    ClearanceType,
    JunctionType,
    ViaAtSmd,
    SelectScope,
    SetKind,
    SortOrder,
    Unit,
    WriteKind,
};

struct TOptionList {
    int FirstStringId = 0;
    std::vector<std::string> Texts;
};
const TOptionList& OptionList(TOption Option);

struct TCommandField {
    std::string Name;
    TFieldKind Kind = TFieldKind::Flag;
    double Default = 0;
    std::string TextDefault;
    TOption Option = TOption::None;
    int ControlId = 0;
    std::string Label;
    bool UpperCase = false;
    bool Hidden = false; // kept and stored, but out of the designer's reach in the dialog
};

// The largest magnitude a real read from a step list keeps: the board's largest coordinate. The router's
// values (lengths, limits, costs) are far inside it, and its whole number fits every integer the do text
// forms.
constexpr double MaxStepReal = 999990000.0;

class TCommandStep;
using TDoTextProc = std::vector<std::string> (*)(const TCommandStep& Step);

struct TCommandKind {
    std::uint8_t Code = 0;
    std::string Word; // the do-file keyword and the do-list button's text
    std::string Section; // "" for the five bare words
    std::string Resource;
    std::string Caption;
    std::vector<TCommandField> Fields;
    TDoTextProc DoText = nullptr;
    bool HasStep() const { return !Fields.empty(); }
};

constexpr int CommandKindCount = 51;
// Nullptr for codes outside 1 to 51.
const TCommandKind* CommandKind(int Code);
// The name a do-list entry of the kind shows ("read_wire" for "read wire").
std::string DoListName(int Code);

struct TStepValue {
    double Number = 0; // flags, integers and choice positions too
    std::string Text;
    bool operator==(const TStepValue&) const = default;
};

// The parameters of one command step.
class TCommandStep {
public:
    explicit TCommandStep(std::uint8_t Code); // with the kind's defaults; Code must have a step
    std::uint8_t Code() const { return KindCode; }
    const TCommandKind& Kind() const { return *CommandKind(KindCode); }
    std::vector<TStepValue> Values;

    void SetDefaults();
    int FieldIndex(std::string_view Name) const; // -1 when the kind has no such field
    double Number(std::string_view Name) const;
    bool Flag(std::string_view Name) const { return Number(Name) != 0; }
    int Choice(std::string_view Name) const { return static_cast<int>(Number(Name)); }
    const std::string& Text(std::string_view Name) const;
    // Sets a field as the dialog stores it: integers limited to -32000..32000, choices to a byte,
    // flags to 0 or 1, texts cut to 255 characters.
    void Set(std::string_view Name, double Value);
    void SetText(std::string_view Name, const std::string& Text);

    // The header line and one line a value (two for a text: the text and an empty line).
    void WriteSection(std::ostream& File) const;
    // From the header line on. A value that is not a number reads as 0 and leaves an I/O error; a real
    // beyond MaxStepReal either way is repaired to it. True when a value was repaired.
    bool ReadSection(std::istream& File);
    // The do-file lines, each cut to 255 characters; cost and tax may give none, set two.
    std::vector<std::string> DoLines() const;
    void WriteDoText(std::ostream& File) const;

    bool operator==(const TCommandStep&) const = default;

private:
    std::uint8_t KindCode;
};

// The process-wide current-values record of a command: the values last confirmed in its dialog.
TCommandStep& CurrentStep(int Code);
// Every current-values record back to its defaults, as at start-up.
void ResetCurrentSteps();

// Six decimals, fixed point, no padding.
std::string FormatDoReal(double Value);
