// The change dialog: fills the controls of whatever template it is made on from ChangeFields, ticks an
// attribute's Copy box when the designer edits the attribute, and reads the controls back on OK.
#include "edit/change_dialog.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/units.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "services/number_text.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "uikit/dialog_base.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "view/color_selector.h"
#include "view/color_tables.h"

#include <cmath>
#include <cstdio>

// Runs one modal dialog class over thirteen dialog templates, with the global ChangeFields as the
// channel to and from the caller. RunChangeDialog clears the result flags and creates the dialog,
// SetupWindow copies the fields into whichever controls the template has, and ReadControls copies
// them back when the dialog is accepted. Control numbers carry the meaning: 201 to 300 are match
// lists, 301 to 400 are Copy boxes, and an attribute's Copy box is its own number plus 200. The
// caller must fill ChangeFields before the run and read it afterwards, because the next dialog
// works on the same object.
TChangeFields ChangeFields;

namespace {

// Board positions run over 0..BoardLimit.
constexpr double BoardLimit = 999'990'000.0;

// Lengths and the position fields among them.
bool IsLengthId(int Id)
{
    // 154 and 155 fall inside the range but are left out because ReadControls reads them as
    // angles, not lengths.
    return (Id >= 111 && Id <= 116) || (Id >= 151 && Id <= 159 && Id != 154 && Id != 155) || Id == 163 || Id == 164
        || Id == 166 || Id == 167 || Id == 169 || Id == 170 || (Id >= 173 && Id <= 177) || Id == 186 || Id == 187;
}
bool IsXPositionId(int Id)
{
    // These fields are checked against the board after OriginX is added; the matching Y fields use
    // OriginY.
    return Id == 151 || Id == 156 || Id == 158;
}
bool IsYPositionId(int Id)
{
    return Id == 152 || Id == 157 || Id == 159;
}
// Expansions and clearances are signed; every other length is a size.
bool IsSignedLengthId(int Id)
{
    // Being listed here has two effects: SetupWindow puts a plus sign before zero and positive
    // values, and ReadControls accepts a negative number.
    return Id == 173 || Id == 174 || Id == 177;
}
bool IsComboValueId(int Id)
{
    // For these the stored value is the row index of the list. 182 and 183 belong to the set, but
    // the loops that use it skip them, because 182 needs a mapping between row and layer number.
    return (Id >= 121 && Id <= 134) || Id == 165 || Id == 168 || Id == 171 || Id == 172 || Id == 182 || Id == 183;
}
// The edits whose change ticks the Copy box.
bool IsTickingEdit(int Id)
{
    // The position fields 151 to 159 are absent, so typing a new position does not tick a Copy
    // box.
    return (Id >= 101 && Id <= 103) || (Id >= 111 && Id <= 116) || Id == 142 || Id == 160 || Id == 163 || Id == 164
        || Id == 166 || Id == 167 || Id == 169 || Id == 170 || (Id >= 173 && Id <= 177) || (Id >= 186 && Id <= 188);
}
bool IsTickingCombo(int Id)
{
    return (Id >= 121 && Id <= 134) || Id == 165 || Id == 168 || Id == 171 || Id == 172 || Id == 182 || Id == 183;
}

// The chosen row's text, not its index, is copied into the edit control, so entries can be
// reordered without changing any stored value.
constexpr const char* SpecialStrings[] = { ".LAYER_NAME", ".PCB_FILE_NAME", ".PCB_FILE_NAME_NO_PATH", ".PLOT_FILE_NAME",
    ".PRINT_TIME", ".PRINT_DATE", ".PRINT_SCALE", ".LEGEND", ".NET_NAMES_ON_LAYER", ".ARC_COUNT", ".COMPONENT_COUNT",
    ".FILL_COUNT", ".HOLE_COUNT", ".NET_COUNT", ".PAD_COUNT", ".STRING_COUNT", ".TRACK_COUNT", ".VIA_COUNT" };

// The net colour swatch, an owner-drawn button.
constexpr int ColorSwatchId = Dlg::Change::Color;
// Controls that several change templates number alike beyond their value fields, by the names of one that has
// them: the relief entry buttons, the scope buttons, the net's end nodes, the component wildcard and the
// options button.
constexpr int ReliefEntries4 = Dlg::ChangePadstack::N4;
constexpr int ReliefEntries2 = Dlg::ChangePadstack::N2;
constexpr int ThisItemOnly = Dlg::ChangePad::ThisItemOnly;
constexpr int ChangeAllMatched = Dlg::ChangePad::ChangeAllMatched;
constexpr int SourceNode = Dlg::ChangeNet::SourceNode;
constexpr int TerminalNode = Dlg::ChangeNet::TerminalNode;
constexpr int WildcardEdit = Dlg::ChangeComponent::Wildcard;
constexpr int OptionsButton = Dlg::ChangePad::Options;

// The message that arrives after every notification the filling posted.
constexpr std::uint32_t WM_CHANGE_SETUP_DONE = WM_USER + 0x27;

// Serves every template, so no control can be assumed to exist. Besides OK and Cancel, three
// buttons end the dialog with their own cr_ code, which RunChangeDialog hands back to the caller.
class TChangeDialog : public TBaseDialog {
public:
    TChangeDialog(Window* Parent, const std::string& Resource, const std::string& Caption)
        : TBaseDialog(Parent, Resource)
        , Caption(Caption)
    {
        BindCommand(OptionsButton, &TChangeDialog::Options);
        BindCommand(cr_DesignatorButton, &TChangeDialog::DesignatorButton);
        BindCommand(cr_CommentButton, &TChangeDialog::CommentButton);
        BindCommand(cr_PadStackButton, &TChangeDialog::PadStackButton);
        BindCommand(ColorSwatchId, &TChangeDialog::ColorSwatch);
        Bind(WM_DRAWITEM, &TChangeDialog::WMDrawItem);
        Bind(WM_CHANGE_SETUP_DONE, [this](Message&) { SetupDone = true; });
    }

