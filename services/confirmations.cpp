// The fixed questions and messages, each on its message dialog or box.
#include "services/confirmations.h"

#include "services/services.h"

namespace {

// Gives each fixed question or notice a function of its own, so callers name a situation instead
// of a string number or caption. Questions go out by string number to a message dialog or, where
// the wording is written here, through AskLibraryBox to a message box. The bool questions reduce
// the answer to true for the accepting button, while the int ones hand the raw button id to the
// caller. Notices pass a number or a text on and return nothing. No state is kept between calls,
// so the functions can be called in any order.
constexpr const char* SystemCaption = "Kestra Design System";

// Serves the questions whose wording is written in this file. Comparing with id_Yes, instead of
// testing for nonzero, makes any other result count as a refusal.
bool AskLibraryBox(const std::string& Text)
{
    return ShowMessageBox(Text, SystemCaption, mb_YesNoQuestion) == id_Yes;
}

// Collapses a button id to a bool: 6 (Yes) gives true, while 7 (No) and 2 (Cancel) both give
// false. Use it only where No and Cancel may mean the same to the caller.
bool Yes(int Button)
{
    return Button == id_Yes;
}

} // namespace

bool ConfirmNewSheet()
{
    // This dialog offers OK and Cancel, so the answer is compared with id_Ok; the Yes helper would
    // not recognise the OK button.
    return MessageOkCancel(63) == id_Ok;
}
bool AskClearanceCheck()
{
    return AskLibraryBox("Do You Want a Clearance Check?");
}
bool ConfirmRecalculateRotations()
{
    return AskLibraryBox("Recalculate Selected Component Rotations from Current Libraries?");
}
bool ConfirmUpdateRotations()
{
    return AskLibraryBox("This File Has No Component Rotation Values. Update Now from Current Libraries?");
}
bool ConfirmCreateNet()
{
    return AskLibraryBox("Net not found. Would you like to create a new net?");
}
bool ConfirmConvertNetlist()
{
    return AskLibraryBox("Convert Netlist information to Kestra style?");
}
bool ConfirmAbort()
{
    return Yes(MessageYesNo(40));
}
bool ConfirmAbortAutoPlace()
{
    return Yes(MessageYesNo(44));
}
bool ConfirmClearPadTypes()
{
    return Yes(MessageYesNo(65));
}
bool ConfirmClearApertures()
{
    return Yes(MessageYesNo(42));
}
bool ConfirmClearConnections()
{
    // The first half is made a std::string because two plain literals cannot be joined with +.
    return AskLibraryBox(std::string("PERMANENTLY clear connection information.")
        + " Autoroute Manual will not be able to re-route existing routes.");
}
int ConfirmConvertLibrary()
{
    // The raw id comes back, so compare it with id_Yes. Tested as a bool, No (7) would pass for
    // consent.
    return MessageYesNo(54);
}
int ConfirmConvertComponent()
{
    // Three outcomes are possible here, and passing the id on keeps Cancel (2) apart from No (7).
    return MessageYesNoCancel(56);
}
bool ConfirmRemoveFromLibrary()
{
    return Yes(MessageYesNo(55));
}
bool ConfirmRename()
{
    return Yes(MessageYesNo(57));
}
bool ConfirmSaveToLibrary()
{
    return Yes(MessageYesNo(52));
}
bool ConfirmLoadPadTypes()
{
    return Yes(MessageYesNo(66));
}
int AskSaveChanges(const std::string& Title)
{
    // Title goes along with string 348, and the raw id lets the caller treat Cancel differently
    // from No.
    return MessageYesNoCancelWithText(348, Title);
}
bool AskDeleteItem()
{
    return Yes(MessageYesNo(46));
}
bool ConfirmLoadNetlistAgain()
{
    return Yes(MessageYesNo(247));
}
bool ConfirmGlobalChange(bool QuestionGlobalChange)
{
    // With the flag false the change counts as confirmed and no dialog appears. The preference
    // comes in as an argument, so the caller must supply its current value.
    if (!QuestionGlobalChange)
        return true;
    return Yes(MessageYesNo(147));
}
bool ConfirmRestoreBackup(const std::string& Name)
{
    return Yes(MessageYesNoWithText(76, Name));
}
bool ConfirmRouterClearsUndo()
{
    return Yes(MessageYesNo(33));
}
bool ConfirmLowMemory()
{
    return Yes(MessageYesNo(211));
}
bool ConfirmReplaceComponent()
{
    return AskLibraryBox("Component name is already used. Replace existing component?");
}
void ShowShapeLoadUnmatched()
{
    // Calls ShowMessageBox directly because the caption differs from SystemCaption. The returned
    // button is ignored, as there is nothing to choose.
    ShowMessageBox("Not all primitives were successfully matched to connections", "Shape Based Load", mb_OkStop);
}

