// The settings file: its header, the shell's own sections, the reader's loop and the safe writer.
#include "shell/settings_file.h"

#include "files/file_services.h"
#include "model/area_cursor.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/penplot/plot_output.h"
#include "platform/window.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "shell/memory_monitor.h"
#include "shell/open_boards_list.h"
#include "shell/settings_codec.h"
#include "shell/settings_sections.h"
#include "view/color_tables.h"
#include "view/layer_colors.h"

#include <algorithm>
#include <unordered_map>

// Maps named sections of the settings file to the program's variables, reads them in the order the
// file gives and writes them in one fixed order. WrittenSections supplies the writer, and together
// with ReadOnlySections the name lookup used by the reader. ReadSettingsText sends each known
// section name to its reader, which stores values directly; the frame's bars are instead noted in
// ReadState and applied when the frame is shown. That happens before the listed boards are
// reopened, or at the end of the text at the latest. WriteSettingsFile builds the whole text
// before replacing the file.
std::int16_t ShoveDepth = 2;

namespace {

using K = TValueKind;

constexpr const char* HeaderPrefix = "DEFAULT FILE ";
constexpr const char* BoardsListSection = "[Current Boards List]";
// A settings file is a few thousand short lines; more than this is not one, and the rest is left unread.
constexpr std::size_t MaxSettingsFileSize = 4 * 1024 * 1024;
// The most library names the list section may announce.
constexpr std::int64_t MaxLibraryListCount = 256;

// Passed to Member as the record getter. The section table is built once and kept, so it must look
// up the record at each use rather than hold a pointer to it.
TSessionSettings* Session()
{
    return SessionSettings;
}

// The reader's state for one call.
struct TReadState {
    // The bar flags start as true, so a file without those sections hides nothing. FrameShown
    // makes ShowFrameAndBars act once per reading.
    TMainFrame* Frame = nullptr;
    bool StatusShown = true;
    bool RibbonShown = true;
    bool FrameShown = false;
};
// Points into the running ReadSettingsText call and is null outside it; the section readers have
// no other access to that state.
TReadState* ReadState = nullptr;

template <class T>
TSettingsSection SessionValue(const char* Name, K Kind, T TSessionSettings::*Field, bool Converted = false,
    std::size_t MaxLength = 80, std::function<void()> After = {})
{
    return OneValue(Name, Member(Kind, Session, Field, Converted, MaxLength), std::move(After));
}

TSettingsSection SessionFlag(const char* Name, std::uint8_t TSessionSettings::*Field)
{
    return SessionValue(Name, K::Flag, Field);
}

// The Field pointer names a member of the view defaults; the record itself is looked up when the
// value is read or written.
template <class T>
TFieldSpec ViewDefault(K Kind, T TBoardViewState::*Field, bool Converted = false)
{
    return FieldAt(
        Kind, [Field] { return &(SessionSettings->ViewDefaults.*Field); }, Converted);
}

std::string RgbText(TColorRef C)
{
    // Red is the lowest byte, so 0x0080FF is written as "255 128 0".
    return std::to_string(C & 0xFF) + " " + std::to_string((C >> 8) & 0xFF) + " " + std::to_string((C >> 16) & 0xFF);
}

// The window's rectangle, after restoring it from a maximised or minimised state; answers the state.
int RestoreForRect(HWindow Window, Rect& R)
{
    int State = IsZoomed(Window) ? 1 : IsIconic(Window) ? 2 : 0;
    // A maximised or minimised window would report that state's rectangle, so it is restored
    // first. Saving the settings therefore visibly changes such a window.
    if (State != 0)
        ShowWindow(Window, SW_RESTORE);
    GetWindowRect(Window, R);
    return State;
}

TSettingsSection RecentLibraryList()
{
    TSettingsSection S;
    S.Name = "[Recent Library List]";
    S.Read = [](TSettingsIn& In) {
        std::string CountLine;
        if (!In.ReadLine(CountLine, 80))
            return;
        std::int64_t Count = 0;
        // The count is parsed by a reader of its own, so a malformed one leaves only this section
        // unread instead of failing the whole file.
        TSettingsIn CountIn(CountLine);
        if (!CountIn.ReadInteger(Count) || Count < 1)
            return;
        // Limited by the fixed maximum and by the lines present: a count of 1000 with 12 lines
        // left becomes 12.
        Count = std::min<std::int64_t>({ Count, MaxLibraryListCount, static_cast<std::int64_t>(In.RemainingLines()) });
        std::vector<std::string> Names;
        // A damaged count must not swallow the sections that follow.
        for (std::int64_t I = 0; I < Count && !In.PeekLine(0).starts_with('['); ++I) {
            std::string Name;
            In.ReadLine(Name, MaxPathText);
            Names.push_back(Name);
        }
        // Each library added becomes the head of the list, so the names go in from the last one
        // and the list comes back in the order it was written.
        TTextLines Lines;
        // The announced number is that of the names really collected, not the one in the file.
        // Names A, B, C are handed over as "3", C, B, A.
        Lines.Lines.push_back(std::to_string(Names.size()));
        Lines.Lines.insert(Lines.Lines.end(), Names.rbegin(), Names.rend());
        TransferLibraryList(false, Lines);
    };
    S.Write = [](TSettingsOut& Out) {
        TTextLines Lines;
        TransferLibraryList(true, Lines);
        // The reader expects a count line, so an empty list is still written as zero.
        if (Lines.Lines.empty())
            Lines.Lines.push_back("0");
        for (const std::string& Line : Lines.Lines)
            Out.Line(OneLineText(Line));
    };
    return S;
}

// A stored rectangle that is empty, does not fit in 32 bits or lies wholly outside the area (0, 0,
// AreaWidth, AreaHeight) is not used: the window keeps its default placement rather than vanish.
bool UsableRect(const std::int64_t (&V)[5], int AreaWidth, int AreaHeight, int& L, int& T, int& W, int& H)
{
    // Only the four edges are tested; the fifth element is there because the frame's section also
    // carries a state. The range test comes first so that the casts at the end lose nothing.
    for (int I = 0; I < 4; ++I)
        if (V[I] < INT32_MIN || V[I] > INT32_MAX)
            return false;
    // Worked out in 64 bits: edges at -2000000000 and 2000000000 each fit in 32 bits, but their
    // distance of 4000000000 does not and is refused.
    const std::int64_t Width = V[2] - V[0], Height = V[3] - V[1];
    if (Width <= 0 || Height <= 0 || Width > INT32_MAX || Height > INT32_MAX)
        return false;
    // Some overlap is enough. With an area 1920 wide, a left edge of 1900 is accepted and one of
    // 1920 is refused.
    if (!(V[0] < AreaWidth && V[2] > 0 && V[1] < AreaHeight && V[3] > 0))
        return false;
    L = static_cast<int>(V[0]), T = static_cast<int>(V[1]);
    W = static_cast<int>(Width), H = static_cast<int>(Height);
    return true;
}

TSettingsSection FrameRect()
{
    TSettingsSection S;
    S.Name = "[Frame Rect]";
    S.Read = [](TSettingsIn& In) {
        std::int64_t V[5] {};
        // Reads five numbers: left, top, right, bottom and the window state. Nothing is moved
        // unless all five are present.
        for (auto& Value : V)
            if (!In.ReadInteger(Value))
                return;
        In.SkipLine();
        int L = 0, T = 0, W = 0, H = 0;
        if (FrameWindowHandle
            && UsableRect(V, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), L, T, W, H))
            MoveWindow(FrameWindowHandle, L, T, W, H, false);
    };
    S.Write = [](TSettingsOut& Out) {
        Rect R {};
        // Without a frame window the rectangle is written as zeros, which UsableRect refuses on
        // reading because its width is 0.
        int State = FrameWindowHandle ? RestoreForRect(FrameWindowHandle, R) : 0;
        Out.Line(std::to_string(R.left) + " " + std::to_string(R.top) + " " + std::to_string(R.right) + " "
            + std::to_string(R.bottom) + " " + std::to_string(State));
    };
    return S;
}

