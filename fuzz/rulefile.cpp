// Type-change rule files (.tzk) as the type-change wizard loads and saves them: the rules are read or the file
// is refused with its line named, applied to the wizard's list, and the merged file written again reads back
// as the rules it was written from.
#include "Fuzzsupport.h"

#include "platform/Codepage.h"
#include "windows/Changerules.h"

#include <cstdio>
#include <cstdlib>

namespace {
// The wizard's list of element types found in a project.
std::vector<ChangeHydraulicsItem> Listed() {
    std::vector<ChangeHydraulicsItem> listed(3);
    listed[0] = {1, QStringLiteral("AB-12"), QStringLiteral("Ablak bukó"), QString(), QString()};
    listed[1] = {4, QStringLiteral("KT200"), QStringLiteral("Kürtő ø200"), QStringLiteral("KT250"), QStringLiteral("Kürtő ø250")};
    listed[2] = {7, QString(), QString(), QString(), QString()};
    return listed;
}

// What a text becomes in the file: rule files are written in code page 1250.
QString InFile(const QString& text) { return FromCp1250(ToCp1250(text)); }
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    std::vector<ChangeHydraulicsItem> listed = Listed();
    listed[0].NewCode = QStringLiteral("AB-14");
    listed[0].NewName = QStringLiteral("Ablak # bukó-nyíló");
    seed(QStringLiteral("rules"), MergedRuleFileBytes({}, listed));
    seed(QStringLiteral("partial"), MergedRuleFileBytes({}, listed) + "3#X\r\n5\r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = Fuzz::WriteFile(Fuzz::FreshFolder(), QStringLiteral("in.tzk"), Fuzz::Bytes(data, size));
    std::vector<ChangeHydraulicsItem> rules;
    bool read = false;
    Fuzz::Guarded([&] {
        rules = ReadRuleFile(file);
        read = true;
    });
    if (!read) return 0;
    std::vector<ChangeHydraulicsItem> listed = Listed();
    ApplyRules(listed, rules);
    for (const ChangeHydraulicsItem& rule : rules) {
        rule.KindText();
        rule.OldText();
    }
    std::vector<ChangeHydraulicsItem> written;
    for (const ChangeHydraulicsItem& rule : rules)
        if (!rule.NewCode.isEmpty())
            written.push_back({rule.Kind, InFile(rule.OldCode), InFile(rule.OldName), InFile(rule.NewCode), InFile(rule.NewName)});
    const std::vector<ChangeHydraulicsItem> again = ReadRuleFileBytes(MergedRuleFileBytes(rules, {}), file);
    bool same = again.size() == written.size();
    for (size_t i = 0; same && i < again.size(); ++i)
        same = again[i].Format() == written[i].Format();
    if (!same) {
        std::fprintf(stderr, "a rule file written from %zu rules reads back as %zu other rules\n", written.size(), again.size());
        std::abort();
    }
    return 0;
}
