// Runs a scope under a locale whose decimal separator is a comma (de_DE.UTF-8), as the program runs on
// a desktop set to German: Qt sets the C locale from the environment, and the C++ global locale may
// follow. When the system has no such locale, one is compiled with localedef into a scoped temporary
// directory; when that cannot be done either, Available() is false and the test skips.
#pragma once

#include "tests/support/scoped_temp_dir.h"

#include <locale>
#include <memory>
#include <optional>
#include <string>

class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Available() const { return Active; }

private:
    bool Active = false;
    std::locale SavedGlobal;
    std::string SavedCLocale;
    std::optional<std::string> SavedLocPath;
    std::unique_ptr<ScopedTempDir> Data;
};

// Skips the test when the comma locale cannot be had.
#define KDX_REQUIRE_COMMA_LOCALE(Scope)                                                                                \
    if (!(Scope).Available())                                                                                          \
    GTEST_SKIP() << "no comma-decimal locale on this system (localedef and the de_DE source are needed)"
