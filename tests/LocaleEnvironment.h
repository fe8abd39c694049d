#pragma once
// The user's locale as the environment names it, set for one test: every
// locale variable the program reads is cleared, the given ones are set, and
// all of them get their old values back when the object goes.
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TLocaleEnv {
 public:
  // {{"LANG", "sr_RS.UTF-8"}, {"LC_TIME", "sr_RS@latin"}}: each one of the
  // variables below; a null value leaves it unset.
  using TValues = std::vector<std::pair<const char*, const char*>>;
  explicit TLocaleEnv(const TValues& values) {
    for (const char* v : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_PAPER", "LANG"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(v);
    }
    for (const auto& [name, value] : values)
      if (value) ::setenv(name, value, 1);
  }
  // LC_ALL alone; none at all for a null name.
  explicit TLocaleEnv(const char* lcAll) : TLocaleEnv(TValues{{"LC_ALL", lcAll}}) {}
  ~TLocaleEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }
  TLocaleEnv(const TLocaleEnv&) = delete;
  TLocaleEnv& operator=(const TLocaleEnv&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};