TSettingsSection ClientRect()
{
    TSettingsSection S;
    S.Name = "[Client Rect]";
    S.Read = [](TSettingsIn& In) {
        std::int64_t V[5] {};
        for (int I = 0; I < 4; ++I)
            if (!In.ReadInteger(V[I]))
                return;
        In.SkipLine();
        if (!FrameWindowHandle || !MdiClientHandle)
            return;
        Rect Area {};
        // Measured against the frame as it is now, so the frame's own rectangle has to be applied
        // earlier. The writer's order, frame before client, provides for that.
        GetClientRect(FrameWindowHandle, Area);
        int L = 0, T = 0, W = 0, H = 0;
        if (UsableRect(V, Area.Width(), Area.Height(), L, T, W, H))
            MoveWindow(MdiClientHandle, L, T, W, H, false);
    };
    S.Write = [](TSettingsOut& Out) {
        Rect R {};
        if (MdiClientHandle)
            GetWindowRect(MdiClientHandle, R);
        Out.Line(std::to_string(R.left) + " " + std::to_string(R.top) + " " + std::to_string(R.right) + " "
            + std::to_string(R.bottom));
    };
    return S;
}

// Builds a section for one bar of the frame. Reading only notes the wish in ReadState, because the
// bars are switched once the frame is shown; writing asks Shown for the actual state.
TSettingsSection BarFlag(const char* Name, bool TReadState::*Flag, bool (*Shown)())
{
    TSettingsSection S;
    S.Name = Name;
    S.Read = [Flag](TSettingsIn& In) {
        std::int64_t V = 0;
        if (!In.ReadInteger(V))
            return;
        In.SkipLine();
        // Only the low byte counts, as if the number had been stored in a byte field: 256 reads as
        // off.
        if (ReadState)
            ReadState->*Flag = (V & 0xFF) != 0;
    };
    S.Write = [Shown](TSettingsOut& Out) { Out.Line(Shown() ? "1" : "0"); };
    return S;
}

