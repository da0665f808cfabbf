#pragma once

#include <vl_link/FlashImages.h>

namespace vl::sim {

// Borrows the component's process-wide images and flags so the simulator can build or read a
// record with the component's own record classes. On entry it saves the three images and both
// flags, unlocks (BOOT writes need it) and leaves the images erased (0xFF); on exit it puts
// everything back as it was, so a component in the same process never sees the borrow.
class RecordScope {
public:
    RecordScope();
    ~RecordScope();
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

private:
    BootImage m_boot;
    ParImage m_par1;
    ParImage m_par2;
    bool m_unlocked;
    bool m_changed;
};

}  // namespace vl::sim
