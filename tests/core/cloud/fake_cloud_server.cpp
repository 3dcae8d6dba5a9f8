// The fake token, Drive and Graph service as a program, for journeys that
// drive the real window: prints its origin ("http://127.0.0.1:<port>") on
// one line and serves until its standard input closes.
#include <iostream>
#include <string>

#include "fake_cloud.hpp"

int main() {
  pelio::cloud::testing::FakeCloud cloud;
  std::cout << cloud.origin() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
