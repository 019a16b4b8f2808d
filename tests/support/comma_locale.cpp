// The comma-decimal locale of the locale tests.
#include "tests/support/comma_locale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* LocaleName = "de_DE.UTF-8";

bool CommaIsTheDecimalPoint()
{
    const std::lconv* Conv = std::localeconv();
    return Conv && Conv->decimal_point && std::string(Conv->decimal_point) == ",";
}

bool TrySetLocale()
{
    try {
        std::locale::global(std::locale(LocaleName)); // sets the C locale too
    } catch (const std::runtime_error&) {
        return false;
    }
    return CommaIsTheDecimalPoint();
}

// localedef -i de_DE -f UTF-8 <Dir>/de_DE.UTF-8, run without a shell.
bool CompileLocale(const std::filesystem::path& Dir)
{
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
        return false;
    const std::string Out = (Dir / LocaleName).string();
    const pid_t Child = ::fork();
    if (Child < 0)
        return false;
    if (Child == 0) {
        ::execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", Out.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int Status = 0;
    if (::waitpid(Child, &Status, 0) != Child)
        return false;
    // localedef answers 1 for warnings while it still writes the locale.
    return WIFEXITED(Status) && WEXITSTATUS(Status) <= 1 && std::filesystem::exists(Out);
}

} // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* C = std::setlocale(LC_ALL, nullptr);
    SavedCLocale = C ? C : "C";
    if (const char* Path = std::getenv("LOCPATH"))
        SavedLocPath = Path;
    if (TrySetLocale()) {
        Active = true;
        return;
    }
    Data = std::make_unique<ScopedTempDir>("locale");
    if (!Data->Path().empty() && CompileLocale(Data->Path())) {
        ::setenv("LOCPATH", Data->Path().c_str(), 1);
        Active = TrySetLocale();
    }
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::locale::global(SavedGlobal);
    std::setlocale(LC_ALL, SavedCLocale.c_str());
    if (SavedLocPath)
        ::setenv("LOCPATH", SavedLocPath->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}

// glibc keeps the LOCPATH search list of setlocale for the life of the process; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__argz_add_sep\n";
}
