// A seeded random editing session through the frame: commands chosen from the menus, picks at points of
// the board's primitives, clicks and keys as a person gives them, with Undo, Redo, saves and reopens in
// between, and the whole board's invariants checked after every step. Faults that only sequences of
// commands bring out (a net list made a cycle by two deletes and two undos, a freed record read by the
// next save) show here with the seed and the step list that led to them.
//
// KDX_SESSION_SEED (default 1), KDX_SESSION_STEPS (steps per board, default 60) and KDX_SESSION_SECONDS (a
// time bound for each board, default 40) choose the run; KDX_SESSION_BOARD limits it to one board
// (demo, n200 or generated), KDX_SESSION_CHECKPOINT the steps between undo and redo checkpoints and
// KDX_SESSION_REOPEN those between saves and reopens (default 20 each; a checkpoint after every step finds
// the first step that breaks one). KDX_SESSION_TRACE=1 prints each step as it ends. KDX_SESSION_ALL=1 takes in
// the step kinds held out of the default run while a fault they find is open (see Held). A Restore Backup must
// give back the board as the auto-backup before it was taken, and a step that left a dialog or a pick waiting
// names what the watchdog cancelled.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "autoroute/route_run.h"
#include "edit/clipboard.h"
#include "files/auto_backup.h"
#include "files/component_library.h"
#include "files/pad_types.h"
#include "files/text_board_writer.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/netlist_export.h"
#include "resources/command_ids.h"
#include "shell/file_commands.h"
#include "shell/memory_monitor.h"
#include "tests/support/board_generator.h"
#include "tests/support/board_invariants.h"
#include "tests/support/test_support.h"
#include "ui/autoroute/route_status_dialog.h"
#include "ui/pour/polygon_commands.h"
#include "uikit/command_dispatch.h"
#include "uikit/file_name_dialog.h"
#include "uikit/progress.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The menu commands the session chooses, by their numbers in the menu scripts.
constexpr int PlaceArcByCentreCommand = 231;
constexpr int PlaceFillCommand = 234;
constexpr int PlaceTrackCommand = 248;
constexpr int PlaceViaCommand = 237;
constexpr int DeleteArcCommand = 73;
constexpr int DeleteComponentCommand = 74;
constexpr int DeleteFillCommand = 75;
constexpr int DeletePadCommand = 76;
constexpr int DeleteStringCommand = 78;
constexpr int DeleteTrackCommand = 79;
constexpr int DeleteViaCommand = 80;
constexpr int MoveArcCommand = 182;
constexpr int MoveComponentCommand = 183;
constexpr int MoveFillCommand = 186;
constexpr int MovePadCommand = 187;
constexpr int MoveStringCommand = 197;
constexpr int MoveTrackCommand = 199;
constexpr int MoveViaCommand = 200;
constexpr int BreakTrackCommand = 49;
constexpr int DragEndCommand = 184;
constexpr int SelectInsideCommand = 32;
constexpr int SelectAllCommand = 34;
constexpr int DeselectAllCommand = 45;
constexpr int ToggleComponentCommand = 522;
constexpr int ToggleTrackCommand = 527;
constexpr int ToggleViaCommand = 528;
constexpr int CutCommand = 30;
constexpr int CopyCommand = 29;
constexpr int PasteCommand = 39;
constexpr int ClearCommand = 36;
constexpr int MoveSelectionCommand = 38;
constexpr int FlipSelectionCommand = 37;
constexpr int RotateSelectionCommand = 41;
constexpr int ReRouteCommand = 253;
constexpr int SelectNetCommand = 139;
constexpr int AddTeardropsCommand = 4;
constexpr int RemoveTeardropsCommand = 261;
constexpr int FreePadsToViasCommand = 263;
constexpr int ViasToFreePadsCommand = 264;
constexpr int UngroupCommand = 174;
constexpr int PlaceStringCommand = 236;
constexpr int UndoCommand = 99;
constexpr int RedoCommand = 98;
constexpr int SaveCommand = 114;
constexpr int SaveAsCommand = 116;
constexpr int SaveCopyAsCommand = 117;
constexpr int CloseCommand = 107;
constexpr int PlacePadCommand = 235;
constexpr int PlaceOneComponentCommand = 243;
constexpr int PasteArrayCommand = 262;
constexpr int ChangeArcCommand = 50;
constexpr int ChangeTrackCommand = 64;
constexpr int AddNodesCommand = 3;
constexpr int DeleteNodesCommand = 81;
constexpr int SwapPinsCommand = 516;
constexpr int UnrouteTrackCommand = 536;
constexpr int LoadNetlistCommand = 207;
constexpr int ReannotateCommand = 251;
constexpr int RestoreBackupCommand = 273;
constexpr int RouteConnectionCommand = Cmd::AutoAutoRouteConnection;
constexpr int RouteNetCommand = Cmd::AutoAutoRouteNet;
constexpr int UnrouteConnectionCommand = Cmd::AutoUnRouteConnection;
constexpr int UnrouteNetCommand = Cmd::AutoUnRouteNet;
constexpr int OptimizeNetCommand = Cmd::NetlistOptimizeNet;
constexpr int MoveToGridCommand = Cmd::AutoMoveToGridN20Mil;
constexpr TCoord MoveToGridSpacing = 200'000;
constexpr int ShoveCommand = Cmd::AutoPlacementToolsShove;
constexpr int AlignLeftCommand = Cmd::AutoPlacementToolsAlignLeft;
constexpr int SpreadHorizontalCommand = Cmd::AutoPlacementToolsSpreadHorizontal;
constexpr int PlacePlaneCommand = Cmd::EditPlacePolygonPlane;
constexpr int RepourCommand = Cmd::EditChangeRepourPolygon;
constexpr int MovePolygonCommand = Cmd::EditMovePolygon;
constexpr int DeletePolygonCommand = Cmd::EditDeletePolygon;
constexpr int TracksToFillsCommand = Cmd::EditConvertSelectedTracksToFills;
constexpr int ManualRouteCommand = Cmd::AutoManualRoute;

// The file name field of the Save As dialog and the value field of the prompts.
constexpr int SaveAsNameField = 100;
constexpr int PromptValueField = 101;
// The change dialog's width field and its "change all matched" radio (the global edit).
constexpr int ChangeWidthField = 115;
constexpr int ChangeThisRadio = 401;
constexpr int ChangeAllMatchedRadio = 402;
// The re-annotation dialog's first order.
constexpr int ReannotateFirstMethod = 101;
// The plane dialog's net list.
constexpr int PlaneNetCombo = 172;

std::string Env(const char* Name, const std::string& Default)
{
    const char* V = std::getenv(Name);
    return V && *V ? std::string(V) : Default;
}

struct TSessionConfig {
    std::uint32_t Seed = static_cast<std::uint32_t>(std::stoul(Env("KDX_SESSION_SEED", "1")));
    int Steps = std::stoi(Env("KDX_SESSION_STEPS", "60"));
    double Seconds = std::stod(Env("KDX_SESSION_SECONDS", "40"));
    std::string Board = Env("KDX_SESSION_BOARD", "");
    bool All = Env("KDX_SESSION_ALL", "0") == "1";
    int CheckpointEvery = std::max(1, std::stoi(Env("KDX_SESSION_CHECKPOINT", "20")));
    bool Trace = Env("KDX_SESSION_TRACE", "0") == "1";
    int ReopenEvery = std::max(1, std::stoi(Env("KDX_SESSION_REOPEN", "20")));
};

// Cancels whatever modal loop a step left waiting for input that never comes: a dialog gets Cancel,
// a pick loop a right click and Esc. Its timer only turns while a loop waits. A run that is still working
// (a route with its status window, an operation with its progress meter) turns the loop too; it is left
// alone for far longer, so that how busy the machine is never decides where a step ends.
class TWatchdog : public Window {
public:
    static constexpr unsigned TickMs = 250;
    static constexpr int PatientTicks = 4;
    static constexpr int WorkingPatientTicks = 480;

