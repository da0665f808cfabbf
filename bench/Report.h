#pragma once

namespace vl::bench {

class BenchRun;

// Prints the bench's table and its explanations to standard output.
void PrintReport(const BenchRun& run);

}  // namespace vl::bench
