#pragma once

#include <cstdint>

namespace zv {

// One fixed cleaning rule: a folder (ending in "\"), a mask, and the age in
// days a file must exceed; 0 lists every matching file.
struct FixedRule {
  const char* folder;
  const char* mask;
  std::int32_t days;
};

inline constexpr FixedRule kFixedRules[] = {
    {"c:\\tarnvale\\temp\\", "*.sql", 0},
    {"c:\\tarnvale\\temp\\", "rato*.tmp", 3},
    {"c:\\tarnvale\\temp\\", "rato*.txt", 3},
    {"c:\\tarnvale\\velkor\\erros\\", "*.*", 30},
    {"c:\\tarnvale\\", "modelo*.rtf", 5},
    {"c:\\tarnvale\\temp\\", "file*.rtf", 5},
    {"c:\\tarnvale\\temp\\", "apac*.bmp", 5},
};

// The offline work tree, walked to any depth; no trailing "\".
inline constexpr char kOfflineFolder[] = "c:\\tarnvale\\velkor\\velkoroff";
inline constexpr double kOfflineDays = 30.0;

}  // namespace zv
