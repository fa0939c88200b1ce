// This process's memory as the kernel counts it (/proc/self/status): the resident set now
// and its peak, which a benchmark may reset to the resident set of the moment.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); 0 when unknown.
inline double ProcessStatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream fields(line.substr(field.size() + 1));
      double kb = 0;
      fields >> kb;
      return kb;
    }
  }
  return 0;
}

inline double ResidentKilobytes() {
  return ProcessStatusKilobytes("VmRSS");
}

// The peak resident set (VmHWM) since the last ResetPeakResident, or since the start.
inline double PeakResidentKilobytes() {
  return ProcessStatusKilobytes("VmHWM");
}

// Sets the peak resident set to the resident set of now; false where the kernel refuses.
inline bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}
