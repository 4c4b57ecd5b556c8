// The names check run on itself (CTest NamesRuleFixture): a check class as the next one will
// be written. Its overrides keep the design's names with no line added to docs/kept-names.txt;
// each line marked as a breach must be found, and no other. Read by the check, never built.
#include "checks/pellorinplugin.h"
#include "model/wqftypes.h"

#include <QString>
#include <utility>

namespace {

int g_runs = 0;
int runsSoFar = 0; // names: breach
constexpr int kMaxLines = 3;

enum class Verdict { Passed, Failed };
enum class Legacy { lgOld, Current }; // names: breach

std::pair<QString, int> firstLine() { return {QStringLiteral("line"), 1}; }

class TNewNamesCheck : public TWarningPlugin {
public:
    QString className() const override { return QStringLiteral("TNewNamesCheck"); }
    QString GetDescription() override { return QStringLiteral("A check the list does not know"); }
    bool InQuickCheck() override { return true; }
    void CheckItem(TWQFItem *item, CheckMessageList &messages, GroupData *data) override
    {
        (void)data;
        int Found = 0; // names: breach
        auto [text, count] = firstLine();
        auto [Text, number] = firstLine(); // names: breach
        if (count + number + Found + m_seen + seen < kMaxLines && ++g_runs && ++runsSoFar)
            messages.append({text + Text, item});
    }
    void CheckFile(TWQFFile *doc, CheckMessageList &messages) override
    {
        if (!doc)
            messages.append({QStringLiteral("no page"), nullptr});
    }
    Verdict verdict() const { return m_seen ? Verdict::Failed : Verdict::Passed; }
    void Forget() { m_seen = 0; } // names: breach

    int seen = 0; // names: breach

private:
    int m_seen = 0;
    int Counted = 0; // names: breach
};

struct Finding {
    QString text;
    int m_line = 0; // names: breach
};

} // namespace
