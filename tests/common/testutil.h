#pragma once
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pellorinTest {
// A file step's answer as a test reads it: whether it was done, and the failure's words in error
// (when given) where it was not.
inline bool answered(const Result<void> &result, QString *error)
{
    if (!result && error)
        *error = result.error().text;
    return result.hasValue();
}

// A file step's value; none where it failed.
template <typename T> std::optional<T> present(Result<T> result)
{
    if (!result)
        return std::nullopt;
    return std::move(result).value();
}

// Skips the calling test in the build whose steps on files go by path, which gives none of what
// (a file's identity, owners, locks...): the log says which it lacks.
#ifdef PELLORIN_PATH_ONLY_FILES
#define PELLORIN_REQUIRE_HELD_FOLDERS(what) QSKIP("the steps on files by path know no " what)
#else
#define PELLORIN_REQUIRE_HELD_FOLDERS(what)                                                                            \
    do {                                                                                                               \
    } while (false)
#endif

// Path of a fixture below tests/data.
QString dataPath(const QString &name);
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
// The bytes with text inserted before, or after, the first occurrence of anchor; bytes without
// the anchor end the run.
QByteArray insertedBefore(QByteArray bytes, const QByteArray &anchor, const QByteArray &text);
QByteArray insertedAfter(QByteArray bytes, const QByteArray &anchor, const QByteArray &text);
// Shows control characters so that a failed byte comparison can be read.
QByteArray visible(const QByteArray &bytes);
// Copies every file below the folder from into the folder to, keeping their modes (a program
// stays executable) and making the folders they need.
void copyFolder(const QString &from, const QString &to);
// Writes an executable POSIX shell script with the body (the "#!/bin/sh" line is added).
void writeScript(const QString &path, const QByteArray &body);
// Whether a process of that number still runs (a zombie counts as ended).
bool processAlive(qint64 pid);

// Gives an environment variable a value (a null one: none) while it lives, and then back the
// value it had, or none.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char *name, const QByteArray &value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting &) = delete;
    EnvironmentSetting &operator=(const EnvironmentSetting &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace pellorinTest

namespace platform {
// Gives the file at path the mode bits, for tests; the program itself never changes a mode
// through a name.
bool setFileMode(const QString &path, unsigned mode);
// The file's full mode bits by its path (a link followed), or nothing when it cannot be examined;
// the program itself takes a file's mode from its held folder only.
std::optional<unsigned> fileMode(const QString &path);
// The read-only attribute of the file at path, read and set by its path.
bool fileIsReadOnly(const QString &path);
// Clears or sets the owner-write bit only; false when the file cannot be changed.
bool setFileReadOnly(const QString &path, bool readOnly);
} // namespace platform
