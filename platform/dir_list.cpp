// Directory listings into list boxes: plain files by pattern, subdirectories in brackets.
#include "platform/dir_list.h"

#include "platform/controls.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a path specification into a sorted listing in a dialog's list box and reads the chosen
// entry back. DlgDirList splits the specification into a directory and a pattern, gathers the
// names, sorts them without regard to case, and touches the dialog only once the scan has
// succeeded. DlgDirSelect undoes the bracket marking that the listing puts round directories.
bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Walks name and pattern together and recurses at a star, trying the rest of the pattern at each
// remaining position, the empty tail included. For "a.pcb" against "*.PCB", ".PCB" fails at
// "a.pcb" and matches at ".pcb".
bool Match(const char* n, const char* p)
{
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            while (p[1] == '*')
                ++p;
            for (const char* rest = n;; ++rest) {
                if (Match(rest, p + 1))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        // The name has run out with pattern left; '?' needs a character too.
        if (!*n)
            return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n)))
            return false;
    }
    return !*n;
}

} // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern)
{
    // "*.*" is every name, with a dot or without, as the classic listings had it.
    if (pattern == "*.*")
        return true;
    return Match(name.c_str(), pattern.c_str());
}

bool DlgDirList(HWindow dialog, const std::string& pathSpec, int listId, int pathStaticId, unsigned attrs,
    std::string* directory, std::string* pattern)
{
    // The default also keeps back() below off an empty string.
    std::string wanted = pathSpec.empty() ? "*.*" : pathSpec;
    fs::path path(wanted);
    std::error_code ec;
    fs::path dir;
    std::string pat;
    // An existing directory named without a slash is listed whole; otherwise the last component
    // becomes the pattern.
    if (wanted.back() == '/' || (fs::is_directory(path, ec) && wanted.find_first_of("*?") == std::string::npos)) {
        dir = path;
        pat = "*.*";
    } else {
        dir = path.parent_path();
        pat = path.filename().string();
    }
    // A bare "*.PCB" has no parent part.
    if (dir.empty())
        dir = fs::current_path(ec);
    // This accepts a path that does not exist, so the directory test must follow.
    dir = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    if (ec || !fs::is_directory(dir, ec) || pat.find('/') != std::string::npos)
        return false;

    std::vector<std::string> files;
    std::vector<std::string> dirs;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // A separate code, so one entry whose type cannot be read is skipped without ending the
        // scan.
        std::error_code kind;
        // Directories are listed whatever the pattern.
        if (it->is_directory(kind)) {
            if (attrs & DDL_DIRECTORY)
                dirs.push_back(name);
        } else if (!(attrs & DDL_EXCLUSIVE) && it->is_regular_file(kind) && MatchesFilePattern(name, pat))
            files.push_back(name);
    }
    if (ec)
        return false;
    std::sort(files.begin(), files.end(), LessNoCase);
    std::sort(dirs.begin(), dirs.end(), LessNoCase);
    ResetDlgItemContent(dialog, listId);
    for (const std::string& f : files)
        InsertDlgItemString(dialog, listId, -1, f);
    if (attrs & DDL_DIRECTORY) {
        // False for "/", which has no parent to offer.
        if (dir.has_relative_path())
            InsertDlgItemString(dialog, listId, -1, "[..]");
        for (const std::string& d : dirs)
            InsertDlgItemString(dialog, listId, -1, "[" + d + "]");
    }
    if (pathStaticId)
        SetDlgItemText(dialog, pathStaticId, dir.string());
    if (directory)
        *directory = dir.string();
    if (pattern)
        *pattern = pat;
    return true;
}

bool DlgDirSelect(HWindow dialog, int listId, std::string& selected)
{
    selected.clear();
    int index = GetDlgItemCurSel(dialog, listId);
    if (index < 0)
        return false;
    std::string item = GetDlgItemString(dialog, listId, index);
    if (item.size() >= 2 && item.front() == '[' && item.back() == ']') {
        // "[lib]" gives "lib/" and "[..]" gives "../". Both are relative to the listed directory,
        // while DlgDirList resolves against the current one, so callers must join them first.
        selected = item.substr(1, item.size() - 2) + "/";
        return true;
    }
    selected = item;
    return false;
}