TSettingsSection LayerSettings()
{
    TSettingsSection S;
    S.Name = "[Layer Settings]";
    S.Read = [](TSettingsIn& In) {
        // Slots are known only by their position, starting at 1, so lines must be neither left out
        // nor reordered.
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
            std::int64_t A = 0, B = 0;
            if (!In.ReadInteger(A) || !In.ReadInteger(B))
                return;
            auto& Visible = SessionSettings->ViewDefaults.Visible[static_cast<std::size_t>(Slot)];
            // Two numbers on the line mean the older form, more mean the newer: "255 1" is colour
            // 255 and visible, "255 0 0 1" is red, green, blue and visible. The test must come
            // before a third number is read, since ReadInteger would fetch it from the next line.
            if (In.LineEnded()) {
                // The older form: one whole colour value and the visibility.
                SetLayerColor(Slot, static_cast<TColorRef>(A) & 0xFFFFFF);
                Visible = B != 0 ? 1 : 0;
            } else {
                std::int64_t C = 0, D = 0;
                if (!In.ReadInteger(C) || !In.ReadInteger(D))
                    return;
                SetLayerColor(Slot, MakeRgb(static_cast<int>(A), static_cast<int>(B), static_cast<int>(C)));
                Visible = static_cast<std::uint8_t>(D);
            }
            In.SkipLine();
        }
    };
    S.Write = [](TSettingsOut& Out) {
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
            Out.Line(RgbText(GetLayerColor(Slot)) + " "
                + std::to_string(SessionSettings->ViewDefaults.Visible[static_cast<std::size_t>(Slot)]));
    };
    return S;
}

TSettingsSection CustomColorsSection()
{
    TSettingsSection S;
    S.Name = "[Custom Colors]";
    S.Read = [](TSettingsIn& In) {
        // Entries 1 to 36 are stored, one per line; element 0 is neither read nor written.
        for (int I = 1; I <= 36; ++I) {
            std::int64_t R = 0, G = 0, B = 0;
            if (!In.ReadInteger(R) || !In.ReadInteger(G) || !In.ReadInteger(B))
                return;
            CustomColors[static_cast<std::size_t>(I)]
                = MakeRgb(static_cast<int>(R), static_cast<int>(G), static_cast<int>(B));
            In.SkipLine();
        }
    };
    S.Write = [](TSettingsOut& Out) {
        for (int I = 1; I <= 36; ++I)
            Out.Line(RgbText(CustomColors[static_cast<std::size_t>(I)]));
    };
    return S;
}

TSettingsSection PlaneNets()
{
    std::vector<TLineSpec> Lines;
    // One line per plane, each a text of at most 20 characters. A plane without a name still takes
    // an empty line, which keeps the later ones in place.
    for (int Plane = 1; Plane <= 4; ++Plane)
        Lines.push_back(TLineSpec { { FieldAt(
            K::Text, [Plane] { return &PlaneNetNames[static_cast<std::size_t>(Plane)]; }, false, 20) } });
    return MakeSection("[Internal Plane Nets]", Lines);
}

