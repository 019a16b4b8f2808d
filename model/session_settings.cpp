// The current settings record and its factory defaults.
#include "model/session_settings.h"

#include <new>

// Holds the single settings record, allocates it and writes its starting values. Allocation and
// filling are separate steps: InitSessionSettings creates the record with the initialisers of its
// type, and ResetSessionSettingsToDefaults then overwrites them, doing nothing if no record exists
// yet. Both work on the same global pointer, which stays null until an allocation has succeeded
// completely.
TSessionSettings* SessionSettings = nullptr;

bool InitSessionSettings()
{
    // A repeated call keeps the existing record and its current values.
    if (SessionSettings)
        return true;
    SessionSettings = new (std::nothrow) TSessionSettings;
    if (!SessionSettings)
        return false;
    SessionSettings->OutOfMemoryReserve.reset(new (std::nothrow) std::uint8_t[OutOfMemoryReserveSize]);
    if (!SessionSettings->OutOfMemoryReserve) {
        // A record without its reserve is not kept, so a non-null pointer after this call means
        // both allocations succeeded, and a later call can try again from the start.
        delete SessionSettings;
        SessionSettings = nullptr;
        return false;
    }
    return true;
}

// Assigns field by field instead of replacing the record, which would drop the reserve. Fields not
// named here, such as SnapToCentre and TrackCorner, keep their values.
void ResetSessionSettingsToDefaults()
{
    TSessionSettings* S = SessionSettings;
    if (!S)
        return;
    constexpr TCoord Mil = UnitsPerMil;
    S->FillDisplayMode = S->TrackDisplayMode = S->PolygonDisplayMode = S->PadDisplayMode = S->ViaDisplayMode
        = S->StringDisplayMode = S->ArcDisplayMode = dm_Final;
    S->DraftTrackThreshold = 12 * Mil;
    S->ArcsInTrackEdit = 0;
    S->SaveDefaults = 1;
    S->DotGrid = 1;
    S->OnlineDrc = 1;
    S->CleanRedraw = 0;
    S->LoopRemoval = 1;
    S->DynamicReconnect = 1;
    S->LockCursor = 1;
    S->QuestionDelete = 0;
    S->QuestionGlobalChange = 1;
    S->DisplaySpecialStrings = 0;
    S->NearestComponent = 1;
    S->TabPopsDialog = 1;
    S->RedrawCurrentLayerOnToggle = 0;
    S->MultiLayerInCurrentColor = 0;
    S->RemoveDuplicatesOnOutput = 1;
    S->DuplicateDesignatorsAllowed = 0;
    S->BlindVias = 0;
    S->AutoVia = 1;
    S->AutoPan = 1;
    S->TransparentLayers = 0;
    S->DitheredColors = 0;
    S->CsvReports = 0;
    S->QuestionDrag = 1;
    S->DeselectBeforeSelecting = 0;
    S->NetlistCheckPatterns = 1;
    S->NetlistDeleteUnconnectedComps = 0;
    S->NetlistDeleteInvalidPrimitives = 1;
    S->NetlistReportFile = 1;
    S->NetlistReportDialog = 1;
    S->ShowPadNets = 1;
    S->ShowPadNames = 1;
    S->DragTracksMode = 1;
    S->InteractionBusy = 0;
    S->TextAsRectangleThreshold = 11;
    S->AutoBackupFiles = 3;
    S->AutoBackupMinutes = 30;
    S->RotationStep = 90.0;
    S->CursorKind = ck_Arrow;
    S->BoardCursorShape = 1;
    S->PcbDirectory.clear();
    S->LibraryDirectory.clear();
    S->NetlistDirectory.clear();
    S->ReportDirectory.clear();
    S->CsvEditorName = "Excel.exe";
    S->TextReportEditorName = "NotePad.exe";
    S->ArrayRotateItems = 1;
    S->ArrayCircular = 0;
    S->ArrayAngle = 45.0;
    S->ArrayXSpacing = 1000.0 * Mil;
    S->ArrayYSpacing = 0.0;
    S->ArrayXSpacingImperial = 1;
    S->ArrayYSpacingImperial = 1;
    S->ArrayCount = 1;
    S->ArrayTextIncrement = "1";
    S->PadTypeName.clear();
    S->TrackWidth = 12 * Mil;
    S->StringSize = 60 * Mil;
    S->ViaSize = 50 * Mil;
    S->ViaHoleSize = 28 * Mil;
    S->PlaceTrackMode = 3;
    // The values are positional: both alignments, height, vertical, on copper, shown, font.
    // Reordering the struct's members would change their meaning.
    S->CommentDefaults = TComponentTextDefaults { 1, 1, 60 * Mil, 0, 0, 1, 1 };
    // Copies the line above, so it has to follow it.
    S->DesignatorDefaults = S->CommentDefaults;
    S->Font = 1;
    for (int I = 0; I <= 30; ++I)
        S->PadsLoaderLayers[static_cast<std::size_t>(I)] = static_cast<std::int16_t>(I);
    S->PadIncrement = "1";
    S->PadStartValue = "1";
    // Depends on OnlineDrc having been assigned earlier in this function.
    if (S->OnlineDrc) {
        S->ViewDefaults.Visible[DrcErrorSlot] = 1;
        SetLayerVisible(DrcErrorSlot, true);
    }
}
