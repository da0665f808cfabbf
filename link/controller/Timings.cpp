/*
 * One function-local static table holds the timings in force; it is created on first use and
 * always replaced whole.
 */
#include "controller/Timings.h"

namespace vl::link {

namespace {
LinkTimings& table()
{
    static LinkTimings t;
    return t;
}
}  // namespace

const LinkTimings& Timings() { return table(); }

void SetTimings(const LinkTimings& timings) { table() = timings; }

void ResetTimings() { table() = LinkTimings{}; }

}  // namespace vl::link
