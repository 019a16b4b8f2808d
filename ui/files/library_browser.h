// The library browser (Library > Components...): the open libraries and their patterns, a preview drawn by
// the board's own painters, and the library operations.
#pragma once

#include "files/library_format.h"
#include "uikit/dialog_base.h"

#include <array>
#include <functional>
#include <string>

// Declares the dialog that lists component libraries with their patterns and previews one pattern,
// plus the two free functions through which other code runs it and registers its command. The
// dialog keeps the preview's state in its own fields: zoom, centre, size, and flags for a shown
// pattern and for painting. Outside code can read just the zoom and the shown flag, while the
// library and pattern operations are private and start from inside the class.
struct TComponentLibrary;

class TLibraryBrowseDialog : public TBaseDialog {
public:
    explicit TLibraryBrowseDialog(Window* Parent);
    ~TLibraryBrowseDialog() override;
    void SetupWindow() override;
    void Ok(Message& Msg) override;
    void Cancel(Message& Msg) override;

    double PreviewZoomValue() const { return PreviewZoom; }
    bool IsPatternShown() const { return ComponentShown; }

private:
    void OnButton(Message& Msg, const std::function<void()>& Action);
    void WMDrawItem(Message& Msg);
    void LibraryChanged(Message& Msg);
    void PatternChanged(Message& Msg);
    TComponentLibrary* SelectedLibrary();
    std::string SelectedPattern();
    void FillLibraries();
    void FillPatterns();
    void ClearPreview();
    void LoadPreview();
    bool PatternExtent(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2) const;
    void FitPreview();
    void Zoom(double Factor);
    void RepaintPreview();
    void Restore();
    void AddLibrary();
    void CreateLibrary();
    void RemoveLibrary();
    void DeletePattern();
    void RenamePattern();
    void AddAllComponents();
    void PlacePattern();
    void PlaceWholeLibrary();
    void WriteReport();
    void EditLibraryComponent(TComponentLibrary* L, const std::string& Name, bool Load);
    void EditPattern(bool AsNewName);
    void NewPattern();

    TLibraryPatternLists Lists;
    TComponentLibrary* Shown = nullptr;
    bool ComponentShown = false;
    bool Painting = false;
    double PreviewZoom = 0.032;
    // The size starts at zero, so no scale can be derived from it until an extent has been stored.
    TCoord CentreX = 0, CentreY = 0, Width = 0, Height = 0;
    std::array<bool, 43> SavedVisibility {};
};

// Command 173.
void RunLibraryBrowser();
void RegisterLibraryBrowserCommand();
