// A stand-in for tovra-address-walker whose answers the tests choose: see address_walker_stand_in.h.
#include "tests/runner/address_walker_stand_in.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "runner/address_walker_protocol.h"

namespace {

off_t sizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::ofstream(dir + "/started", std::ios::app) << getpid() << "\n";

  std::string line;
  while (std::getline(std::cin, line)) {
    const unsigned long pid = decode_address_request(line).value_or(0);
    std::optional<std::string> address;
    switch (pid) {
      case stand_in::kNoAddress:
        break;
      case stand_in::kHangs:
        for (;;) pause();
      case stand_in::kDies:
        return 0;
      case stand_in::kAwkward:
        address = stand_in::kAwkwardAddress;
        break;
      case stand_in::kAfterTicks:
        while (sizeOf(dir + "/ticks") < stand_in::kTicksNeeded) usleep(1000);
        address = stand_in::kAfterTicksAddress;
        break;
      default:
        address = stand_in::addressFor(pid);
    }
    std::cout << encode_address_reply(address) << std::flush;
  }
  return 0;
}
