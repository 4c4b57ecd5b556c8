#pragma once
// Where a page lives on disk from its open to its close: the folder of its file held open,
// the file's name there, and the identity and mode the file had when last seen. The page's
// file is read and replaced relative to that folder and never through a link at its name, so
// that another user who renames or swaps names meanwhile can never lead a save into another
// file or another folder. Right before new bytes replace the file, it checks that the page's
// path still leads there; when it does not, the write stops and the user decides. One save of
// the page runs at a time: each holds a lock of the page's file from before its old bytes are
// read until its new ones are synced.
#include "base/atomicfile.h"
#include "base/heldfolder.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The reason of a failed write of the page fileName, as the user reads it.
QString unableToWrite(const QString &fileName, const QString &reason);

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
    };

    // Looks at what path leads to now. A link at path is followed this once, as
    // followingLink() follows it: a page opened through a link is saved into the link's target,
    // and the link stays.
    explicit PageFile(const QString &path);

    const QString &path() const { return m_path; }
    // A failure where it cannot be told: a folder on the path may not be searched.
    Result<Place> place() const;
    // The page had a file when last looked at.
    bool hasFile() const { return m_file.has_value(); }
    // The page's own mode: its file's as it is now while the path leads to it, else as it
    // was when last seen; none for a page that had no file.
    std::optional<unsigned> mode();
    // The page's file, read only while the path still leads to it; mode (when given) receives
    // its mode.
    Result<QByteArray> read(unsigned *mode = nullptr) const;
    // The folder the page's path names, that of the link for a page behind one: what lies
    // "beside the page" is made there.
    const HeldFolder &folderOfPath() const { return m_linkFolder.isHeld() ? m_linkFolder : m_folder; }
    // Makes name beside the page hold bytes made from the page (a picture of a diagram), as a
    // copy of the page's bytes is made: no one may read it who may not read the page.
    Result<void> writeBeside(const QString &name, const QByteArray &bytes) const;

    // Starts a save: holds off every other program's save of the page (an exclusive lock of its
    // file) until the end of the next write, waiting a while for one that runs; Busy when
    // another held it all that time, nothing changed then. A page without a file, or whose file
    // the user may not write, takes no lock.
    Result<void> lock();
    // Ends a save that ends before its write.
    void unlock();
    // The page's file while a save holds it (for what its copies take of it); none else.
    const OpenedFile *file() const { return m_opened ? &m_opened : nullptr; }
    // A whole copy of the page's bytes (its backup) lies at copy, made since the lock: a write
    // into the page's own file needs no other, and puts this one back where the page could not
    // get its old bytes again. Until the write ends.
    void setBackup(FileCopy copy);

    // Makes the page's file hold bytes, with the page's mode as mode() last gave it, its owner,
    // group and other names kept. The place is checked before the bytes are written, once more
    // when the lock is held, and once more when they are on the disk, right before they take
    // its place. When it changed, nothing is written and the failure is Changed: the user
    // decides, and consent() lets writeAgain() put the page in place of what has the path's name
    // then. A place that cannot be looked at fails with the reason. Where only the folder's sync
    // failed (NotDurable), the backup is put back; without one the failure says that the page
    // holds the new bytes.
    Result<void> write(const QByteArray &bytes);
    // The last write was stopped by a changed place, and its bytes wait for the user's answer.
    bool waitsForConsent() const { return m_waiting; }
    // The user agreed to replace whatever has the path's name now, in the folder the path leads
    // to now: the next write goes there while it holds what it holds now, and the page lives
    // there from then on.
    void consent();
    // The user said no: the stopped write's bytes are dropped.
    void decline();
    // The bytes of the last write that the changed place stopped, written again.
    Result<void> writeAgain();

    // Puts bytes (a backup's) back into the page's file, in its place, when the file no longer
    // holds them; nothing for a page that holds them.
    Result<void> putBack(const QByteArray &bytes);
    // The copy of the page's old bytes that a save into its own file left beside it, when it
    // ended before it could remove it; empty when there is none.
    QString leftoverCopy() const;

private:
    // Where the bytes may go now.
    enum class Decision { Own, Consented };
    // Where the bytes may go, or why they may not: Changed, or why it cannot be told. seen
    // (when given) receives what the path led to.
    Result<Decision> decide(Place *seen = nullptr) const;
    Result<void> writeNow();
    // The backup's bytes back in the page's file after a write whose folder did not sync.
    bool putBackupBack();
    // What every write keeps of the page: its mode, and its own file while the name holds it.
    ReplaceOptions keeping(Place seen) const;
    // The file a write put at name in folder (one whose folder did not sync included) is the
    // page's from now on.
    void adoptWritten(const Result<NameStatus> &written, bool moved, const HeldFolder &folder, const QString &name);
    // The file just written is the page's from now on; moved: in the folder of the consent.
    void adopt(bool moved, const NameStatus &written);

    QString m_path;
    // The folder of the page's file; for a page behind a link, the link's folder beside it.
    HeldFolder m_folder;
    HeldFolder m_linkFolder;
    QString m_name;
    bool m_throughLink = false;
    // Why the folder could not be held.
    Failure m_folderFailure;
    // The page's file when last seen, its mode as last seen; none while it had none.
    std::optional<NameStatus> m_file;
    // The page's file while a save holds it: locked where opened for writing.
    OpenedFile m_opened;
    // What the user agreed to replace: the folder the path led to and what its name held.
    struct Consent {
        bool given = false;
        HeldFolder folder;
        QString name;
        std::optional<NameStatus> replacing;
        Failure failure;
    };
    Consent m_consent;
    QByteArray m_pending;
    bool m_waiting = false;
    std::optional<FileCopy> m_backup;
};
