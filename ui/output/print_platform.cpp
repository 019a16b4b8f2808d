// The platform's printers behind the print engine, and the printer driver's set-up dialog.
#include "ui/output/print_platform.h"

#include "model/board.h"
#include "output/print/print_device.h"
#include "output/print/print_job.h"
#include "platform/controls.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "uikit/dialog_base.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"
#include "view/layer_colors.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Connects the print engine to the platform by filling two sets of hooks. The device hooks list
// the printers, open one behind an adapter, or show its set-up dialog; the job hooks zoom, clear,
// enable and redraw the application's windows. On a file printer the adapter asks for the output
// name before the document starts. The file name is shared by all adapters: starting a document
// sets it, and an abort or a failed end clears it. InstallPrintPlatform has to run before the
// hooks are used.
constexpr int PrintFileNameText = 419;
constexpr int PaperCombo = Dlg::PrinterDriverSetup::Paper, PortraitRadio = Dlg::PrinterDriverSetup::Portrait,
              LandscapeRadio = Dlg::PrinterDriverSetup::Landscape, ColorRadio = Dlg::PrinterDriverSetup::Color,
              GrayRadio = Dlg::PrinterDriverSetup::GrayScale;

// Keeps its value after a document ends well, so the name can still be asked for when the adapter
// is gone.
std::string LastFile;

PrinterEntry ToPlatform(const TPrinterEntry& E)
{
    return { E.Device, E.Driver, E.Port };
}

class TPlatformPrintDevice : public TPrintDevice {
public:
    // The adapter takes over ownership of the open device and keeps a copy of the entry, from
    // which StartDoc tells whether the printer writes to a file and with which extension.
    TPlatformPrintDevice(std::unique_ptr<PrinterDevice> D, const PrinterEntry& E)
        : Device(std::move(D))
        , Entry(E)
    {
    }
    int HorzRes() override { return Device->HorzRes(); }
    int VertRes() override { return Device->VertRes(); }
    int HorzSizeMm() override { return Device->HorzSizeMm(); }
    int VertSizeMm() override { return Device->VertSizeMm(); }
    int NumColors() override { return Device->NumColors(); }
    bool IsVectorPlotter() override { return false; }
    std::string Technology() override { return Device->Technology(); }
    // Colours come back unchanged, so the swatches of the layers dialog show exactly what was
    // picked.
    TColorRef NearestColor(TColorRef C) override { return C; }

    // A file printer asks where to write, as a print to a file port does.
    bool StartDoc(const std::string& Name) override
    {
        if (PrintsToFile(Entry)) {
            std::string File = GetBoardTitle();
            // The suggested name is the board title up to its first dot: "amp.v2.brd" becomes
            // "amp". Without a dot find returns npos and the whole title is kept.
            File = File.substr(0, File.find('.'));
            // The driver name must be exactly "PDF" to get that extension; every other file
            // printer gets "PS".
            const std::string Ext = Entry.Driver == "PDF" ? "PDF" : "PS";
            File = SetFileExtension(File, Ext);
            // When the prompt is refused, the device has not been started yet, so the false result
            // leaves no document to abort.
            if (!PromptSaveFile(File, Ext, PrintFileNameText))
                return false;
            // The output file has to be set before the device starts its document.
            Device->SetOutputFile(File);
        }
        if (!Device->StartDoc(Name))
            return false;
        // Read back from the device and not from the prompt, so a printer that asked for no file
        // also replaces the name left by an earlier job.
        LastFile = Device->GetOutputFile();
        return true;
    }
    bool StartPage() override { return Device->StartPage(); }
    bool EndPage() override { return Device->EndPage(); }
    void EndDoc() override
    {
        // The engine's interface returns nothing here, so a failure is reported to the user on the
        // spot. The name is cleared after the message, so that LastPrintFileName does not offer a
        // file that was not written.
        if (!Device->EndDoc() && !LastFile.empty()) {
            ShowErrorText("The print file could not be written:\n" + LastFile);
            LastFile.clear();
        }
    }
    void AbortDoc() override
    {
        // An aborted document leaves no file name behind, even if part of it was already output.
        Device->AbortDoc();
        LastFile.clear();
    }
    void PassThrough(const std::string& Text) override { Device->PassThrough(Text); }
    void SetMapping(int WX, int WY, int VX, int VY, int OX, int OY) override
    {
        Device->SetMapping(WX, WY, VX, VY, OX, OY);
    }
    void SelectPen(TColorRef Color, int Width) override { Device->SelectPen(Color, Width); }
    void SelectBrush(TColorRef Color) override { Device->SelectBrush(Color); }
    void SelectNullPen() override { Device->SelectNullPen(); }
    void SelectNullBrush() override { Device->SelectNullBrush(); }
    TDevicePoint CurrentPosition() override
    {
        const Point P = Device->CurrentPosition();
        return { P.x, P.y };
    }
    void MoveTo(int X, int Y) override { Device->MoveTo(X, Y); }
    void LineTo(int X, int Y) override { Device->LineTo(X, Y); }
    void Rectangle(int X1, int Y1, int X2, int Y2) override { Device->Rectangle(X1, Y1, X2, Y2); }
    void Ellipse(int X1, int Y1, int X2, int Y2) override { Device->Ellipse(X1, Y1, X2, Y2); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int W, int H) override { Device->RoundRect(X1, Y1, X2, Y2, W, H); }
    void Polygon(const std::vector<TDevicePoint>& Points) override { Device->Polygon(Convert(Points)); }
    void Polyline(const std::vector<TDevicePoint>& Points) override { Device->Polyline(Convert(Points)); }
    void Arc(int X, int Y, int R, double Start, double End) override { Device->Arc(X, Y, R, Start, End); }

private:
    // The engine and the platform have separate point types, so lists are copied point by point in
    // the same order; an empty list stays empty.
    static std::vector<Point> Convert(const std::vector<TDevicePoint>& In)
    {
        std::vector<Point> Out;
        Out.reserve(In.size());
        for (const TDevicePoint& P : In)
            Out.push_back({ P.X, P.Y });
        return Out;
    }
    // The device is released together with the adapter.
    std::unique_ptr<PrinterDevice> Device;
    PrinterEntry Entry;
};

