// The photoplot run (command 221): checks, shape list and matching, then one RS-274 file per enabled
// plot (or per film panel) with its aperture file when the apertures are not embedded.
#pragma once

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

// The whole run on the current board with BaseName (cut before its first "."), no prompt. Messages go
// through the stop box; nothing is shown at the end.
TPhotoplotResult RunPhotoplotFiles(const std::string& BaseName);
// The closing message: "Photo-Plot is Finished" only when every file is complete.
std::string PhotoplotResultText(const TPhotoplotResult& R);
