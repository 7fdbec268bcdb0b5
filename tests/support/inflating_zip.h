#pragma once
// Zip files whose entries inflate to far more than the file holds, written
// a piece at a time (an entry of gigabytes never lies in memory), and
// entries whose directory declares less than they inflate to: the packages
// a hostile sender makes, for the tests of the package readers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace delvo_test {

struct inflating_entry {
  std::string name;
  std::string head;        // the entry's first bytes
  uint64_t zeros = 0;      // then this many zero bytes
  uint64_t declared = 0;   // the size the directory gives (below 4 GB); 0: the true size
};

// Writes `parts` (as write_zip does, deflated), then `entries`, deflated,
// then `padding` bytes that do not compress (stored, as "padding.bin" in
// the folder `padding_folder`), so that the file is as large as a package
// whose entries may unpack to that much.
void write_inflating_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
                         const std::vector<inflating_entry>& entries, uint64_t padding = 0,
                         const std::string& padding_folder = "MODEL");

}  // namespace delvo_test
