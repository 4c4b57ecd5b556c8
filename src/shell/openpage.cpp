// The open page: document, file name, modified state, open, save, backups, changed-on-disk check.
#include "openpage.h"

#include "backupname.h"
#include "base/exception.h"
#include "editors/wqfdrawutils.h"
#include "globaloptions.h"
#include "platform/filestamp.h"
#include "platform/paths.h"
#include "platform/slotguard.h"
#include "windowhost.h"

#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

const std::array<DiagramSection, 2> &diagramSections()
{
    static const std::array<DiagramSection, 2> sections{{
        {QStringLiteral("preproc"), QStringLiteral("unable to find PreProcess section. Won't open!"),
         &TWQFFile::SetPreHeight},
        {QStringLiteral("postproc"), QStringLiteral("unable to find PostProcess section. Won't open!"),
         &TWQFFile::SetPostHeight},
    }};
    return sections;
}

namespace {
QString fullPath(const QString &fileName) { return platform::resolvedPath(fileName); }

// The Yes/No question about a page another program changed (or put a different file under
// its name): what it offers is question.
Prompt changedQuestion(const QString &fileName, const QString &question)
{
    Prompt prompt;
    prompt.caption = QStringLiteral("Changed");
    prompt.text = refusalWords(Failure::Kind::Changed, u'"' + fileName + u'"') + QStringLiteral(". \r\n") + question;
    prompt.icon = PromptIcon::Information;
    prompt.buttons = PromptButton::Yes | PromptButton::No;
    return prompt;
}

// What a message about a page that cannot be read adds: where a whole copy of it lies, the one a
// save into its own file left when it broke off, else its newest backup; nothing without one.
QString wholeCopyNote(const PageFile &place)
{
    if (!place.hasFile())
        return QString();
    if (const QString copy = place.leftoverCopy(); !copy.isEmpty())
        return QStringLiteral("\r\nA whole copy of the page from before a save that broke off lies beside it: \"%1\"")
            .arg(copy);
    if (const QString backup =
            newestBackup(place.folderOfPath(), place.path(), OptionStore().GetString(opt::BackupPath));
        !backup.isEmpty())
        return QStringLiteral("\r\nIts newest backup is \"%1\"").arg(backup);
    return QString();
}

// The message about the first diagram section the page lacks; empty when it has them all.
QString missingSectionMessage(const TWQFFile &doc)
{
    for (const DiagramSection &section : diagramSections())
        if (!doc.FindSection(section.name))
            return section.missingMessage;
    return QString();
}
} // namespace

OpenPage::OpenPage(QWidget *dialogParent, QObject *parent) : QObject(parent), m_dialogParent(dialogParent) {}

OpenPage::~OpenPage() = default;

void OpenPage::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    emit fileNameChanged(fileName);
}

bool OpenPage::isModified() const
{
    return m_doc && (m_viewsChanged || !m_fileRevision || m_doc->revision() != *m_fileRevision);
}

void OpenPage::setModified(bool modified)
{
    if (!modified)
        takeRevision();
    else if (m_doc)
        m_viewsChanged = true;
    tellModified();
}

void OpenPage::takeRevision()
{
    m_viewsChanged = false;
    m_fileRevision.reset();
    if (!m_doc)
        return;
    m_fileRevision = m_doc->revision();
    // The change that makes the page modified tells it; the ones after it cost nothing.
    m_doc->notifyNextChange([this] { tellModified(); });
}

void OpenPage::tellModified()
{
    if (m_holdTelling)
        return;
    const bool modified = isModified();
    if (modified == m_toldModified)
        return;
    m_toldModified = modified;
    emit modifiedChanged(modified);
}

void OpenPage::writingViews(const std::function<void()> &work)
{
    const bool wasModified = isModified();
    const auto after = qScopeGuard([this, wasModified] {
        if (!wasModified)
            takeRevision();
        tellModified();
    });
    const QScopedValueRollback hold(m_holdTelling, true);
    work();
}

PageOptions OpenPage::optionsFromSettings()
{
    const TGlobalOptions &options = OptionStore();
    PageOptions flags;
    if (options.GetBoolDef(opt::XMLWhitespace, false))
        flags |= PageOption::Whitespace;
    if (options.GetBoolDef(opt::XMLForceHeader, opt::defaultXMLForceHeader))
        flags |= PageOption::ForceHeader;
    if (options.GetBoolDef(opt::XMLClearEol, false))
        flags |= PageOption::ClearEol;
    return flags;
}

// ---- opening and closing ----

void OpenPage::openWithDialog()
{
    QString name;
    {
        Busy busy(*this);
        name = prompter().openFileName(m_dialogParent, FileDialogOptions());
    }
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty() && !QFileInfo::exists(name) &&
        QFileInfo::exists(name + QStringLiteral(".wqf")))
        name += QStringLiteral(".wqf");
    open(name);
}

