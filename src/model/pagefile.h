#pragma once
// Where a page lives on disk from its open to its close: the folder of its file held open,
// the file's name there, and the identity and mode the file had when last seen. The page's
// file is read and replaced relative to that folder and never through a link at its name, so
// that another user who renames or swaps names meanwhile can never lead a save into another
// file or another folder. Right before new bytes replace the file, it checks that the page's
// path still leads there; when it does not, the write stops and the user decides.
#include "base/atomicfile.h"
#include "base/heldfolder.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PageFile {
public:
    // What the page's path leads to now.
    enum class Place {
        // The page's file, in the folder that was opened.
        Page,
        // Nothing: the file is gone and nothing took its name there.
        Gone,
        // Something else: another file or a link at the name, or the path leads into another
        // folder now.
        Changed,
        // No answer: a folder on the path may not be searched; the reason says so.
        Unknown,
    };

    // Looks at what path leads to now. A link at path is followed this once: a page opened
    // through a link is saved into the link's target, and the link stays.
    explicit PageFile(const QString &path);

    const QString &path() const { return m_path; }
    // why (when given) receives the reason of an Unknown.
    Place place(QString *why = nullptr) const;
    // The page's own mode: its file's as it is now while the path leads to it, else as it
    // was when last seen; none for a page that had no file.
    std::optional<unsigned> mode();
    // The page's file, read only while the path still leads to it; mode (when given) receives
    // its mode, error (when given) why there is nothing.
    std::optional<QByteArray> read(unsigned *mode = nullptr, QString *error = nullptr) const;
    // The folder the page's path names, that of the link for a page behind one: what lies
    // "beside the page" is made there.
    const HeldFolder &folderOfPath() const { return m_linkFolder.isHeld() ? m_linkFolder : m_folder; }
    // A synced copy of what the page's file holds now lies beside it (its backup), so that a
    // write into the file itself makes none of its own; until a write ends.
    void setOldBytesCopied(bool copied) { m_oldBytesCopied = copied; }

    // Makes the page's file hold bytes, with the page's mode as mode() last gave it, its owner,
    // group and other names kept. The place is checked before the bytes are written and once
    // more when they are on the disk, right before they take its place. When it changed,
    // nothing is written and the answer is Cancelled: the user decides, and consent() lets
    // writeAgain() put the page in place of what has the path's name then. A place that cannot
    // be looked at fails with the reason. error (when given) receives the reason of a failure.
    WriteResult write(const QByteArray &bytes, QString *error = nullptr);
    // The last write was stopped by a changed place, and its bytes wait for the user's answer.
    bool waitsForConsent() const { return m_waiting; }
    // The user agreed to replace whatever has the path's name now, in the folder the path leads
    // to now: the next write goes there while it holds what it holds now, and the page lives
    // there from then on.
    void consent();
    // The user said no: the stopped write's bytes are dropped.
    void decline();
    // The bytes of the last write that the changed place stopped, written again.
    WriteResult writeAgain(QString *error = nullptr);
    // How the last write ended.
    WriteResult lastResult() const { return m_lastResult; }

private:
    // Where the bytes may go now.
    enum class Decision { Own, Consented, Changed, Unknown };
    // seen (when given) receives what the path led to.
    Decision decide(QString *why, Place *seen = nullptr) const;
    WriteResult writeNow(QString *error);
    // The file just written is the page's from now on; moved: in the folder of the consent.
    void adopt(bool moved, const NameStatus &written);

    QString m_path;
    // The folder of the page's file; for a page behind a link, the link's folder beside it.
    HeldFolder m_folder;
    HeldFolder m_linkFolder;
    QString m_name;
    bool m_throughLink = false;
    // Why the folder could not be held.
    QString m_folderError;
    // The page's file when last seen, its mode as last seen; none while it had none.
    std::optional<NameStatus> m_file;
    // What the user agreed to replace: the folder the path led to and what its name held.
    struct Consent {
        bool given = false;
        HeldFolder folder;
        QString name;
        std::optional<NameStatus> replacing;
        QString error;
    };
    Consent m_consent;
    QByteArray m_pending;
    bool m_waiting = false;
    bool m_oldBytesCopied = false;
    WriteResult m_lastResult = WriteResult::Written;
};