    void SetupWindow() override;
    void Ok(Message& Msg) override;
    void Cancel(Message& Msg) override;
    void DefaultProcessing(Message& Msg) override;

private:
    // Guards each access to a control that only some templates have. A field whose control is
    // absent is mostly left as the caller set it.
    bool Has(int Id) const { return GetDlgItem(Handle(), Id) != 0; }
    void FillMenuItems(int Id, const char* Menu, int Skip = 0);
    void ReadControls();
    void Options(Message& Msg);
    // Ends the dialog without ReadControls, so text typed so far is not stored, and OkPressed
    // stays false as RunChangeDialog set it.
    void DesignatorButton(Message&) { EndDialog(cr_DesignatorButton); }
    void CommentButton(Message&) { EndDialog(cr_CommentButton); }
    void PadStackButton(Message& Msg);
    void ColorSwatch(Message& Msg);
    void WMDrawItem(Message& Msg);

    std::string Caption;
    // While false, change notifications do not tick Copy boxes; otherwise filling the edits would
    // mark every attribute as edited by the designer.
    bool SetupDone = false;
};

// Copies the texts of a menu into a list, stopping at the first empty item or after item 40. Menu
// items count from 1 and list rows from 0, so with Skip 0 item 1 becomes row 0, and with Skip 1
// item 2 does.
void TChangeDialog::FillMenuItems(int Id, const char* Menu, int Skip)
{
    if (!Has(Id))
        return;
    for (int N = 1 + Skip; N <= 40; ++N) {
        std::string Item = GetMenuItemText(Menu, N);
        if (Item.empty())
            break;
        AddDlgItemString(Handle(), Id, Item);
    }
}

void TChangeDialog::SetupWindow()
{
    SetupDone = false;
    TBaseDialog::SetupWindow();
    HWindow D = Handle();
    TChangeFields& F = ChangeFields;
    std::string Title = Caption;
    // With the caption "Change Pad" and the net title "GND" this gives "Change Pad - GND Net", cut
    // to 80 characters.
    if (!F.NetTitle.empty())
        Title = (Title + " - " + F.NetTitle + " Net").substr(0, 80);
    SetWindowText(D, Title);

    for (int Id = 301; Id <= 400; ++Id)
        if (Has(Id))
            CheckDlgButton(D, Id, F.CopyAttr(Id) ? BST_CHECKED : BST_UNCHECKED);
    if (Has(ReliefEntries4) && Has(ReliefEntries2))
        CheckRadioButton(D, ReliefEntries4, ReliefEntries2, F.ReliefEntries == 2 ? ReliefEntries2 : ReliefEntries4);
    if (Has(Dlg::Change::Locked))
        CheckDlgButton(D, Dlg::Change::Locked, F.Locked ? BST_CHECKED : BST_UNCHECKED);
    if (Has(Dlg::Change::PrimitivesLocked))
        CheckDlgButton(D, Dlg::Change::PrimitivesLocked, F.PrimitivesLocked ? BST_CHECKED : BST_UNCHECKED);
    // The scope starts at this item only on every run, so a global change has to be chosen anew
    // each time.
    if (Has(ThisItemOnly) && Has(ChangeAllMatched))
        CheckRadioButton(D, ThisItemOnly, ChangeAllMatched, ThisItemOnly);

    for (int Id = 201; Id <= 300; ++Id) {
        if (!Has(Id))
            continue;
        // Two match lists take their wording from menus of their own. In all of them the row index
        // is the stored match value, so the menu order must agree with the mb_ values.
        if (Id == 252)
            FillMenuItems(Id, "POPUP_SELECTION_MATCH");
        else if (Id == 253)
            FillMenuItems(Id, "POPUP_COMP_MATCH");
        else
            FillMenuItems(Id, "POPUP_MATCH");
        SetDlgItemCurSel(D, Id, F.MatchBy(Id));
    }

    FillMenuItems(Dlg::Change::Layer, "POPUP_LAYERS");
    if (Has(Dlg::Change::Net)) {
        // Added ahead of the nets, so in an unsorted list row 0 means no net and the first net
        // that ForEachNet yields is row 1.
        AddDlgItemString(D, Dlg::Change::Net, "No Net");
        ForEachNet([D](TNet* Net) { AddDlgItemString(D, Dlg::Change::Net, Net->Name); });
    }
    // The row order is tied to the layer mapping further down: row 0 stands for no plane, rows 1
    // to 4 for layers 23 to 26.
    if (Has(Dlg::Change::Layer182))
        for (const char* Item :
            { "Signal Layers Only", "Internal Plane 1", "Internal Plane 2", "Internal Plane 3", "Internal Plane 4" })
            AddDlgItemString(D, Dlg::Change::Layer182, Item);
    if (Has(Dlg::Change::Connection))
        for (const char* Item : { "No Connection", "Relief Connections", "Direct Connections" })
            AddDlgItemString(D, Dlg::Change::Connection, Item);
    for (int Id : { 122, Dlg::Change::TopShape, Dlg::Change::MidShape, Dlg::Change::BotShape })
        FillMenuItems(Id, "POPUP_PAD_SHAPE");
    FillMenuItems(Dlg::Change::Shape, "POPUP_APER_SHAPE");
    FillMenuItems(Dlg::Change::PwrGnd125, "POPUP_PWR_GND");
    FillMenuItems(Dlg::Change::LayerPair, "POPUP_LAYER_PAIR");
    FillMenuItems(Dlg::Change::OptimizeMethod, "POPUP_OPTIMIZE");
    FillMenuItems(Dlg::Change::RoutingPriority, "POPUP_PRIORITY");
    FillMenuItems(Dlg::Change::UseFor, "POPUP_APER_USE");
    FillMenuItems(Dlg::Change::LayerType, "POPUP_SMD_PAD_TYPE_LAYER");
    FillMenuItems(Dlg::Change::Layer133, "POPUP_SMD_LAYER");
    // The two items go in reversed, so row 0 shows the menu's second item and row 1 its first.
    if (Has(Dlg::Change::Selection)) {
        AddDlgItemString(D, Dlg::Change::Selection, GetMenuItemText("POPUP_SELECTION_MATCH", 2));
        AddDlgItemString(D, Dlg::Change::Selection, GetMenuItemText("POPUP_SELECTION_MATCH", 1));
    }
    FillMenuItems(Dlg::Change::Font, "POPUP_FONT");
    FillMenuItems(Dlg::Change::ShowHide, "POPUP_TEXT_SHOW");
    if (Has(Dlg::Change::Special))
        for (const char* Item : SpecialStrings)
            AddDlgItemString(D, Dlg::Change::Special, Item);

    for (int Id = 101; Id <= 103; ++Id)
        if (Has(Id))
            SetDlgItemText(D, Id, F.Text(Id));
    if (Has(WildcardEdit))
        SetDlgItemText(D, WildcardEdit, F.Wildcard);

    bool Imperial = IsBoardImperialUnits();
    for (int Id = 111; Id <= 187; ++Id) {
        if (!IsLengthId(Id) || !Has(Id))
            continue;
        std::string Text = FormatCoordIn(F.Value(Id), Imperial);
        // Zero also gets the plus sign. ReadControls strips one leading plus before it parses the
        // text.
        if (IsSignedLengthId(Id) && F.Value(Id) >= 0)
            Text = "+" + Text;
        SetDlgItemText(D, Id, Text);
    }
    if (Has(Dlg::Change::ClassNumber))
        SetDlgItemText(D, Dlg::Change::ClassNumber, std::to_string(F.Value(Dlg::Change::ClassNumber)));
    auto ShowAngle = [D](int Id, double A) {
        char Buffer[64];
        std::snprintf(Buffer, sizeof Buffer, "%4.3f", A);
        SetDlgItemText(D, Id, Buffer);
    };
    if (Has(Dlg::Change::StartAngle))
        ShowAngle(Dlg::Change::StartAngle, F.StartAngle);
    if (Has(Dlg::Change::EndAngle))
        ShowAngle(Dlg::Change::EndAngle, F.EndAngle);
    if (Has(Dlg::Change::Rotation))
        ShowAngle(Dlg::Change::Rotation, F.Rotation);
    for (int Id : { Dlg::Change::MirrorImage, Dlg::Change::IncludeArcsInGlobalEdit })
        if (Has(Id))
            CheckDlgButton(D, Id, F.Value(Id) ? BST_CHECKED : BST_UNCHECKED);
    // Uses the same pair of radio buttons as ReliefEntries above. Coming later, it wins on a
    // template that has control 188, where the value array decides between 2 and 4 entries.
    if (Has(Dlg::Change::Edit188) && Has(ReliefEntries4) && Has(ReliefEntries2))
        CheckRadioButton(
            D, ReliefEntries4, ReliefEntries2, F.Value(Dlg::Change::Edit188) == 2 ? ReliefEntries2 : ReliefEntries4);
    // Color is a working copy. The swatch changes and paints only this copy, and ReadControls
    // moves it into the value array, so Cancel leaves the stored net colour as it was.
    F.Color = F.Value(ColorSwatchId);
    if (Has(Dlg::Change::Reset))
        CheckDlgButton(D, Dlg::Change::Reset, BST_UNCHECKED);
    if (Has(Dlg::Change::UpdatePatternFromLibrary))
        CheckDlgButton(D, Dlg::Change::UpdatePatternFromLibrary, BST_UNCHECKED);
    // These are one-time requests, cleared here even when the template has no such box, so a
    // request from an earlier dialog cannot carry over.
    F.ResetRotation = false;
    F.UpdateFromLibrary = false;

    // The selection can be set only now, after the lists have their rows.
    for (int Id = 121; Id <= 172; ++Id) {
        if (!IsComboValueId(Id) || !Has(Id) || Id == 182 || Id == 183)
            continue;
        SetDlgItemCurSel(D, Id, F.Value(Id));
    }
    // Layer 23 selects row 1 and layer 26 row 4; 27 and above, such as 34 for no plane, select row
    // 0.
    if (Has(Dlg::Change::Layer182))
        SetDlgItemCurSel(
            D, Dlg::Change::Layer182, F.Value(Dlg::Change::Layer182) >= 27 ? 0 : F.Value(Dlg::Change::Layer182) - 22);
    // The rows were added in the order of the codes: 0 none, 1 relief, 2 direct.
    if (Has(Dlg::Change::Connection))
        SetDlgItemCurSel(D, Dlg::Change::Connection, F.Value(Dlg::Change::Connection));
    if (Has(SourceNode))
        SetDlgItemText(D, SourceNode, F.SourceNode);
    if (Has(TerminalNode))
        SetDlgItemText(D, TerminalNode, F.TerminalNode);
    // The notifications of the filling are queued; ticking starts after the last of them.
    PostMessage(D, WM_CHANGE_SETUP_DONE, 0, 0);
}

// Looks at command notifications before normal handling and always passes the message on, so bound
// buttons still work.
void TChangeDialog::DefaultProcessing(Message& Msg)
{
    if (Msg.id == WM_COMMAND && SetupDone) {
        int Id = LoWord(Msg.wparam);
        int Code = HiWord(Msg.wparam);
        bool Ticks = (Code == EN_CHANGE && IsTickingEdit(Id)) || (Code == CBN_SELCHANGE && IsTickingCombo(Id))
            || (Code == BN_CLICKED && (Id == 135 || Id == 179 || Id == 185));
        // A change in edit 111 ticks box 311. The tick is only ever set here, never removed, so
        // typing the old value back leaves it on and the designer has to clear it.
        if (Ticks && Has(Id + 200))
            CheckDlgButton(Handle(), Id + 200, BST_CHECKED);
        // Picking a special string replaces the whole text of the edit control with it; a negative
        // index means no row is selected and changes nothing.
        if (Id == 180 && Code == CBN_SELCHANGE) {
            int N = GetDlgItemCurSel(Handle(), Dlg::Change::Special);
            if (N >= 0)
                SetDlgItemText(Handle(), Dlg::Change::Designator, GetDlgItemString(Handle(), Dlg::Change::Special, N));
        }
    }
    TBaseDialog::DefaultProcessing(Msg);
}

// Copies the controls into ChangeFields and reports no errors: input that cannot be used is
// dropped and the field keeps its previous value. Ok and PadStackButton both call it, and it must
// run while the controls still exist.
void TChangeDialog::ReadControls()
{
    HWindow D = Handle();
    TChangeFields& F = ChangeFields;
    for (int Id = 301; Id <= 400; ++Id)
        if (Has(Id))
            F.CopyAttr(Id) = IsDlgButtonChecked(D, Id) == BST_CHECKED;
    for (int Id = 201; Id <= 300; ++Id)
        if (Has(Id)) {
            int N = GetDlgItemCurSel(D, Id);
            // No selection gives a negative index, which keeps the old setting; so does a row
            // beyond the three accepted match values.
            if (N >= 0 && N <= 2)
                F.MatchBy(Id) = static_cast<std::uint8_t>(N);
        }
    for (int Id = 101; Id <= 103; ++Id)
        if (Has(Id))
            F.Text(Id) = GetDlgItemText(D, Id, 255);
    // Stored in upper case, whatever case was typed.
    if (Has(WildcardEdit))
        F.Wildcard = UpperCaseText(GetDlgItemText(D, WildcardEdit, 20));
    if (Has(ReliefEntries2))
        F.ReliefEntries = IsDlgButtonChecked(D, ReliefEntries2) == BST_CHECKED ? 2 : 4;
    if (Has(Dlg::Change::Locked))
        F.Locked = IsDlgButtonChecked(D, Dlg::Change::Locked) == BST_CHECKED;
    if (Has(Dlg::Change::PrimitivesLocked))
        F.PrimitivesLocked = IsDlgButtonChecked(D, Dlg::Change::PrimitivesLocked) == BST_CHECKED;

    for (int Id = 111; Id <= 187; ++Id) {
        if (!IsLengthId(Id) || !Has(Id))
            continue;
        // A number that does not parse, that leaves the 32-bit range, a negative size or a position off
        // the board keeps the value the field was opened with.
        std::string Text = TrimBlanks(GetDlgItemText(D, Id, 98));
        if (!Text.empty() && Text.front() == '+')
            Text.erase(0, 1);
        double Exact = 0;
        bool IsMil = IsBoardImperialUnits();
        if (!ParseLengthExact(Text, Exact, IsMil) || !std::isfinite(Exact))
            continue;
        double Units = std::round(Exact);
        // Tested while still a double, because converting a value outside the 32-bit range to an
        // integer is undefined.
        if (std::fabs(Units) > 2147483647.0)
            continue;
        // The field holds an offset from the origin, and the limit applies to the absolute
        // position. With OriginX at 1,000,000 an entry of -1,000,000 units lands on 0 and is
        // accepted, while -1,000,001 is refused. The offset is what gets stored.
        if (IsXPositionId(Id) || IsYPositionId(Id)) {
            double Origin = IsXPositionId(Id) ? F.OriginX : F.OriginY;
            if (Units + Origin < 0 || Units + Origin > BoardLimit)
                continue;
        } else if (!IsSignedLengthId(Id) && Units < 0) {
            continue;
        }
        F.Value(Id) = static_cast<std::int32_t>(Units);
    }
    for (int Id = 121; Id <= 172; ++Id) {
        if (!IsComboValueId(Id) || !Has(Id) || Id == 182 || Id == 183)
            continue;
        int N = GetDlgItemCurSel(D, Id);
        if (N >= 0)
            F.Value(Id) = N;
    }
    if (Has(Dlg::Change::ClassNumber)) {
        // A 16-bit field: a number beyond it keeps the old value rather than wrap.
        std::int32_t V = F.Value(Dlg::Change::ClassNumber);
        if (TextToInteger(GetDlgItemText(D, Dlg::Change::ClassNumber, 20), V) && V >= -32768 && V <= 32767)
            F.Value(Dlg::Change::ClassNumber) = V;
    }
    if (Has(Dlg::Change::Edit188) && Has(ReliefEntries2))
        F.Value(Dlg::Change::Edit188) = IsDlgButtonChecked(D, ReliefEntries2) == BST_CHECKED ? 2 : 4;
    if (Has(ColorSwatchId))
        F.Value(ColorSwatchId) = F.Color;
    if (Has(Dlg::Change::Layer182)) {
        int N = GetDlgItemCurSel(D, Dlg::Change::Layer182);
        // Reverses the mapping of SetupWindow: row 0 gives 34, row 1 gives 23 and row 4 gives 26.
        if (N >= 0)
            F.Value(Dlg::Change::Layer182) = N == 0 ? 34 : N + 22;
    }
    if (Has(Dlg::Change::Connection)) {
        int N = GetDlgItemCurSel(D, Dlg::Change::Connection);
        if (N >= 0)
            F.Value(Dlg::Change::Connection) = N;
    }
    for (int Id : { Dlg::Change::MirrorImage, Dlg::Change::IncludeArcsInGlobalEdit })
        if (Has(Id))
            F.Value(Id) = IsDlgButtonChecked(D, Id) == BST_CHECKED ? 1 : 0;
    // Parses into a local, so an empty or unreadable text, or one that is not finite, leaves the
    // angle untouched.
    auto ReadAngle = [D, this](int Id, double& A) {
        if (!Has(Id))
            return;
        double V = 0;
        if (ReadRealText(TrimBlanks(GetDlgItemText(D, Id, 40)), V) && std::isfinite(V))
            A = V;
    };
    ReadAngle(154, F.StartAngle);
    ReadAngle(155, F.EndAngle);
    ReadAngle(160, F.Rotation);
    // Only the rotation is normalized; the start and end angles are stored as typed.
    NormalizeAngle(F.Rotation);
    if (Has(Dlg::Change::Reset))
        F.ResetRotation = IsDlgButtonChecked(D, Dlg::Change::Reset) == BST_CHECKED;
    if (Has(Dlg::Change::UpdatePatternFromLibrary))
        F.UpdateFromLibrary = IsDlgButtonChecked(D, Dlg::Change::UpdatePatternFromLibrary) == BST_CHECKED;
    // Always assigned, so a template without the scope buttons yields false.
    F.ChangeAllMatched = Has(ChangeAllMatched) && IsDlgButtonChecked(D, ChangeAllMatched) == BST_CHECKED;
    if (Has(SourceNode))
        F.SourceNode = GetDlgItemText(D, SourceNode, 80);
    if (Has(TerminalNode))
        F.TerminalNode = GetDlgItemText(D, TerminalNode, 80);
}

// The controls are read before the base class handles OK, since closing the window would destroy
// them.
void TChangeDialog::Ok(Message& Msg)
{
    ChangeFields.OkPressed = true;
    ReadControls();
    TBaseDialog::Ok(Msg);
}

// ReadControls is not called, so the texts, values, match and copy settings stay as they were when
// the dialog opened.
void TChangeDialog::Cancel(Message& Msg)
{
    ChangeFields.OkPressed = false;
    TBaseDialog::Cancel(Msg);
    ChangeFields.ChangeAllMatched = false;
}

// A click on the options button also switches the scope to all matched objects; the designer can
// still set it back before OK.
void TChangeDialog::Options(Message& Msg)
{
    if (Has(ThisItemOnly) && Has(ChangeAllMatched))
        CheckRadioButton(Handle(), ThisItemOnly, ChangeAllMatched, ChangeAllMatched);
    ExpandClicked(Msg);
}

// Accepts the dialog as OK does but ends with its own code, so the caller can tell that the pad
// stack was asked for.
void TChangeDialog::PadStackButton(Message& Msg)
{
    ChangeFields.OkPressed = true;
    ReadControls();
    // Must follow ReadControls, which would otherwise overwrite these entries from any match lists
    // the template has.
    for (int Id = 263; Id <= 271; ++Id)
        ChangeFields.MatchBy(Id) = mb_Same;
    // This path calls EndDialog directly and not TBaseDialog::Ok, so the window position is
    // recorded explicitly.
    RecordClosedPosition();
    EndDialog(cr_PadStackButton);
    (void)Msg;
}

void TChangeDialog::ColorSwatch(Message& Msg)
{
    int Code = HiWord(Msg.wparam);
    // The button also sends other notifications, such as focus changes, and those must not open
    // the colour dialog.
    if (Code != BN_CLICKED && Code != BN_DOUBLECLICKED)
        return;
    TColorRef Colour = static_cast<TColorRef>(ChangeFields.Color);
    EnableWindow(Handle(), false);
    RunColorSelectDialog(Colour);
    // Enabled again before SetFocus, because a disabled window cannot take the focus.
    EnableWindow(Handle(), true);
    SetFocus(Handle());
    ChangeFields.Color = static_cast<std::int32_t>(Colour);
    // Ticked here for every completed click, even if the colour stayed the same.
    if (Has(ColorSwatchId + 200))
        CheckDlgButton(Handle(), ColorSwatchId + 200, BST_CHECKED);
    // Makes the button repaint, which comes back through WMDrawItem with the new colour.
    if (HWindow Swatch = GetDlgItem(Handle(), ColorSwatchId))
        InvalidateRect(Swatch, nullptr, false);
}

// Paints the swatch from the working colour. The board palette is selected first so that the brush
// colour is matched against it.
void TChangeDialog::WMDrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    if (!Item || !Item->Dc || Item->CtlID != ColorSwatchId)
        return;
    SelectBoardPalette(Item->Dc);
    HGdiObj Brush = CreateSolidBrush(PaletteColor(static_cast<TColorRef>(ChangeFields.Color)));
    HGdiObj OldBrush = SelectObject(Item->Dc, Brush);
    HGdiObj OldPen = SelectObject(Item->Dc, GetStockObject(BLACK_PEN));
    const Rect& R = Item->ItemRect;
    Rectangle(Item->Dc, R.left, R.top, R.right, R.bottom);
    // The old pen and brush go back before the brush is deleted, as an object still selected into
    // a device context must not be deleted. The stock pen needs no deletion.
    SelectObject(Item->Dc, OldPen);
    SelectObject(Item->Dc, OldBrush);
    DeleteObject(Brush);
}

