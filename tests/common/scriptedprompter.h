#pragma once
// A prompter for tests: records every box and file dialog and answers from a script.
#include "platform/prompter.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace pellorinTest {

class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        QString caption;
        QString text;
        PromptIcon icon;
        PromptButtons buttons;
        PromptButton defaultButton;
    };

    // m_answers in order; a box asked with none left is counted in m_unanswered and gets
    // PromptButton::Cancel.
    QList<PromptButton> m_answers;
    // Paths the file dialogs answer in order; empty: cancelled.
    QStringList m_fileAnswers;

    QList<Asked> m_prompts;
    QList<FileDialogOptions> m_fileDialogs;
    int m_unanswered = 0;

    PromptButton ask(QWidget *, const Prompt &prompt) override
    {
        m_prompts.append({prompt.caption, prompt.text, prompt.icon, prompt.buttons, prompt.defaultButton});
        if (m_answers.isEmpty()) {
            ++m_unanswered;
            return PromptButton::Cancel;
        }
        return m_answers.takeFirst();
    }
    QString openFileName(QWidget *, const FileDialogOptions &options) override { return fileAnswer(options); }
    QString saveFileName(QWidget *, const FileDialogOptions &options) override { return fileAnswer(options); }

private:
    QString fileAnswer(const FileDialogOptions &options)
    {
        m_fileDialogs.append(options);
        if (m_fileAnswers.isEmpty()) {
            ++m_unanswered;
            return QString();
        }
        return m_fileAnswers.takeFirst();
    }
};

// Installs a scripted prompter for the guard's lifetime and puts the previous one back.
class PrompterGuard {
public:
    PrompterGuard()
    {
        auto own = std::make_unique<ScriptedPrompter>();
        m_prompter = own.get();
        m_previous = setPrompter(std::move(own));
    }
    ~PrompterGuard() { setPrompter(std::move(m_previous)); }
    PrompterGuard(const PrompterGuard &) = delete;
    PrompterGuard &operator=(const PrompterGuard &) = delete;

    ScriptedPrompter &operator*() const { return *m_prompter; }
    ScriptedPrompter *operator->() const { return m_prompter; }

private:
    ScriptedPrompter *m_prompter;
    std::unique_ptr<Prompter> m_previous;
};

} // namespace pellorinTest