    static TWatchdog* Start(HWindow Board)
    {
        auto* W = new TWatchdog(Board);
        W->Create();
        SetTimer(W->Handle(), 1, TickMs);
        return W;
    }
    // What the watchdog cancelled, for the step's line; empty when nothing stalled.
    static std::string Stop(TWatchdog*& W)
    {
        std::string What;
        if (W)
            for (const std::string& C : W->Cancelled)
                What += (What.empty() ? " (stalled: cancelled " : ", ") + C;
        if (W && IsWindow(W->Handle()))
            DestroyWindow(W->Handle());
        W = nullptr;
        return What.empty() ? What : What + ")";
    }

private:
    explicit TWatchdog(HWindow Board)
        : Window(nullptr, "session watchdog")
        , BoardWindow(Board)
    {
        Attr.Style = WS_POPUP;
        Bind(WM_TIMER, [this](Message&) {
            if (StillWorking()) {
                Ticks = 0;
                if (++WorkingTicks < WorkingPatientTicks)
                    return;
            } else if (++Ticks < PatientTicks) {
                return;
            }
            std::string What = "a pick";
            if (Dialog* D = TInputScript::RunningDialog()) {
                What = D->TemplateName();
                HWindow Button = GetDlgItem(D->Handle(), IDCANCEL);
                SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
                SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
            }
            if (Cancelled.empty() || Cancelled.back() != What)
                Cancelled.push_back(What);
            // A pick loop takes the watchdog's timer too, so it cannot be cancelled once it waits: the loop
            // that follows the cancelled one finds its way out already queued (the dialog's loop may have
            // taken the clicks the step queued).
            if (IsWindow(BoardWindow))
                for (int I = 0; I < 3; ++I) {
                    SimulateMouse(BoardWindow, WM_RBUTTONDOWN, 5, 5);
                    SimulateMouse(BoardWindow, WM_RBUTTONUP, 5, 5);
                    SimulateKey(BoardWindow, VK_ESCAPE, true);
                    SimulateKey(BoardWindow, VK_ESCAPE, false);
                }
        });
    }
    static bool StillWorking()
    {
        const Dialog* D = TInputScript::RunningDialog();
        const bool Status = RouteStatusHandle && IsRouteRunActive();
        return (Status || ProgressMeter.Active) && (!D || (Status && D->Handle() == RouteStatusHandle));
    }
    HWindow BoardWindow;
    int Ticks = 0, WorkingTicks = 0;
    std::vector<std::string> Cancelled;
};

// A route stopped part-way as a person stops it: the status window's Cancel clicked at a chosen turn of the
// run's message pump, which the run turns at fixed points of its work.
struct TRouteCancel {
    void (*Pump)() = nullptr;
    int TurnsLeft = 0;
    bool Clicked = false;
};
TRouteCancel RouteCancel;
void PumpThenCancel()
{
    if (!RouteCancel.Clicked && --RouteCancel.TurnsLeft <= 0 && RouteStatusHandle) {
        HWindow Button = GetDlgItem(RouteStatusHandle, IDCANCEL);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        RouteCancel.Clicked = true;
    }
    if (RouteCancel.Pump)
        RouteCancel.Pump();
    else
        PollAbort();
}

// The clicks of a plane's outline, queued when the plane dialog's OK has the outline entry dispatched: input
// queued while the dialog runs would go to the dialog's loop.
std::function<void()> OnOutlineEntry;
void QueueOutlineClicks(int Command)
{
    if (Command == PlacePolygonPlaneCommand && OnOutlineEntry)
        std::exchange(OnOutlineEntry, nullptr)();
}

// A point of one primitive where a pick finds it, with what it is.
struct TTarget {
    const char* Kind = "";
    TCoord X = 0, Y = 0;
    // Tracks: the other end, for drags and breaks.
    TCoord X2 = 0, Y2 = 0;
};

std::string FirstDifference(const std::string& A, const std::string& B)
{
    std::istringstream SA(A), SB(B);
    std::string LA, LB;
    for (int Line = 1;; ++Line) {
        const bool HA = static_cast<bool>(std::getline(SA, LA)), HB = static_cast<bool>(std::getline(SB, LB));
        if (!HA && !HB)
            return "no difference";
        if (!HA || !HB || LA != LB)
            return "line " + std::to_string(Line) + ":\n  expected: " + (HA ? LA : "(end)")
                + "\n  actual:   " + (HB ? LB : "(end)");
    }
}

class EditingSession : public FrameTest {
protected:
    static constexpr TCoord Pixel = 100'000;
    static constexpr int WindowWidth = 460, WindowHeight = 360;