std::vector<TSettingsSection> ViewSections()
{
    using V = TBoardViewState;
    // Each grid's value and its unit flag stand on separate lines. The grid values are marked as
    // converted, so old files have them changed from mils, while the flags are taken as they are.
    return {
        LayerSettings(),
        MakeSection("[Snap Grid]",
            { TLineSpec { { ViewDefault(K::Real, &V::SnapGrid, true) } },
                TLineSpec { { ViewDefault(K::Flag, &V::SnapGridImperial) } } }),
        OneValue("[Display Units]", ViewDefault(K::Flag, &V::ImperialUnits)),
        MakeSection("[Visible Grids]",
            { TLineSpec { { ViewDefault(K::Real, &V::VisibleGrid1, true) } },
                TLineSpec { { ViewDefault(K::Flag, &V::VisibleGrid1Imperial) } },
                TLineSpec { { ViewDefault(K::Real, &V::VisibleGrid2, true) } },
                TLineSpec { { ViewDefault(K::Flag, &V::VisibleGrid2Imperial) } } }),
        CustomColorsSection(),
        PlaneNets(),
    };
}

TSettingsSection TextDefaults(const char* Name, TComponentTextDefaults TSessionSettings::*Field)
{
    using D = TComponentTextDefaults;
    auto Part = [Field](K Kind, auto D::*Member, bool Converted) {
        return FieldAt(
            Kind, [Field, Member] { return &(SessionSettings->*Field.*Member); }, Converted);
    };
    // Only the height is a length: the alignments are codes and stay as they are in old files too.
    return MakeSection(Name,
        { TLineSpec { { Part(K::Int, &D::VerticalAlignment, false), Part(K::Int, &D::HorizontalAlignment, false),
            Part(K::Length, &D::TextHeight, true), Part(K::Flag, &D::TextVertical, false),
            Part(K::Flag, &D::TextOnCopper, false), Part(K::Flag, &D::TextShown, false),
            Part(K::Int, &D::TextFont, false) } } });
}

TSettingsSection SelectHidden()
{
    // Written by hand because the value is a variable of its own and not a member of the session
    // record that SessionFlag works on.
    TSettingsSection S;
    S.Name = "[Select Hidden Primitives]";
    S.Read = [](TSettingsIn& In) {
        std::int64_t V = 0;
        if (!In.ReadInteger(V))
            return;
        In.SkipLine();
        SkipHiddenPrimitives = (V & 0xFF) != 0;
    };
    S.Write = [](TSettingsOut& Out) { Out.Line(SkipHiddenPrimitives ? "1" : "0"); };
    return S;
}

TSettingsSection PadName()
{
    TSettingsSection S;
    S.Name = "[Pad Name]";
    S.Read = [](TSettingsIn& In) {
        std::string Name;
        In.ReadLine(Name, 80);
        // The name goes through the selection routine instead of being stored directly, while the
        // writer takes the current name from the session record.
        SelectPadTypeByName(Name);
    };
    S.Write = [](TSettingsOut& Out) { Out.Line(OneLineText(SessionSettings->PadTypeName)); };
    return S;
}

TSettingsSection DisplayModes(const char* Name, bool WithPolygons)
{
    using S = TSessionSettings;
    std::vector<TFieldSpec> Fields;
    // The order of the members is the order of the numbers on the line, for reading and writing
    // alike.
    for (auto Field : { &S::ArcDisplayMode, &S::FillDisplayMode, &S::PadDisplayMode, &S::StringDisplayMode,
             &S::TrackDisplayMode, &S::ViaDisplayMode })
        Fields.push_back(Member(K::Int, Session, Field));
    if (WithPolygons)
        Fields.push_back(Member(K::Int, Session, &S::PolygonDisplayMode));
    // The older form has six numbers and none for polygons, so after reading they take over the
    // track mode.
    TSettingsSection Section = MakeSection(
        Name, { TLineSpec { Fields } }, WithPolygons ? std::function<void()>() : [] {
            SessionSettings->PolygonDisplayMode = SessionSettings->TrackDisplayMode;
        });
    // Cleared because the older form is only read; the newer section does the writing.
    if (!WithPolygons)
        Section.Write = nullptr;
    return Section;
}

