// The two commands of the wy700 tool. Each returns the exit status:
// 0 success, 1 a failed expectation (run only), 2 any error.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace wy700::tool {

struct RunArgs {
  std::string script;
  std::string png;    // -o; empty: not written
  std::string raw;    // --raw; empty: not written
  std::string image;  // --image; empty: the native build
  bool trace = false;
  bool counts = false;  // --counts (with --image)
};

struct InfoArgs {
  std::string image;
};

int runCommand(const RunArgs& args);
int infoCommand(const InfoArgs& args);

// A fresh host of the kind the options ask for, or null after printing
// "wy700: ..." to stderr.
std::unique_ptr<host::Host> openHost(const std::string& image);

}  // namespace wy700::tool