bool OpenPage::open(const QString &fileName)
{
    Busy busy(*this);
    // The recent list and the caption keep full paths, whatever the command line gave.
    const QString path = fileName.isEmpty() ? fileName : fullPath(fileName);
    // Made while the old page still lives, so that the new page never has its address: a
    // plug-in that kept the old page's pointer must not take the new one for it.
    auto doc = std::make_unique<TWQFFile>();
    if (!close(true))
        return false;
    doc->OnReadOnly = [this](const QString &name) { return confirmOverwriteReadOnly(name); };
    // The page is read through its place: what is read is the file whose folder and identity
    // a save later checks, never what took its name meanwhile.
    auto place = std::make_unique<PageFile>(path);
    if (!doc->LoadFromFile(path, optionsFromSettings(), *place)) {
        const QString error = doc->LastError() + wholeCopyNote(*place);
        doc.reset();
        showMessage(error);
        return false;
    }
    // Both diagrams need their section; a page without one is not opened at all.
    if (const QString missing = missingSectionMessage(*doc); !missing.isEmpty()) {
        doc.reset();
        showMessage(missing);
        return false;
    }
    m_doc = std::move(doc);
    m_place = std::move(place);
    takeRevision();
    setFileName(path);
    emit fileOpened(path);
    emit opened();
    platform::GetFileStamp(path, m_fileTime);
    // Whatever building the views did to the tree is no edit: the page as it now stands is the
    // file's.
    setModified(false);
    return true;
}

bool OpenPage::close(bool askFirst)
{
    Busy busy(*this);
    bool answer = true;
    if (askFirst && isModified()) {
        Prompt prompt;
        prompt.caption = QStringLiteral("Exit");
        prompt.text = QStringLiteral("Do you want to save changes before exit?");
        prompt.icon = PromptIcon::Question;
        prompt.buttons = PromptButton::Yes | PromptButton::No | PromptButton::Cancel;
        switch (ask(prompt)) {
        case PromptButton::Yes:
            answer = save(m_fileName);
            break;
        case PromptButton::No:
            answer = true;
            break;
        default:
            answer = false;
            break;
        }
    }
    if (answer && m_doc) {
        emit aboutToClose();
        m_doc.reset();
        m_place.reset();
        setModified(false);
        emit closed();
    }
    return answer;
}

// ---- saving ----

QString OpenPage::makeBackupName(const QString &pagePath) const
{
    return makeBackupPath(pagePath, OptionStore().GetString(opt::BackupPath), m_now(), QLocale::system());
}

Result<void> OpenPage::writeBesidePage(const QString &fileName, const QByteArray &bytes) const
{
    if (!m_place)
        return Failure::refused(Failure::Kind::NoFolder);
    return m_place->writeBeside(QFileInfo(fileName).fileName(), bytes);
}

bool OpenPage::save(const QString &fileName)
{
    Busy busy(*this);
    // Save As looks at its name now; the page's own file was held since the open.
    const bool pagesName = m_place && fullPath(fileName) == fullPath(m_fileName);
    std::unique_ptr<PageFile> newPlace = pagesName ? nullptr : std::make_unique<PageFile>(fileName);
    PageFile &place = pagesName ? *m_place : *newPlace;
    QString reason;
    Result<void> written = Failure::refused(Failure::Kind::NoFolder);
    bool declined = false;
    // A save that ends before its write lets go of the page's file too.
    const auto release = qScopeGuard([&place] { place.unlock(); });
    try {
        // Another program's save of the page ends before this one reads anything of it.
        if (const Result<void> locked = place.lock(); !locked) {
            reason = unableToWrite(fileName, locked.error().text);
        } else if (!m_doc) {
            reason = QStringLiteral("No page is open");
        } else {
            // Only the page's own file is copied, and only while its name still leads to it.
            if (OptionStore().GetBoolDef(opt::Backup, opt::defaultBackup))
                if (const Result<QByteArray> old = place.read(); old && place.file())
                    if (std::optional<FileCopy> backup =
                            makeBackup(place.folderOfPath(), fileName, OptionStore().GetString(opt::BackupPath), *old,
                                       *place.file(), m_now(), QLocale::system()))
                        place.setBackup(std::move(*backup));
            // What the save writes of its own is no change of the user's.
            writingViews([this] {
                if (m_saveSteps)
                    m_saveSteps->writeViews(*m_doc);
                for (const DiagramSection &section : diagramSections())
                    (m_doc.get()->*section.setHeight)(SectionHeight(m_doc->FindSection(section.name), 1000));
            });
            if (m_saveSteps)
                m_saveSteps->quickCheck();
            m_doc->setLastError(QString());
            if (const std::optional<QByteArray> bytes =
                    m_doc->bytesToSave(fileName, optionsFromSettings(), place.mode())) {
                written = place.write(*bytes);
                // Asked while nothing new lies beside the page; asked again only when the place
                // changed after the Yes.
                while (!written && place.waitsForConsent()) {
                    if (ask(changedQuestion(fileName,
                                            QStringLiteral("Would you like to overwrite it with this page?"))) !=
                        PromptButton::Yes) {
                        place.decline();
                        declined = true;
                        break;
                    }
                    place.consent();
                    written = place.writeAgain();
                }
                if (!written && !declined)
                    m_doc->setLastError(unableToWrite(fileName, written.error().text));
            }
            reason = m_doc->LastError();
        }
    } catch (const std::exception &) {
        reason = currentExceptionMessage();
    }
    // The file holds what this save wrote, whether or not its folder's entry is on the disk: the
    // changed-on-disk check takes no write of its own for another program's.
    if (written || written.error().is(Failure::Kind::NotDurable))
        platform::GetFileStamp(fileName, m_fileTime);
    if (written) {
        // The caption follows only Save As, not the name a save was given.
        m_fileName = fileName;
        if (newPlace)
            m_place = std::move(newPlace);
        setModified(false);
        return true;
    }
    if (!declined)
        showMessage(QStringLiteral("Unable to save the file: ") + fileName + QStringLiteral(" Reason: ") + reason);
    return false;
}

