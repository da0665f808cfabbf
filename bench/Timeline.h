#pragma once

#include "bench/Clock.h"

#include <QObject>

#include <map>
#include <optional>
#include <vector>

namespace vl::sim {
class Device;
struct RequestRecord;
}  // namespace vl::sim

namespace vl::bench {

class CpuSampler;

// Time from a request's arrival at the device to the next mark, summed over the requests of one
// command code: the reply, its handling by the client and the preparation of the next request.
struct StepStats {
    int count = 0;
    qint64 wallNs = 0;
};

// When each request reached a simulated device during one measured stretch, with the process's
// CPU time read at the same moments. A request's arrival is seen in the device's own handler, so
// the marks are the same whether a client is the component or a plain socket.
class Timeline : public QObject {
public:
    static constexpr int kStartMark = -1;
    static constexpr int kEndMark = -2;

    struct Mark {
        Instant at;
        int code = 0;
    };

    void Watch(vl::sim::Device& device);

    void Begin();
    // Closes the stretch; later calls keep the first end.
    void End();
    bool Running() const { return m_running; }

    const std::vector<Mark>& Marks() const { return m_marks; }
    int Count(int code) const;

    Span Whole() const;
    // From the start to the first request (to the end when there was none).
    Stretch Lead() const;
    // From each request with `code` to the next mark.
    std::vector<Stretch> FromEach(int code) const;
    // From the last request with `code` to the end; nothing when there was none.
    std::optional<Stretch> FromLast(int code) const;
    // The waits: the middle 80 % of every gap of at least minNs between consecutive marks (no
    // request in flight). The work that ends the request before and sends the one after lies at
    // the gap's ends. `withLead` counts the gap before the first request as well.
    Span Waits(qint64 minNs, bool withLead, const CpuSampler& cpu) const;
    // Time from each request to the next mark (the last one: to the end), by command code.
    std::map<int, StepStats> Steps() const;
    // When each burst of requests began: a request that follows the one before by minGapNs or more
    // starts a burst (a discovery scan reaches every device at once). Wall clock, nanoseconds.
    std::vector<qint64> BurstStarts(qint64 minGapNs) const;

private:
    void OnRequest(const vl::sim::RequestRecord& record);

    std::vector<Mark> m_marks;
    bool m_running = false;
};

}  // namespace vl::bench
