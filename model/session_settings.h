// The process-wide current settings: preferences, display options, current sizes for new objects,
// component-text and array defaults, and the out-of-memory reserve.
#pragma once

#include "model/board.h"
#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

using TDisplayMode = std::uint8_t;
constexpr TDisplayMode dm_Final = 0;
constexpr TDisplayMode dm_Draft = 1;
constexpr TDisplayMode dm_Hidden = 2;

using TCursorKind = std::uint8_t;
constexpr TCursorKind ck_Arrow = 0;
constexpr TCursorKind ck_Cross90 = 1;
constexpr TCursorKind ck_Cross90Large = 2;
constexpr TCursorKind ck_Cross45 = 3;
constexpr TCursorKind ck_Wait = 4;

struct TComponentTextDefaults {
    std::int32_t VerticalAlignment = 0;
    std::int32_t HorizontalAlignment = 0;
    TCoord TextHeight = 0;
    std::uint8_t TextVertical = 0;
    std::uint8_t TextOnCopper = 0;
    std::uint8_t TextShown = 0;
    std::int16_t TextFont = 1;

    bool operator==(const TComponentTextDefaults&) const = default;
};

constexpr std::size_t OutOfMemoryReserveSize = 8000;

// The corner that track placement and the polygon outline entry propose between the start point and the
// cursor (ComputeTrackCorner); the arc fields are set in the arc-corner mode only, angles in whole degrees.
struct TTrackCorner {
    TCoord StartX = 0, StartY = 0;
    TCoord CornerX = 0, CornerY = 0;
    TCoord ArcCenterX = 0, ArcCenterY = 0;
    TCoord ArcRadius = 0;
    std::int32_t ArcStartAngle = 0, ArcEndAngle = 0;
};

struct TSessionSettings {
    // Freed and taken again by the out-of-memory handler.
    std::unique_ptr<std::uint8_t[]> OutOfMemoryReserve;
    TBoardViewState ViewDefaults;
    TDisplayMode FillDisplayMode = 0;
    TDisplayMode TrackDisplayMode = 0;
    TDisplayMode PolygonDisplayMode = 0;
    TDisplayMode PadDisplayMode = 0;
    TDisplayMode ViaDisplayMode = 0;
    TDisplayMode StringDisplayMode = 0;
    TDisplayMode ArcDisplayMode = 0;
    TCoord DraftTrackThreshold = 0;
    std::uint8_t ArcsInTrackEdit = 0;
    std::uint8_t SaveDefaults = 0;
    std::uint8_t DotGrid = 0;
    std::uint8_t OnlineDrc = 0;
    std::uint8_t CleanRedraw = 0;
    std::uint8_t LoopRemoval = 0;
    std::uint8_t DynamicReconnect = 0;
    std::uint8_t LockCursor = 0;
    std::uint8_t QuestionDelete = 0;
    std::uint8_t QuestionGlobalChange = 0;
    std::uint8_t DisplaySpecialStrings = 0;
    std::uint8_t NearestComponent = 0;
    std::uint8_t TabPopsDialog = 0;
    std::uint8_t RedrawCurrentLayerOnToggle = 0;
    std::uint8_t MultiLayerInCurrentColor = 0;
    std::uint8_t RemoveDuplicatesOnOutput = 0;
    std::uint8_t DuplicateDesignatorsAllowed = 0;
    std::uint8_t BlindVias = 0;
    std::uint8_t AutoVia = 0;
    std::uint8_t AutoPan = 0;
    std::uint8_t TransparentLayers = 0;
    std::uint8_t DitheredColors = 0;
    std::uint8_t SnapToCentre = 0;
    std::uint8_t CsvReports = 0;
    std::uint8_t QuestionDrag = 0;
    std::uint8_t DeselectBeforeSelecting = 0;
    std::uint8_t NetlistCheckPatterns = 0;
    std::uint8_t NetlistDeleteUnconnectedComps = 0;
    std::uint8_t NetlistDeleteInvalidPrimitives = 0;
    std::uint8_t NetlistReportFile = 0;
    std::uint8_t NetlistReportDialog = 0;
    std::uint8_t ShowPadNets = 0;
    std::uint8_t ShowPadNames = 0;
    std::uint8_t DragTracksMode = 0;
    std::uint8_t InteractionBusy = 0;
    std::int16_t TextAsRectangleThreshold = 0;
    std::int16_t AutoBackupFiles = 0;
    std::int16_t AutoBackupMinutes = 0;
    double RotationStep = 0.0;
    TCursorKind CursorKind = ck_Arrow;
    std::uint8_t BoardCursorShape = 0;
    std::string PcbDirectory;
    std::string LibraryDirectory;
    std::string NetlistDirectory;
    std::string ReportDirectory;
    std::string CsvEditorName;
    std::string TextReportEditorName;
    // The external router's program; empty: the set-up's choice looked for along the search path.
    std::string ShapeRouterProgramName;
    std::uint8_t ArrayRotateItems = 0;
    std::uint8_t ArrayCircular = 0;
    double ArrayAngle = 0.0;
    double ArrayXSpacing = 0.0;
    double ArrayYSpacing = 0.0;
    std::uint8_t ArrayXSpacingImperial = 0;
    std::uint8_t ArrayYSpacingImperial = 0;
    std::int16_t ArrayCount = 0;
    std::string ArrayTextIncrement;
    std::string PadTypeName;
    TCoord TrackWidth = 0;
    TCoord StringSize = 0;
    TCoord ViaSize = 0;
    TCoord ViaHoleSize = 0;
    std::int16_t PlaceTrackMode = 0;
    // Its start point is the track placement's anchor: where the next leg begins and, once the
    // placement returns, the last point of the placed path.
    TTrackCorner TrackCorner;
    // Where the manual route's hand-drawn path began.
    TCoord RouteStartX = 0, RouteStartY = 0;
    // What the rubber band drew last, so that it can be drawn again to erase it.
    TTrackCorner DrawnTrackCorner;
    TComponentTextDefaults CommentDefaults;
    TComponentTextDefaults DesignatorDefaults;
    std::int16_t Font = 1;
    // Entries 1..30; element 0 is unused.
    std::array<std::int16_t, 31> PadsLoaderLayers {};
    std::string PadIncrement;
    std::string PadStartValue;
};

// The one current settings record; allocated by InitSessionSettings, never freed.
extern TSessionSettings* SessionSettings;

// Allocates the record with its reserve (once); false when memory is exhausted.
bool InitSessionSettings();
// The factory defaults of every field that has one (the reserve and the view defaults are left alone).
void ResetSessionSettingsToDefaults();