struct TKindInfo {
    const char* Resource;
    const char* Caption;
};
// Indexed directly by TChangeDialogKind, so the rows must keep the order of that enumeration, with
// cd_PadStack last. A new kind needs a row here and a new upper bound in the two range checks
// below.
constexpr TKindInfo Kinds[] = {
    { "CHANGE_NET", "Change Net" },
    { "CHANGE_PAD", "Change Pad" },
    { "CHANGE_VIA", "Change Via" },
    { "CHANGE_TRACK", "Change Track" },
    { "CHANGE_FILL", "Change Area Fill" },
    { "CHANGE_ARC", "Change Arc" },
    { "CHANGE_COMPONENT", "Change Component" },
    { "CHANGE_APERTURE", "Change Aperture" },
    { "CHANGE_PADTYPE", "Change Pad Type" },
    { "CHANGE_COMMENT", "Change Comment" },
    { "CHANGE_DESIGNATOR", "Change Designator" },
    { "CHANGE_STRING", "Change Text String" },
    { "CHANGE_PADSTACK", "Change Pad" },
};

} // namespace

// Puts back the neutral state, where no attribute restricts the match and none is copied.
// RunChangeDialog does not do this, so settings persist from one dialog to the next until a caller
// resets them.
void ResetMatchAndCopy()
{
    ChangeFields.MatchArray.fill(mb_Any);
    ChangeFields.CopyArray.fill(false);
}

