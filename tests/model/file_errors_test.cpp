// SPDX-License-Identifier: MIT
// The French message for each system error number a text file's open, read, write or close meets.
#include "file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace quorvane;

namespace {

struct ErrorCase {
    int error_number;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.error_number; }

class FileError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FileError, carriesItsFrenchMessage)
{
    EXPECT_EQ(std::string(file_error(GetParam().error_number).what()), GetParam().message);
}

// EPERM and ENFILE, which no test can make an open meet on every machine, among the others.
INSTANTIATE_TEST_SUITE_P(Errors, FileError,
                         ::testing::Values(ErrorCase{ENOENT, "Impossible de trouver le fichier spécifié"},
                                           ErrorCase{EACCES, "Accès au fichier refusé"},
                                           ErrorCase{EPERM, "Accès au fichier refusé"},
                                           ErrorCase{EMFILE, "Trop de fichiers ouverts"},
                                           ErrorCase{ENFILE, "Trop de fichiers ouverts"},
                                           ErrorCase{EIO, "Erreur E/S 5"}, ErrorCase{EISDIR, "Erreur E/S 21"}));

} // namespace
