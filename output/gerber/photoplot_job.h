// The photoplot run (command 221): checks, shape list and matching, then one RS-274 file per enabled
// plot (or per film panel) with its aperture file when the apertures are not embedded.
#pragma once

#include "model/model_types.h"

#include <string>
#include <vector>

struct TPhotoplotResult {
    bool Started = false; // the checks passed and the shapes were matched
    bool MatchFailed = false;
    bool Aborted = false; // Cancel, a shape without entry, or a write error
    std::vector<std::string> Written; // complete files
    std::vector<std::string> Cut; // files ended early by the stop: well-formed, but not the whole plot
    std::vector<std::string> Failed; // files that could not be written
    std::string MatchReport; // the report's name when one was written
};

// Name cut before the first "." of its file name; the folder stays whole, dots and length and all.
std::string PhotoplotBaseName(const std::string& Name);
// The whole run on the current board with PhotoplotBaseName(BaseName), no prompt. Messages go through the
// stop box; nothing is shown at the end. HoldFilesUntilDone keeps every file out of the folder until the
// whole run is complete (the frame's run, where a stop waits on a question).
TPhotoplotResult RunPhotoplotFiles(const std::string& BaseName, bool HoldFilesUntilDone = false);
// Whether the plots are centred on the film (centring on, no panels), and the whole-mil offset each
// plot is then written with: the board's extents in the middle of the film.
bool CentredPlotOffset(TCoord& DX, TCoord& DY);
// The closing message: "Photo-Plot is Finished" only when every file is complete.
std::string PhotoplotResultText(const TPhotoplotResult& R);
