#pragma once

#include "sim/Fault.h"

#include <QVector>

namespace vl::sim {

// The fault switches of one device. A rule bites when its fault and command match; a rule with a
// count of times switches itself off once it has bitten that often.
class FaultSet {
public:
    void Set(const FaultRule& rule);
    void Clear();
    void Clear(Fault fault);

    // The first matching rule, counted as one bite; nothing when no rule matches.
    std::optional<FaultRule> Take(Fault fault, int command = -1);
    // The first matching rule without counting a bite.
    std::optional<FaultRule> Peek(Fault fault, int command = -1) const;
    bool Has(Fault fault) const { return Peek(fault).has_value(); }

    const QVector<FaultRule>& Rules() const { return m_rules; }

private:
    qsizetype IndexOf(Fault fault, int command) const;

    QVector<FaultRule> m_rules;
};

}  // namespace vl::sim