// A kind outside the table gives an empty string rather than a null pointer.
const char* ChangeDialogResource(TChangeDialogKind Kind)
{
    if (Kind < 0 || Kind > cd_PadStack)
        return "";
    return Kinds[Kind].Resource;
}

// Returns the code the dialog ended with, which can be a cr_ button as well as OK or Cancel. An
// unknown kind, or a negative result from the modal run, is reported as IDCANCEL.
int RunChangeDialog(TChangeDialogKind Kind)
{
    if (Kind < 0 || Kind > cd_PadStack)
        return IDCANCEL;
    // Cleared before the run because the designator and comment buttons end the dialog without
    // setting either flag.
    ChangeFields.OkPressed = false;
    ChangeFields.ChangeAllMatched = false;
    int Result = RunModalDialog(new TChangeDialog(MainFrameWindow(), Kinds[Kind].Resource, Kinds[Kind].Caption));
    if (Result < 0)
        return IDCANCEL;
    return Result;
}

void SaveChangeFields(TChangeFieldsBuffer& Buffer)
{
    Buffer.Fields = ChangeFields;
}

// Brings back only part of what SaveChangeFields stored: match, copy, text and value arrays, the
// scope and the wildcard. Angles, lock flags, end nodes, the working colour and OkPressed keep
// what the latest dialog left in them.
void RestoreChangeFields(const TChangeFieldsBuffer& Buffer)
{
    TChangeFields& F = ChangeFields;
    F.MatchArray = Buffer.Fields.MatchArray;
    F.CopyArray = Buffer.Fields.CopyArray;
    F.TextArray = Buffer.Fields.TextArray;
    F.ValueArray = Buffer.Fields.ValueArray;
    F.ChangeAllMatched = Buffer.Fields.ChangeAllMatched;
    F.Wildcard = Buffer.Fields.Wildcard;
}