std::vector<TSettingsSection> SessionSections()
{
    using S = TSessionSettings;
    auto CopyTo = [](auto Apply) { return std::function<void()>(Apply); };
    std::vector<TLineSpec> PadsLayers;
    // Thirty lines with one number each, for elements 1 to 30. The index is captured by value, so
    // each field keeps its own element.
    for (int I = 1; I <= 30; ++I)
        PadsLayers.push_back(TLineSpec {
            { FieldAt(K::Int, [I] { return &SessionSettings->PadsLoaderLayers[static_cast<std::size_t>(I)]; }) } });
    // The sections are read and written independently, but several have an effect after reading:
    // sizes and the font are copied from the session record into the default objects, where those
    // exist. Without that step the default track, string and via would keep their former values.
    return {
        SessionValue("[Board Cursor Type]", K::Int, &S::BoardCursorShape),
        PadName(),
        SessionFlag("[Arcs In Track Edit]", &S::ArcsInTrackEdit),
        SessionValue("[Online DRC]", K::Flag, &S::OnlineDrc, false, 80,
            [] {
                // Switching the check off leaves the visibility alone. Switching it on shows the
                // error slot even if the layer settings stored it as hidden, because the writer
                // puts those earlier in the file.
                if (!SessionSettings->OnlineDrc)
                    return;
                // With a board open the change goes through SetLayerVisible; without one it is
                // noted in the view defaults.
                if (CurrentBoard)
                    SetLayerVisible(DrcErrorSlot, true);
                else
                    SessionSettings->ViewDefaults.Visible[DrcErrorSlot] = 1;
            }),
        SessionFlag("[Clean Redraw]", &S::CleanRedraw),
        SessionFlag("[Dynamic Reconnect]", &S::DynamicReconnect),
        SessionFlag("[Loop Removal]", &S::LoopRemoval),
        SelectHidden(),
        SessionFlag("[Lock Cursor]", &S::LockCursor),
        SessionValue("[Text As Rectangle]", K::Int, &S::TextAsRectangleThreshold),
        SessionFlag("[Nearest Component]", &S::NearestComponent),
        SessionFlag("[Display Special Strings]", &S::DisplaySpecialStrings),
        SessionFlag("[Question Delete]", &S::QuestionDelete),
        SessionFlag("[Question Global Change]", &S::QuestionGlobalChange),
        SessionFlag("[Tab Pops Dialog]", &S::TabPopsDialog),
        SessionFlag("[Remove Duplicates On Output]", &S::RemoveDuplicatesOnOutput),
        SessionFlag("[Duplicate Designators Allowed]", &S::DuplicateDesignatorsAllowed),
        SessionFlag("[Redraw Current Layer On Toggle]", &S::RedrawCurrentLayerOnToggle),
        SessionFlag("[Redraw MultiLayer in Current Layer Color]", &S::MultiLayerInCurrentColor),
        SessionFlag("[Blind Vias]", &S::BlindVias),
        SessionFlag("[Transparent]", &S::TransparentLayers),
        SessionFlag("[Dithered]", &S::DitheredColors),
        SessionFlag("[Dot Grid]", &S::DotGrid),
        SessionFlag("[Snap To Centre]", &S::SnapToCentre),
        SessionFlag("[CSV Reports]", &S::CsvReports),
        SessionFlag("[Netlist Load Check Patterns]", &S::NetlistCheckPatterns),
        SessionFlag("[Netlist Load Delete Unconnected Comps]", &S::NetlistDeleteUnconnectedComps),
        SessionFlag("[Netlist Load Delete Invalid Primitives]", &S::NetlistDeleteInvalidPrimitives),
        SessionFlag("[Netlist Load Report File]", &S::NetlistReportFile),
        SessionFlag("[Netlist Load Report Dialog]", &S::NetlistReportDialog),
        SessionFlag("[Show Pad Nets]", &S::ShowPadNets),
        SessionFlag("[Show Pad Names]", &S::ShowPadNames),
        TextDefaults("[Comment Defaults]", &S::CommentDefaults),
        TextDefaults("[Designator Defaults]", &S::DesignatorDefaults),
        SessionValue("[Place Track Mode]", K::Int, &S::PlaceTrackMode),
        SessionValue("[Track Width]", K::Length, &S::TrackWidth, true, 80, CopyTo([] {
            // The default object may not exist yet when the settings are read; the session record
            // then holds the value alone.
            if (DefaultTrack)
                DefaultTrack->Width = SessionSettings->TrackWidth;
        })),
        SessionValue("[String Size]", K::Length, &S::StringSize, true, 80, CopyTo([] {
            if (DefaultString)
                DefaultString->Height = SessionSettings->StringSize;
        })),
        SessionValue("[Font]", K::Int, &S::Font, false, 80, CopyTo([] {
            if (DefaultString)
                DefaultString->Font = SessionSettings->Font;
        })),
        SessionValue("[Via Size]", K::Length, &S::ViaSize, true, 80, CopyTo([] {
            if (DefaultVia)
                DefaultVia->Diameter = SessionSettings->ViaSize;
        })),
        SessionValue("[Via Hole Size]", K::Length, &S::ViaHoleSize, true, 80, CopyTo([] {
            if (DefaultVia)
                DefaultVia->HoleSize = SessionSettings->ViaHoleSize;
        })),
        SessionValue("[Drag Tracks Mode]", K::Int, &S::DragTracksMode),
        SessionFlag("[Question Drag]", &S::QuestionDrag),
        SessionFlag("[Deselect Before Selecting]", &S::DeselectBeforeSelecting),
        MakeSection("[Auto Backup]",
            { TLineSpec {
                { Member(K::Int, Session, &S::AutoBackupMinutes), Member(K::Int, Session, &S::AutoBackupFiles) } } }),
        SessionValue("[Rotation Step Size]", K::Real, &S::RotationStep),
        SessionValue("[CSV Editor Name]", K::Text, &S::CsvEditorName, false, MaxPathText),
        SessionValue("[Kestra Format (ASCII) Editor Name]", K::Text, &S::TextReportEditorName, false, MaxPathText),
        SessionValue("[Shape_Based Router Program]", K::Text, &S::ShapeRouterProgramName, false, MaxPathText),
        SessionFlag("[Auto Via]", &S::AutoVia),
        SessionFlag("[Auto Pan]", &S::AutoPan),
        MakeSection("[Place Array]",
            { TLineSpec { { Member(K::Real4, Session, &S::ArrayXSpacing), Member(K::Real4, Session, &S::ArrayYSpacing),
                  Member(K::Int, Session, &S::ArrayCount), Member(K::Real4, Session, &S::ArrayAngle),
                  Member(K::Flag, Session, &S::ArrayXSpacingImperial),
                  Member(K::Flag, Session, &S::ArrayYSpacingImperial), Member(K::Flag, Session, &S::ArrayCircular),
                  Member(K::Flag, Session, &S::ArrayRotateItems) } },
                TLineSpec { { Member(K::Text, Session, &S::ArrayTextIncrement, false, 10) } } }),
        DisplayModes("[Display Mode 2]", true),
        SessionValue("[Draft Track Threshold]", K::Int, &S::DraftTrackThreshold),
        MakeSection("[PADS Loader Layers]", PadsLayers),
        SessionValue("[Place Pad Start Value]", K::Text, &S::PadStartValue),
        SessionValue("[Place Pad Increment]", K::Text, &S::PadIncrement),
    };
}

