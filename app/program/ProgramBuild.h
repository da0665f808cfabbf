#pragma once

namespace vl::app {

// The program's own version numbers (3.1 revision 5).
struct ProgramBuild {
    int major = 3;
    int minor = 1;
    int revision = 5;
};

}  // namespace vl::app