bool OpenPage::saveAs()
{
    if (!m_doc)
        return false;
    QString name;
    {
        Busy busy(*this);
        FileDialogOptions options;
        options.fileName = m_fileName;
        name = prompter().saveFileName(m_dialogParent, options);
    }
    if (name.isEmpty() || !save(name))
        return false;
    setFileName(name);
    return true;
}

bool OpenPage::confirmOverwriteReadOnly(const QString &fileName)
{
    const QString policy = OptionStore().GetString(opt::ReadOnly);
    const QString name = QFileInfo(fileName).fileName();
    bool allow = true;
    if (policy.isEmpty() || policy == u"STOP") {
        showMessage(QStringLiteral("Cannot save file. Please check out ") + name + QStringLiteral(" first!"));
        allow = false;
    } else if (policy == u"ASK") {
        Prompt prompt;
        prompt.text = name + QStringLiteral(" is read-only. Are you sure you want to overwrite the file?");
        prompt.icon = PromptIcon::Warning;
        prompt.buttons = PromptButton::Yes | PromptButton::No;
        allow = ask(prompt) == PromptButton::Yes;
    }
    if (!allow && m_doc)
        m_doc->setLastError(name + QStringLiteral(" is read-only"));
    return allow;
}

// ---- changes on disk ----

void OpenPage::checkChangedOnDisk()
{
    if (m_busy > 0) {
        m_checkPending = true;
        return;
    }
    Busy busy(*this);
    int32_t stamp = 0;
    if (!platform::GetFileStamp(m_fileName, stamp) || stamp == m_fileTime)
        return;
    m_fileTime = stamp;
    if (ask(changedQuestion(m_fileName, QStringLiteral("Would you like to reload changed from disk?"))) !=
        PromptButton::Yes)
        return;
    close(false);
    const QString name = m_fileName;
    open(name);
}

void OpenPage::storeViewTexts()
{
    if (m_doc && m_saveSteps)
        writingViews([this] { m_saveSteps->writeViews(*m_doc); });
}

bool OpenPage::replace(std::unique_ptr<TWQFFile> &doc)
{
    if (!m_doc || !doc)
        return false;
    Busy busy(*this);
    if (const QString missing = missingSectionMessage(*doc); !missing.isEmpty()) {
        showMessage(missing);
        return false;
    }
    emit aboutToReplace();
    m_doc.swap(doc);
    // Nothing points into the previous page any more.
    doc.reset();
    // Unmodified while the views are built from it...
    takeRevision();
    emit replaced();
    // ... but its file holds none of it.
    m_fileRevision.reset();
    tellModified();
    return true;
}

void OpenPage::contentReplaced()
{
    emit reloaded();
    // The file holds none of the new content.
    m_fileRevision.reset();
    tellModified();
}

// ---- questions ----

PromptButton OpenPage::ask(const Prompt &prompt)
{
    Busy busy(*this);
    return prompter().ask(m_dialogParent, prompt);
}

void OpenPage::showMessage(const QString &text)
{
    Prompt prompt;
    prompt.text = text;
    ask(prompt);
}

OpenPage::Busy::Busy(OpenPage &page) : m_page(page) { ++m_page.m_busy; }

OpenPage::Busy::~Busy()
{
    if (--m_page.m_busy > 0 || !m_page.m_checkPending)
        return;
    m_page.m_checkPending = false;
    // After the caller is done with the page, not in the middle of its work.
    QTimer::singleShot(0, &m_page, guarded([page = &m_page] { page->checkChangedOnDisk(); }));
}
