#pragma once
// Runs part of a test in a child process: as another user, since the tests run as root, where
// every permission check passes; or to be stopped dead at some step, as a crash stops the
// program.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include <unistd.h>

namespace pellorinTest {

// Users and a group that exist only as numbers.
inline constexpr uint32_t kUserA = 61001;
inline constexpr uint32_t kUserB = 61002;
inline constexpr uint32_t kUserC = 61003;
inline constexpr uint32_t kTeam = 61100;

struct ChildEnd {
    // Ended by a signal, as by a crash.
    bool killed = false;
    // What the work answered: empty when everything went as expected, else what did not; or
    // why the child could not run it.
    QString failure;
};

// Runs work in a child process that ends right after it, running nothing else (no
// destructors, no exit handlers).
ChildEnd runInChild(const std::function<QString()> &work);
// The same with the child as user, in groups (the first its own); needs root.
ChildEnd runAs(uint32_t user, const std::vector<uint32_t> &groups, const std::function<QString()> &work);

// Gives the file or folder at path to owner and group, with mode; false when it cannot.
bool giveTo(const QString &path, uint32_t owner, uint32_t group, unsigned mode);

} // namespace pellorinTest

// Skips the calling test when it cannot act as other users.
#define PELLORIN_REQUIRE_ROOT()                                                                                        \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            QSKIP("acting as other users needs root");                                                                 \
    } while (false)
