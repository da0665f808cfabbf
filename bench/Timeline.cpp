/*
 * Records marks in one vector. Begin adds a start mark and opens the stretch, each request
 * reported by a watched device adds a mark with its command code while the stretch is open, and
 * End adds the end mark once. The query methods read that vector afterwards. Lead and BurstStarts
 * treat a mark with a code of zero or above as a request, which sets it apart from the negative
 * start and end marks.
 */
#include "bench/Timeline.h"

#include "bench/CpuSampler.h"

#include "sim/Device.h"

namespace vl::bench {

void Timeline::Watch(vl::sim::Device& device)
{
    connect(&device, &vl::sim::Device::RequestReceived, this,
            [this](const vl::sim::RequestRecord& record) { OnRequest(record); });
}

void Timeline::Begin()
{
    m_marks.clear();
    // Room is reserved up front, so pushing a mark inside the request handler rarely reallocates
    // during the measurement.
    m_marks.reserve(8192);
    m_marks.push_back({Now(), kStartMark});
    m_running = true;
}

void Timeline::End()
{
    if (!m_running)
        return;
    m_marks.push_back({Now(), kEndMark});
    m_running = false;
}

void Timeline::OnRequest(const vl::sim::RequestRecord& record)
{
    if (m_running)
        m_marks.push_back({Now(), record.code});
}

int Timeline::Count(int code) const
{
    int n = 0;
    for (const Mark& mark : m_marks)
        n += mark.code == code ? 1 : 0;
    return n;
}

Span Timeline::Whole() const
{
    if (m_marks.size() < 2)
        return {};
    return Span::Between(m_marks.front().at, m_marks.back().at);
}

Stretch Timeline::Lead() const
{
    if (m_marks.empty())
        return {};
    for (const Mark& mark : m_marks) {
        if (mark.code >= 0)
            return {m_marks.front().at.wallNs, mark.at.wallNs};
    }
    return {m_marks.front().at.wallNs, m_marks.back().at.wallNs};
}

std::vector<Stretch> Timeline::FromEach(int code) const
{
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i + 1 < m_marks.size(); ++i) {
        if (m_marks[i].code == code)
            stretches.push_back({m_marks[i].at.wallNs, m_marks[i + 1].at.wallNs});
    }
    return stretches;
}

std::optional<Stretch> Timeline::FromLast(int code) const
{
    for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it) {
        if (it->code == code)
            return Stretch{it->at.wallNs, m_marks.back().at.wallNs};
    }
    return std::nullopt;
}

std::vector<qint64> Timeline::BurstStarts(qint64 minGapNs) const
{
    std::vector<qint64> starts;
    qint64 previous = 0;
    for (const Mark& mark : m_marks) {
        if (mark.code < 0)
            continue;
        // The gap is measured from the previous request, not from the burst's first one: requests
        // at 0, 1 and 100 ms with a 50 ms minimum start bursts at 0 and 100 ms.
        if (starts.empty() || mark.at.wallNs - previous >= minGapNs)
            starts.push_back(mark.at.wallNs);
        previous = mark.at.wallNs;
    }
    return starts;
}

Span Timeline::Waits(qint64 minNs, bool withLead, const CpuSampler& cpu) const
{
    Span total;
    for (std::size_t i = 1; i < m_marks.size(); ++i) {
        // The gap at index 1 runs from the start mark to the mark after it, which is the lead.
        if (i == 1 && !withLead)
            continue;
        const qint64 from = m_marks[i - 1].at.wallNs;
        const qint64 to = m_marks[i].at.wallNs;
        if (to - from < minNs)
            continue;
        // A 100 ms gap is sampled from 10 to 90 ms, which leaves out the work at both ends.
        const qint64 edge = (to - from) / 10;
        total += cpu.Over(from + edge, to - edge);
    }
    return total;
}

std::map<int, StepStats> Timeline::Steps() const
{
    std::map<int, StepStats> steps;
    // Starting at 1 skips the start mark, and stopping one short of the end keeps i + 1 valid.
    for (std::size_t i = 1; i + 1 < m_marks.size(); ++i) {
        // The last request's step ends where the client's operation ended.
        if (m_marks[i].code < 0)
            continue;
        StepStats& s = steps[m_marks[i].code];
        ++s.count;
        s.wallNs += m_marks[i + 1].at.wallNs - m_marks[i].at.wallNs;
    }
    return steps;
}

}  // namespace vl::bench