std::vector<TSettingsSection> SerialSections()
{
    std::vector<TSettingsSection> Out;
    // Ports count from 1, matching the names in the file. Each gets two sections: five numbers on
    // lines of their own, and a device path that may be far longer than the usual 80 characters.
    for (int Port = 1; Port <= 4; ++Port) {
        std::vector<TLineSpec> Lines;
        for (auto Field : { &TSerialPortSettings::Parity, &TSerialPortSettings::DataBits,
                 &TSerialPortSettings::StopBits, &TSerialPortSettings::BaudRate, &TSerialPortSettings::Handshake })
            Lines.push_back(TLineSpec { { FieldAt(
                K::Int, [Port, Field] { return &(SerialPortSettings[static_cast<std::size_t>(Port)].*Field); }) } });
        Out.push_back(MakeSection("[COM" + std::to_string(Port) + " Setup]", Lines));
        // The device the port stands for on this system (/dev/ttyS0 for COM1, or a USB adapter).
        Out.push_back(MakeSection("[COM" + std::to_string(Port) + " Device]",
            { TLineSpec { { FieldAt(
                K::Text, [Port] { return &SerialPortDevices[static_cast<std::size_t>(Port)]; }, false,
                MaxPathText) } } }));
    }
    return Out;
}

std::vector<TSettingsSection> MemoryMonitorSections()
{
    using M = TMemoryMonitorSettings;
    auto Monitor = [](M* M::*) { return &MemoryMonitor; };
    (void)Monitor;
    // Ties a field to the global monitor record. The warning sections store the user's setting and
    // then copy it to the separate flag that is in force, so a reading takes effect at once.
    auto Field = [](K Kind, auto M::*Member) { return FieldAt(Kind, [Member] { return &(MemoryMonitor.*Member); }); };
    return {
        MakeSection("[Memory Monitor - Resource]",
            { TLineSpec {
                { Field(K::Flag, &M::ResourceWarningSetting), Field(K::Real, &M::ResourceThresholdPercent) } } },
            [] { MemoryMonitor.ResourceWarningOn = MemoryMonitor.ResourceWarningSetting; }),
        MakeSection("[Memory Monitor - Memory]",
            { TLineSpec { { Field(K::Flag, &M::MemoryWarningSetting), Field(K::Int, &M::MemoryThresholdKB) } } },
            [] { MemoryMonitor.MemoryWarningOn = MemoryMonitor.MemoryWarningSetting; }),
        OneValue("[Memory Monitor - Frequency]", Field(K::Int, &M::CheckIntervalKB)),
    };
}

