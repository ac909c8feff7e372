#pragma once
// Which backend the platform stand-ins talk to. Headless is what tests and CI
// run: nothing leaves the process, every outward action becomes a log line.

namespace mf {

enum class PlatformMode { desktop, headless };

}  // namespace mf
