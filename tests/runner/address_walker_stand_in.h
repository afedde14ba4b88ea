// What the stand-in for tovra-address-walker (address_walker_stand_in.cc) answers, chosen by the process
// id it is asked about. Its only argument is a directory: it appends its own process id to
// <dir>/started when it starts, and reads the test's ticks from <dir>/ticks.
#pragma once

#include <string>

namespace stand_in {

constexpr unsigned long kNoAddress = 1000;
constexpr unsigned long kHangs = 1001;  // never answers again
constexpr unsigned long kDies = 1002;   // exits without answering
constexpr unsigned long kAwkward = 1003;
constexpr char kAwkwardAddress[] = "line one\nline \"two\" \\ caf\xc3\xa9";
// Answers once <dir>/ticks holds kTicksNeeded bytes: the test's main loop adds one per tick.
constexpr unsigned long kAfterTicks = 1004;
constexpr char kAfterTicksAddress[] = "after-ticks.example";
constexpr int kTicksNeeded = 3;

// Any other process id.
inline std::string addressFor(unsigned long pid) { return "stand-in-" + std::to_string(pid) + ".example"; }

}  // namespace stand_in
