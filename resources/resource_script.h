// The program's resource scripts: menus, accelerator tables, dialog templates and the string table, read into plain
// records.
#pragma once

// Files *.txt below resources/menus/ and resources/dialogs/ are resource scripts;
// files *.txt below resources/strings/ are string tables. Every file of a folder is merged at
// load, and a menu id, table name, dialog name or string id may be defined once.
//
// A script is read line by line. '#' starts a comment; texts are in double quotes
// with \" \\ \t \n escapes; a block ends with "end".
//
//   menu 1                                  # menu id: a number or a NAME
//     popup "&File"
//       item 110 "&New"
//       separator
//       popup "R&un"                        # nested popup
//         item 113 "&Run..." grayed
//       end
//       item 331 "Bottom Overlay" break     # starts a new column
//       item 519 "T&ool Bar" checked
//     end
//   end
//
//   accelerators HotKeys1
//     char 21 99                            # character code 21 (Ctrl+U) -> command 99
//     char 'A' 284
//     key Backspace 99 alt                  # virtual key with shift / ctrl / alt
//     key F4 24337 shift
//   end
//
//   dialog ENTER_UNIT "Enter Units" size 160 40 modal
//     edit 101 "" limit 80 label "Value"      # a label makes a label-and-field row
//     group 102 "Options" columns 2           # a group frame; its controls in 2 columns
//       check 103 "&Snap"
//       radio 104 "&Mil" group                # "group" starts a new radio group
//       radio 105 "M&m"
//     end
//     row                                     # controls side by side
//       listbox 106 multicolumn sorted
//       combo 107 dropdownlist
//     end
//     more                                    # the part hidden until "Options >>"
//       check 108 "E&xtra"
//     end
//     button 501 "Options >>"
//     button 1 "OK" default                 # push buttons outside groups form the
//     button 2 "Cancel"                     # button row at the bottom
//   end
//
// Control ids are numbers; -1 (which may repeat) is a control nobody addresses.
// Controls are laid out in template order: one below the other, labelled ones in
// aligned label-and-field rows, a row side by side, a group in a frame (in N
// columns with "columns N"). Push buttons outside groups and rows form the button
// row at the bottom. Hidden controls exist (Esc still reaches a hidden Cancel) but
// take no room. A dialog with a "more" block gets a hidden placeholder static 502
// and can be collapsed to the part outside it and expanded again (button 501).
//
// Dialog attributes: size W H (dialog units), modal (the default) or modeless,
// child (a child window of its parent, such as the status window), sysmodal.
// Control kinds: static, edit, check, radio, button, ownerbutton (owner-drawn),
// listbox, combo, picture (a glyph: question, stop, info), line (a separator);
// the containers group, row, column and more. Control attributes: label "text",
// limit N, width N, height N (dialog units), hidden, disabled, group; for edits
// uppercase, password, readonly, multiline, autohscroll; for buttons default;
// for lists multicolumn, multiselect, sorted, ownerdraw, notsorted; for combos
// dropdownlist (the default), editable, sorted; for groups columns N.
//
// A string table has one entry a line: <id> "<text>".

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Where a resource was read from, for the messages about it.
struct TResourceOrigin {
    std::string File;
    int Line = 0;
};

enum TMenuItemFlags : std::uint16_t {
    mif_Grayed = 0x0001,
    mif_Checked = 0x0002,
    mif_Separator = 0x0004,
    mif_Popup = 0x0008,
    mif_Break = 0x0010, // starts a new column
};

struct TMenuItemResource {
    std::string Text; // with its '&' mnemonic and any "\t" accelerator text
    int Command = 0; // 0 for separators and popups
    std::uint16_t Flags = 0;
    std::vector<TMenuItemResource> Items; // a popup's items
};

struct TMenuResource {
    std::string Id;
    std::vector<TMenuItemResource> Items; // the menu bar, or a popup menu's single popup
    TResourceOrigin Origin;
};

// Virtual key codes the accelerator tables name; the classic numbers, so they
// match the key codes of the input messages.
enum : int {
    rk_Back = 0x08,
    rk_Tab = 0x09,
    rk_Return = 0x0D,
    rk_Escape = 0x1B,
    rk_Space = 0x20,
    rk_Prior = 0x21,
    rk_Next = 0x22,
    rk_End = 0x23,
    rk_Home = 0x24,
    rk_Left = 0x25,
    rk_Up = 0x26,
    rk_Right = 0x27,
    rk_Down = 0x28,
    rk_Insert = 0x2D,
    rk_Delete = 0x2E,
    rk_Numpad0 = 0x60,
    rk_Multiply = 0x6A,
    rk_Add = 0x6B,
    rk_Subtract = 0x6D,
    rk_Decimal = 0x6E,
    rk_Divide = 0x6F,
    rk_F1 = 0x70,
};