// The driver's own set-up: paper, orientation and colour, kept by the driver for the session.
class TPrinterDriverDialog : public TBaseDialog {
public:
    TPrinterDriverDialog(Window* Parent, const PrinterEntry& E)
        : TBaseDialog(Parent, "PRINTER_DRIVER_SETUP")
        , Entry(E)
    {
    }
    void SetupWindow() override
    {
        TBaseDialog::SetupWindow();
        SetWindowText(Handle(), Entry.Device + " on " + Entry.Port);
        // Set-ups are looked up by device name alone, so two entries with the same device on
        // different ports share one.
        const PrinterSetup& S = PrinterSetupFor(Entry.Device);
        // The names must be in the list before the selection is made, because the paper is stored
        // as an index into it.
        for (const std::string& Name : PrinterPaperNames())
            AddDlgItemString(Handle(), PaperCombo, Name);
        SetDlgItemCurSel(Handle(), PaperCombo, S.Paper);
        SetParamCheck(Handle(), S.Landscape ? LandscapeRadio : PortraitRadio, true);
        SetParamCheck(Handle(), S.Gray ? GrayRadio : ColorRadio, true);
    }
    void Ok(Message& Msg) override
    {
        PrinterSetup& S = PrinterSetupFor(Entry.Device);
        // A negative index means no paper is selected, and the earlier choice then stays.
        const int Paper = GetDlgItemCurSel(Handle(), PaperCombo);
        if (Paper >= 0)
            S.Paper = Paper;
        // One radio of each pair is enough: if landscape is not checked the page is portrait, and
        // if gray is not checked it is colour. The set-up is a reference, so these assignments
        // change it directly.
        S.Landscape = IsDlgButtonChecked(Handle(), LandscapeRadio) == BST_CHECKED;
        S.Gray = IsDlgButtonChecked(Handle(), GrayRadio) == BST_CHECKED;
        TBaseDialog::Ok(Msg);
    }

private:
    PrinterEntry Entry;
};

} // namespace

const std::string& LastPrintFileName()
{
    return LastFile;
}

// Only assigns the hooks, so a repeated call puts the same ones in place again.
void InstallPrintPlatform()
{
    PrintDeviceHooks.ListPrinters = [] {
        std::vector<TPrinterEntry> List;
        for (const PrinterEntry& E : InstalledPrinters())
            List.push_back({ E.Device, E.Driver, E.Port });
        return List;
    };
    // Gives null when the platform cannot open the printer, so callers must test the result before
    // using it.
    PrintDeviceHooks.Open = [](const TPrinterEntry& E) -> std::unique_ptr<TPrintDevice> {
        const PrinterEntry P = ToPlatform(E);
        std::unique_ptr<PrinterDevice> D = PrinterDevice::Open(P);
        if (!D)
            return nullptr;
        return std::make_unique<TPlatformPrintDevice>(std::move(D), P);
    };
    PrintDeviceHooks.Configure = [](const TPrinterEntry& E) {
        const PrinterEntry P = ToPlatform(E);
        // Opened only to see whether it can be; this temporary device is closed again before the
        // dialog starts.
        if (!PrinterDevice::Open(P))
            return; // a driver that cannot be loaded shows nothing
        RunModalDialog(new TPrinterDriverDialog(MainFrameWindow(), P));
    };
    PrintJobHooks.ZoomTo = [](TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) { ZoomToRect(X1, Y1, X2, Y2); };
    PrintJobHooks.ClearBoardWindow = [] { ClearBoardWindow(); };
    PrintJobHooks.EnableMainWindow = [](bool Enable) {
        // Without a frame window there is nothing to enable or disable, and the request is
        // dropped.
        if (FrameWindowHandle)
            EnableWindow(FrameWindowHandle, Enable);
    };
    PrintJobHooks.RefreshBoardWindow = [] {
        RefreshBoardWindow();
        RestoreFrameMenu();
    };
}
