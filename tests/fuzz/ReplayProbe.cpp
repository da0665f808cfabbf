// A fuzz target that prints what it is given: its initialization and each input's bytes (as
// text). It aborts on the input "crash", as a target does on a failed check.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::printf("probe: initialized\n");
    std::fflush(stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::printf("probe: [%.*s]\n", static_cast<int>(size), reinterpret_cast<const char*>(data));
    std::fflush(stdout);
    if (size == 5 && std::memcmp(data, "crash", 5) == 0)
        std::abort();
    return 0;
}
