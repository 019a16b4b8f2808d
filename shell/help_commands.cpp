// The help commands over the help viewer.
#include "shell/help_commands.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/help_viewer.h"
#include "platform/resource_images.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "shell/main_frame.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_base.h"

namespace {

// Shows help pages and the About box. Each help command names a help file, a help command and a
// topic; these are turned into the name of an HTML page, which goes to the viewer, with the page
// on using help as the fallback. The About box fills in the version text and paints its picture
// itself when its owner-drawn control asks for it.
constexpr int AboutPicture = Dlg::About::Ownerbutton101;
constexpr int AboutVersion = Dlg::About::Static103;
constexpr const char* StartupPicture = "STARTUP";

class TAboutDialog : public TBaseDialog {
public:
    explicit TAboutDialog(Window* Parent)
        : TBaseDialog(Parent, "ABOUT")
    {
        // Owner-drawn controls have no look of their own; the dialog is sent WM_DRAWITEM and must
        // paint the picture.
        Bind(WM_DRAWITEM, &TAboutDialog::WMDrawItem);
    }
    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        SetDlgItemText(Handle(), AboutVersion, VersionText);
    }

private:
    // The picture is centred in its box; a box smaller than the picture shows its middle.
    void WMDrawItem(Message& Msg)
    {
        const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
        // The message carries the control it is for, so requests for other controls are left
        // alone.
        if (!Item || !Item->Dc || Item->CtlID != AboutPicture)
            return;
        HGdiObj Bitmap = LoadBitmapResource(StartupPicture);
        if (!Bitmap)
            return;
        Size Picture = GetBitmapResourceSize(StartupPicture);
        const Rect& R = Item->ItemRect;
        HDc Memory = CreateCompatibleDC(Item->Dc);
        if (Memory) {
            HGdiObj Old = SelectObject(Memory, Bitmap);
            // Half the spare room goes on each side: a box 200 wide at left 10 with a picture 120
            // wide starts at 10 + 40 = 50. For a box 100 wide and a picture 160 wide the offset is
            // -30.
            BitBlt(Item->Dc, R.left + (R.Width() - Picture.cx) / 2, R.top + (R.Height() - Picture.cy) / 2, Picture.cx,
                Picture.cy, Memory, 0, 0, SRCCOPY);
            // GDI does not delete a bitmap that is still selected into a device context, so the
            // old object goes back before the bitmap is deleted.
            SelectObject(Memory, Old);
            DeleteDC(Memory);
        }
        // Outside the test on Memory, so the bitmap is released even if no memory context could be
        // made.
        DeleteObject(Bitmap);
    }
};

} // namespace

void GetVersionText(std::string& Text)
{
    Text = VersionText;
}

// Only the program's own file looks at Command and Topic: topic 3 gives "topic3.html", while topic
// 7 gives an empty name. The other two known files have a single page each, and an unknown file
// gives an empty name.
std::string HelpPageFor(const std::string& File, int Command, int Topic)
{
    if (File == ProgramHelpFile) {
        if (Command == HELP_CONTENTS)
            return "index.html";
        if (Command == HELP_CONTEXT && Topic >= 1 && Topic <= 6)
            return "topic" + std::to_string(Topic) + ".html";
        return {};
    }
    if (File == ViewerHelpFile)
        return "using_help.html";
    if (File == RouterHelpFile)
        return "shape_router.html";
    return {};
}

// Returns whether a page was shown, be it the wanted one or the fallback; quitting counts as
// success.
bool RunHelp(const std::string& File, int Command, int Topic)
{
    // Answered before the page lookup, so File and Topic do not matter when closing.
    if (Command == HELP_QUIT) {
        CloseHelpViewer();
        return true;
    }
    std::string Page = HelpPageFor(File, Command, Topic);
    if (ShowHelpPage(Page))
        return true;
    return ShowHelpPage(HelpPageFor(ViewerHelpFile, HELP_CONTENTS, 0));
}

void HelpIndex()
{
    RunHelp(ProgramHelpFile, HELP_CONTENTS, 0);
}
void HelpUsingHelp()
{
    RunHelp(ViewerHelpFile, HELP_HELPONHELP, 0);
}
void HelpBasicConcepts()
{
    RunHelp(ProgramHelpFile, HELP_CONTEXT, 1);
}
void HelpCommands()
{
    RunHelp(ProgramHelpFile, HELP_CONTEXT, 2);
}
void HelpPrinting()
{
    RunHelp(ProgramHelpFile, HELP_CONTEXT, 3);
}
void HelpManagingFiles()
{
    RunHelp(ProgramHelpFile, HELP_CONTEXT, 4);
}
void HelpScreenRegions()
{
    RunHelp(ProgramHelpFile, HELP_CONTEXT, 5);
}
void HelpReference()
{
    RunHelp(ProgramHelpFile, HELP_CONTEXT, 6);
}
void HelpShapeRouter()
{
    RunHelp(RouterHelpFile, HELP_CONTENTS, 0);
}
void CloseHelp()
{
    RunHelp(ProgramHelpFile, HELP_QUIT, 0);
}

void AboutCommand()
{
    RunModalDialog(new TAboutDialog(MainFrame));
}

// The lambdas drop the frame argument that handlers receive, so the help functions can also be
// called without a frame.
void RegisterHelpCommands()
{
    SetCommandHandler(Cmd::HelpAbout, [](TMainFrame*) { AboutCommand(); });
    SetCommandHandler(Cmd::HelpIndex, [](TMainFrame*) { HelpIndex(); });
    SetCommandHandler(Cmd::HelpUsingHelp, [](TMainFrame*) { HelpUsingHelp(); });
    SetCommandHandler(Cmd::HelpBasicConcepts, [](TMainFrame*) { HelpBasicConcepts(); });
    SetCommandHandler(Cmd::HelpCommands, [](TMainFrame*) { HelpCommands(); });
    SetCommandHandler(Cmd::HelpPrinting, [](TMainFrame*) { HelpPrinting(); });
    SetCommandHandler(Cmd::HelpManagingFiles, [](TMainFrame*) { HelpManagingFiles(); });
    SetCommandHandler(Cmd::HelpScreenRegions, [](TMainFrame*) { HelpScreenRegions(); });
    SetCommandHandler(Cmd::HelpReference, [](TMainFrame*) { HelpReference(); });
    SetCommandHandler(Cmd::HelpShapeBasedRouter, [](TMainFrame*) { HelpShapeRouter(); });
}