void ShowNoPensError()
{
    // Like the notices that follow, this only informs the user. It returns no status, so the
    // caller itself has to abandon the operation.
    ShowErrorById(290);
}
void ShowFilmTooSmall()
{
    ShowErrorById(142);
}
void ShowNothingToPlot()
{
    ShowErrorById(292);
}
void ShowPadTypeNotFound()
{
    ShowErrorById(303);
}
void ReportNoPadTypes()
{
    ShowErrorById(274);
}
void ShowNoAperturesLoaded()
{
    ShowErrorById(257);
}
void ShowNoHolesInPcb()
{
    ShowErrorById(266);
}
void ShowNoPadTypeSpaceError()
{
    ShowErrorById(275);
}
void ShowNoApertureSpaceError()
{
    ShowErrorById(258);
}
void ShowPadTypeNameUsedError()
{
    ShowErrorById(302);
}
void ShowDCodeUsedError()
{
    ShowErrorById(78);
}
void ShowBadPadTypeFile()
{
    ShowErrorById(23);
}
void ShowBadApertureFile()
{
    ShowErrorById(17);
}
void ShowNoPrimitivesForComponent()
{
    ShowErrorById(270);
}
void ShowNotInLibraryError()
{
    ShowErrorById(262);
}
void ReportComponentNotFound()
{
    ShowErrorById(260);
}
void ShowPadNotFound()
{
    ShowErrorById(273);
}
void ShowStringNotFoundError()
{
    ShowErrorById(280);
}
void ShowNoComponentsPlaced()
{
    ShowErrorById(261);
}
void ShowNoAreaError()
{
    ShowErrorById(418);
}
void ReportOutOfMemory()
{
    ShowErrorById(271);
}
void ShowInsufficientMemoryToLoad()
{
    ShowErrorById(291);
}
void ShowDesignatorUsedError()
{
    ShowErrorById(39);
}
void ShowNetNotFoundError()
{
    ShowErrorById(241);
}
void ShowNoLibrariesOpen()
{
    ShowErrorById(184);
}
void ShowLibraryFullError()
{
    ShowErrorById(187);
}
void ShowUnrecognisedLibraryFormat()
{
    ShowErrorById(22);
}
void ShowUnrecognisedFormatError()
{
    ShowErrorById(24);
}
void ShowNothingSelectedError()
{
    ShowErrorById(259);
}
void ShowNoNetsLoaded()
{
    ShowErrorById(272);
}
void ShowNoPinsSelected()
{
    ShowErrorById(265);
}
void ShowNoPinsOnPowerPlane()
{
    ShowErrorById(277);
}
void ShowNoKeepoutOutline()
{
    ShowErrorById(267);
}
void ShowFileNotFound()
{
    ShowErrorById(126);
}
void ShowPathNotFound()
{
    ShowErrorById(304);
}
void ShowTooManyFilesOpen()
{
    ShowErrorById(407);
}
void ShowAccessDeniedError()
{
    // The wording is given here instead of a string number, so it goes through ShowErrorText and
    // not ShowErrorById.
    ShowErrorText("Attempted to Write or Delete a protected file or directory");
}
void ShowUnmatchedSelectionError()
{
    ShowErrorText("Components Still Selected Had No Match in Current Libraries");
}
void ShowComponentPrimitivesLocked()
{
    ShowErrorText("Component's Primitives are Locked");
}
void ShowPrimitiveLocked()
{
    ShowErrorText("Primitive is \"Locked\"");
}
void ShowSelectionLockedError()
{
    ShowErrorText("The Selection Contains \"Locked\" Components Or Primitives");
}
void ShowDataIntegrityRecovering()
{
    // Only displays the text: the recovery it mentions is not started here.
    ShowErrorText("Data Integrity Error. Attempting to Recover. If Successful, Save as TEXT and Reload");
}
void ShowDataIntegrityBinary()
{
    ShowErrorText("Data Integrity Error. Binary File May not Reload Later. Save as TEXT");
}
void ShowComponentIsLocked()
{
    ShowErrorText("Component is \"Locked\"");
}
void ShowInvalidFileAccess()
{
    ShowErrorById(168);
}
void ShowInvalidDrive()
{
    ShowErrorById(167);
}
void ShowFileNotOpen()
{
    ShowErrorById(127);
}
void ShowDriveReadError()
{
    ShowErrorById(18);
}
void ShowDriveWriteError()
{
    ShowErrorById(20);
}
void ShowFileCorruptionError()
{
    ShowErrorById(124);
}
void ShowWriteLockedDiskError()
{
    ShowErrorById(416);
}
void ShowDriveNotReady()
{
    ShowErrorById(106);
}
void ShowDriveSeekError()
{
    ShowErrorById(19);
}
void ShowSectorNotFound()
{
    ShowErrorById(372);
}
void ShowPhotoplotFinished()
{
    // Completion notices take the same route as errors, so the user sees them in the same kind of
    // box.
    ShowErrorById(307);
}
void ShowMakeNetlistFinished()
{
    ShowErrorById(213);
}
void ShowDesignRuleCheckFinished()
{
    ShowErrorById(93);
}
void ShowNoPrinterError()
{
    ShowErrorById(289);
}
void ShowAutoRouterFinished()
{
    ShowErrorById(333);
}
void ShowAutoPlaceFinished()
{
    ShowErrorById(312);
}
void ShowFreePadsError()
{
    ShowErrorText("Free Pads can't be added to a netlist");
}
void ShowNoUnlockedComponents()
{
    ShowErrorById(281);
}
void ShowComponentNotMatched()
{
    ShowErrorById(75);
}
void ShowIOErrorNumber(int Code)
{
    // The text below is put together by hand and bypasses ShowErrorById, so the beep has to be
    // made explicitly.
    Beep();
    // The code is appended in decimal: Code 5 gives string 412 followed by " #5".
    ShowErrorText(LoadStringText(412) + " #" + std::to_string(Code));
}
