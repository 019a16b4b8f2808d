// The fixed questions and messages of every subsystem: one routine per text and box.
#pragma once

#include <string>

// Questions: the bool ones answer true exactly on Yes (or OK where noted); the
// int ones answer the button id (6 Yes, 7 No, 2 Cancel).
bool ConfirmNewSheet(); // true on OK
bool AskClearanceCheck();
bool ConfirmRecalculateRotations(); // the caller skips it on a board without components
bool ConfirmUpdateRotations();
bool ConfirmCreateNet();
bool ConfirmConvertNetlist();
bool ConfirmAbort();
bool ConfirmAbortAutoPlace();
bool ConfirmClearPadTypes();
bool ConfirmClearApertures();
bool ConfirmClearConnections();
int ConfirmConvertLibrary();
int ConfirmConvertComponent();
bool ConfirmRemoveFromLibrary();
bool ConfirmRename();
bool ConfirmSaveToLibrary();
bool ConfirmLoadPadTypes();
int AskSaveChanges(const std::string& Title); // the board's title
bool AskDeleteItem();
bool ConfirmLoadNetlistAgain();
// True without a box when the "Question Global Change" preference is off.
bool ConfirmGlobalChange(bool QuestionGlobalChange);
bool ConfirmRestoreBackup(const std::string& Name);
bool ConfirmRouterClearsUndo();
bool ConfirmLowMemory();
bool ConfirmReplaceComponent();
// "Not all primitives were successfully matched to connections" (caption "Shape Based Load").
void ShowShapeLoadUnmatched();

// Errors and notices in the stop box (those from the string table beep first).
void ShowNoPensError();
void ShowFilmTooSmall();
void ShowNothingToPlot();
void ShowPadTypeNotFound();
void ReportNoPadTypes();
void ShowNoAperturesLoaded();
void ShowNoHolesInPcb();
void ShowNoPadTypeSpaceError();
void ShowNoApertureSpaceError();
void ShowPadTypeNameUsedError();
void ShowDCodeUsedError();
void ShowBadPadTypeFile();
void ShowBadApertureFile();
void ShowNoPrimitivesForComponent();
void ShowNotInLibraryError();
void ReportComponentNotFound();
void ShowPadNotFound();
void ShowStringNotFoundError();
void ShowNoComponentsPlaced();
void ShowNoAreaError();
void ReportOutOfMemory();
void ShowInsufficientMemoryToLoad();
void ShowDesignatorUsedError();
void ShowNetNotFoundError();
void ShowNoLibrariesOpen();
void ShowLibraryFullError();
void ShowUnrecognisedLibraryFormat();
void ShowUnrecognisedFormatError();
void ShowNothingSelectedError();
void ShowNoNetsLoaded();
void ShowNoPinsSelected();
void ShowNoPinsOnPowerPlane();
void ShowNoKeepoutOutline();
void ShowFileNotFound();
void ShowPathNotFound();
void ShowTooManyFilesOpen();
void ShowAccessDeniedError();
void ShowUnmatchedSelectionError();
void ShowComponentPrimitivesLocked();
void ShowPrimitiveLocked();
void ShowSelectionLockedError();
void ShowDataIntegrityRecovering();
void ShowDataIntegrityBinary();
void ShowComponentIsLocked();
void ShowInvalidFileAccess();
void ShowInvalidDrive();
void ShowFileNotOpen();
void ShowDriveReadError();
void ShowDriveWriteError();
void ShowFileCorruptionError();
void ShowWriteLockedDiskError();
void ShowDriveNotReady();
void ShowDriveSeekError();
void ShowSectorNotFound();
void ShowPhotoplotFinished();
void ShowMakeNetlistFinished();
void ShowDesignRuleCheckFinished();
void ShowNoPrinterError();
void ShowAutoRouterFinished();
void ShowAutoPlaceFinished();
void ShowFreePadsError();
void ShowNoUnlockedComponents();
void ShowComponentNotMatched();
void ShowIOErrorNumber(int Code);