void ShowFrameAndBars()
{
    // Called from the board list and again at the end of the text; the flag lets only the first
    // call through, so a bar is not toggled twice.
    if (!ReadState || ReadState->FrameShown)
        return;
    ReadState->FrameShown = true;
    if (!FrameWindowHandle)
        return;
    // The frame is shown before its bars are adjusted, after the sections before this point have
    // had the chance to set its rectangle.
    ShowWindow(FrameWindowHandle, SW_SHOWNORMAL);
    // The bars can only be toggled, so the present state is checked first. A stored "1" does not
    // bring back a bar that is already hidden.
    if (!ReadState->StatusShown && IsStatusWindowShown())
        ToggleStatusWindow();
    if (!ReadState->RibbonShown && IsToolbarShown())
        ToggleToolBar();
}

TSettingsSection BoardsList()
{
    TSettingsSection S;
    S.Name = BoardsListSection;
    S.Read = [](TSettingsIn& In) {
        // The frame has to be on screen with its bars settled before boards are opened in it.
        ShowFrameAndBars();
        ReopenListedBoards(In, ReadState ? ReadState->Frame : nullptr);
    };
    S.Write = [](TSettingsOut& Out) { WriteOpenBoardsList(Out); };
    return S;
}

// Every section in the order the writer writes them.
std::vector<TSettingsSection> WrittenSections()
{
    // The order is part of the format. The reader applies sections as they come, so those that
    // build on others must follow them: the client rectangle after the frame's, the online check
    // after the layers, and the board list last, when the settings its boards use are in place.
    std::vector<TSettingsSection> All;
    auto Add = [&All](std::vector<TSettingsSection> Group) {
        for (auto& S : Group)
            All.push_back(std::move(S));
    };
    using G = TBoardSectionGroup;
    Add({ RecentLibraryList(), FrameRect(), ClientRect(),
        BarFlag("[Status Window]", &TReadState::StatusShown, IsStatusWindowShown),
        BarFlag("[Ribbon Window]", &TReadState::RibbonShown, IsToolbarShown) });
    Add(ViewSections());
    for (G Group :
        { G::RouterSizes, G::Clearances, G::Planes, G::ShapeRouter, G::RuleChecks, G::ViaKind, G::PlacementFirst })
        Add(BoardSettingsSections(Group));
    // Stands between two groups of placement sections, which is why placement is split into a
    // first and a last group.
    Add({ OneValue("[Place Shove Depth]", FieldAt(K::Int, [] { return &ShoveDepth; })) });
    Add(BoardSettingsSections(G::PlacementLast));
    Add(SessionSections());
    Add(SerialSections());
    for (G Group : { G::PrintPlot, G::Photoplot, G::RouterPasses })
        Add(BoardSettingsSections(Group));
    Add(MemoryMonitorSections());
    Add({ BoardsList() });
    return All;
}

std::vector<TSettingsSection> ReadOnlySections()
{
    std::vector<TSettingsSection> Out = BoardSettingsSections(TBoardSectionGroup::ReadOnly);
    using S = TSessionSettings;
    // Reads into the same member as the newer name. Its write function is empty, so it must not be
    // added to WrittenSections, where the writer calls each one.
    Out.push_back(ReadOnlyAlias("[Cursor Type]", SessionValue("[Board Cursor Type]", K::Int, &S::BoardCursorShape)));
    Out.push_back(DisplayModes("[Display Mode]", false));
    // Recognised and passed over: their value lines are skipped like any line that is not a section.
    Out.push_back(TSettingsSection { "[Smart Redraw]", [](TSettingsIn&) {}, {} });
    Out.push_back(TSettingsSection { "[Place Array Settings]", [](TSettingsIn&) {}, {} });
    return Out;
}

