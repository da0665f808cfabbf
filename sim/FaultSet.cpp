/*
 * Keeps fault rules in the order they were set. A lookup returns the earliest rule that fits, so
 * an earlier rule hides later ones for the same fault. Take counts a limited rule down and drops
 * it after its last bite, while Peek leaves the list as it is.
 */
#include "sim/FaultSet.h"

namespace vl::sim {

void FaultSet::Set(const FaultRule& rule)
{
    // A count of zero or less would never bite, so such a rule is not stored.
    if (rule.times && *rule.times <= 0)
        return;
    m_rules.append(rule);
}

void FaultSet::Clear() { m_rules.clear(); }

void FaultSet::Clear(Fault fault)
{
    m_rules.removeIf([fault](const FaultRule& rule) { return rule.fault == fault; });
}

qsizetype FaultSet::IndexOf(Fault fault, int command) const
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const FaultRule& rule = m_rules[i];
        // A rule without a command fits any command, and a negative command (the default -1) fits
        // any rule's command.
        if (rule.fault == fault && (!rule.command || command < 0 || *rule.command == command))
            return i;
    }
    return -1;
}

std::optional<FaultRule> FaultSet::Peek(Fault fault, int command) const
{
    const qsizetype i = IndexOf(fault, command);
    return i < 0 ? std::nullopt : std::optional<FaultRule>(m_rules[i]);
}

std::optional<FaultRule> FaultSet::Take(Fault fault, int command)
{
    const qsizetype i = IndexOf(fault, command);
    if (i < 0)
        return std::nullopt;
    const FaultRule rule = m_rules[i];
    // A rule with times 1 is removed now; times 3 becomes 2 and bites twice more.
    if (rule.times) {
        if (*rule.times <= 1)
            m_rules.removeAt(i);
        else
            m_rules[i].times = *rule.times - 1;
    }
    return rule;
}

}  // namespace vl::sim