struct TAcceleratorEntry {
    bool IsChar = false; // a character code (Code) rather than a virtual key
    int Code = 0;
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    int Command = 0;
};

struct TAcceleratorTable {
    std::string Name;
    std::vector<TAcceleratorEntry> Entries;
    TResourceOrigin Origin;
};

enum TControlKind : std::uint8_t {
    ck_Static,
    ck_Edit,
    ck_CheckBox,
    ck_RadioButton,
    ck_PushButton,
    ck_OwnerDrawButton,
    ck_ListBox,
    ck_ComboBox,
    ck_Picture,
    ck_Line,
    ck_GroupBox, // containers from here on
    ck_Row,
    ck_Column,
    ck_More,
};

enum TControlStyle : std::uint32_t {
    cs_Hidden = 1u << 0,
    cs_Disabled = 1u << 1,
    cs_Group = 1u << 2,
    cs_UpperCase = 1u << 3,
    cs_Password = 1u << 4,
    cs_ReadOnly = 1u << 5,
    cs_Multiline = 1u << 6,
    cs_AutoHScroll = 1u << 7,
    cs_Default = 1u << 8,
    cs_MultiColumn = 1u << 9,
    cs_MultiSelect = 1u << 10,
    cs_Sorted = 1u << 11,
    cs_OwnerDraw = 1u << 12,
    cs_Editable = 1u << 13, // combo box with an edit field
};

struct TControlTemplate {
    TControlKind Kind = ck_Static;
    int Id = -1;
    std::string Text;
    std::string Label; // shown left of the control in a label-and-field row
    int Limit = 0; // edit text limit in characters, 0 for none
    int Width = 0; // dialog units; 0 lets the layout decide
    int Height = 0;
    int Columns = 1; // groups: controls per row
    std::uint32_t Style = 0;
    std::vector<TControlTemplate> Children; // containers only
    int Line = 0;

    bool IsContainer() const { return Kind >= ck_GroupBox; }
};

struct TDialogTemplate {
    std::string Name;
    std::string Caption;
    int Width = 0; // dialog units; 0 lets the layout decide
    int Height = 0;
    bool Modeless = false;
    bool Child = false;
    bool SystemModal = false;
    std::vector<TControlTemplate> Controls;
    TResourceOrigin Origin;
};

struct TResourceScript {
    std::vector<TMenuResource> Menus;
    std::vector<TAcceleratorTable> Accelerators;
    std::vector<TDialogTemplate> Dialogs;
};

// Every problem found, each "file:line: what".
using TResourceErrors = std::vector<std::string>;

// Reads one script into Into; answers the errors (empty when it read cleanly).
// A resource with an error is left out; the others are kept.
TResourceErrors ParseResourceScript(std::string_view Text, std::string_view FileName, TResourceScript& Into);
// Reads one string table into Into; answers the errors. A duplicate id is an error.
TResourceErrors ParseStringResource(std::string_view Text, std::string_view FileName, std::map<int, std::string>& Into);

// The clashes within a merged script: a menu id, table name or dialog name defined
// twice, or a control id used twice in one dialog (-1 may repeat).
TResourceErrors CheckResourceScript(const TResourceScript& Script);
// Every error of the embedded resource files, duplicates across files included.
TResourceErrors CheckEmbeddedResources();

// Lookups over the embedded files, read once. Null or "" when missing.
const TMenuResource* FindMenuResource(std::string_view Id);
const TMenuResource* FindMenuResource(int Id);
const TAcceleratorTable* FindAcceleratorTable(std::string_view Name);
const TDialogTemplate* FindDialogTemplate(std::string_view Name);
std::string LoadResourceString(int Id);
bool HasResourceString(int Id);
const TResourceScript& EmbeddedResourceScript();

// The control of a template with that id, searched through the containers.
const TControlTemplate* FindControlTemplate(const TDialogTemplate& Dialog, int Id);
// Item N (1-based) of a menu's first popup, the item by position as the popup
// menus are read; null when missing.
const TMenuItemResource* FindPopupItem(const TMenuResource& Menu, int N);
// The virtual key code of a key name of the accelerator tables ("F1", "PageUp"), or 0.
int AcceleratorKeyCode(std::string_view Name);
