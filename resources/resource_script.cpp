// Reading the resource scripts and string tables, and the merged lookups over the embedded files.
#include "resources/resource_script.h"

#include "resources/resource_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <utility>

namespace {

// Turns resource text into records and serves lookups from one merged copy. Tokenize splits a
// line; TScriptReader keeps the split lines and walks them with one shared position, its recursive
// methods each consuming a block up to its end line. ParseResourceScript and ParseStringResource
// add to the containers they are given, so LoadEmbedded can merge file after file before
// CheckResourceScript looks for clashes. Embedded does that load at the first lookup and keeps the
// result, and the Find functions hand out pointers into it. Errors are collected as texts, and
// reading goes on after them.
struct TToken {
    std::string Text;
    // Keeps a quoted "end" or "menu" from being taken for a keyword, and a quoted "12" from being
    // taken for a number.
    bool Quoted = false;
};

// A line stored by TScriptReader has at least one token, so its methods read Tokens[0] without a
// check. The constructor drops blank and comment lines and gives a line that could not be split
// the single word "?".
struct TLine {
    int Number = 0;
    std::vector<TToken> Tokens;
    std::string Error; // a line that could not be split; reported where it is met
};

// Splits one line into words and quoted texts; false with Error set on a bad quote.
bool Tokenize(std::string_view Line, std::vector<TToken>& Tokens, std::string& Error)
{
    std::size_t I = 0;
    while (I < Line.size()) {
        char C = Line[I];
        // The carriage return counts as a blank, so files with CR LF line ends split the same way
        // as files with LF alone.
        if (C == ' ' || C == '\t' || C == '\r') {
            ++I;
            continue;
        }
        // Only a '#' outside quotes gets here and ends the line; one inside a text is consumed by
        // the loop for quoted texts below.
        if (C == '#')
            break;
        if (C == '"') {
            TToken Token;
            Token.Quoted = true;
            ++I;
            bool Closed = false;
            while (I < Line.size()) {
                char D = Line[I++];
                if (D == '"') {
                    Closed = true;
                    break;
                }
                if (D == '\\') {
                    // A backslash as the last character leaves Closed false, so the line is
                    // reported as a text without its closing quote.
                    if (I >= Line.size())
                        break;
                    char E = Line[I++];
                    switch (E) {
                    case 'n':
                        Token.Text += '\n';
                        break;
                    case 't':
                        Token.Text += '\t';
                        break;
                    case '"':
                    case '\\':
                        Token.Text += E;
                        break;
                    // Other escapes are refused instead of being copied through, so a mistyped one
                    // shows up as an error and not as odd text on the screen.
                    default:
                        Error = std::string("unknown escape \\") + E;
                        return false;
                    }
                    continue;
                }
                Token.Text += D;
            }
            if (!Closed) {
                Error = "text without its closing quote";
                return false;
            }
            Tokens.push_back(std::move(Token));
            continue;
        }
        if (C == '\'') {
            // A character literal 'A' stands for its code.
            if (I + 2 < Line.size() && Line[I + 2] == '\'') {
                // The code becomes an unquoted word, so ToInt reads it like a written number: 'A'
                // gives "65". The cast to unsigned char keeps codes above 127 positive, for
                // example 233 and not -23.
                Tokens.push_back({ std::to_string(static_cast<unsigned char>(Line[I + 1])), false });
                I += 3;
                continue;
            }
            Error = "bad character literal";
            return false;
        }
        // The first character is no blank, quote or '#', so the word takes at least one character
        // and the outer loop moves on. A quote also ends a word: 12"abc" gives the word 12 and
        // then the text abc.
        std::size_t Start = I;
        while (
            I < Line.size() && Line[I] != ' ' && Line[I] != '\t' && Line[I] != '\r' && Line[I] != '"' && Line[I] != '#')
            ++I;
        Tokens.push_back({ std::string(Line.substr(Start, I - Start)), false });
    }
    return true;
}

// Accepts a whole decimal number with an optional minus sign. "12a" fails because the scan stops
// before Last, and a number too large for int fails through Ec. Value may have been written even
// when the answer is false (12 in the case of "12a"), so callers must use it only after true.
bool ToInt(const TToken& Token, int& Value)
{
    if (Token.Quoted || Token.Text.empty())
        return false;
    const char* First = Token.Text.data();
    const char* Last = First + Token.Text.size();
    auto [Ptr, Ec] = std::from_chars(First, Last, Value);
    return Ec == std::errc() && Ptr == Last;
}

// Letters, digits and underscores in any order, so a menu id written as a number passes as well as
// a NAME.
bool IsName(const TToken& Token)
{
    if (Token.Quoted || Token.Text.empty())
        return false;
    return std::all_of(Token.Text.begin(), Token.Text.end(),
        [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
}

// Reads one script. Pos is the shared cursor into Lines, which is filled by the constructor and
// not changed afterwards; that is why references to a line stay valid across the recursive calls.
// Block readers are entered with Pos on the header line and, when they succeed, leave it just
// after the matching end.
class TScriptReader {
public:
    TScriptReader(std::string_view Text, std::string_view FileName, TResourceScript& Into)
        : File(FileName)
        , Script(Into)
    {
        int Number = 0;
        while (!Text.empty()) {
            std::size_t End = Text.find('\n');
            std::string_view Line = Text.substr(0, End);
            // A last line without a newline gives npos; Text then becomes empty and the loop ends
            // after this line.
            Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
            // Counted before blank lines are dropped, so the messages carry the line numbers of
            // the file.
            ++Number;
            TLine Parsed;
            Parsed.Number = Number;
            if (!Tokenize(Line, Parsed.Tokens, Parsed.Error))
                Parsed.Tokens = { { "?", false } };
            if (!Parsed.Tokens.empty())
                Lines.push_back(std::move(Parsed));
        }
    }

    // Goes through the top level of the script, one resource a turn. Meant for one call, since the
    // collected errors are moved out to the caller.
    TResourceErrors Read()
    {
        while (Pos < Lines.size()) {
            const TLine& Line = Lines[Pos];
            const std::string& Word = Line.Tokens[0].Text;
            // The block readers answer true when they reach the end line, even if lines inside
            // were wrong. Comparing the error count with this value is what leaves a resource with
            // any error out of the script, while reading on to its end still reports its other
            // errors.
            std::size_t Before = Errors.size();
            if (SkipBadLine())
                continue;
            if (Line.Tokens[0].Quoted) {
                Fail(Line.Number, "a resource starts with menu, accelerators or dialog");
                ++Pos;
            } else if (Word == "menu") {
                TMenuResource Menu;
                if (ReadMenu(Menu) && Errors.size() == Before)
                    Script.Menus.push_back(std::move(Menu));
            } else if (Word == "accelerators") {
                TAcceleratorTable Table;
                if (ReadAccelerators(Table) && Errors.size() == Before)
                    Script.Accelerators.push_back(std::move(Table));
            } else if (Word == "dialog") {
                TDialogTemplate Dialog;
                if (ReadDialog(Dialog) && Errors.size() == Before)
                    Script.Dialogs.push_back(std::move(Dialog));
            } else {
                Fail(Line.Number, "unknown resource kind \"" + Word + "\"");
                // Skipping the whole block keeps its inner lines from being reported one by one as
                // unknown resource kinds.
                SkipBlock();
            }
        }
        return std::move(Errors);
    }

private:
    void Fail(int Line, const std::string& What) { Errors.push_back(File + ":" + std::to_string(Line) + ": " + What); }

    // A line that could not be split is reported and stepped over.
    bool SkipBadLine()
    {
        if (Lines[Pos].Error.empty())
            return false;
        Fail(Lines[Pos].Number, Lines[Pos].Error);
        ++Pos;
        return true;
    }

    // A resource header inside a block means its "end" is missing.
    bool StartsResource(const TLine& Line) const
    {
        const TToken& T = Line.Tokens[0];
        return !T.Quoted && (T.Text == "menu" || T.Text == "accelerators" || T.Text == "dialog");
    }

    bool IsEnd(const TLine& Line) const { return !Line.Tokens[0].Quoted && Line.Tokens[0].Text == "end"; }

    // After a bad header: skips to the end of the block, nested blocks included.
    void SkipBlock()
    {
        // Steps over the header first, so Pos must still be on it when this is called.
        ++Pos;
        // Counts open blocks, starting with the one whose header was bad. With popup, item, end,
        // end below a bad menu line the depth goes 2, 2, 1, 0, and Pos stops just after the second
        // end.
        int Depth = 1;
        while (Pos < Lines.size() && Depth > 0) {
            const TLine& Line = Lines[Pos++];
            // Only the first word of a line can open a block: the attribute group at the end of a
            // radio line must not raise the depth, since no end belongs to it.
            const std::string& Word = Line.Tokens[0].Text;
            if (IsEnd(Line))
                --Depth;
            else if (!Line.Tokens[0].Quoted
                && (Word == "popup" || Word == "group" || Word == "row" || Word == "column" || Word == "more"))
                ++Depth;
        }
    }

    // Copies the file name, so the record can outlive the reader.
    TResourceOrigin Origin(const TLine& Line) const { return { File, Line.Number }; }

    bool ReadMenu(TMenuResource& Menu)
    {
        const TLine& Header = Lines[Pos];
        Menu.Origin = Origin(Header);
        if (Header.Tokens.size() != 2 || !IsName(Header.Tokens[1])) {
            Fail(Header.Number, "a menu needs one id: menu <number or NAME>");
            SkipBlock();
            return false;
        }
        Menu.Id = Header.Tokens[1].Text;
        ++Pos;
        return ReadMenuItems(Menu.Items, Header.Number, "menu " + Menu.Id);
    }

    // Reads the lines of a menu or popup up to its end, calling itself for nested popups. OpenLine
    // and What name the block in the message when the end is missing. False means that the end was
    // not found and that this has been reported.
    bool ReadMenuItems(std::vector<TMenuItemResource>& Items, int OpenLine, const std::string& What)
    {
        while (Pos < Lines.size()) {
            // Tested before anything else, as such a line holds no usable words. The same order is
            // kept in the other block readers.
            if (SkipBadLine())
                continue;
            const TLine& Line = Lines[Pos];
            const auto& T = Line.Tokens;
            if (IsEnd(Line)) {
                ++Pos;
                return true;
            }
            // Pos stays on the header here, for Read to go on with.
            if (StartsResource(Line))
                break;
            TMenuItemResource Item;
            // Index of the first token not yet used; from there on the line may hold only flags.
            std::size_t FlagsFrom = 0;
            if (T[0].Quoted) {
                Fail(Line.Number, "a menu line starts with item, popup or separator");
                ++Pos;
                continue;
            }
            if (T[0].Text == "separator") {
                Item.Flags = mif_Separator;
                FlagsFrom = 1;
            } else if (T[0].Text == "item") {
                if (T.size() < 3 || !ToInt(T[1], Item.Command) || !T[2].Quoted) {
                    Fail(Line.Number, "an item needs a command number and a text: item <command> \"text\"");
                    ++Pos;
                    continue;
                }
                // Reading goes on after this error so that the flags of the line are checked too;
                // the error alone keeps the whole menu out of the script.
                if (Item.Command <= 0 || Item.Command > 65535)
                    Fail(Line.Number, "command number out of range 1..65535");
                Item.Text = T[2].Text;
                FlagsFrom = 3;
            } else if (T[0].Text == "popup") {
                if (T.size() < 2 || !T[1].Quoted) {
                    Fail(Line.Number, "a popup needs a text: popup \"text\"");
                    // The popup's own lines and its end must go with it, or that end would close
                    // the enclosing menu too early.
                    SkipBlock();
                    continue;
                }
                Item.Text = T[1].Text;
                Item.Flags = mif_Popup;
                FlagsFrom = 2;
            } else {
                Fail(Line.Number, "unknown menu line \"" + T[0].Text + "\"");
                ++Pos;
                continue;
            }
            // Flags are added to the separator or popup bit already set. For item 519 "T&ool Bar"
            // checked the loop starts at token 3 and sets mif_Checked.
            for (std::size_t I = FlagsFrom; I < T.size(); ++I) {
                const std::string& Flag = T[I].Text;
                if (T[I].Quoted)
                    Fail(Line.Number, "unexpected text \"" + Flag + "\"");
                else if (Flag == "grayed" || Flag == "greyed")
                    Item.Flags |= mif_Grayed;
                else if (Flag == "checked")
                    Item.Flags |= mif_Checked;
                else if (Flag == "break")
                    Item.Flags |= mif_Break;
                else
                    Fail(Line.Number, "unknown menu flag \"" + Flag + "\"");
            }
            // Moved on before the recursion, so the nested call starts at the popup's first line.
            ++Pos;
            if (Item.Flags & mif_Popup) {
                // The nested call has already reported the missing end, so the enclosing blocks
                // give up without a second message.
                if (!ReadMenuItems(Item.Items, Line.Number, "popup \"" + Item.Text + "\""))
                    return false;
            }
            Items.push_back(std::move(Item));
        }
        // Blames the block still open, which may be the outer one. In a menu with one popup and a
        // single end, that end closes the popup and the message names the menu.
        Fail(OpenLine, What + " has no end");
        return false;
    }

    bool ReadAccelerators(TAcceleratorTable& Table)
    {
        const TLine& Header = Lines[Pos];
        Table.Origin = Origin(Header);
        if (Header.Tokens.size() != 2 || !IsName(Header.Tokens[1])) {
            Fail(Header.Number, "a table needs one name: accelerators <Name>");
            SkipBlock();
            return false;
        }
        Table.Name = Header.Tokens[1].Text;
        ++Pos;
        while (Pos < Lines.size()) {
            if (SkipBadLine())
                continue;
            if (StartsResource(Lines[Pos]))
                break;
            // The line is consumed here, after the header test, so each continue below moves on to
            // the next line without touching Pos.
            const TLine& Line = Lines[Pos++];
            const auto& T = Line.Tokens;
            if (IsEnd(Line))
                return true;
            TAcceleratorEntry Entry;
            if (T.size() < 3 || T[0].Quoted || (T[0].Text != "char" && T[0].Text != "key")) {
                Fail(Line.Number, "an entry is: char <code> <command> or key <Name> <command> [shift] [ctrl] [alt]");
                continue;
            }
            // A char entry holds a character code and a key entry a virtual key code. The line
            // char 'A' 284 arrives as the words char, 65 and 284 and gives code 65 with command
            // 284.
            Entry.IsChar = T[0].Text == "char";
            if (Entry.IsChar) {
                if (!ToInt(T[1], Entry.Code) || Entry.Code <= 0 || Entry.Code > 255) {
                    Fail(Line.Number, "character code out of range 1..255");
                    continue;
                }
            } else {
                // The code 0 means an unknown name, so no entry is stored with it.
                Entry.Code = AcceleratorKeyCode(T[1].Text);
                if (T[1].Quoted || Entry.Code == 0) {
                    Fail(Line.Number, "unknown key \"" + T[1].Text + "\"");
                    continue;
                }
            }
            if (!ToInt(T[2], Entry.Command) || Entry.Command <= 0 || Entry.Command > 65535) {
                Fail(Line.Number, "command number out of range 1..65535");
                continue;
            }
            // Lets the loop report each wrong modifier of the line before the entry is dropped.
            bool Bad = false;
            for (std::size_t I = 3; I < T.size(); ++I) {
                const std::string& M = T[I].Text;
                if (!T[I].Quoted && M == "shift")
                    Entry.Shift = true;
                else if (!T[I].Quoted && M == "ctrl")
                    Entry.Ctrl = true;
                else if (!T[I].Quoted && M == "alt")
                    Entry.Alt = true;
                else {
                    Fail(Line.Number, "unknown modifier \"" + M + "\"");
                    Bad = true;
                }
            }
            // A code such as 21 already stands for Ctrl+U, so a ctrl beside it would say the same
            // thing twice or contradict it.
            if (Entry.IsChar && (Entry.Shift || Entry.Ctrl || Entry.Alt)) {
                Fail(Line.Number, "a character entry takes no modifiers: the code says it");
                Bad = true;
            }
            if (!Bad)
                Table.Entries.push_back(Entry);
        }
        Fail(Table.Origin.Line, "accelerators " + Table.Name + " has no end");
        return false;
    }

    bool ReadDialog(TDialogTemplate& Dialog)
    {
        const TLine& Header = Lines[Pos];
        const auto& T = Header.Tokens;
        Dialog.Origin = Origin(Header);
        if (T.size() < 3 || !IsName(T[1]) || !T[2].Quoted) {
            Fail(Header.Number, "a dialog needs a name and a caption: dialog NAME \"caption\"");
            SkipBlock();
            return false;
        }
        Dialog.Name = T[1].Text;
        Dialog.Caption = T[2].Text;
        // Attributes may come in any order; of modal and modeless the later one counts.
        for (std::size_t I = 3; I < T.size(); ++I) {
            const std::string& A = T[I].Text;
            if (T[I].Quoted)
                Fail(Header.Number, "unexpected text \"" + A + "\"");
            else if (A == "size") {
                if (I + 2 >= T.size() || !ToInt(T[I + 1], Dialog.Width) || !ToInt(T[I + 2], Dialog.Height)
                    || Dialog.Width <= 0 || Dialog.Height <= 0 || Dialog.Width > 2000 || Dialog.Height > 2000)
                    Fail(Header.Number, "size needs a width and a height in dialog units, 1..2000");
                I += 2;
            } else if (A == "modal")
                Dialog.Modeless = false;
            else if (A == "modeless")
                Dialog.Modeless = true;
            else if (A == "child")
                Dialog.Child = true;
            else if (A == "sysmodal")
                Dialog.SystemModal = true;
            else
                Fail(Header.Number, "unknown dialog attribute \"" + A + "\"");
        }
        ++Pos;
        return ReadControls(Dialog.Controls, Header.Number, "dialog " + Dialog.Name, false);
    }

    // Reads controls up to the end of the enclosing dialog or container, calling itself for
    // containers, so Children mirrors the nesting of the script. InMore is true anywhere below a
    // more block, however deep, and serves to refuse a second one inside it.
    bool ReadControls(std::vector<TControlTemplate>& Controls, int OpenLine, const std::string& What, bool InMore)
    {
        static const std::pair<const char*, TControlKind> Kinds[] = {
            { "static", ck_Static },
            { "edit", ck_Edit },
            { "check", ck_CheckBox },
            { "radio", ck_RadioButton },
            { "button", ck_PushButton },
            { "ownerbutton", ck_OwnerDrawButton },
            { "listbox", ck_ListBox },
            { "combo", ck_ComboBox },
            { "picture", ck_Picture },
            { "line", ck_Line },
            { "group", ck_GroupBox },
            { "row", ck_Row },
            { "column", ck_Column },
            { "more", ck_More },
        };
        while (Pos < Lines.size()) {
            if (SkipBadLine())
                continue;
            const TLine& Line = Lines[Pos];
            const auto& T = Line.Tokens;
            if (IsEnd(Line)) {
                ++Pos;
                return true;
            }
            if (StartsResource(Line))
                break;
            TControlTemplate Control;
            // Kept in the control because CollectIds names this line when an id clashes, long
            // after the reader is gone.
            Control.Line = Line.Number;
            bool Known = false;
            for (const auto& [Word, Kind] : Kinds)
                if (!T[0].Quoted && T[0].Text == Word) {
                    Control.Kind = Kind;
                    Known = true;
                }
            if (!Known) {
                Fail(Line.Number, "unknown control kind \"" + T[0].Text + "\"");
                ++Pos;
                continue;
            }
            std::size_t I = 1;
            // Rows, columns, more blocks and lines are written without an id and keep the default
            // -1. A group is a container too, but it needs one.
            bool NeedsId = Control.Kind != ck_Row && Control.Kind != ck_Column && Control.Kind != ck_More
                && Control.Kind != ck_Line;
            if (NeedsId) {
                if (I >= T.size() || !ToInt(T[I], Control.Id) || Control.Id < -1 || Control.Id > 65535) {
                    Fail(Line.Number, T[0].Text + " needs an id, -1 .. 65535");
                    // Of the kinds that need an id only group opens a block. Its contents are
                    // skipped with it, so that its end does not close the enclosing block.
                    if (Control.IsContainer())
                        SkipBlock();
                    else
                        ++Pos;
                    continue;
                }
                ++I;
            }
            // The text is optional, but it has to come before the attributes; a quoted token
            // further on is an error unless it follows label.
            if (I < T.size() && T[I].Quoted)
                Control.Text = T[I++].Text;
            ReadControlAttributes(Control, Line, I);
            // Only reported; the block is still read below, so its end is matched and the errors
            // inside it are found.
            if (Control.Kind == ck_More && InMore)
                Fail(Line.Number, "more inside more");
            ++Pos;
            if (Control.IsContainer()) {
                if (!ReadControls(Control.Children, Line.Number, T[0].Text, InMore || Control.Kind == ck_More))
                    return false;
            }
            Controls.push_back(std::move(Control));
        }
        Fail(OpenLine, What + " has no end");
        return false;
    }

    void ReadControlAttributes(TControlTemplate& Control, const TLine& Line, std::size_t I)
    {
        static const std::pair<const char*, std::uint32_t> Flags[] = {
            { "hidden", cs_Hidden },
            { "disabled", cs_Disabled },
            { "group", cs_Group },
            { "uppercase", cs_UpperCase },
            { "password", cs_Password },
            { "readonly", cs_ReadOnly },
            { "multiline", cs_Multiline },
            { "autohscroll", cs_AutoHScroll },
            { "default", cs_Default },
            { "multicolumn", cs_MultiColumn },
            { "multiselect", cs_MultiSelect },
            { "sorted", cs_Sorted },
            { "ownerdraw", cs_OwnerDraw },
            { "editable", cs_Editable },
        };
        const auto& T = Line.Tokens;
        for (; I < T.size(); ++I) {
            const std::string& A = T[I].Text;
            if (T[I].Quoted) {
                Fail(Line.Number, "unexpected text \"" + A + "\"");
                continue;
            }
            if (A == "label" || A == "limit" || A == "width" || A == "height" || A == "columns") {
                if (I + 1 >= T.size()) {
                    Fail(Line.Number, A + " needs a value");
                    continue;
                }
                // Takes the value along with its name, so the loop does not meet it as an
                // attribute. This also holds when the value turns out to be wrong.
                const TToken& Value = T[++I];
                if (A == "label") {
                    if (!Value.Quoted)
                        Fail(Line.Number, "label needs a text");
                    Control.Label = Value.Text;
                    continue;
                }
                int N = 0;
                // An edit may hold a whole path (4096 characters); sizes are dialog units.
                const int Most = A == "limit" ? 4096 : 2000;
                if (!ToInt(Value, N) || N < 1 || N > Most) {
                    Fail(Line.Number, A + " needs a number 1.." + std::to_string(Most));
                    continue;
                }
                (A == "limit"           ? Control.Limit
                        : A == "width"  ? Control.Width
                        : A == "height" ? Control.Height
                                        : Control.Columns)
                    = N;
                continue;
            }
            if (A == "dropdownlist") {
                // Style starts at 0, so this matters only after an earlier editable on the same
                // line; the later word wins. The same goes for notsorted after sorted.
                Control.Style &= ~cs_Editable;
                continue;
            }
            if (A == "notsorted") {
                Control.Style &= ~cs_Sorted;
                continue;
            }
            bool Known = false;
            for (const auto& [Word, Bit] : Flags)
                if (A == Word) {
                    Control.Style |= Bit;
                    Known = true;
                }
            if (!Known)
                Fail(Line.Number, "unknown control attribute \"" + A + "\"");
        }
        // Checked after the loop, once the whole line has been read, since attributes come in any
        // order.
        if ((Control.Style & cs_Default) && Control.Kind != ck_PushButton && Control.Kind != ck_OwnerDrawButton)
            Fail(Line.Number, "only a button can be the default button");
        // For a picture the text is the name of its glyph, not a caption, so an empty or missing
        // one is an error as well.
        if (Control.Kind == ck_Picture && Control.Text != "question" && Control.Text != "stop" && Control.Text != "info"
            && Control.Text != "warning")
            Fail(Line.Number, "a picture shows \"question\", \"stop\", \"warning\" or \"info\"");
    }

    std::string File;
    TResourceScript& Script;
    std::vector<TLine> Lines;
    std::size_t Pos = 0;
    TResourceErrors Errors;
};

struct TEmbedded {
    TResourceScript Script;
    std::map<int, std::string> Strings;
    TResourceErrors Errors;
};

// Walks the controls of one dialog depth first. Seen maps an id to the line that used it first and
// is shared by the recursion, so an id inside a group clashes with the same id outside it.
void CollectIds(const std::vector<TControlTemplate>& Controls, std::map<int, int>& Seen, const TDialogTemplate& Dialog,
    TResourceErrors& Errors)
{
    for (const TControlTemplate& C : Controls) {
        // Several labels may share -1; every other id names one control.
        if (C.Id != -1 && C.Kind != ck_Row && C.Kind != ck_Column && C.Kind != ck_More) {
            // emplace leaves an existing entry alone, so a third use of an id is still reported
            // against the first line.
            auto [It, Fresh] = Seen.emplace(C.Id, C.Line);
            if (!Fresh)
                Errors.push_back(Dialog.Origin.File + ":" + std::to_string(C.Line) + ": control id "
                    + std::to_string(C.Id) + " of dialog " + Dialog.Name + " is already used on line "
                    + std::to_string(It->second));
        }
        CollectIds(C.Children, Seen, Dialog, Errors);
    }
}

// Works for any record with an Origin; KeyOf gives the name to compare. Seen points into Items,
// which must not change during the call. Each later definition is reported against the first one.
template <typename T, typename Key>
void CheckUnique(const std::vector<T>& Items, Key KeyOf, const char* What, TResourceErrors& Errors)
{
    std::map<std::string, const T*> Seen;
    for (const T& Item : Items) {
        auto [It, Fresh] = Seen.emplace(KeyOf(Item), &Item);
        if (!Fresh)
            Errors.push_back(Item.Origin.File + ":" + std::to_string(Item.Origin.Line) + ": " + What + " " + KeyOf(Item)
                + " is already defined in " + It->second->Origin.File + ":" + std::to_string(It->second->Origin.Line));
    }
}

TEmbedded LoadEmbedded()
{
    TEmbedded Result;
    for (std::string_view Name : ListResourceFiles()) {
        // The embedded files include fonts and images too, and only the .txt files can be scripts
        // or string tables.
        if (!Name.ends_with(".txt"))
            continue;
        TResourceErrors Errors;
        // Both folders go through the same parser, so the folder does not limit which kinds of
        // resource a file may hold.
        if (Name.starts_with("menus/") || Name.starts_with("dialogs/"))
            Errors = ParseResourceScript(ResourceFileText(Name), Name, Result.Script);
        else if (Name.starts_with("strings/"))
            Errors = ParseStringResource(ResourceFileText(Name), Name, Result.Strings);
        Result.Errors.insert(Result.Errors.end(), Errors.begin(), Errors.end());
    }
    // Run once after all files are merged; checking each file alone would miss a name defined in
    // two of them. Strings need no such pass, as ParseStringResource refuses a known id at once.
    TResourceErrors Clashes = CheckResourceScript(Result.Script);
    Result.Errors.insert(Result.Errors.end(), Clashes.begin(), Clashes.end());
    return Result;
}

const TEmbedded& Embedded()
{
    // Loaded on the first call and kept until the program ends, so pointers and references into it
    // stay valid between calls. The language makes this initialization happen once, even when
    // several threads arrive together.
    static const TEmbedded Loaded = LoadEmbedded();
    return Loaded;
}

// Searches depth first in template order and answers the first match. The id -1 finds nothing,
// because several controls may carry it. The pointer leads into the caller's template and is valid
// as long as that is.
const TControlTemplate* FindIn(const std::vector<TControlTemplate>& Controls, int Id)
{
    for (const TControlTemplate& C : Controls) {
        if (C.Id == Id && Id != -1 && C.Kind != ck_Row && C.Kind != ck_Column && C.Kind != ck_More)
            return &C;
        if (const TControlTemplate* Found = FindIn(C.Children, Id))
            return Found;
    }
    return nullptr;
}

} // namespace

// Adds to Into without clearing it, which lets several files build one script. Clashes of names
// and ids are not looked for here; that is the work of CheckResourceScript.
TResourceErrors ParseResourceScript(std::string_view Text, std::string_view FileName, TResourceScript& Into)
{
    TScriptReader Reader(Text, FileName, Into);
    return Reader.Read();
}

// Adds the entries of one table to Into. A wrong line is reported and left out, and the lines
// after it are still read.
TResourceErrors ParseStringResource(std::string_view Text, std::string_view FileName, std::map<int, std::string>& Into)
{
    TResourceErrors Errors;
    std::map<int, int> LineOf;
    int Number = 0;
    auto Fail = [&](const std::string& What) {
        Errors.push_back(std::string(FileName) + ":" + std::to_string(Number) + ": " + What);
    };
    while (!Text.empty()) {
        std::size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        ++Number;
        std::vector<TToken> Tokens;
        std::string Error;
        // A string line holds no comment after its text, so '#' inside it is text.
        std::size_t First = Line.find_first_not_of(" \t\r");
        if (First == std::string_view::npos || Line[First] == '#')
            continue;
        if (!Tokenize(Line, Tokens, Error)) {
            Fail(Error);
            continue;
        }
        int Id = 0;
        if (Tokens.size() != 2 || !ToInt(Tokens[0], Id) || !Tokens[1].Quoted) {
            Fail("a string entry is: <id> \"text\"");
            continue;
        }
        if (Id < 0 || Id > 65535) {
            Fail("string id out of range 0..65535");
            continue;
        }
        // Into also holds the strings of the files read before, so this finds duplicates across
        // files. The first definition stays.
        if (Into.count(Id)) {
            Fail("string " + std::to_string(Id) + " is already defined");
            continue;
        }
        Into.emplace(Id, std::move(Tokens[1].Text));
    }
    return Errors;
}

// Reports clashes but removes nothing: of two dialogs with the same name both stay in the script,
// and FindDialogTemplate answers the one read first.
TResourceErrors CheckResourceScript(const TResourceScript& Script)
{
    TResourceErrors Errors;
    CheckUnique(
        Script.Menus, [](const TMenuResource& M) { return M.Id; }, "menu", Errors);
    CheckUnique(
        Script.Accelerators, [](const TAcceleratorTable& A) { return A.Name; }, "accelerator table", Errors);
    CheckUnique(
        Script.Dialogs, [](const TDialogTemplate& D) { return D.Name; }, "dialog", Errors);
    for (const TDialogTemplate& Dialog : Script.Dialogs) {
        // A new map for each dialog, so different dialogs may use the same ids.
        std::map<int, int> Seen;
        CollectIds(Dialog.Controls, Seen, Dialog, Errors);
    }
    return Errors;
}

// Answers a copy of the errors gathered at load; nothing is parsed again on later calls.
TResourceErrors CheckEmbeddedResources()
{
    return Embedded().Errors;
}

const TResourceScript& EmbeddedResourceScript()
{
    return Embedded().Script;
}

// Compares text exactly, so a NAME must be given in the case the script uses.
const TMenuResource* FindMenuResource(std::string_view Id)
{
    for (const TMenuResource& Menu : Embedded().Script.Menus)
        if (Menu.Id == Id)
            return &Menu;
    return nullptr;
}

// Ids are kept as text, so the number 1 is looked up as "1" and would not match a menu written as
// 01.
const TMenuResource* FindMenuResource(int Id)
{
    return FindMenuResource(std::to_string(Id));
}

const TAcceleratorTable* FindAcceleratorTable(std::string_view Name)
{
    for (const TAcceleratorTable& Table : Embedded().Script.Accelerators)
        if (Table.Name == Name)
            return &Table;
    return nullptr;
}

const TDialogTemplate* FindDialogTemplate(std::string_view Name)
{
    for (const TDialogTemplate& Dialog : Embedded().Script.Dialogs)
        if (Dialog.Name == Name)
            return &Dialog;
    return nullptr;
}

// A missing string and one defined as "" give the same answer; HasResourceString tells them apart.
std::string LoadResourceString(int Id)
{
    auto It = Embedded().Strings.find(Id);
    return It == Embedded().Strings.end() ? std::string() : It->second;
}

bool HasResourceString(int Id)
{
    return Embedded().Strings.count(Id) != 0;
}

const TControlTemplate* FindControlTemplate(const TDialogTemplate& Dialog, int Id)
{
    return FindIn(Dialog.Controls, Id);
}

const TMenuItemResource* FindPopupItem(const TMenuResource& Menu, int N)
{
    // N is tested for being below 1 here and for being too large below, so Items[N - 1] stays in
    // range.
    if (Menu.Items.empty() || N < 1)
        return nullptr;
    // Items[0] is the first entry of the menu. If it is no popup its own list is empty, and each N
    // gives null. Separators take a position like other lines: after one item and a separator, the
    // next item is number 3.
    const auto& Items = Menu.Items[0].Items;
    return N <= static_cast<int>(Items.size()) ? &Items[N - 1] : nullptr;
}

// Tries the named keys first, then single characters, the numeric pad and the function keys. Names
// are compared with their case, so "pageup" and "a" give 0.
int AcceleratorKeyCode(std::string_view Name)
{
    static const std::pair<const char*, int> Keys[] = {
        { "Backspace", rk_Back },
        { "Tab", rk_Tab },
        { "Enter", rk_Return },
        { "Escape", rk_Escape },
        { "Space", rk_Space },
        { "PageUp", rk_Prior },
        { "PageDown", rk_Next },
        { "End", rk_End },
        { "Home", rk_Home },
        { "Left", rk_Left },
        { "Up", rk_Up },
        { "Right", rk_Right },
        { "Down", rk_Down },
        { "Insert", rk_Insert },
        { "Delete", rk_Delete },
        { "Multiply", rk_Multiply },
        { "Add", rk_Add },
        { "Subtract", rk_Subtract },
        { "Decimal", rk_Decimal },
        { "Divide", rk_Divide },
    };
    for (const auto& [Key, Code] : Keys)
        if (Name == Key)
            return Code;
    // Upper-case letters and digits are their own key codes: "A" gives 65. A lone "F" is answered
    // here as the letter and does not reach the function key test.
    if (Name.size() == 1
        && (std::isupper(static_cast<unsigned char>(Name[0])) || std::isdigit(static_cast<unsigned char>(Name[0]))))
        return Name[0];
    // The length 7 allows exactly one digit after the prefix: "Numpad7" gives 0x60 + 7 = 0x67.
    if (Name.size() == 7 && Name.starts_with("Numpad") && std::isdigit(static_cast<unsigned char>(Name[6])))
        return rk_Numpad0 + (Name[6] - '0');
    if (Name.size() >= 2 && Name.size() <= 3 && Name[0] == 'F') {
        int N = 0;
        auto [Ptr, Ec] = std::from_chars(Name.data() + 1, Name.data() + Name.size(), N);
        // The whole rest must be a number from 1 to 12, so "F0", "F13" and "F1x" fall through to
        // 0. "F4" gives 0x70 + 4 - 1 = 0x73.
        if (Ec == std::errc() && Ptr == Name.data() + Name.size() && N >= 1 && N <= 12)
            return rk_F1 + N - 1;
    }
    return 0;
}