const std::unordered_map<std::string, TSettingsSection>& SectionsByName()
{
    // Built on the first reading and kept for the whole run. emplace does not replace an existing
    // entry, so for a name found in both lists the written section is used.
    static const auto Map = [] {
        std::unordered_map<std::string, TSettingsSection> M;
        for (auto& S : WrittenSections())
            M.emplace(S.Name, S);
        for (auto& S : ReadOnlySections())
            M.emplace(S.Name, S);
        return M;
    }();
    return Map;
}

} // namespace

void ConvertMilLength(std::int32_t& Value)
{
    Value = MilToUnits(static_cast<double>(Value));
}

void ConvertMilGrid(double& Grid)
{
    Grid = static_cast<double>(MilToUnits(Grid));
}

void ConvertMilSnapGrid(double& Grid)
{
    Grid = static_cast<double>(MilToUnits(Grid));
}

std::string BuildSettingsText()
{
    TSettingsOut Out;
    // The header comes first because the reader takes the first line as the version and never
    // looks for a section there.
    Out.Line(std::string(HeaderPrefix) + SettingsVersionText);
    for (const TSettingsSection& S : WrittenSections()) {
        Out.Line(S.Name);
        // Each section writes at least the lines its reader expects. The frame's section may
        // restore a maximised window here, so building the text is not free of side effects.
        S.Write(Out);
    }
    return Out.Text();
}

void ReadSettingsText(const std::string& Text, TMainFrame* Frame)
{
    TReadState State;
    State.Frame = Frame;
    // The previous state is kept and put back at the end, so a reading started within another one
    // does not leave the outer one without its state.
    TReadState* Outer = ReadState;
    ReadState = &State;
    TSettingsIn In(Text);
    std::string Line;
    // Only the two old versions change anything, namely the conversion from mils. Another first
    // line is not refused; the file is read as current.
    if (In.ReadLine(Line, 80))
        In.Old = Line == "DEFAULT FILE Version 1.02" || Line == "DEFAULT FILE Version 1.12";
    const auto& Sections = SectionsByName();
    // Unknown sections need no special care: their value lines are passed over until a line begins
    // with a bracket. A malformed number ends the loop, since the reader then reports its end, and
    // the sections before it stay applied.
    while (In.ReadLine(Line, 80)) {
        if (Line.empty() || Line[0] != '[')
            continue;
        // The name must match exactly, including case and blanks; a line with a trailing blank is
        // not found.
        auto Found = Sections.find(Line);
        if (Found != Sections.end())
            Found->second.Read(In);
    }
    // Covers texts without a board list and readings that failed earlier, so the frame appears in
    // these cases too, and before the error is reported.
    ShowFrameAndBars();
    if (In.Failed()) {
        SetIOResult(In.FailCode);
        CheckIOResult();
    }
    ReadState = Outer;
}

void ReadSettingsFileFrom(const std::string& Path, TMainFrame* Frame)
{
    ClearIOResult();
    // A missing file is no error. The text is then not processed at all, so this path does not
    // show the frame; the same holds when the file cannot be read.
    if (!FileExists(Path))
        return;
    std::string Text;
    // A settings file that is a pipe or a device is refused at once: the frame would wait on it forever.
    if (const int Code = ReadRegularFile(Path, Text, MaxSettingsFileSize, TOversizeFile::Cut)) {
        // Refused access keeps its own code; the other failures are reported as a read error.
        SetIOResult(Code == io_InvalidAccess ? io_InvalidAccess : io_ReadError);
        CheckIOResult();
        return;
    }
    ReadSettingsText(Text, Frame);
}

void ReadSettingsFile(TMainFrame* Frame)
{
    ReadSettingsFileFrom(GetSettingsFileName(), Frame);
}

void WriteSettingsFile()
{
    // Nothing is written without a session record, or when the user's settings say that defaults
    // are not to be saved.
    if (!SessionSettings || !SessionSettings->SaveDefaults)
        return;
    // The file records the view defaults of the board the designer last worked on.
    if (CurrentBoard)
        SessionSettings->ViewDefaults = CurrentBoard->View;
    std::string Path = GetSettingsFileName();
    std::string Text = BuildSettingsText();
    // Cleared after the text is built, so the code reported below belongs to replacing the file
    // and not to something earlier.
    ClearIOResult();
    if (!ReplaceFileContent(Path, Text)) {
        // Taken before the message is put together, so that nothing done for the message can
        // change it.
        int Code = IOResult();
        ShowErrorText("The settings were not saved to " + Path + ": " + IOErrorText(Code)
            + ". The previous settings file is unchanged.");
    }
}
