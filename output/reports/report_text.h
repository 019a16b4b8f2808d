// A report written as text with CR LF line ends, replaced in one step when it is complete.
#pragma once

#include "services/safe_file.h"

#include <string>

class TReportText {
public:
    explicit TReportText(const std::string& FileName)
        : File(FileName)
    {
    }
    void Write(const std::string& Text) { File.Write(Text); }
    void Line(const std::string& Text = {}) { File.WriteLine(Text); }
    // The title and date lines of the report header, each a quoted field in the comma-separated layout.
    void Header(const std::string& Title, bool Csv);
    // False, with the old file kept, when any write failed.
    bool Commit();

private:
    TSafeFile File;
};