    void SetUp() override
    {
        FrameTest::SetUp();
        SetFileDialogDirectory(Home.string());
        SessionSettings->OnlineDrc = 0;
        SessionSettings->QuestionDelete = 0;
        SessionSettings->TabPopsDialog = 0;
        SessionSettings->SnapToCentre = 0;
        SessionSettings->RotationStep = 90;
        SessionSettings->NetlistReportFile = 0;
        SessionSettings->NetlistReportDialog = 0;
        SavedPadStart = PadPlacementStart, SavedPadIncrement = PadPlacementIncrement;
        // The low-memory warning has no Cancel for the watchdog to press, so a machine short of memory
        // would stall the run: the monitor is off, as its Ignore would leave it.
        SavedMemoryMonitor = MemoryMonitor;
        MemoryMonitor.MemoryWarningOn = MemoryMonitor.ResourceWarningOn = 0;
        // The report viewer a re-annotation opens is not started.
        SetProgramStarter([](const std::string&, const std::vector<std::string>&, std::string&) { return true; });
        AddPadType("SESSION", ShapeRound, ShapeRound, ShapeRound, 600'000, 600'000, 600'000, 600'000, 600'000, 600'000,
            1, 300'000);
        CurrentPadTypeIndex = PadTypeCount;
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            // A person who chose the command goes on with it.
            if (Text.find("Confirm") != std::string::npos && (Kind == mbk_YesNo || Kind == mbk_YesNoCancel))
                return static_cast<int>(IDYES);
            return static_cast<int>(DefaultMessageBoxAnswer(Kind));
        });
        Started = std::chrono::steady_clock::now();
    }
    void TearDown() override
    {
        // The clipboard, the libraries and the pad types outlive the board; the next test starts without.
        ClearClipboard();
        CloseAllComponentLibraries();
        ClearPadTypes();
        PadPlacementStart = SavedPadStart, PadPlacementIncrement = SavedPadIncrement;
        MemoryMonitor = SavedMemoryMonitor;
        FreeSpatialIndex();
        FrameTest::TearDown();
    }

    bool OutOfTime() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count() > Config.Seconds;
    }

    // Opens FileName in a board window as File Open does, and takes its handle and size.
    bool OpenSessionFile(const fs::path& FileName)
    {
        ::OpenBoardWindow(0, FileName.string(), 0, 0, WindowWidth, WindowHeight, 0, 0, 0, 0, 0, MainFrame);
        Pump();
        if (!CurrentBoard || GetBoardTitle() != FileName.string())
            return false;
        BoardWindow = static_cast<HWindow>(GetBoardWindow());
        Rect Client;
        GetClientRect(BoardWindow, Client);
        ClientWidth = Client.Width(), ClientHeight = Client.Height();
        SetEcoLogging(false);
        SetSnapGrid(double(Pixel));
        SetBoardZoom(1.0 / double(Pixel));
        SetBoardOrigin(0, 0);
        // The grid Move To Grid chooses, a setting no Undo gives back.
        SetComponentGrid(double(MoveToGridSpacing));
        BoardFile = FileName;
        return true;
    }

    // The stored boxes this editor computes, in place of those of the program that wrote the file, so that
    // an undo that recomputes a box gives back the same board.
    static void ComputeStoredBoxes()
    {
        const auto Strings = [](TStringPrim* S) {
            for (; S; S = static_cast<TStringPrim*>(S->Next))
                UpdateStringExtents(S);
        };
        for (int L = FirstLayer; L <= LastLayer; ++L)
            Strings(GetBoardStringList(L));
        ForEachPolygon([](TPolygon* P) { UpdatePolygonExtents(P); });
        ForEachComponent([&](TComponent* C) {
            Strings(C->StringList);
            UpdateStringExtents(C->DesignatorString);
            UpdateStringExtents(C->CommentString);
            UpdateComponentExtents(C);
        });
    }

    // The board of the session as a file in the test's directory.
    bool OpenBoard(const std::string& Which)
    {
        const fs::path File = Home / ("S" + Which + ".PCB");
        if (Which == "demo")
            fs::copy_file(SourcePath("examples/demo.pcb"), File);
        else if (Which == "n200") {
            const std::string Shared = SourcePath("../shared/boards/n200-routed.pcb");
            if (!fs::exists(Shared))
                return false;
            fs::copy_file(Shared, File);
        }
        if (fs::exists(File))
            fs::permissions(File, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        else {
            // Generated without nets (the generator's nets test the file formats with odd references), with
            // the stored boxes the editor would compute, saved and opened again as any board.
            TBoardWindow* W = OpenBoardWindow(File.string(), 0, 0, WindowWidth, WindowHeight);
            (void)W;
            TBoardShape Shape;
            Shape.Components = 8, Shape.FreeTracks = 80, Shape.Nets = 0, Shape.Span = 60'000'000;
            GenerateBoard(Config.Seed, Shape);
            ComputeStoredBoxes();
            MarkBoardNamed();
            MarkBoardModified();
            Run(SaveCommand);
            Run(CloseCommand);
            if (!fs::exists(File))
                return false;
        }
        if (!OpenSessionFile(File))
            return false;
        ComputeStoredBoxes();
        return true;
    }

    template <class T>
    static void Relink(T*& Head, const std::vector<T*>& Records)
    {
        T* Before = nullptr;
        for (T* R : Records) {
            R->Prev = Before;
            if (Before)
                Before->Next = R;
            Before = R;
        }
        if (Before)
            Before->Next = nullptr;
        Head = Records.empty() ? nullptr : Records.front();
    }
    // Puts a list in the order of its records' keys, and keeps how to put it back.
    template <class T, class K>
    static void OrderList(T*& Head, K Key, std::vector<std::function<void()>>& Restore)
    {
        std::vector<T*> Old;
        for (T* R = Head; R; R = static_cast<T*>(R->Next))
            Old.push_back(R);
        std::vector<T*> Sorted = Old;
        std::stable_sort(Sorted.begin(), Sorted.end(), [&](T* A, T* B) { return Key(A) < Key(B); });
        Relink(Head, Sorted);
        Restore.push_back([&Head, Old] { Relink(Head, Old); });
    }
    static std::string PadKey(const TPad* P)
    {
        return P ? P->Designator + "@" + std::to_string(P->X) + "," + std::to_string(P->Y) : "-";
    }
    static std::string NodeKey(const TNode* N)
    {
        if (!N)
            return "-";
        return (N->Component && N->Component->DesignatorString ? N->Component->DesignatorString->Text : "") + "."
            + PadKey(N->Pad);
    }
    static std::vector<TPrimitive*> AllPrimitives()
    {
        std::vector<TPrimitive*> All;
        const auto Add = [&](TPrimitive* P) { All.push_back(P); };
        ForEachTrack(Add);
        ForEachViaAnyLayer(Add);
        ForEachPad(Add);
        ForEachFill(Add);
        ForEachArc(Add);
        ForEachString(Add);
        ForEachPolygon(Add);
        ForEachComponent([&](TComponent* C) {
            Add(C);
            ForEachPrimitiveOfComponent(C, Add, Add, Add, Add, Add, Add);
            for (TStringPrim* S : { C->DesignatorString, C->CommentString })
                if (S)
                    Add(S);
        });
        return All;
    }
    // Components, their pads, nets, nodes and connections are written by their numbers in list order, and an
    // undone delete or move puts a record back at its list's head: the snapshot takes them in an order of
    // their contents.
    static void OrderReferencedLists(std::vector<std::function<void()>>& Restore)
    {
        const auto ComponentKey = [](const TComponent* C) {
            return (C->DesignatorString ? C->DesignatorString->Text : "") + "|" + C->Pattern + "|"
                + std::to_string(C->RefX) + "," + std::to_string(C->RefY);
        };
        OrderList(CurrentBoard->ComponentList, ComponentKey, Restore);
        for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
            OrderList(C->PadList, PadKey, Restore);
        // Free pads are numbered in list order too, and an undone delete or a redone ratsnest end goes back
        // at a list's head.
        for (TPad*& Head : CurrentBoard->PadLists)
            OrderList(Head, PadKey, Restore);
        // Planes are numbered across the layers' lists in order, and a track names its plane by number.
        const auto PolygonKey = [](const TPolygon* P) {
            std::string Key = (P->Net ? P->Net->Name : "") + "|";
            for (int I = 0; I <= P->VertexCount && I < PolygonMaxVertices; ++I)
                Key += std::to_string(P->Vertices[std::size_t(I)].X) + ","
                    + std::to_string(P->Vertices[std::size_t(I)].Y) + " ";
            return Key;
        };
        for (TPolygon*& Head : CurrentBoard->PolygonLists)
            OrderList(Head, PolygonKey, Restore);
        OrderList(
            CurrentBoard->NetList, [](const TNet* N) { return N->Name; }, Restore);
        // Components stacked on one spot with one designator have equal keys: their nodes and connections
        // follow the components' order, so that list order (which a route run changes) never shows.
        std::map<const TComponent*, int> ComponentRank;
        for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
            ComponentRank.emplace(C, int(ComponentRank.size()));
        const auto RankOf = [&](const TNode* N) {
            const auto It = ComponentRank.find(N && N->Pad ? N->Pad->Component : nullptr);
            return It == ComponentRank.end() ? -1 : It->second;
        };
        for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next)) {
            OrderList(
                N->NodeList, [&](const TNode* D) { return std::make_pair(NodeKey(D), RankOf(D)); }, Restore);
            std::map<const TNode*, int> NodeRank;
            for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next))
                NodeRank.emplace(D, int(NodeRank.size()));
            const auto NodeAt = [&](const TNode* D) {
                const auto It = NodeRank.find(D);
                return It == NodeRank.end() ? -1 : It->second;
            };
            OrderList(
                N->ConnectionList,
                [&](const TConnection* C) { return std::make_pair(NodeAt(C->Node1), NodeAt(C->Node2)); }, Restore);
        }
    }

    // The text board file of the board in memory in a form where only the contents count: the view
    // (centre, zoom, current layer) put as it was opened, and the records sorted, since an undone delete
    // puts its record back at the head of its list.
    std::string Snapshot() const
    {
        const TBoardViewState Saved = CurrentBoard->View;
        const TCoord SX1 = GetBoardViewX1(), SY1 = GetBoardViewY1(), SX2 = GetBoardViewX2(), SY2 = GetBoardViewY2();
        SetBoardViewArea(0, 0, WindowWidth * Pixel, WindowHeight * Pixel);
        CurrentBoard->View.ViewCenterX = CurrentBoard->View.ViewCenterY = 0;
        CurrentBoard->View.CurrentLayer = TopLayer;
        CurrentBoard->View.Visible.fill(1);
        CurrentBoard->View.Zoom = 1.0 / double(Pixel);
        std::string Text;
        const auto Sink = [&](std::string_view Block) {
            Text.append(Block);
            return true;
        };
        std::vector<std::function<void()>> Restore;
        OrderReferencedLists(Restore);
        // The plane dialog keeps what it was last given as the designer's settings, which no Undo gives back.
        Restore.push_back([Setup = *GetPolygonSetup()] { *GetPolygonSetup() = Setup; });
        *GetPolygonSetup() = TPolygonSetup {};
        // Select commands first clear the selection without an undo record, so the marks are left out.
        for (TPrimitive* P : AllPrimitives()) {
            Restore.push_back([P, Status = P->Status] { P->Status = Status; });
            DeselectPrimitive(P);
        }
        WriteTextBoard(Sink, "snapshot");
        for (auto It = Restore.rbegin(); It != Restore.rend(); ++It)
            (*It)();
        CurrentBoard->View = Saved;
        SetBoardViewArea(SX1, SY1, SX2, SY2);
        // A record begins at its keyword line (FT, CP, COMP ...).
        std::vector<std::string> Records(1);
        std::istringstream In(Text);
        for (std::string Line; std::getline(In, Line);) {
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            const bool Keyword = !Line.empty() && Line.size() <= 12
                && std::all_of(Line.begin(), Line.end(), [](char C) { return C >= 'A' && C <= 'Z'; });
            if (Keyword)
                Records.emplace_back();
            Records.back() += Line + '\n';
        }
        std::sort(Records.begin() + 1, Records.end());
        std::string All;
        for (const std::string& R : Records)
            All += R;
        return All;
    }

    // The board as a reader gives it back: every free via comes in marked placed, the router's too.
    std::string SnapshotAsRead() const
    {
        std::vector<std::pair<TVia*, std::uint8_t>> Marks;
        ForEachViaAnyLayer([&](TVia* V) {
            if (!V->Component) {
                Marks.emplace_back(V, V->PlacedMark);
                V->PlacedMark = 1;
            }
        });
        const std::string Text = Snapshot();
        for (const auto& [V, Mark] : Marks)
            V->PlacedMark = Mark;
        return Text;
    }

    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }

    // Centres the window on (X, Y), the corner on the snap grid so that clicks land on known points.
    void Aim(TCoord X, TCoord Y)
    {
        LowX = (X / Pixel - ClientWidth / 2) * Pixel;
        LowY = (Y / Pixel - ClientHeight / 2) * Pixel;
        SetBoardViewArea(LowX, LowY, LowX + ClientWidth * Pixel, LowY + ClientHeight * Pixel);
    }
    int PX(TCoord X) const { return static_cast<int>((X - LowX) / Pixel); }
    int PY(TCoord Y) const { return ClientHeight - static_cast<int>((Y - LowY) / Pixel); }
    void MoveTo(TCoord X, TCoord Y) const { SimulateMouse(BoardWindow, WM_MOUSEMOVE, PX(X), PY(Y)); }
    void Click(TCoord X, TCoord Y) const
    {
        MoveTo(X, Y);
        SimulateMouse(BoardWindow, WM_LBUTTONDOWN, PX(X), PY(Y));
        SimulateMouse(BoardWindow, WM_LBUTTONUP, PX(X), PY(Y));
    }
    void RightClick() const
    {
        SimulateMouse(BoardWindow, WM_RBUTTONDOWN, 5, 5);
        SimulateMouse(BoardWindow, WM_RBUTTONUP, 5, 5);
    }

    // A random value in [Low, High].
    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng); }
    bool Chance(int Percent) { return Int(1, 100) <= Percent; }
    // An offset of whole pixels that keeps a point of the centred window inside it.
    TCoord Offset(int MaxPixels) { return TCoord(Int(-MaxPixels, MaxPixels)) * Pixel; }

    // Every primitive of the board (free and owned) with a point where a pick finds it.
    static std::vector<TTarget> Targets(const char* Kind)
    {
        std::vector<TTarget> All;
        const std::string K = Kind;
        if (K == "track") {
            ForEachTrack([&](TTrack* T) { All.push_back({ Kind, T->X1, T->Y1, T->X2, T->Y2 }); });
        } else if (K == "via") {
            ForEachViaAnyLayer([&](TVia* V) { All.push_back({ Kind, V->X, V->Y }); });
        } else if (K == "node") {
            ForEachNet([&](TNet* N) {
                for (TNode* D = N->NodeList; D; D = static_cast<TNode*>(D->Next))
                    if (D->Pad && !IsPadVirtual(D->Pad))
                        All.push_back({ Kind, D->Pad->X, D->Pad->Y });
            });
        } else if (K == "pad") {
            ForEachPad([&](TPad* P) { All.push_back({ Kind, P->X, P->Y }); });
        } else if (K == "fill") {
            ForEachFill([&](TFill* F) { All.push_back({ Kind, (F->X1 + F->X2) / 2, (F->Y1 + F->Y2) / 2 }); });
        } else if (K == "arc") {
            ForEachArc([&](TArc* A) { All.push_back({ Kind, A->StartX, A->StartY }); });
        } else if (K == "string") {
            ForEachString([&](TStringPrim* S) { All.push_back({ Kind, (S->X1 + S->X2) / 2, (S->Y1 + S->Y2) / 2 }); });
        } else if (K == "component") {
            ForEachComponent([&](TComponent* C) {
                if (C->PadList)
                    All.push_back({ Kind, C->PadList->X, C->PadList->Y });
            });
        } else if (K == "polygon") {
            // Halfway along the first edge of the outline, where a pick finds the plane.
            ForEachPolygon([&](TPolygon* P) {
                if (P->VertexCount >= 2 && !P->VertexArcs[1])
                    All.push_back(
                        { Kind, (P->Vertices[0].X + P->Vertices[1].X) / 2, (P->Vertices[0].Y + P->Vertices[1].Y) / 2 });
            });
        } else if (K == "unrouted connection") {
            // The ends of a ratsnest line a pick finds: shown and not routed.
            ForEachNet([&](TNet* N) {
                for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
                    if (IsConnectionShown(C) && !IsConnectionRouted(C) && C->Node1 && C->Node2 && C->Node1->Pad
                        && C->Node2->Pad)
                        All.push_back({ Kind, C->Node1->Pad->X, C->Node1->Pad->Y, C->Node2->Pad->X, C->Node2->Pad->Y });
            });
        } else if (K == "connection") {
            // Halfway along a ratsnest line between two pads.
            ForEachNet([&](TNet* N) {
                for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
                    if (C->Node1 && C->Node2 && C->Node1->Pad && C->Node2->Pad)
                        All.push_back({ Kind, (C->Node1->Pad->X + C->Node2->Pad->X) / 2,
                            (C->Node1->Pad->Y + C->Node2->Pad->Y) / 2 });
            });
        }
        return All;
    }
    // A point on a random primitive of the kind, or anywhere on the board when there is none.
    TTarget Pick(const char* Kind)
    {
        std::vector<TTarget> All = Targets(Kind);
        if (All.empty()) {
            TTarget Any;
            Any.Kind = "nothing";
            std::vector<TTarget> Tracks = Targets("track");
            if (!Tracks.empty())
                Any = Tracks[static_cast<std::size_t>(Int(0, int(Tracks.size()) - 1))];
            else
                Any.X = Any.Y = 20'000'000;
            return Any;
        }
        return All[static_cast<std::size_t>(Int(0, int(All.size()) - 1))];
    }
    static std::string At(TCoord X, TCoord Y) { return "(" + std::to_string(X) + ", " + std::to_string(Y) + ")"; }

    // Runs the step's command with its input queued behind it, the watchdog cancelling what waits on.
    std::string Drive(int Command, const std::function<void()>& Input)
    {
        if (Config.Trace)
            std::fprintf(stderr, "  command %d\n", Command);
        TWatchdog* Dog = TWatchdog::Start(BoardWindow);
        if (Command)
            PostCommand(Command);
        Input();
        // A pick loop takes every message, the watchdog's timer too, so a command that wants one more pick
        // than the step gave (a move that became a drag of attached ends) gets right clicks to end on; on the
        // idle board they do nothing.
        for (int I = 0; I < 3; ++I)
            RightClick();
        Pump();
        return TWatchdog::Stop(Dog);
    }

    // One step of each kind; each answers what it did.
    std::string PlaceTrack()
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        const TCoord X1 = T.X + Offset(30), Y1 = T.Y + Offset(30);
        const TCoord X2 = X1 + Offset(80), Y2 = Chance(50) ? Y1 : Y1 + Offset(80);
        const TCoord X3 = X2 + Offset(40), Y3 = Y2;
        const std::string Stall = Drive(PlaceTrackCommand, [&] {
            Click(X1, Y1);
            Click(X2, Y2);
            Click(X3, Y3);
            RightClick();
            RightClick();
        });
        return "place track " + At(X1, Y1) + " " + At(X2, Y2) + " " + At(X3, Y3) + Stall;
    }
    std::string PlaceVia()
    {
        const TTarget T = Pick("via");
        Aim(T.X, T.Y);
        const TCoord X = T.X + Offset(60), Y = T.Y + Offset(60);
        const std::string Stall = Drive(PlaceViaCommand, [&] {
            Click(X, Y);
            RightClick();
        });
        return "place via " + At(X, Y) + Stall;
    }
    std::string PlaceFill()
    {
        const TTarget T = Pick("fill");
        Aim(T.X, T.Y);
        const TCoord X1 = T.X + Offset(60), Y1 = T.Y + Offset(60);
        const TCoord X2 = X1 + Offset(40), Y2 = Y1 + Offset(40);
        const std::string Stall = Drive(PlaceFillCommand, [&] {
            Click(X1, Y1);
            Click(X2, Y2);
            RightClick();
        });
        return "place fill " + At(X1, Y1) + " " + At(X2, Y2) + Stall;
    }
    std::string PlaceArc()
    {
        const TTarget T = Pick("arc");
        Aim(T.X, T.Y);
        const TCoord CX = T.X + Offset(40), CY = T.Y + Offset(40);
        const TCoord R = TCoord(Int(5, 60)) * Pixel;
        const TCoord EX = CX + Offset(60), EY = CY + Offset(60);
        const std::string Stall = Drive(PlaceArcByCentreCommand, [&] {
            Click(CX, CY);
            Click(CX + R, CY);
            Click(EX, EY);
            RightClick();
        });
        return "place arc centre " + At(CX, CY) + " radius " + std::to_string(R) + " end " + At(EX, EY) + Stall;
    }
    std::string PickAndMove(const char* Kind, int Command)
    {
        const TTarget T = Pick(Kind);
        Aim(T.X, T.Y);
        const TCoord DX = Offset(60), DY = Offset(60);
        const std::string Stall = Drive(Command, [&] {
            Click(T.X, T.Y);
            Click(T.X + DX, T.Y + DY);
            RightClick();
        });
        return std::string("move ") + Kind + " at " + At(T.X, T.Y) + " by " + At(DX, DY) + Stall;
    }
    std::string PickAndDelete(const char* Kind, int Command, const char* Verb = "delete ")
    {
        const TTarget T = Pick(Kind);
        Aim(T.X, T.Y);
        const std::string Stall = Drive(Command, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        return Verb + std::string(Kind) + " at " + At(T.X, T.Y) + Stall;
    }
    std::string DragEnd()
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        const TCoord NX = T.X + Offset(50), NY = T.Y + Offset(50);
        const std::string Stall = Drive(DragEndCommand, [&] {
            Click(T.X, T.Y);
            Click(NX, NY);
            RightClick();
        });
        return "drag end " + At(T.X, T.Y) + " to " + At(NX, NY) + Stall;
    }
    std::string BreakTrack()
    {
        const TTarget T = Pick("track");
        const TCoord MX = (T.X + T.X2) / 2, MY = (T.Y + T.Y2) / 2;
        Aim(MX, MY);
        const TCoord NX = MX + Offset(40), NY = MY + Offset(40);
        const std::string Stall = Drive(BreakTrackCommand, [&] {
            Click(MX, MY);
            Click(NX, NY);
            RightClick();
        });
        return "break track at " + At(MX, MY) + " to " + At(NX, NY) + Stall;
    }
    std::string SelectInside()
    {
        const TTarget T = Pick(Chance(50) ? "track" : "component");
        Aim(T.X, T.Y);
        const TCoord X1 = T.X - TCoord(Int(5, 100)) * Pixel, Y1 = T.Y - TCoord(Int(5, 100)) * Pixel;
        const TCoord X2 = T.X + TCoord(Int(5, 100)) * Pixel, Y2 = T.Y + TCoord(Int(5, 100)) * Pixel;
        const std::string Stall = Drive(SelectInsideCommand, [&] {
            Click(X1, Y1);
            Click(X2, Y2);
        });
        return "select inside " + At(X1, Y1) + " " + At(X2, Y2) + Stall;
    }
    std::string Toggle(const char* Kind, int Command)
    {
        const TTarget T = Pick(std::string(Kind) == "net" ? "track" : Kind);
        Aim(T.X, T.Y);
        const std::string Stall = Drive(Command, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        return std::string("toggle ") + Kind + " at " + At(T.X, T.Y) + Stall;
    }
    std::string WithReferencePoint(const char* Name, int Command)
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        const std::string Stall = Drive(Command, [&] { Click(T.X, T.Y); });
        return std::string(Name) + " at " + At(T.X, T.Y) + Stall;
    }
    std::string Paste()
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        const TCoord X = T.X + Offset(60), Y = T.Y + Offset(60);
        const std::string Stall = Drive(PasteCommand, [&] {
            MoveTo(X, Y);
            Click(X, Y);
        });
        return "paste at " + At(X, Y) + Stall;
    }
    std::string MoveSelection()
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        const TCoord DX = Offset(60), DY = Offset(60);
        const std::string Stall = Drive(MoveSelectionCommand, [&] {
            Click(T.X, T.Y);
            Click(T.X + DX, T.Y + DY);
        });
        return "move selection from " + At(T.X, T.Y) + " by " + At(DX, DY) + Stall;
    }
    std::string Plain(const char* Name, int Command)
    {
        return Name + Drive(Command, [] {});
    }
    std::string SaveUnder(const char* Name, int Command)
    {
        const std::string File = std::string("SAS") + std::to_string(Int(1, 3));
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SAVE_PCB_FILE_AS");
        Script->Type(SaveAsNameField, File);
        Script->Click(IDOK);
        const std::string Stall = Drive(Command, [] {});
        TInputScript::Stop(Script);
        if (Command == SaveAsCommand)
            BoardFile = GetBoardTitle();
        // Save As and Save Copy As empty both journals: the board as saved is where Undo now stops.
        JournalEmptied = true;
        return std::string(Name) + " " + File + Stall;
    }

    std::string RotateSelection(const char* Angle)
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("ENTER_UNIT");
        Script->Type(PromptValueField, Angle);
        // OK, then the centre of the turn: the click waits in the queue for the pick after the box.
        Script->Do([this, T](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            Click(T.X, T.Y);
        });
        const std::string Stall = Drive(RotateSelectionCommand, [] {});
        TInputScript::Stop(Script);
        return std::string("rotate selection by ") + Angle + " about " + At(T.X, T.Y) + Stall;
    }
    std::string ReRoute()
    {
        const TTarget T = Pick("track");
        const TCoord MX = (T.X + T.X2) / 2, MY = (T.Y + T.Y2) / 2;
        Aim(MX, MY);
        const TCoord CX = MX + Offset(40), CY = MY + Offset(40);
        const std::string Stall = Drive(ReRouteCommand, [&] {
            Click(MX, MY);
            Click(CX, CY);
            RightClick();
            RightClick();
        });
        return "re-route track at " + At(MX, MY) + " by a corner at " + At(CX, CY) + Stall;
    }
    std::string PlaceString()
    {
        const TTarget T = Pick("string");
        Aim(T.X, T.Y);
        const TCoord X = T.X + Offset(60), Y = T.Y + Offset(60);
        const std::string Text = "S" + std::to_string(Int(1, 99));
        TInputScript* Script = TInputScript::Start();
        WaitForAnyPrompt(Script);
        Script->Type(PromptValueField, Text);
        Script->Do([this, X, Y](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            Click(X, Y);
        });
        WaitForAnyPrompt(Script);
        Script->Click(IDCANCEL);
        const std::string Stall = Drive(PlaceStringCommand, [] {});
        TInputScript::Stop(Script);
        return "place string " + Text + " at " + At(X, Y) + Stall;
    }

    std::string Ungroup()
    {
        const TTarget T = Pick("component");
        Aim(T.X, T.Y);
        const std::string Stall = Drive(UngroupCommand, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        return "ungroup at " + At(T.X, T.Y) + Stall;
    }
    std::string PlacePad()
    {
        const TTarget T = Pick("pad");
        Aim(T.X, T.Y);
        const TCoord X1 = T.X + Offset(60), Y1 = T.Y + Offset(60), X2 = T.X + Offset(60), Y2 = T.Y + Offset(60);
        const std::string Stall = Drive(PlacePadCommand, [&] {
            Click(X1, Y1);
            Click(X2, Y2);
            RightClick();
        });
        return "place pads " + At(X1, Y1) + " " + At(X2, Y2) + Stall;
    }
    // One copy of the session's library pattern, named and placed as the prompts ask.
    std::string PlaceComponent()
    {
        const TTarget T = Pick("component");
        Aim(T.X, T.Y);
        const TCoord X = T.X + Offset(60), Y = T.Y + Offset(60);
        const std::string Designator = "Q" + std::to_string(Int(1, 99));
        TInputScript* Script = TInputScript::Start();
        WaitForAnyPrompt(Script);
        Script->Type(PromptValueField, LibraryPattern);
        Script->Click(IDOK);
        WaitForAnyPrompt(Script);
        Script->Type(PromptValueField, Designator);
        Script->Click(IDOK);
        WaitForAnyPrompt(Script);
        Script->Do([this, X, Y](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            Click(X, Y);
        });
        // A further copy: none.
        WaitForAnyPrompt(Script);
        Script->Click(IDCANCEL);
        const std::string Stall = Drive(PlaceOneComponentCommand, [] {});
        TInputScript::Stop(Script);
        return "place component " + Designator + " at " + At(X, Y) + Stall;
    }
    // A text prompt, in its upper-case or its mixed-case form.
    static void WaitForAnyPrompt(TInputScript* Script)
    {
        Script->Then([Script] {
            Dialog* D = TInputScript::RunningDialog();
            if (!D || !D->IsRunning() || D->TemplateName().rfind("ENTER_", 0) != 0)
                return false;
            Script->Target = D->Handle();
            return true;
        });
    }
    // The clipboard in copies along a line or around a centre, as the array settings give them.
    std::string PasteArray()
    {
        const TTarget T = Pick("track");
        Aim(T.X, T.Y);
        // Two copies at most: an array of the whole routed board costs a minute under the sanitizers.
        SessionSettings->ArrayCount = static_cast<std::int16_t>(Int(1, 2));
        SessionSettings->ArrayCircular = Chance(30) ? 1 : 0;
        SessionSettings->ArrayAngle = std::vector<double> { 30, 45, 90, 120 }[static_cast<std::size_t>(Int(0, 3))];
        SessionSettings->ArrayXSpacing = double(Offset(40));
        SessionSettings->ArrayYSpacing = double(Offset(40));
        const TCoord CX = T.X + Offset(40), CY = T.Y + Offset(40), X = T.X + Offset(60), Y = T.Y + Offset(60);
        const bool Circular = SessionSettings->ArrayCircular != 0;
        const std::string Stall = Drive(PasteArrayCommand, [&] {
            if (Circular)
                Click(CX, CY);
            Click(X, Y);
        });
        std::ostringstream O;
        O << "paste array of " << SessionSettings->ArrayCount << (Circular ? " by " : " spaced ")
          << (Circular ? SessionSettings->ArrayAngle : SessionSettings->ArrayXSpacing);
        if (!Circular)
            O << "," << SessionSettings->ArrayYSpacing;
        O << " at " << (Circular ? At(CX, CY) + " " : "") << At(X, Y);
        return O.str() + Stall;
    }
    // A track's or an arc's width in the change dialog; with Global every one matched by it changes too.
    std::string Change(const char* Kind, int Command, const char* Template, bool Global)
    {
        const TTarget T = Pick(Kind);
        Aim(T.X, T.Y);
        const std::string Width = std::to_string(Int(4, 40)) + "MIL";
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor(Template);
        Script->Type(ChangeWidthField, Width);
        // The dialog's loop takes the input queued before it: the pick loop after it gets its right click then.
        Script->Do([this, Global](HWindow D) {
            if (Global)
                CheckRadioButton(D, ChangeThisRadio, ChangeAllMatchedRadio, ChangeAllMatchedRadio);
            SendMessage(D, WM_COMMAND, IDOK);
            RightClick();
        });
        const std::string Stall = Drive(Command, [&] { Click(T.X, T.Y); });
        TInputScript::Stop(Script);
        return std::string(Global ? "global edit of " : "change ") + Kind + " at " + At(T.X, T.Y) + " to width " + Width
            + Stall;
    }
    std::string AddNode()
    {
        const TTarget T = Pick("pad");
        Aim(T.X, T.Y);
        std::vector<std::string> Nets;
        ForEachNet([&](TNet* N) { Nets.push_back(N->Name); });
        if (Nets.empty())
            return "add node: no net";
        const std::string Net = Nets[static_cast<std::size_t>(Int(0, int(Nets.size()) - 1))];
        TInputScript* Script = TInputScript::Start();
        WaitForAnyPrompt(Script);
        Script->Type(PromptValueField, Net);
        Script->Do([this, T](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            Click(T.X, T.Y);
            RightClick();
        });
        WaitForAnyPrompt(Script);
        Script->Click(IDCANCEL);
        const std::string Stall = Drive(AddNodesCommand, [] {});
        TInputScript::Stop(Script);
        return "add node at " + At(T.X, T.Y) + " to " + Net + Stall;
    }
    std::string SwapPins()
    {
        TTarget A = Pick("component");
        TTarget B = A;
        ForEachComponent([&](TComponent* C) {
            if (C->PadList && C->PadList->X == A.X && C->PadList->Y == A.Y && C->PadList->Next) {
                const auto* Other = static_cast<const TPad*>(C->PadList->Next);
                B.X = Other->X, B.Y = Other->Y;
            }
        });
        Aim(A.X, A.Y);
        const std::string Stall = Drive(SwapPinsCommand, [&] {
            Click(A.X, A.Y);
            Click(B.X, B.Y);
            RightClick();
        });
        return "swap pins " + At(A.X, A.Y) + " and " + At(B.X, B.Y) + Stall;
    }
    // The router on one connection picked by its ratsnest line, or on the net of a picked pad.
    std::string RouteConnection()
    {
        const TTarget T = Pick("connection");
        Aim(T.X, T.Y);
        const std::string Stall = Drive(RouteConnectionCommand, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        return "route connection at " + At(T.X, T.Y) + Stall;
    }
    // Manual Route: an unrouted connection picked on its line near the end it is drawn from, a few clicks
    // toward the other end, then a click on the target pad, Esc or the completion key.
    std::string ManualRoute()
    {
        const std::vector<TTarget> Lines = Targets("unrouted connection");
        if (Lines.empty())
            return "manual route: no unrouted connection";
        TTarget T = Lines[static_cast<std::size_t>(Int(0, int(Lines.size()) - 1))];
        if (Chance(50)) {
            std::swap(T.X, T.X2);
            std::swap(T.Y, T.Y2);
        }
        const auto Along = [&](double F, TCoord& X, TCoord& Y) {
            X = T.X + static_cast<TCoord>(F * double(T.X2 - T.X));
            Y = T.Y + static_cast<TCoord>(F * double(T.Y2 - T.Y));
        };
        TCoord PickX = 0, PickY = 0;
        Along(0.25, PickX, PickY);
        // The whole line in the window where it fits, else its start.
        const bool Fits = std::llabs(std::int64_t(T.X2) - T.X) < (ClientWidth - 20) * Pixel
            && std::llabs(std::int64_t(T.Y2) - T.Y) < (ClientHeight - 20) * Pixel;
        if (Fits)
            Aim((T.X + T.X2) / 2, (T.Y + T.Y2) / 2);
        else
            Aim(PickX, PickY);
        const auto Inside = [this](TCoord& X, TCoord& Y) {
            X = std::clamp(X, LowX + 5 * Pixel, LowX + (ClientWidth - 5) * Pixel);
            Y = std::clamp(Y, LowY + 5 * Pixel, LowY + (ClientHeight - 5) * Pixel);
        };
        const int Legs = Int(1, 3);
        std::vector<std::pair<TCoord, TCoord>> Points;
        for (int I = 1; I <= Legs; ++I) {
            TCoord X = 0, Y = 0;
            Along(double(I) / (Legs + 1), X, Y);
            X += Offset(15), Y += Offset(15);
            Inside(X, Y);
            Points.emplace_back(X, Y);
        }
        enum { OnTarget, Esc, Completion };
        const int End = Fits ? Int(OnTarget, Completion) : Int(Esc, Completion);
        // A click lays one leg, to the corner the placement mode makes of it: a person who ends on the target
        // clicks it again when the first click stopped at the corner.
        std::vector<std::pair<TCoord, TCoord>> Clicks = Points;
        if (End == OnTarget) {
            TTrackCorner K;
            K.StartX = T.X, K.StartY = T.Y;
            for (const auto& [X, Y] : Points) {
                ComputeTrackCornerAt(SessionSettings->PlaceTrackMode, X, Y, K);
                K.StartX = K.CornerX, K.StartY = K.CornerY;
            }
            const TCoord TX = T.X2 / Pixel * Pixel, TY = T.Y2 / Pixel * Pixel;
            ComputeTrackCornerAt(SessionSettings->PlaceTrackMode, TX, TY, K);
            Clicks.emplace_back(TX, TY);
            if (K.CornerX != TX || K.CornerY != TY)
                Clicks.emplace_back(TX, TY);
        }
        const std::string Stall = Drive(ManualRouteCommand, [&] {
            Click(PickX, PickY);
            for (const auto& [X, Y] : Clicks)
                Click(X, Y);
            const int Key = End == Esc ? VK_ESCAPE : End == Completion ? 'C' : 0;
            if (Key) {
                SimulateKey(BoardWindow, Key, true);
                SimulateKey(BoardWindow, Key, false);
            }
        });
        std::string What = "manual route from " + At(PickX, PickY) + " by";
        for (const auto& [X, Y] : Points)
            What += " " + At(X, Y);
        return What
            + (End == OnTarget   ? " onto the target " + At(T.X2, T.Y2)
                    : End == Esc ? ", Esc"
                                 : ", completion key")
            + Stall;
    }
    std::string RouteNet()
    {
        const TTarget T = Pick("node");
        Aim(T.X, T.Y);
        const std::string Stall = Drive(RouteNetCommand, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        return "route net at " + At(T.X, T.Y) + Stall;
    }
    std::string RouteNetCancelled()
    {
        const TTarget T = Pick("node");
        Aim(T.X, T.Y);
        const int Turns = Int(1, 1 << Int(1, 9));
        RouteCancel = { RouterHooks.PumpMessages, Turns, false };
        RouterHooks.PumpMessages = PumpThenCancel;
        const std::string Stall = Drive(RouteNetCommand, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        RouterHooks.PumpMessages = RouteCancel.Pump;
        const bool Clicked = std::exchange(RouteCancel, {}).Clicked;
        return "route net at " + At(T.X, T.Y) + (Clicked ? " cancelled" : " (done before the cancel)") + " at turn "
            + std::to_string(Turns) + Stall;
    }
    std::string OptimizeNet()
    {
        std::vector<std::string> Nets;
        ForEachNet([&](TNet* N) { Nets.push_back(N->Name); });
        if (Nets.empty())
            return "optimize net: no net";
        const std::string Net = Nets[static_cast<std::size_t>(Int(0, int(Nets.size()) - 1))];
        TInputScript* Script = TInputScript::Start();
        WaitForAnyPrompt(Script);
        Script->Type(PromptValueField, Net);
        Script->Click(IDOK);
        const std::string Stall = Drive(OptimizeNetCommand, [] {});
        TInputScript::Stop(Script);
        return "optimize net " + Net + Stall;
    }
    // Shove and Align Left take a component by a click; Align works on the selection.
    std::string PickComponent(const char* Name, int Command)
    {
        const TTarget T = Pick("component");
        Aim(T.X, T.Y);
        const std::string Stall = Drive(Command, [&] {
            Click(T.X, T.Y);
            RightClick();
        });
        return std::string(Name) + " at " + At(T.X, T.Y) + Stall;
    }
    // A small square plane near a pad, on the net the dialog's list offers at a random place.
    std::string PlacePlane()
    {
        const TTarget T = Pick("pad");
        Aim(T.X, T.Y);
        const TCoord X1 = T.X + Offset(40), Y1 = T.Y + Offset(40);
        const TCoord Side = TCoord(Int(4, 20)) * Pixel;
        const int Net = Int(0, 3);
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_BACKPLANE");
        Script->Do([Net](HWindow D) {
            const auto Count = static_cast<int>(SendDlgItemMessage(D, PlaneNetCombo, CB_GETCOUNT, 0));
            if (Count > 0)
                SendDlgItemMessage(D, PlaneNetCombo, CB_SETCURSEL, std::min(Net, Count - 1));
        });
        Script->Click(IDOK);
        OnOutlineEntry = [this, X1, Y1, Side] {
            Click(X1, Y1);
            Click(X1 + Side, Y1);
            Click(X1 + Side, Y1 + Side);
            Click(X1, Y1 + Side);
            RightClick();
        };
        SetDispatchObserver(QueueOutlineClicks);
        const std::string Stall = Drive(PlacePlaneCommand, [] {});
        SetDispatchObserver(nullptr);
        OnOutlineEntry = nullptr;
        TInputScript::Stop(Script);
        return "place plane " + At(X1, Y1) + " side " + std::to_string(Side) + " net choice " + std::to_string(Net)
            + Stall;
    }
    // Repour a picked plane with the options it has; the dialog's loop takes the queued right click.
    std::string Repour()
    {
        if (Targets("polygon").empty())
            return "repour: no plane";
        const TTarget T = Pick("polygon");
        Aim(T.X, T.Y);
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_BACKPLANE");
        Script->Do([this](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            RightClick();
        });
        const std::string Stall = Drive(RepourCommand, [&] { Click(T.X, T.Y); });
        TInputScript::Stop(Script);
        return "repour plane at " + At(T.X, T.Y) + Stall;
    }
    // A picked plane moved by the cursor, sometimes turned with Space, and repoured where Enter leaves it.
    std::string MovePlane()
    {
        if (Targets("polygon").empty())
            return "move plane: no plane";
        const TTarget T = Pick("polygon");
        Aim(T.X, T.Y);
        const TCoord DX = Offset(40), DY = Offset(40);
        const bool Turn = Chance(30);
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_BACKPLANE");
        Script->Do([this](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            RightClick();
        });
        const std::string Stall = Drive(MovePolygonCommand, [&] {
            Click(T.X, T.Y);
            MoveTo(T.X + DX, T.Y + DY);
            if (Turn) {
                SimulateKey(BoardWindow, VK_SPACE, true);
                SimulateKey(BoardWindow, VK_SPACE, false);
            }
            SimulateKey(BoardWindow, VK_RETURN, true);
            SimulateKey(BoardWindow, VK_RETURN, false);
        });
        TInputScript::Stop(Script);
        return "move plane at " + At(T.X, T.Y) + " by " + At(DX, DY) + (Turn ? " turned" : "") + Stall;
    }

    // The board's own netlist, written when the session began, loaded back over the edited board.
    std::string LoadNetlist()
    {
        TInputScript* Script = TInputScript::Start();
        WaitForAnyFileDialog(Script);
        Script->Type(SaveAsNameField, NetlistFile.string());
        Script->Click(IDOK);
        Script->WaitFor("SETUP_NETLIST_LOAD");
        Script->Click(IDOK);
        const std::string Stall = Drive(LoadNetlistCommand, [] {});
        TInputScript::Stop(Script);
        // A load empties both journals (their groups would name the replaced nets): Undo now stops here.
        JournalEmptied = JournalEmptied || (IsUndoListEmpty() && IsRedoListEmpty());
        return "load netlist" + Stall;
    }
    static void WaitForAnyFileDialog(TInputScript* Script)
    {
        Script->Then([Script] {
            Dialog* D = TInputScript::RunningDialog();
            if (!D || !D->IsRunning() || D->TemplateName().find("FILE") == std::string::npos)
                return false;
            Script->Target = D->Handle();
            return true;
        });
    }
    std::string Reannotate()
    {
        const int Method = Int(0, 4);
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(SaveAsNameField, (Home / "SESSION.WAS").string());
        Script->Click(IDOK);
        Script->WaitFor("SETUP_ANNOTATE");
        Script->Click(ReannotateFirstMethod + Method);
        Script->Click(IDOK);
        const std::string Stall = Drive(ReannotateCommand, [] {});
        TInputScript::Stop(Script);
        return "re-annotate by order " + std::to_string(Method + 1) + Stall;
    }
    // The backup timer's write, and Restore Backup, which must give back the board as the backup had it.
    std::string AutoBackup()
    {
        if (!WriteAutoBackup())
            return "auto backup (failed)";
        Backups[GetBoardTitle()].push_back(SnapshotAsRead());
        return "auto backup";
    }
    std::string RestoreBackup()
    {
        const bool Exists = !NewestAutoBackup(GetBoardTitle()).empty();
        const std::string Stall = Drive(RestoreBackupCommand, [] {});
        if (!Exists)
            return "restore backup (none)" + Stall;
        JournalEmptied = true;
        BackupRestored = true;
        return "restore backup" + Stall;
    }
    // Backups written within one second are told apart by no date: the board restored is one of them.
    bool RestoredABackup()
    {
        const std::string Now = Snapshot();
        const std::vector<std::string>& Written = Backups[GetBoardTitle()];
        if (Written.empty() || std::find(Written.begin(), Written.end(), Now) != Written.end())
            return true;
        return Same(Written.back(), "restore backup");
    }

    // The weight of a step kind left out of the default run while a fault it finds is open (KDX_SESSION_ALL
    // runs them all). No step kind is held while none uses it.
    int Held(int Weight) const { return Config.All ? Weight : 0; }

    // One random step.
    std::string Step()
    {
        struct TKind {
            int Weight;
            std::function<std::string()> Run;
        };
        const std::vector<TKind> Kinds = {
            { 6, [this] { return PlaceTrack(); } },
            { 3, [this] { return PlaceVia(); } },
            { 2, [this] { return PlaceFill(); } },
            { 2, [this] { return PlaceArc(); } },
            { 3, [this] { return PickAndDelete("track", DeleteTrackCommand); } },
            { 2, [this] { return PickAndDelete("via", DeleteViaCommand); } },
            { 1, [this] { return PickAndDelete("pad", DeletePadCommand); } },
            { 1, [this] { return PickAndDelete("fill", DeleteFillCommand); } },
            { 1, [this] { return PickAndDelete("arc", DeleteArcCommand); } },
            { 1, [this] { return PickAndDelete("string", DeleteStringCommand); } },
            { 2, [this] { return PickAndDelete("component", DeleteComponentCommand); } },
            { 3, [this] { return PickAndMove("track", MoveTrackCommand); } },
            { 2, [this] { return PickAndMove("via", MoveViaCommand); } },
            { 1, [this] { return PickAndMove("pad", MovePadCommand); } },
            { 1, [this] { return PickAndMove("fill", MoveFillCommand); } },
            { 1, [this] { return PickAndMove("arc", MoveArcCommand); } },
            { 1, [this] { return PickAndMove("string", MoveStringCommand); } },
            { 2, [this] { return PickAndMove("component", MoveComponentCommand); } },
            { 2, [this] { return DragEnd(); } },
            { 2, [this] { return BreakTrack(); } },
            { 2, [this] { return SelectInside(); } },
            { 1, [this] { return Plain("select all", SelectAllCommand); } },
            { 2, [this] { return Plain("deselect all", DeselectAllCommand); } },
            { 1, [this] { return Toggle("track", ToggleTrackCommand); } },
            { 1, [this] { return Toggle("via", ToggleViaCommand); } },
            { 1, [this] { return Toggle("component", ToggleComponentCommand); } },
            { 2, [this] { return WithReferencePoint("copy", CopyCommand); } },
            { 1, [this] { return WithReferencePoint("cut", CutCommand); } },
            { 2, [this] { return Paste(); } },
            { 1, [this] { return Plain("clear", ClearCommand); } },
            { 1, [this] { return Plain("flip selection", FlipSelectionCommand); } },
            { 1, [this] { return MoveSelection(); } },
            { 2, [this] { return RotateSelection("90"); } },
            { 1, [this] { return RotateSelection("45"); } },
            { 2, [this] { return ReRoute(); } },
            { 2, [this] { return PlaceString(); } },
            { 1, [this] { return Toggle("net", SelectNetCommand); } },
            { 1, [this] { return Plain("add teardrops", AddTeardropsCommand); } },
            { 1, [this] { return Plain("remove teardrops", RemoveTeardropsCommand); } },
            { 1, [this] { return Plain("free pads to vias", FreePadsToViasCommand); } },
            { 1, [this] { return Plain("vias to free pads", ViasToFreePadsCommand); } },
            { 1, [this] { return Ungroup(); } },
            { 1, [this] { return PlacePad(); } },
            { 1,
                [this] {
                    return LibraryPattern.empty() ? Plain("deselect all", DeselectAllCommand) : PlaceComponent();
                } },
            { 1, [this] { return PasteArray(); } },
            { 1, [this] { return Change("track", ChangeTrackCommand, "CHANGE_TRACK", false); } },
            { 1, [this] { return Change("arc", ChangeArcCommand, "CHANGE_ARC", false); } },
            { 1, [this] { return Change("track", ChangeTrackCommand, "CHANGE_TRACK", true); } },
            { 1, [this] { return AddNode(); } },
            { 1, [this] { return PickAndDelete("node", DeleteNodesCommand); } },
            { 1, [this] { return SwapPins(); } },
            { 1, [this] { return PickAndDelete("track", UnrouteTrackCommand, "un-route "); } },
            { 1, [this] { return LoadNetlist(); } },
            { 1, [this] { return Reannotate(); } },
            { 1, [this] { return AutoBackup(); } },
            { 1, [this] { return RestoreBackup(); } },
            { 1, [this] { return SaveUnder("save as", SaveAsCommand); } },
            { 8, [this] { return Plain("undo", UndoCommand); } },
            { 4, [this] { return Plain("redo", RedoCommand); } },
            { 1, [this] { return Plain("save", SaveCommand); } },
            { 1, [this] { return SaveUnder("save copy as", SaveCopyAsCommand); } },
            { 2, [this] { return RouteConnection(); } },
            { 1, [this] { return RouteNet(); } },
            { 1, [this] { return RouteNetCancelled(); } },
            { 2, [this] { return ManualRoute(); } },
            { 1, [this] { return PickAndDelete("track", UnrouteConnectionCommand, "un-route connection of "); } },
            { 1, [this] { return PickAndDelete("track", UnrouteNetCommand, "un-route net of "); } },
            { 1, [this] { return OptimizeNet(); } },
            { 1, [this] { return Plain("move components to grid", MoveToGridCommand); } },
            { 1, [this] { return PickComponent("shove", ShoveCommand); } },
            { 1, [this] { return PickComponent("align left", AlignLeftCommand); } },
            { 1, [this] { return Plain("spread horizontal", SpreadHorizontalCommand); } },
            { 1, [this] { return PlacePlane(); } },
            { 1, [this] { return Repour(); } },
            { 1, [this] { return MovePlane(); } },
            { 1, [this] { return PickAndDelete("polygon", DeletePolygonCommand); } },
            { 1, [this] { return Plain("tracks to fills", TracksToFillsCommand); } },
        };
        int Total = 0;
        for (const TKind& K : Kinds)
            Total += K.Weight;
        int Roll = Int(1, Total);
        for (const TKind& K : Kinds) {
            if ((Roll -= K.Weight) <= 0)
                return K.Run();
        }
        return "none";
    }

    std::string Report(const std::string& What) const
    {
        std::ostringstream O;
        O << What << "\nseed " << Config.Seed << ", board " << BoardName << " (KDX_SESSION_SEED=" << Config.Seed
          << " KDX_SESSION_BOARD=" << BoardName << " KDX_SESSION_STEPS=" << Config.Steps << " repeats it)\nsteps:\n";
        for (std::size_t I = 0; I < Steps.size(); ++I)
            O << "  " << I + 1 << ". " << Steps[I] << '\n';
        O << "the last messages:\n";
        for (std::size_t I = Boxes.size() > 5 ? Boxes.size() - 5 : 0; I < Boxes.size(); ++I)
            O << "  " << Boxes[I] << '\n';
        return O.str();
    }

    // False, with the failure reported, when the board is no longer sound.
    bool Sound()
    {
        if (!CurrentBoard) {
            ADD_FAILURE() << Report("no board is open");
            return false;
        }
        const std::vector<std::string> Faults = CheckBoardInvariants(CurrentBoard);
        if (!Faults.empty()) {
            ADD_FAILURE() << Report("the board is broken:\n" + DescribeBoardFaults(Faults));
            // A list that closes on itself would hang the walks of the close that follows.
            CutListCycles(CurrentBoard);
            return false;
        }
        return true;
    }
    bool Same(const std::string& Expected, const std::string& What)
    {
        const std::string Actual = Snapshot();
        if (Actual == Expected)
            return true;
        if (const char* Dump = std::getenv("KDX_SESSION_DUMP")) {
            std::ofstream(std::string(Dump) + ".expected") << Expected;
            std::ofstream(std::string(Dump) + ".actual") << Actual;
        }
        ADD_FAILURE() << Report(What + ": " + FirstDifference(Expected, Actual));
        return false;
    }

    // Undo back to where the journal began gives that board; Redo forward gives the board again.
    bool UndoRedoCheckpoint(const std::string& Start)
    {
        const std::string End = Snapshot();
        Steps.push_back("checkpoint: undo everything");
        // Redo goes as far as the undo went: the groups a person undid before stay undone.
        int Undone = 0;
        for (; Undone < 5000 && !IsUndoListEmpty(); ++Undone)
            Drive(UndoCommand, [] {});
        if (!Sound() || !Same(Start, "undo back to the start"))
            return false;
        Steps.push_back("checkpoint: redo everything");
        for (int I = 0; I < Undone && !IsRedoListEmpty(); ++I)
            Drive(RedoCommand, [] {});
        return Sound() && Same(End, "redo forward to the end");
    }
    // Save, close and open again gives the board that was in memory.
    bool ReopenCheckpoint()
    {
        const std::string Before = SnapshotAsRead();
        Steps.push_back("checkpoint: save, close, reopen");
        Run(SaveCommand);
        Run(CloseCommand);
        if (CurrentBoard && GetBoardTitle() == BoardFile.string()) {
            ADD_FAILURE() << Report("the board did not close");
            return false;
        }
        if (!OpenSessionFile(BoardFile)) {
            ADD_FAILURE() << Report("the saved board did not open again");
            return false;
        }
        return Sound() && Same(Before, "save and reopen");
    }

    void RunSession(const std::string& Which)
    {
        BoardName = Which;
        Steps.clear();
        Rng.seed(Config.Seed * 7919u + static_cast<std::uint32_t>(std::hash<std::string> {}(Which) % 1000));
        if (!OpenBoard(Which)) {
            if (Which == "n200")
                GTEST_SKIP() << "the reference boards are missing";
            FAIL() << "the " << Which << " board did not open";
        }
        ASSERT_TRUE(Sound());
        PrepareFiles();
        std::string Start = Snapshot();
        for (int I = 0; I < Config.Steps && !OutOfTime(); ++I) {
            Steps.push_back(Step());
            if (Config.Trace)
                std::fprintf(stderr, "%d. %s\n", I + 1, Steps.back().c_str());
            if (!Sound())
                return;
            if (BackupRestored) {
                BackupRestored = false;
                if (!RestoredABackup())
                    return;
            }
            if (JournalEmptied) {
                Start = Snapshot();
                JournalEmptied = false;
            }
            if ((I + 1) % Config.CheckpointEvery == 0 && !UndoRedoCheckpoint(Start))
                return;
            if ((I + 1) % Config.ReopenEvery == 0) {
                if (!ReopenCheckpoint())
                    return;
                Start = Snapshot();
            }
        }
        if (!UndoRedoCheckpoint(Start))
            return;
        ReopenCheckpoint();
    }

    // The board's netlist as a file to load back, and a library with one of its components as a pattern.
    void PrepareFiles()
    {
        NetlistFile = Home / "SESSION.NET";
        WriteNetlistExportFile(NetlistFile.string());
        const std::string Library = (Home / "SESSION.LIB").string();
        TComponent* First = GetBoardComponentList();
        if (First && WriteNewLibraryFile(Library))
            if (TComponentLibrary* L = OpenComponentLibrary(Library); L && WriteComponentToLibrary(L, First, "SESSION"))
                LibraryPattern = "SESSION";
    }

    TSessionConfig Config;
    bool JournalEmptied = false;
    // The boards the auto-backups held, by the title they were written for.
    std::map<std::string, std::vector<std::string>> Backups;
    bool BackupRestored = false;
    fs::path NetlistFile;
    std::string LibraryPattern;
    std::mt19937 Rng;
    std::vector<std::string> Steps;
    std::vector<std::string> Boxes;
    std::string BoardName;
    fs::path BoardFile;
    HWindow BoardWindow = 0;
    int ClientWidth = WindowWidth, ClientHeight = WindowHeight;
    TCoord LowX = 0, LowY = 0;
    std::chrono::steady_clock::time_point Started;
    std::string SavedPadStart, SavedPadIncrement;
    TMemoryMonitorSettings SavedMemoryMonitor;
};

TEST_F(EditingSession, DemoBoard)
{
    if (Config.Board.empty() || Config.Board == "demo")
        RunSession("demo");
}

TEST_F(EditingSession, RoutedReferenceBoard)
{
    if (Config.Board.empty() || Config.Board == "n200")
        RunSession("n200");
}

TEST_F(EditingSession, GeneratedBoard)
{
    if (Config.Board.empty() || Config.Board == "generated")
        RunSession("generated");
}

} // namespace
